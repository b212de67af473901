// The editor open while the host works on its own threads: the audio thread automates
// parameters, another thread restores states, the editor (its own thread, in the editor scope)
// draws and picks factory presets, the main thread exports. Run under ThreadSanitizer by
// scripts/test.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "controls/IBPresetMenuVT.h"
#include "editor/EditorFixture.h"
#include "editor/Orvalen3LayoutTable.h"

namespace
{
class EditorHostConcurrency : public EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    Host().SetHost("Reaper");
    Host().KeepEvents(false);
  }

  IBPresetMenuVT& OpenWithPresetBar()
  {
    EXPECT_NE(OpenEditor(), nullptr);
    auto* bar = UI() ? dynamic_cast<IBPresetMenuVT*>(UI()->GetControlWithTag(layout::kCtrlTagPresetMenu)) : nullptr;
    EXPECT_NE(bar, nullptr);
    return *bar;
  }

  // The state as it is now, under the given preset name.
  IByteChunk StateNamed(const char* name)
  {
    Plug().ModifyCurrentPreset(name);
    IByteChunk chunk;
    EXPECT_TRUE(Host().SaveState(chunk));
    return chunk;
  }

  // One frame of the editor's own thread: its idle work and a full paint.
  void EditorFrame()
  {
    IEditorDelegate::EditorScope scope(Plug());
    Host().Idle();
    UI()->Draw();
    if (mRecorder)
      mRecorder->Clear();
  }

  // Runs work on a thread of its own until body returns, then stops and joins it. The thread
  // pauses between its jobs as a host's threads do (an audio thread waits for its next block), so
  // the others get at the locks it takes.
  template <class Work, class Body>
  static void WhileRunning(Work&& work, Body&& body)
  {
    std::atomic<bool> stop{false};
    std::thread t([&] {
      for (int i = 0; !stop; ++i)
      {
        work(i);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    });
    body();
    stop = true;
    t.join();
  }

  // A host's automation on the audio thread: the parameter takes the value, then a block plays.
  void AutomateAndPlay(int paramIdx, double normalized)
  {
    Plug().SetParameterFromHost(paramIdx, normalized, 0);
    Host().Process(mIn, mOut);
  }

  // The n-th of a few values of a parameter, normalised. The integration windows stay short so
  // the engine builds keep pace under the sanitizers.
  double LaneValue(int paramIdx, int n)
  {
    const IParam& param = *Plug().GetParam(paramIdx);
    if (paramIdx == kSL_IntWindow || paramIdx == kML_IntWindow)
      return param.ToNormalized(n % 2 ? 400.0 : 1000.0);
    return (n % 3) / 2.0;
  }

  std::vector<std::vector<double>> mIn{2, std::vector<double>(512, 0.05)}, mOut;
};

// The preset bar draws the name a restore on another thread writes: every name drawn is whole.
TEST_F(EditorHostConcurrency, PresetNameDrawnWhileRestoresRenameTheSlot)
{
  const std::vector<IByteChunk> states = {StateNamed("Short"), StateNamed("A longer preset name")};
  IBPresetMenuVT& bar = OpenWithPresetBar();
  ASSERT_FALSE(HasFailure());
  std::set<std::string> shown;
  WhileRunning([&](int i) { Host().RestoreState(states[size_t(i % 2)]); },
               [&] {
                 for (int frame = 0; frame < 150; ++frame)
                 {
                   EditorFrame();
                   shown.insert(bar.ShownName());
                 }
               });
  for (const std::string& name : shown)
    EXPECT_TRUE(name == "Short" || name == "A longer preset name") << name;
}

// The exports describe the alerts' modes and levels while automation rewrites them.
TEST_F(EditorHostConcurrency, ExportsReadAlertsWhileAutomationChangesThem)
{
  const WDL_String csv((DataFolder() / "alerts.csv").string().c_str());
  const WDL_String log((DataFolder() / "alerts.log").string().c_str());
  std::filesystem::create_directories(DataFolder());
  WhileRunning(
    [&](int i) {
      const int alert = kIL_Min_Mode + 3 * (i % 15);
      AutomateAndPlay(alert + (i / 15) % 2, (i % 7) / 6.0);
    },
    [&] {
      for (int round = 0; round < 40; ++round)
      {
        EXPECT_TRUE(Plug().ExportMeasurementCSV(csv));
        EXPECT_TRUE(Plug().ExportMeasurementLog(log));
      }
    });
}

// A host restore landing while the user picks a factory preset applies every parameter of the
// state: only the preset pick is filtered to the preset's parameters.
TEST_F(EditorHostConcurrency, HostRestoreDuringFactoryPresetPicksAppliesEveryParameter)
{
  const int saved = Plug().GetParam(kChannelConfig)->Int() == 3 ? 4 : 3;
  Host().SetParam(kChannelConfig, saved);
  const IByteChunk state = StateNamed("Host");
  IBPresetMenuVT& bar = OpenWithPresetBar();
  ASSERT_FALSE(HasFailure());
  const auto& factory = Plug().mPresetStore.mFactoryPresets;
  ASSERT_GE(factory.size(), 2u);
  int partial = 0;
  WhileRunning(
    [&](int i) {
      IEditorDelegate::EditorScope scope(Plug());
      bar.ApplyPreset(*factory[size_t(i) % factory.size()], true);
    },
    [&] {
      for (int round = 0; round < 8; ++round)
      {
        Host().SetParam(kChannelConfig, saved == 3 ? 4 : 3);
        ASSERT_TRUE(Host().RestoreState(state));
        partial += Plug().GetParam(kChannelConfig)->Int() != saved;
      }
    });
  EXPECT_EQ(partial, 0);
}

// A restore batches its engine rebuilds on the thread it runs on while the audio thread's
// automation asks for rebuilds of its own.
TEST_F(EditorHostConcurrency, RestoresBatchRebuildsWhileAutomationAsksForThem)
{
  const IByteChunk state = StateNamed("Batch");
  WhileRunning([&](int i) {
                 const int lane = i % 2 ? kSL_IntWindow : kML_IntWindow;
                 AutomateAndPlay(lane, LaneValue(lane, i / 2));
               },
               [&] {
                 for (int round = 0; round < 20; ++round)
                   EXPECT_TRUE(Host().RestoreState(state));
               });
}

// All at once, with the automation going through every parameter.
TEST_F(EditorHostConcurrency, EditorHostAutomationRestoresAndPresetPicksTogether)
{
  const IByteChunk stateA = StateNamed("State A");
  Host().SetParam(kLoudness_Target, -16.0);
  const IByteChunk stateB = StateNamed("State B");
  IBPresetMenuVT& bar = OpenWithPresetBar();
  ASSERT_FALSE(HasFailure());
  const auto& factory = Plug().mPresetStore.mFactoryPresets;
  const WDL_String csv((DataFolder() / "all.csv").string().c_str());
  std::filesystem::create_directories(DataFolder());
  const int nParams = Plug().NParams();
  const auto automation = [&](int i) {
    for (int k = 0; k < 8; ++k)
    {
      const int idx = (i * 8 + k) % nParams;
      Plug().SetParameterFromHost(idx, LaneValue(idx, i * 8 / nParams), 0);
    }
    Host().Process(mIn, mOut);
  };
  // The host restores its project, saves it and changes program (the slot the editor fills).
  const auto project = [&](int i) {
    IByteChunk saved;
    switch (i % 4)
    {
    case 0: Host().RestoreState(stateA); break;
    case 1: EXPECT_TRUE(Host().SaveState(saved)); break;
    case 2: Host().RestoreState(stateB); break;
    default: Plug().RestorePreset(0); break;
    }
  };
  const auto exports = [&](int) { EXPECT_TRUE(Plug().ExportMeasurementCSV(csv)); };
  const auto editor = [&] {
    for (int frame = 0; frame < 60; ++frame)
    {
      EditorFrame();
      if (frame % 10 == 0)
      {
        IEditorDelegate::EditorScope scope(Plug());
        bar.ApplyPreset(*factory[size_t(frame / 10) % factory.size()], true);
      }
    }
  };
  WhileRunning(automation, [&] { WhileRunning(project, [&] { WhileRunning(exports, editor); }); });
}
} // namespace
