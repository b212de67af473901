/*
 * Checks the host name lookup and the display names: sample names mapped to hosts, input bounded
 * by null and by kMaxHostNameLen, fallback text for unknown or out-of-range hosts, and display
 * names looked back up.
 */
#include "TestNames.h"
#include "plugin/HostTable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct NameCase
{
  const char* name;
  EHost expected;
};

class HostLookUp : public testing::TestWithParam<NameCase>
{
};

TEST_P(HostLookUp, FindsTheFirstRuleInOrder)
{
  EXPECT_EQ(LookUpHost(GetParam().name), GetParam().expected) << GetParam().name;
}

// "reaper and cubase" and "Cubase reaper" both give Reaper, so the first matching rule in table
// order wins, not the name that comes first in the text; "Pro Tools" with a space stays unknown
// while "ProTools" matches.
INSTANTIATE_TEST_SUITE_P(
  Names, HostLookUp,
  testing::Values(NameCase{"Ableton Live 11 Suite", kHostAbletonLive}, NameCase{"VST Live Pro", kHostVSTLive},
                  NameCase{"WaveLab Elements 12", kHostWavelabElements}, NameCase{"WaveLab Pro 12", kHostWavelab},
                  NameCase{"reaper and cubase", kHostReaper}, NameCase{"Cubase reaper", kHostReaper},
                  NameCase{"", kHostUnknown}, NameCase{"Some Unheard-of Host", kHostUnknown},
                  NameCase{"Ardour", kHostArdour}, NameCase{"Mixbus32C", kHostMixbus32C},
                  NameCase{"Bitwig Studio", kHostBitwigStudio}, NameCase{"PreSonus Studio One", kHostStudioOne},
                  NameCase{"Element", kHostKushviewElement}, NameCase{"KV_ElementFX", kHostKushviewElement},
                  NameCase{"Standalone Live", kHostAbletonLive}, NameCase{"www host", kHostWWW},
                  NameCase{"Pro Tools", kHostUnknown}, NameCase{"ProTools", kHostProtools},
                  NameCase{"com.uaudio.bruno", kHostUADLunaMac}, NameCase{"UA VST3 Host", kHostUADLunaWin},
                  NameCase{"DaVinci Resolve (Dream II)", kHostDaVinciResolve},
                  NameCase{"Blue Cat's VST Host", kHostBlueCat}, NameCase{"VSTHost", kHostVSTHost},
                  NameCase{"Vst3PluginTestHost", kHostVST3TestHost}),
  [](const testing::TestParamInfo<NameCase>& info) { return TestNameOf(info.param.name); });

TEST(HostLookUpBounds, NullAndOverlongNames)
{
  EXPECT_EQ(LookUpHost(nullptr), kHostUnknown);
  // Only the first kMaxHostNameLen characters are looked at.
  const std::string pad(kMaxHostNameLen - 6, 'x');
  // The pad is kMaxHostNameLen - 6 characters, so "reaper" fills the window exactly; one more x
  // pushes its final r past the limit and the name no longer matches.
  EXPECT_EQ(LookUpHost((pad + "reaper").c_str()), kHostReaper);
  EXPECT_EQ(LookUpHost((pad + "xreaper").c_str()), kHostUnknown);
  EXPECT_EQ(LookUpHost((std::string(100000, 'y') + "reaper").c_str()), kHostUnknown);
}

TEST(HostDisplayName, KnownAndOutOfRange)
{
  EXPECT_STREQ(GetHostName(kHostUninit), "Unknown");
  EXPECT_STREQ(GetHostName(kHostUnknown), "Unknown");
  // kNumHosts + 1 lies past the table, so it falls back to the same text as an unknown host.
  EXPECT_STREQ(GetHostName(kNumHosts + 1), "Unknown");
  EXPECT_STREQ(GetHostName(kHostReaper), "Reaper");
  EXPECT_STREQ(GetHostName(kHostFLStudio), "FL Studio");
  EXPECT_STREQ(GetHostName(kHostArdour), "Ardour");
  EXPECT_STREQ(GetHostName(kHostDaVinciResolve), "DaVinci Resolve");
  EXPECT_STREQ(GetHostName(kHostUADLunaWin), "UAD Luna Win");
  EXPECT_EQ(kNumHosts, 65);
}

// Every display name that is itself a rule text finds its own host again.
TEST(HostDisplayName, RoundTripsThroughLookUp)
{
  for (int h = 1; h <= kNumHosts; ++h)
  {
    const EHost found = LookUpHost(GetHostName(h));
    // A lookup giving kHostUnknown is let through, since not every display name is a rule text;
    // only a match to a different host fails.
    if (found != kHostUnknown && found != h)
      ADD_FAILURE() << GetHostName(h) << " looked up as " << found;
  }
}
} // namespace
