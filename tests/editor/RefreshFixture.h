/*
 * Gives each test a plugin inside a HeadlessHost at 48000 Hz with 480-frame blocks, on a temporary
 * data home. OpenEditor opens a window with no layout and attaches readout, meter, graph and setup
 * controls itself. It stores their indices in the plugin's own fields, the same ones the refresh
 * code writes through. Play pushes a stereo sine through host->Process, and SetUI changes a
 * parameter as the editor would. SetUp must have run before either, and TearDown destroys the host
 * before the data home.
 */
#pragma once
// An instance with an open headless editor whose readout and meter controls are attached by the
// test itself, so the refresh is checked against known control indices whatever the layout does.
#include <memory>
#include <string>
#include <vector>

#include "controls/IBBitmapControlsVT.h"
#include "controls/IDynaMeterControl.h"
#include "controls/IMeterControl.h"
#include "controls/IMeterScaleControl.h"
#include "controls/IVPanelControlsVT.h"
#include "controls/IVTextControlVT.h"
#include "kit/HeadlessHost.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsRecorder.h"
#include "plugin/Orvalen3.h"
#include "plugin/TempDataHome.h"

class RefreshTest : public TempDataHome
{
protected:
  void SetUp() override
  {
    // The base SetUp runs first so the temporary data home exists before the host builds the
    // plugin.
    TempDataHome::SetUp();
    host = std::make_unique<HeadlessHost>();
    // plug points into the host and is valid only while host lives.
    plug = &host->PlugAs<Orvalen3>();
    host->SetHost("Reaper");
    // These match the rate and block size that Play assumes.
    host->Reset(48000.0, 480);
    host->Activate(true);
  }
  void TearDown() override
  {
    // The host goes first, reversing SetUp, so the plugin is gone before its data home is removed.
    host.reset();
    TempDataHome::TearDown();
  }

  // Opens the editor with no layout, then builds readouts, meters and view groups by hand.
  IGraphics* OpenEditor()
  {
    // Without a layout function, the window holds only the controls attached below. Every index
    // the refresh uses then comes from this method.
    plug->mLayoutFunc = nullptr;
    // The factory is installed before OpenWindow so the window opened below can be built with the
    // 832 x 446 size and the recorder backend.
    plug->mMakeGraphicsFunc = [this] {
      auto g = std::make_unique<IGraphics>(plug, 832, 446);
      g->SetBackend(std::make_unique<IGraphicsRecorder>());
      return g;
    };
    IGraphics* g = plug->OpenWindow();
    // All controls share one small rect, since the tests check values, text and visibility, not
    // positions.
    const IRECT r(0, 0, 10, 10);
    // text and panel return the index AttachControlIndex gives, which is what the plugin's fields
    // hold.
    auto text = [&] { return plug->AttachControlIndex(g, std::make_unique<IVTextControlVT>(r, "", IText(), COLOR_TRANSPARENT)); };
    auto panel = [&] {
      return plug->AttachControlIndex(g, std::make_unique<IVPanelControlVT>(r, COLOR_BLACK, false, 0.f, COLOR_BLACK, 1.f));
    };
    plug->mReadoutFrameIdx = panel();
    for (int i = 0; i < kNumReadouts; ++i)
    {
      ReadoutControls& rc = plug->mReadouts[i];
      rc.mPanel = panel();
      rc.mCaption = text();
      rc.mUnit = text();
      rc.mValuePanel = panel();
      rc.mValue = text();
      // Time and TruePeak get no sub-value, and ML and Time no first extra. Only Range gets a
      // second extra, Time gets no lamp, and only IL gets a highlight. Fields skipped here keep
      // whatever ReadoutControls starts them with.
      if (i != kReadoutTime && i != kReadoutTruePeak)
        rc.mSubValue = text();
      if (i != kReadoutML && i != kReadoutTime)
        rc.mExtra1 = text();
      if (i == kReadoutRange)
        rc.mExtra2 = text();
      if (i != kReadoutTime)
        rc.mLed = plug->AttachControlIndex(g, std::make_unique<IBBitmapControlVT>(0.f, 0.f, IBitmap()));
      if (i == kReadoutIL)
        rc.mHighlight = plug->AttachControlIndex(g, std::make_unique<IVPanelControlSwitchVT>(r));
    }
    plug->mPreGainTextIdx = text();
    plug->mTargetTextIdx = text();
    plug->mCeilingTextIdx = text();

    // Cleared so indices from an earlier window never stay in the group.
    plug->mMeterGroup.clear();
    auto meterPart = [&](std::unique_ptr<IControl> c) {
      const int idx = plug->AttachControlIndex(g, std::move(c));
      plug->mMeterGroup.push_back(idx);
      return idx;
    };
    // The slots the tests rely on: 0 is a panel, 1 and 5 are scales, 2 and 3 are meters and 4 is
    // the dynamics meter. Slots 6 to 15 are ten channel meters.
    plug->mMeterControls[0] = meterPart(std::make_unique<IVPanelControlVT>(r, COLOR_BLACK, false, 0.f, COLOR_BLACK, 1.f));
    plug->mMeterControls[1] = meterPart(std::make_unique<IMeterScaleControl>(r));
    plug->mMeterControls[2] = meterPart(std::make_unique<IMeterControl>(r));
    plug->mMeterControls[3] = meterPart(std::make_unique<IMeterControl>(r));
    plug->mMeterControls[4] = meterPart(std::make_unique<IDynaMeterControl>(r));
    plug->mMeterControls[5] = meterPart(std::make_unique<IMeterScaleControl>(r));
    for (int i = 0; i < 10; ++i)
      plug->mMeterControls[6 + i] = meterPart(std::make_unique<IMeterControl>(r));

    // The graph group's first member, a panel, doubles as the graph panel index.
    plug->mGraphGroup = {panel(), text()};
    plug->mGraphPanelIdx = plug->mGraphGroup[0];
    plug->mPageSelectorIdx = text();
    // Each setup page group gets a text and a panel, so a page's visibility is checked on two
    // controls.
    for (auto& page : plug->mSetupPageGroups)
      page = {text(), panel()};

    // Both flags are set by hand because no layout runs. RefreshTest clears them to show the
    // refresh then leaves the controls alone.
    plug->mControlsCreated = true;
    plug->mLayoutDone = true;
    return g;
  }

  IGraphics* UI() const { return plug->GetUI(); }
  IControl* Control(int idx) const { return UI()->GetControl(idx); }
  // The reference dynamic_cast throws std::bad_cast if the index does not hold an ITextControl.
  std::string Text(int idx) const { return dynamic_cast<ITextControl&>(*Control(idx)).GetStr(); }
  const ReadoutControls& Readout(EReadout r) const { return plug->mReadouts[r]; }
  IMeterControl& Meter(int slot) const { return dynamic_cast<IMeterControl&>(*Control(plug->mMeterControls[slot])); }

  // A parameter changed from the editor, as a control would.
  void SetUI(int idx, double value) { plug->SetParameterValue(idx, plug->GetParam(idx)->ToNormalized(value), true); }

  // A stereo sine at the given dBFS amplitude.
  void Play(double seconds, double dbfs)
  {
    // Amplitudes at or below -200 dBFS play pure silence. Otherwise dB becomes linear gain, so -20
    // gives 0.1.
    const double amp = dbfs <= -200.0 ? 0.0 : std::pow(10.0, dbfs / 20.0);
    const int n = 480;
    // The loop plays whole 480-frame blocks until it reaches total. For example, 0.05 s is 2400
    // frames, or five blocks, and a product that truncates a frame short still yields whole
    // blocks.
    const int total = static_cast<int>(seconds * 48000.0);
    for (int done = 0; done < total; done += n)
    {
      std::vector<std::vector<double>> in(2, std::vector<double>(n)), out;
      for (int f = 0; f < n; ++f)
        in[0][f] = in[1][f] = amp * std::sin(2.0 * M_PI * 997.0 * double(phase + f) / 48000.0);
      phase += n;
      host->Process(in, out);
    }
  }

  std::unique_ptr<HeadlessHost> host;
  Orvalen3* plug = nullptr;
  // Frames played so far by this fixture; it is never reset between Play calls.
  long long phase = 0;
};
