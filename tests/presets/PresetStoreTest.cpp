// Factory presets, the preset table against the parameter table, and applying presets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"
#include "plugin/Orvalen3ParamTable.h"
#include "plugin/TempDataHome.h"
#include "presets/PresetParamTable.h"
#include "presets/StateForm.h"

using PresetStore = TempDataHome;

namespace {

// Parses a whole chunk from offset 0 into a view that carries the status, the log flag, the end
// position and the XML text.
orvalen3::StateFormView View(const IByteChunk& c) {
  return orvalen3::ParseStateForm(std::span<const uint8_t>(c.GetData(), static_cast<size_t>(c.Size())), 0);
}

}  // namespace

// Walks the preset table up to the row whose index is -1. Each row's index must lie in [0,
// kNumParams), its enum name must match the parameter table's row, and both tables must agree on
// whether the value is a double. There are 111 rows.
TEST(PresetParamTable, MatchesTheParameterTable) {
  size_t rows = 0;
  for (const NamedParamEntry* e = kPresetParamTable; e->mParamIdx != -1; ++e, ++rows) {
    ASSERT_GE(e->mParamIdx, 0);
    ASSERT_LT(e->mParamIdx, kNumParams);
    const ParamDef& def = kParamTable[e->mParamIdx];
    EXPECT_STREQ(def.enumName, e->mEnumName);
    EXPECT_EQ(e->mType == kNamedParamDouble, def.kind == ParamDef::kDouble) << e->mEnumName;
  }
  EXPECT_EQ(rows, 111u);
}

TEST_F(PresetStore, FactoryList) {
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  const auto& list = plug.mPresetStore.mFactoryPresets;
  // 51 factory presets, from Init first to Dialog LK 10s last.
  ASSERT_EQ(list.size(), 51u);
  EXPECT_STREQ(list.front()->mName, "Init");
  EXPECT_STREQ(list.back()->mName, "Dialog LK 10s");
  // Written when first applied, and then as an eager fill would write them.
  for (const auto& p : list) {
    // Factory chunks start empty and WriteDeferred fills each one. Afterwards Init must equal the
    // default preset, and YouTube must equal a preset built directly from its pairs.
    EXPECT_EQ(p->mChunk.Size(), 0) << p->mName;
    plug.mPresetStore.WriteDeferred(plug, *p);
  }
  EXPECT_TRUE(list.front()->mChunk.IsEqual(plug.mPresetStore.mDefaultPreset.mChunk));
  IPreset youTube;
  const auto at = std::find_if(std::begin(kFactoryPresets), std::end(kFactoryPresets),
                               [](const FactoryPreset& f) { return std::string(f.mName) == "YouTube"; });
  ASSERT_NE(at, std::end(kFactoryPresets));
  IPresetStore::FillPresetFromNamedParams(plug, youTube, "YouTube", FactoryPresetPairs(*at));
  EXPECT_TRUE(youTube.mChunk.IsEqual(plug.FindPreset("YouTube")->mChunk));
  EXPECT_STREQ(plug.mPresetStore.mDefaultPreset.mName, "Init");
  // The host slot holds "Init" after construction.
  EXPECT_STREQ(plug.GetPresetName(0).c_str(), "Init");
  EXPECT_TRUE(plug.GetPreset(0)->mChunk.IsEqual(list.front()->mChunk));
  // Every filled chunk parses cleanly, carries no logs, ends exactly at its own size and names its
  // own preset.
  for (const auto& p : list) {
    const auto v = View(p->mChunk);
    ASSERT_EQ(v.status, orvalen3::StateFormStatus::kOk) << p->mName;
    EXPECT_FALSE(v.hasLogs) << p->mName;
    EXPECT_EQ(v.endPos, static_cast<size_t>(p->mChunk.Size())) << p->mName;
    EXPECT_NE(v.xml.find(std::string("<Preset name=\"") + p->mName + "\">"), std::string::npos) << p->mName;
  }
}

TEST_F(PresetStore, PairsAndTheUnsetMark) {
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  IPreset none, unset, twice;
  // No pairs gives the same chunk as the default preset, and a pair holding kPresetValueUnset
  // counts as no pair at all.
  IPresetStore::FillPresetFromNamedParams(plug, none, "Init", {});
  EXPECT_TRUE(none.mChunk.IsEqual(plug.mPresetStore.mDefaultPreset.mChunk));
  const PresetPair unsetPair[] = {{kLoudness_Target, kPresetValueUnset}};
  IPresetStore::FillPresetFromNamedParams(plug, unset, "Init", unsetPair);
  EXPECT_TRUE(unset.mChunk.IsEqual(none.mChunk));
  // When the same parameter appears twice, the later pair wins: -30, not -20.
  const PresetPair twicePairs[] = {{kLoudness_Target, -20.0}, {kLoudness_Target, -30.0}};
  IPresetStore::FillPresetFromNamedParams(plug, twice, "T", twicePairs);
  HeadlessHost b;
  // UnserializeState returns a positive end position on success.
  ASSERT_GT(b.Plug().UnserializeState(twice.mChunk, 0), 0);
  EXPECT_EQ(b.GetParam(kLoudness_Target), -30.0);
}

TEST_F(PresetStore, MenuPresetChangesOnlyTheTable) {
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  // Settings outside the table, and table settings the preset does not give.
  host.SetParam(kPreGain, 4.0);
  host.SetParam(kChannelConfig, 3);
  host.SetParam(kTimerMode, 2);
  host.SetParam(kEnableLimiter, 1);
  host.SetParam(kGUIWidth, 1200);
  host.SetParam(kGraph_LRA, 1);
  host.SetParam(kCSVExport_TP, 0);
  host.SetParam(kIL_Min_Mode, 1);
  host.SetParam(kMeasurementMode, 2);
  host.SetParam(kColor_Text_ILc, 0x010101);
  // Clearing the events here means that any event seen afterwards comes from the apply.
  host.ClearEvents();

  const IPreset* atsc = plug.FindPreset("ATSC A 85 LK");
  ASSERT_NE(atsc, nullptr);
  ASSERT_TRUE(plug.ApplyPreset(*atsc, true));
  EXPECT_EQ(host.GetParam(kUnitMode), 2);
  EXPECT_EQ(host.GetParam(kRefOffset), -24.0);
  EXPECT_EQ(host.GetParam(kLoudness_Target), -24.0);
  EXPECT_EQ(host.GetParam(kPeak_Limit), -2.0);
  EXPECT_EQ(host.GetParam(kGate_mode), 2);
  EXPECT_EQ(host.GetParam(kIL_Min_Mode), 0);        // back to its default
  EXPECT_EQ(host.GetParam(kMeasurementMode), 0);    // default in every factory preset
  EXPECT_EQ(host.GetParam(kColor_Text_ILc), 0xD7D7D7);
  EXPECT_EQ(host.GetParam(kPreGain), 4.0);
  EXPECT_EQ(host.GetParam(kChannelConfig), 3);
  EXPECT_EQ(host.GetParam(kTimerMode), 2);
  EXPECT_EQ(host.GetParam(kEnableLimiter), 1);
  EXPECT_EQ(host.GetParam(kGUIWidth), 1200);
  EXPECT_EQ(host.GetParam(kGraph_LRA), 1);
  EXPECT_EQ(host.GetParam(kCSVExport_TP), 0);
  EXPECT_STREQ(plug.GetPresetName(0).c_str(), "ATSC A 85 LK");
  // At least one preset-change event must reach the host.
  bool told = false;
  for (const HostEvent& e : host.Events()) told |= e.kind == HostEvent::kPresetChange;
  EXPECT_TRUE(told);

  ASSERT_TRUE(plug.ApplyPreset(*plug.FindPreset("TASA Leq(M) 85dB"), true));
  EXPECT_EQ(host.GetParam(kWFilterMode), 5);
  EXPECT_EQ(host.GetParam(kGate_mode), 0);
  EXPECT_EQ(host.GetParam(kML_IntWindow), 200);
  EXPECT_EQ(host.GetParam(kRefOffset), -108);

  ASSERT_TRUE(plug.ApplyPreset(*plug.FindPreset("K-12 (dB)"), true));
  EXPECT_EQ(host.GetParam(kPeak_Limit), 0.0);

  // The reset item: every parameter back to its default.
  ASSERT_TRUE(plug.ApplyPreset(plug.mPresetStore.mDefaultPreset, false));
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(host.GetParam(i), plug.GetParam(i)->GetDefault()) << host.GetParamName(i);
}

TEST_F(PresetStore, HostSlotHoldsParametersOnly) {
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  // Slot 0 gets the current parameters without the logs. RestorePreset(0) then undoes the later
  // PreGain change, back to 0.
  plug.ModifyCurrentPreset("Mine");
  const auto v = View(plug.GetPreset(0)->mChunk);
  ASSERT_EQ(v.status, orvalen3::StateFormStatus::kOk);
  EXPECT_FALSE(v.hasLogs);
  host.SetParam(kPreGain, 7.0);
  ASSERT_TRUE(plug.RestorePreset(0));
  EXPECT_EQ(host.GetParam(kPreGain), 0.0);
}
