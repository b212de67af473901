// The idle refresh reads what the audio thread writes: run both at once (ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "editor/RefreshFixture.h"

using RefreshConcurrency = RefreshTest;

TEST_F(RefreshConcurrency, ReadoutsAndMetersWhileAudioRuns)
{
  OpenEditor();
  SetUI(kLRange_mode, 0);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    while (!stop)
      Play(0.05, -12.0);
  });
  int refreshed = 0;
  for (int i = 0; i < 400; ++i)
  {
    if (i == 200)
      SetUI(kTimerMode, 1); // the time then comes from the live log
    plug->mReadoutsDue = false;
    plug->UpdateReadouts(true);
    plug->UpdateMeterControls();
    plug->MarkGraphDirty();
    if (!plug->mReadoutsDue)
      ++refreshed;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  stop = true;
  audio.join();
  EXPECT_GT(refreshed, 0);
  EXPECT_NE(Text(Readout(kReadoutSL).mValue), "");
}
