/*
 * Builds plugin instances in headless hosts under a temporary data home and checks what
 * construction leaves behind. It covers a data folder per plugin format, the fixed configuration
 * and initial state, the label tables, an instance with no home at all, deletion through either
 * base type, and an instance built for its rate that never rebuilds its engine. Construction is
 * the TempDataHome fixture as it stands, which supplies mRoot and DataFolder().
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TempDataHome.h"
#include "kit/HeadlessHost.h"
#include "kit/MakePlug.h"
#include "plugin/HostTable.h"
#include "plugin/Orvalen3.h"

namespace fs = std::filesystem;

using Construction = TempDataHome;

TEST_F(Construction, CreatesTheDataFolderAndTheFormatFolderPerBuild)
{
  const struct
  {
    EAPI api;
    const char* folder;
    int channels;
  } builds[] = {{kAPIVST3, "VST3", 10}, {kAPIVST2, "VST2", 10}, {kAPIAAX, "AAX", 8}};
  for (const auto& b : builds)
  {
    HeadlessHost host(b.api);
    auto& plug = host.PlugAs<Orvalen3>();
    EXPECT_TRUE(fs::is_directory(DataFolder() / b.folder)) << b.folder;
    EXPECT_EQ(fs::path(plug.mDataPath.Get()), DataFolder());
    EXPECT_EQ(fs::path(plug.mFormatDataPath.Get()), DataFolder() / b.folder);
    EXPECT_STREQ(plug.GetAPIStr(), b.folder);
    EXPECT_EQ(plug.ChannelLimit(), b.channels);
    EXPECT_EQ(plug.MaxNChannels(kOutput), b.channels);
    EXPECT_EQ(plug.NIOConfigs(), b.channels);
  }
}

TEST_F(Construction, AFileInPlaceOfTheDataFolderIsLeftAlone)
{
  // A regular file takes the data folder's name. Construction must neither remove it nor fail, and
  // the UI setting falls back to its default.
  std::ofstream(mRoot / "Orvalen3") << "not a folder";
  HeadlessHost host;
  EXPECT_TRUE(fs::is_regular_file(mRoot / "Orvalen3"));
  EXPECT_TRUE(host.PlugAs<Orvalen3>().HasUI()); // plugin.ini cannot be read: default
}

TEST_F(Construction, ConfigurationAndInitialState)
{
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  // Fixed counts and identity values: adding parameters or presets means updating these figures.
  EXPECT_EQ(plug.NParams(), 189);
  EXPECT_EQ(plug.NPresets(), 1);
  EXPECT_STREQ(plug.GetPluginName(), "Orvalen3");
  EXPECT_STREQ(plug.GetProductName(), "Orvalen3");
  EXPECT_STREQ(plug.GetMfrName(), "Vantrelo");
  EXPECT_EQ(plug.GetPluginVersion(false), 0x00030100);
  EXPECT_EQ(plug.GetUniqueID(), ('V' << 24) | ('T' << 16) | ('6' << 8) | '5');
  EXPECT_EQ(plug.GetMfrID(), ('V' << 24) | ('T' << 16) | ('Q' << 8) | 'X');
  EXPECT_TRUE(plug.DoesStateChunks());
  EXPECT_TRUE(plug.HasUI());
  const Config& c = plug.GetConfig();
  EXPECT_EQ(c.plugWidth, 832);
  EXPECT_EQ(c.plugHeight, 446);
  EXPECT_EQ(c.plugMinWidth, 304);
  EXPECT_EQ(c.plugMaxWidth, 2496);
  EXPECT_EQ(c.plugMinHeight, 446);
  EXPECT_EQ(c.plugMaxHeight, 1338);
  EXPECT_FALSE(c.plugDoesMidiIn || c.plugDoesMidiOut || c.plugDoesMPE || c.plugHostResize);

  // The host stays uninitialised until a name is given, and that name then maps to a host
  // constant.
  EXPECT_EQ(plug.GetHost(), kHostUninit);
  host.SetHost("Ableton Live 11 Suite");
  EXPECT_EQ(plug.GetHost(), kHostAbletonLive);
  EXPECT_EQ(plug.GetLatency(), 0);
  // Before any Reset the rate reads 44100 and the block size 0.
  EXPECT_EQ(plug.mDSPSampleRate.load(), 44100.0);
  EXPECT_EQ(plug.mDSPBlockSize.load(), 0);
  EXPECT_EQ(plug.mDSPLatency.load(), 0);
  EXPECT_EQ(plug.mPDCLatency.load(), 0);
  EXPECT_EQ(plug.mGUIFrameRate, 60.0);
  EXPECT_FALSE(plug.mUIOpen || plug.mLayoutDone || plug.mControlsCreated);
  EXPECT_FALSE(plug.mReadoutsDue || plug.mGraphDue || plug.mOutputParamsDue || plug.mAutoExportDue ||
               plug.mGraphResetDue || plug.mEditorResizePending || plug.mAboutRequested ||
               plug.mUpdateCheckRequested);
  // Editor size read back from the parameters.
  EXPECT_EQ(plug.mGUIScale.load(), 1.0);
  // 832 × 446 at scale 1 matches the configured default size.
  EXPECT_EQ(plug.mGUIWidth.load(), 832);
  EXPECT_EQ(plug.mGUIHeight.load(), 446);
  EXPECT_EQ(plug.mGUILayout.load(), 1);
  EXPECT_EQ(plug.mTooltips.load(), 1);
  EXPECT_EQ(plug.mOnlineUpdateCheck.load(), 1);
  // Nothing was reported to the host while constructing.
  EXPECT_TRUE(host.Events().empty());
}

TEST_F(Construction, LabelTables)
{
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  // The alternate labels match the main ones in all five entries, the last of which is empty.
  const char* units[] = {"dB", "LU", "LK", "FS", ""};
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_STREQ(plug.mUnitLabels[i], units[i]);
    EXPECT_STREQ(plug.mUnitLabelsAlt[i], units[i]);
  }
  EXPECT_STREQ(plug.mTruePeakLabel, "TP");
  EXPECT_STREQ(plug.mPeakLabels[1], "TruePeak Max");
  EXPECT_STREQ(plug.mRangeLabels[2], "PSR");
  EXPECT_STREQ(plug.mRangeDialLabels[0], "LRA DIAL");
  // The unit mode's texts are the first three unit labels.
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ(plug.GetParam(kUnitMode)->GetDisplayText(i), plug.mUnitLabels[i]);
}

TEST_F(Construction, WithoutAHomeTheInstanceStillWorks)
{
  // Each guard clears one variable for the test's scope, so no data root can be found.
  const EnvGuard data("ORVALEN3_DATA_HOME", nullptr), home("HOME", nullptr), xdg("XDG_DATA_HOME", nullptr);
  HeadlessHost host;
  auto& plug = host.PlugAs<Orvalen3>();
  // No data root: no folder is made anywhere (in particular not "/Orvalen3").
  EXPECT_STREQ(plug.mDataPath.Get(), "");
  EXPECT_STREQ(plug.mFormatDataPath.Get(), "");
  EXPECT_TRUE(plug.HasUI());
}

TEST_F(Construction, DeletedThroughAnyFace)
{
  InstanceInfo info;
  // Each instance is released into a smart pointer of a base type, so it is deleted through that
  // base.
  std::unique_ptr<IPlugProcessor> processor(MakePlug(info).release());
  processor.reset();
  std::unique_ptr<IPluginBase> base(MakePlug(info).release());
  base.reset();
  SUCCEED(); // AddressSanitizer checks that each frees the whole object
}

// Created for the rate it will run at, the instance sets up once: the host's set-up for that rate
// builds nothing again (the offline host creates it so).
TEST_F(Construction, CreatedForItsRateSetsUpOnce)
{
  HeadlessHost host(kAPIVST3, 48000.0);
  auto& plug = host.PlugAs<Orvalen3>();
  // The generation counts engine builds: a Reset at the same rate leaves it unchanged, and another
  // rate adds one.
  const uint64_t generation = plug.mEngineGeneration;
  EXPECT_EQ(plug.mDSPSampleRate, 48000.0);
  host.Reset(48000.0, 512);
  EXPECT_EQ(plug.mEngineGeneration, generation);
  host.Reset(44100.0, 512);
  EXPECT_EQ(plug.mEngineGeneration, generation + 1);
}
