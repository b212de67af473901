// The built VST2 and VST3 editors hold still while one of their dialogs is open: real clicks, the wheel
// and keys (through the window and from the host) change nothing, while the editor keeps drawing; once
// the dialog has closed the same click works. The dialog program is a stand-in found first on PATH,
// which waits until the test lets it finish (cancelled).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/TempDataHome.h"
#include "formats/FormatHosts.h"
#include "formats/X11TestHost.h"
#include "graphics_support/DialogStandIns.h"
#include "graphics_support/HostChildSignals.h"

namespace
{
using VST2EntryFn = vst2::AEffect* (*)(vst2::HostCallback);
using ModuleEntryFn = bool (*)(void*);
using FactoryFn = vst3::IPluginFactory* (*)();
constexpr vst3::uint8 kClassID[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'V', 'T', 'Q', 'X', 'V', 'T', '6', '5'};

// Base-coordinate points of the default editor (832 x 446 at scale 1).
constexpr int kCsvExportX = 498, kCsvExportY = 24; // opens a save dialog
constexpr int kMatchMLX = 88, kMatchMLY = 410;     // the footer's Match ML button
constexpr int kPreGainX = 372, kPreGainY = 30;     // the pre-gain field
constexpr int kSetupX = 460, kSetupY = 22;         // the "Setup" switch
constexpr int kMenuX = 24, kMenuY = 28;            // the plug-in menu button
// The meters, which move with audio.
constexpr int kMetersL = 340, kMetersT = 80, kMetersW = 440, kMetersH = 240;
// The host interfaces' virtual keys.
constexpr int kVstKeyReturn = 4, kVstKeyDown = 14;

class EditorModalDialog : public testing::Test
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing): the editor window is not tested";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    // The editor finds the stand-in first; it waits until let go, then answers "cancelled".
    const char* path = std::getenv("PATH");
    mOldPath = path ? path : "";
    setenv("PATH", (mBin.Path() + ":" + mOldPath).c_str(), 1);
    mBin.Hold(true);
    mBin.Answer("", 1);
    mHost = std::make_unique<EmbeddingHost>(mServer.Name());
    ASSERT_TRUE(mHost->IsOpen());
    VST2TestHost::Get().Reset();
  }
  void TearDown() override
  {
    mBin.Hold(false);
    setenv("PATH", mOldPath.c_str(), 1);
    mHost.reset();
  }

  std::vector<uint32_t> Meters() { return mHost->Grab(mHost->LastChild(), kMetersL, kMetersT, kMetersW, kMetersH); }
  void Click(int x, int y, const std::function<void()>& tick) { mHost->Click(x, y, tick); }
  // Opens the editor's save dialog with a click; false when the stand-in did not start.
  bool OpenDialog(const std::function<void()>& tick)
  {
    Click(kCsvExportX, kCsvExportY, tick);
    RunHostLoopUntil([this] { return mBin.Started(); }, tick);
    return !mBin.Args().empty() && mBin.Args()[0] == "--file-selection";
  }
  void CloseDialog(const std::function<void()>& tick)
  {
    mBin.Hold(false);
    EXPECT_TRUE(RunHostLoopUntil([this] { return mBin.Gone(); }, tick)) << "the dialog did not end";
    // Far enough from the refused clicks not to make a double click with them.
    RunHostLoop(600, tick);
  }
  // Clicks, the wheel over the pre-gain field, the plug-in menu's button, then keys from the host (Down,
  // Return: whether it took them) and through the window.
  std::vector<bool> RefusedInput(const std::function<void()>& tick, const std::function<bool(int vstKey)>& hostKey)
  {
    Click(kMatchMLX, kMatchMLY, tick);
    Click(kSetupX, kSetupY, tick);
    mHost->MoveTo(kPreGainX, kPreGainY);
    RunHostLoop(60, tick);
    for (int i = 0; i < 3; ++i)
    {
      mHost->Button(true, 4);
      mHost->Button(false, 4);
      RunHostLoop(30, tick);
    }
    Click(kMenuX, kMenuY, tick);
    std::vector<bool> taken;
    for (const int k : {kVstKeyDown, kVstKeyReturn})
      taken.push_back(hostKey(k));
    RunHostLoop(60, tick);
    for (const KeySym k : {KeySym(XK_Down), KeySym(XK_Return)})
    {
      mHost->Key(k, true);
      mHost->Key(k, false);
    }
    RunHostLoop(150, tick);
    return taken;
  }

  XvfbServer mServer;
  DataHome mHome;
  DialogStandIns mBin;
  std::string mOldPath;
  std::unique_ptr<EmbeddingHost> mHost;
};

TEST_F(EditorModalDialog, VST2EditorTakesNoInputWhileItsDialogIsOpen)
{
  SharedModule module(DeliverablePath("Orvalen3-vst2.so"));
  ASSERT_TRUE(module.IsOpen()) << module.Error();
  vst2::AEffect* e = module.Symbol<VST2EntryFn>("VSTPluginMain")(&VST2TestHost::Callback);
  ASSERT_NE(e, nullptr);
  Dispatch(e, vst2::effOpen);
  Dispatch(e, vst2::effSetSampleRate, 0, 0, nullptr, 48000.f);
  Dispatch(e, vst2::effSetBlockSize, 0, 512);
  Dispatch(e, vst2::effMainsChanged, 0, 1);
  const int preGain = FindParam(e, "PreGain"), setup = FindParam(e, "Setup");
  ASSERT_GE(preGain, 0);
  ASSERT_GE(setup, 0);
  ASSERT_EQ(Dispatch(e, vst2::effEditOpen, 0, 0, mHost->ParentHandle()), 1);
  const auto idle = [e] { Dispatch(e, vst2::effEditIdle); };

  // A 997 Hz tone at -23 LUFS in the first channel, in blocks, with the host's loop between.
  std::vector<std::vector<float>> in(size_t(e->numInputs), std::vector<float>(512));
  std::vector<std::vector<float>> out(size_t(e->numOutputs), std::vector<float>(512));
  std::vector<float*> inPtr, outPtr;
  for (auto& c : in)
    inPtr.push_back(c.data());
  for (auto& c : out)
    outPtr.push_back(c.data());
  long n = 0;
  const auto play = [&](double seconds) {
    const double amp = std::pow(10.0, -23.0 / 20.0) * std::sqrt(2.0);
    for (int b = 0; b < int(seconds * 48000 / 512); ++b)
    {
      for (int i = 0; i < 512; ++i, ++n)
        in[0][size_t(i)] = float(amp * std::sin(2.0 * M_PI * 997.0 * double(n) / 48000.0));
      e->processReplacing(e, inPtr.data(), outPtr.data(), 512);
      if (b % 8 == 0)
        RunHostLoop(16, idle);
    }
  };
  RunHostLoop(150, idle);
  ASSERT_TRUE(OpenDialog(idle));
  const auto silent = Meters();
  const float gain0 = e->getParameter(e, preGain);
  play(1.2);
  const auto keys = RefusedInput(idle, [e](int k) { return Dispatch(e, vst2::effEditKeyDown, 0, k) != 0; });
  EXPECT_EQ(keys, (std::vector<bool>{false, false})) << "the host's keys were taken";
  EXPECT_EQ(e->getParameter(e, preGain), gain0) << "Match ML acted (or the wheel moved pre-gain)";
  EXPECT_EQ(e->getParameter(e, setup), 0.f);
  // The meters went on drawing the tone.
  RunHostLoopUntil([&] { return CountDifferent(silent, Meters()) > 500; }, idle);
  EXPECT_GT(CountDifferent(silent, Meters()), 500);

  CloseDialog(idle);
  play(0.2);
  Click(kMatchMLX, kMatchMLY, idle);
  RunHostLoopUntil([&] { return e->getParameter(e, preGain) != gain0; }, idle);
  EXPECT_NE(e->getParameter(e, preGain), gain0) << "Match ML does not act after the dialog closed";
  Click(kSetupX, kSetupY, idle);
  RunHostLoopUntil([&] { return e->getParameter(e, setup) != 0.f; }, idle);
  EXPECT_EQ(e->getParameter(e, setup), 1.f);
  Dispatch(e, vst2::effEditClose);
  Dispatch(e, vst2::effClose);
}

TEST_F(EditorModalDialog, VST3ViewTakesNoInputWhileItsDialogIsOpen)
{
  SharedModule module(DeliverablePath("Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so"));
  ASSERT_TRUE(module.IsOpen()) << module.Error();
  ASSERT_TRUE(module.Symbol<ModuleEntryFn>("ModuleEntry")(nullptr));
  vst3::IPluginFactory* factory = module.Symbol<FactoryFn>("GetPluginFactory")();
  ASSERT_NE(factory, nullptr);
  TestHostApplication app(u"Test Rig");
  vst3::IComponent* component = nullptr;
  vst3::IEditController* controller = nullptr;
  ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(kClassID),
                                    reinterpret_cast<const char*>(vst3::IComponent::iid.bytes),
                                    reinterpret_cast<void**>(&component)),
            vst3::kResultOk);
  ASSERT_EQ(component->initialize(&app), vst3::kResultOk);
  ASSERT_EQ(component->queryInterface(vst3::IEditController::iid.Tuid(), reinterpret_cast<void**>(&controller)),
            vst3::kResultOk);
  const auto find = [&](const char* name) { return vst3::ParamID(FindParamID(controller, name)); };
  const vst3::ParamID preGain = find("PreGain"), setup = find("Setup");
  TestPlugFrame frame;
  vst3::IPlugView* view = controller->createView("editor");
  ASSERT_NE(view, nullptr);
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(mHost->ParentHandle(), "X11EmbedWindowID"), vst3::kResultOk);
  const auto turn = [&frame] { frame.Turn(); };
  RunHostLoop(150, turn);
  ASSERT_TRUE(OpenDialog(turn));

  const double gain0 = controller->getParamNormalized(preGain);
  const auto keys =
    RefusedInput(turn, [view](int k) { return view->onKeyDown(0, vst3::int16(k), 0) == vst3::kResultTrue; });
  EXPECT_EQ(keys, (std::vector<bool>{false, false})) << "the host's keys were taken";
  EXPECT_EQ(controller->getParamNormalized(preGain), gain0);
  EXPECT_EQ(controller->getParamNormalized(setup), 0.0);
  // The host's automation still shows: the editor draws.
  const auto before = mHost->Grab(mHost->LastChild(), 0, 0, 832, 446);
  controller->setParamNormalized(setup, 1.0);
  RunHostLoopUntil([&] { return CountDifferent(before, mHost->Grab(mHost->LastChild(), 0, 0, 832, 446)) > 5000; }, turn);
  EXPECT_GT(CountDifferent(before, mHost->Grab(mHost->LastChild(), 0, 0, 832, 446)), 5000);
  controller->setParamNormalized(setup, 0.0);

  CloseDialog(turn);
  Click(kSetupX, kSetupY, turn);
  RunHostLoopUntil([&] { return controller->getParamNormalized(setup) != 0.0; }, turn);
  EXPECT_EQ(controller->getParamNormalized(setup), 1.0) << "a click does not act after the dialog closed";
  view->removed();
  view->release();
  controller->release();
  component->terminate();
  component->release();
  factory->release();
  if (const auto exit = module.Symbol<bool (*)()>("ModuleExit"))
    exit();
}
// The CSV export chosen in the dialog is written in a host that ignores SIGCHLD or reaps every child in
// its own handler, as in one that leaves the signal alone: the answer is what the dialog printed.
class EditorDialogAnswer : public EditorModalDialog,
                           public testing::WithParamInterface<std::tuple<Format, EHostChildren>>
{
};

TEST_P(EditorDialogAnswer, TheChosenCsvExportIsWritten)
{
  const std::filesystem::path chosen = mBin.Dir() / "take";
  mBin.Answer(chosen.string() + "\n", 0);
  mBin.Hold(false);
  HostChildSignals children(std::get<1>(GetParam()));
  std::unique_ptr<FormatHost> format = MakeFormatHost(std::get<0>(GetParam()));
  ASSERT_TRUE(format->OpenEditor(mHost->ParentHandle()));
  const auto tick = [&] { format->Tick(); };
  RunHostLoop(150, tick);
  Click(kCsvExportX, kCsvExportY, tick);
  const std::filesystem::path written = chosen.string() + ".csv";
  RunHostLoopUntil([&] { return std::filesystem::exists(written); }, tick);
  ASSERT_EQ(mBin.Args().at(0), "--file-selection");
  EXPECT_TRUE(std::filesystem::exists(written)) << "the export chosen in the dialog was not written";
  EXPECT_GT(std::filesystem::exists(written) ? std::filesystem::file_size(written) : 0u, 0u);
  format->CloseEditor();
  format->DeleteInstance();
}

INSTANTIATE_TEST_SUITE_P(Hosts, EditorDialogAnswer,
                         testing::Combine(testing::Values(Format::VST2, Format::VST3),
                                          testing::Values(EHostChildren::Default, EHostChildren::Ignores,
                                                          EHostChildren::Reaps)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Format::VST2 ? "VST2_" : "VST3_") +
                                  HostChildrenName(std::get<1>(info.param));
                         });
} // namespace
