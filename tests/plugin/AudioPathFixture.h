/*
 * Wraps a plugin instance in a headless host for audio-path tests. The subclass overrides the idle
 * tick's editor and export hooks so each appends its name to a list and, for most of them, checks
 * that its request flag is already false when the hook runs. The fixture builds the host with a
 * factory that makes that subclass. Start sets the host name, rate and block size, activates, runs
 * one idle tick and then clears the list, so a test sees only the calls it causes.
 */
#pragma once
// An instance driven through the headless host, with the idle-tick work observable.
#include <cmath>
#include <string>
#include <vector>

#include "kit/HeadlessHost.h"
#include "plugin/Orvalen3.h"

// Records the editor and export work the idle tick serves, and whether each request flag
// was already cleared when its work ran.
class WatchedOrvalen3 : public Orvalen3
{
public:
  using Orvalen3::Orvalen3;

  std::vector<std::string> calls;
  // Starts true and goes false for good the first time a noted hook runs while its flag is still
  // set.
  bool flagsClearedFirst = true;

  void RefreshEditor() override { calls.push_back("RefreshEditor"); }
  void AutoExportMeasurement() override { Note("AutoExport", mAutoExportDue); }
  void ResizeEditor() override { Note("Resize", mEditorResizePending); }
  void ShowAboutBox() override { Note("About", mAboutRequested); }
  void OpenUpdateCheckPage() override { Note("UpdateCheck", mUpdateCheckRequested); }
  void UpdateReadouts(bool) override { Note("Readouts", mReadoutsDue); }
  void UpdateMeterControls() override { Note("Meters", mGraphDue); }
  void MarkGraphDirty() override { calls.push_back("GraphDirty"); }
  void ResetGraphView() override { Note("GraphReset", mGraphResetDue); }
  void UpdateGraphSettings() override { calls.push_back("GraphSettings"); }
  bool PopupMenuShowing() const override { return popupShowing; }

  // Returned by the popup override, so a test can make the plugin behave as if a popup menu were
  // open.
  bool popupShowing = false;

private:
  // Reads the atomic flag at the moment the hook runs, so this stays true only if the idle tick
  // clears each flag before it calls the work.
  void Note(const char* what, const std::atomic<bool>& flag)
  {
    calls.push_back(what);
    if (flag)
      flagsClearedFirst = false;
  }
};

class AudioPathTest : public ::testing::Test
{
protected:
  AudioPathTest()
    : host([](const InstanceInfo& info) { return std::make_unique<WatchedOrvalen3>(info); })
    , plug(host.PlugAs<WatchedOrvalen3>())
  {
  }

  void Start(double rate = 48000.0, int block = 480, const char* hostName = "Reaper")
  {
    host.SetHost(hostName);
    host.Reset(rate, block);
    host.Activate(true);
    host.Idle();
    plug.calls.clear();
  }

  // A stereo sine at the given dBFS amplitude, in blocks of n.
  void Play(double seconds, double dbfs = -20.0, int n = 480)
  {
    const double amp = std::pow(10.0, dbfs / 20.0);
    // Frames to play at the plugin's DSP rate; for example 0.3 s at 48000 gives 14400 frames,
    // which is 30 blocks of 480.
    const int total = static_cast<int>(seconds * plug.mDSPSampleRate);
    for (int done = 0; done < total; done += n)
    {
      const int len = std::min(n, total - done);
      std::vector<std::vector<double>> in(2, std::vector<double>(len)), out;
      for (int f = 0; f < len; ++f)
        in[0][f] = in[1][f] = amp * std::sin(2.0 * M_PI * 1000.0 * (phase + f) / plug.mDSPSampleRate);
      // The phase carries over between calls, so consecutive Play calls make one unbroken 1 kHz
      // sine.
      phase += len;
      host.Process(in, out);
    }
  }

  void SetUI(int idx, double value)
  {
    plug.SetParameterValue(idx, plug.GetParam(idx)->ToNormalized(value), true);
  }

  HeadlessHost host;
  WatchedOrvalen3& plug;
  long long phase = 0;
};
