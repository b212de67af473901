// While a dialog of the editor is open, the editor is held as a modal dialog holds its owner: real clicks,
// drags, the wheel and keys (through its window and from the host) reach no control, while it keeps
// drawing. Once the dialog has closed the same input works again. The dialog program is a stand-in that
// waits until the test lets it finish; the dialog's raising is tried with the real one under openbox.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "formats/X11TestHost.h"
#include "graphics_support/DialogStandIns.h"
#include "kit/ChildProcess.h"
#include "kit/graphics/IDesktopPromptProvider.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "kit/graphics/X11Window.h"

namespace
{
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Every kind of input a control can take, counted.
struct Counts
{
  int down = 0, up = 0, drag = 0, dbl = 0, wheel = 0, over = 0, keys = 0;
  std::vector<std::pair<const char*, int>> Named() const
  {
    return {{"press", down}, {"release", up}, {"drag", drag}, {"double click", dbl},
            {"wheel", wheel}, {"hover", over}, {"key", keys}};
  }
};

class RecordingControl : public IControl
{
public:
  RecordingControl(const IRECT& r, Counts& counts, std::function<void()> onPress = nullptr)
    : IControl(r), mCounts(counts), mOnPress(std::move(onPress))
  {
  }
  void OnMouseDown(float, float, const IMouseMod&) override
  {
    ++mCounts.down;
    if (mOnPress)
      mOnPress();
  }
  void OnMouseUp(float, float, const IMouseMod&) override { ++mCounts.up; }
  void OnMouseDrag(float, float, float, float, const IMouseMod&) override { ++mCounts.drag; }
  void OnMouseDblClick(float, float, const IMouseMod&) override { ++mCounts.dbl; }
  void OnMouseWheel(float, float, const IMouseMod&, float) override { ++mCounts.wheel; }
  void OnMouseOver(float, float, const IMouseMod&) override { ++mCounts.over; }
  bool OnKeyDown(float, float, const IKeyPress&) override
  {
    ++mCounts.keys;
    return true;
  }
  void Draw(IGraphics& g) override { g.FillRect(IColor(255, 40, 60, 80), mRECT); }

private:
  Counts& mCounts;
  std::function<void()> mOnPress;
};

// A meter stand-in: drawn again at every tick, in a colour that changes each time.
class TickerControl : public IControl
{
public:
  explicit TickerControl(const IRECT& r) : IControl(r) {}
  void OnGUIIdle() override { SetDirty(false); }
  void Draw(IGraphics& g) override
  {
    ++draws;
    g.FillRect(IColor(255, (draws * 37) % 256, (draws * 11) % 256, 128), mRECT);
  }
  int draws = 0;
};

// Base coordinates (= pixels at scale 1, the editor sits at the host window's origin).
const IRECT kOpenerRect(0.f, 0.f, 100.f, 100.f);
const IRECT kTargetRect(200.f, 0.f, 400.f, 200.f);
const IRECT kTickerRect(0.f, 200.f, 100.f, 300.f);
constexpr int kTargetX = 300, kTargetY = 100;

class ModalDialog : public testing::Test
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing)";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    mHost = std::make_unique<EmbeddingHost>(mServer.Name());
    ASSERT_TRUE(mHost->IsOpen());
    mPrevious = XSetErrorHandler(IgnoreError);
  }
  void TearDown() override
  {
    mWindow.reset();
    mGraphics.reset();
    if (mPrevious)
      XSetErrorHandler(mPrevious);
  }

  // The editor: a control that opens a save dialog when pressed, a recording control and a ticker.
  // searchPath: where the dialog program is looked for (empty: PATH).
  void OpenEditor(const std::string& searchPath)
  {
    mGraphics = std::make_unique<IGraphics>(nullptr, 500, 320);
    mGraphics->SetBackend(std::make_unique<IGraphicsCairo>());
    auto prompts = std::make_unique<IDesktopPromptProvider>(searchPath);
    mPrompts = prompts.get();
    mGraphics->SetPromptProvider(std::move(prompts));
    mGraphics->AttachControl(std::make_unique<RecordingControl>(kOpenerRect, mOpener, [this] {
      mGraphics->PromptForFile("take", "/tmp", EFileAction::Save, "csv",
                               [this](const std::string&, const std::string&, EFileWriteMode) { ++mAnswers; });
    }));
    mGraphics->AttachControl(std::make_unique<RecordingControl>(kTargetRect, mTarget));
    mTicker = static_cast<TickerControl*>(mGraphics->AttachControl(std::make_unique<TickerControl>(kTickerRect)));
    mGraphics->EnableMouseOver(true);
    mGraphics->SetKeyHandlerFunc([this](const IKeyPress&, bool isUp) {
      if (!isUp)
        ++mHandlerKeys;
      return true;
    });
    mWindow = X11Window::Open(*mGraphics, mHost->Top(), nullptr);
    ASSERT_NE(mWindow, nullptr);
    Run(100);
  }
  void Run(int ms) { RunHostLoop(ms, [this] { mWindow->Frame(); }); }
  bool RunUntil(const std::function<bool()>& done, int ms = 15000)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done())
    {
      if (std::chrono::steady_clock::now() > end)
        return false;
      Run(20);
    }
    return true;
  }
  bool DialogOpen() { return mPrompts->IsDialogOpen(); }
  // The pointer to a point of the editor's window (a window manager may have moved the host's).
  void MoveTo(int x, int y)
  {
    Display* d = mHost->Dpy();
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(d, mWindow->WindowID(), DefaultRootWindow(d), x, y, &rx, &ry, &child);
    mHost->MoveTo(rx, ry);
  }
  void Click(int x, int y)
  {
    MoveTo(x, y);
    Run(40);
    mHost->Button(true);
    Run(40);
    mHost->Button(false);
    Run(60);
  }
  // Presses on the opener: its dialog opens with the press.
  void OpenDialog()
  {
    Click(int(kOpenerRect.MW()), int(kOpenerRect.MH()));
    ASSERT_TRUE(RunUntil([&] { return DialogOpen(); }));
  }
  // Every input of the table, over the recording control; the host's keys give what the editor answered.
  std::vector<bool> AllInput()
  {
    std::vector<bool> hostKeys;
    Click(kTargetX, kTargetY);
    // A double click: the second press comes soon after the first.
    mHost->Button(true);
    mHost->Button(false);
    mHost->Button(true);
    mHost->Button(false);
    // Long enough for the drag's press not to make a double click.
    Run(500);
    // A drag of many motions with ticks between them.
    mHost->Button(true);
    Run(30);
    for (int i = 1; i <= 8; ++i)
    {
      MoveTo(kTargetX + i * 5, kTargetY + i * 3);
      Run(20);
    }
    mHost->Button(false);
    Run(60);
    for (const unsigned int wheel : {4u, 5u, 6u, 7u})
    {
      mHost->Button(true, wheel);
      mHost->Button(false, wheel);
    }
    Run(60);
    for (const KeySym k : {KeySym(XK_a), KeySym(XK_Escape), KeySym(XK_Return), KeySym(XK_Down)})
    {
      mHost->Key(k, true);
      mHost->Key(k, false);
    }
    Run(60);
    IKeyPress key;
    key.utf8 = "q";
    key.VK = kVK_A + ('Q' - 'A');
    hostKeys.push_back(mWindow->KeyFromHost(key, true));
    hostKeys.push_back(mWindow->KeyFromHost(key, false));
    Run(60);
    return hostKeys;
  }

  XvfbServer mServer;
  std::unique_ptr<EmbeddingHost> mHost;
  XErrorHandler mPrevious = nullptr;
  Counts mOpener, mTarget;
  int mHandlerKeys = 0, mAnswers = 0;
  TickerControl* mTicker = nullptr;
  IDesktopPromptProvider* mPrompts = nullptr;
  std::unique_ptr<IGraphics> mGraphics;
  std::unique_ptr<X11Window> mWindow; // goes before the context
};

TEST_F(ModalDialog, InputIsRefusedWhileTheDialogIsOpenAndTakenAfterItCloses)
{
  DialogStandIns bin;
  bin.Hold(true);
  bin.Answer("", 1);
  OpenEditor(bin.Path());
  OpenDialog();
  // The release of the press that opened the dialog still reaches its control.
  RunUntil([&] { return mOpener.up > 0; });
  EXPECT_EQ(mOpener.down, 1);
  EXPECT_EQ(mOpener.up, 1);

  const int draws = mTicker->draws;
  const Window editor = mWindow->WindowID();
  const auto meter = mHost->Grab(editor, 10, 210, 80, 80);
  const std::vector<bool> refused = AllInput();
  for (const auto& [what, n] : mTarget.Named())
    EXPECT_EQ(n, 0) << what << " reached the control";
  EXPECT_EQ(mHandlerKeys, 0);
  EXPECT_EQ(mOpener.down, 1) << "a second dialog was asked for";
  EXPECT_EQ(refused, (std::vector<bool>{false, false})) << "the host's keys were taken";
  // The editor kept drawing: the ticker's frames went on, on the screen too.
  RunUntil([&] { return mTicker->draws > draws + 10 && CountDifferent(meter, mHost->Grab(editor, 10, 210, 80, 80)) > 100; });
  EXPECT_GT(mTicker->draws, draws + 10);
  EXPECT_GT(CountDifferent(meter, mHost->Grab(editor, 10, 210, 80, 80)), 100);
  EXPECT_TRUE(DialogOpen());

  bin.Hold(false);
  ASSERT_TRUE(RunUntil([&] { return !DialogOpen(); }));
  EXPECT_EQ(mAnswers, 1);
  const std::vector<bool> taken = AllInput();
  RunUntil([&] {
    for (const auto& [what, n] : mTarget.Named())
      if (n == 0 && std::string(what) != "key")
        return false;
    return mTarget.wheel >= 4 && mHandlerKeys >= 5;
  });
  // Keys go to the key handler first, which takes them.
  for (const auto& [what, n] : mTarget.Named())
    EXPECT_TRUE(n > 0 || std::string(what) == "key") << what << " did not reach the control";
  EXPECT_EQ(mTarget.wheel, 4);
  EXPECT_GE(mHandlerKeys, 5);
  EXPECT_EQ(taken, (std::vector<bool>{true, true}));
}

// File, colour, message and question dialogs hold the editor alike, each until it closes.
TEST_F(ModalDialog, EveryKindOfDialogHoldsTheEditor)
{
  DialogStandIns bin;
  bin.Answer("", 1);
  OpenEditor(bin.Path());
  IGraphics& g = *mGraphics;
  const std::vector<std::pair<std::string, std::function<void()>>> dialogs = {
    {"file", [&] { g.PromptForFile("take", "/tmp", EFileAction::Open, "", [](auto&&...) {}); }},
    {"colour", [&] { g.PromptForColor(IColor(255, 10, 20, 30), "Colour", [](auto&&...) {}); }},
    {"message", [&] { g.ShowMessageBox("Done", "Note", EMsgBoxType::OK); }},
    {"question", [&] { g.ShowMessageBox("Replace?", "Question", EMsgBoxType::YesNoCancel); }}};
  for (const auto& [what, open] : dialogs)
  {
    bin.Hold(true);
    open();
    ASSERT_TRUE(DialogOpen()) << what;
    const int presses = mTarget.down;
    Click(kTargetX, kTargetY);
    EXPECT_EQ(mTarget.down, presses) << "a click went through the " << what << " dialog";
    bin.Hold(false);
    ASSERT_TRUE(RunUntil([&] { return !DialogOpen(); })) << what;
    // Far enough from the last press not to make a double click.
    Run(450);
    Click(kTargetX, kTargetY);
    RunUntil([&] { return mTarget.down > presses; });
    EXPECT_EQ(mTarget.down, presses + 1) << "no click after the " << what << " dialog closed";
    Run(450);
  }
}

// A click on the editor while a real dialog is open gives the dialog the keyboard again, under a window
// manager: the user types into the dialog, not into an editor that refuses keys.
TEST_F(ModalDialog, AClickOnTheEditorBringsTheDialogForward)
{
  const std::string openbox = ChildProcess::FindProgram("openbox");
  if (openbox.empty())
    GTEST_SKIP() << "openbox is not installed: dialogs under a window manager are not tested";
  if (ChildProcess::FindProgram(IDesktopPromptProvider::kDialogProgram).empty())
    GTEST_SKIP() << "zenity is not installed: real dialogs are not tested";
  std::string error;
  const auto wm = ChildProcess::Start({openbox, "--sm-disable"}, false, error);
  ASSERT_NE(wm, nullptr) << error;
  Display* d = mHost->Dpy();
  OpenEditor("");
  // Managing: the host's window is put in a frame and gets its state.
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  ASSERT_TRUE(RunUntil([&] {
    XSync(d, False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, mHost->Top(), wmState, 0, 1, False, AnyPropertyType, &type, &format, &n, &after, &data);
    if (data)
      XFree(data);
    return type != None;
  }, 60000)) << "the window manager did not take the host's window";
  OpenDialog();
  // The dialog comes up and takes the keyboard.
  Window dialog = 0;
  ASSERT_TRUE(RunUntil([&] {
    Window owner = 0;
    const Window w = ActiveWindow(d);
    if (w && XGetTransientForHint(d, w, &owner) && owner == mHost->Top())
      dialog = w;
    return dialog != 0;
  }, 60000)) << "no dialog transient for the host's window became active";

  // A click on the editor takes the keyboard from the dialog, and the dialog is brought back.
  MoveTo(kTargetX, kTargetY);
  Run(40);
  mHost->Button(true);
  mHost->Button(false);
  Run(300);
  EXPECT_TRUE(RunUntil([&] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus != mWindow->WindowID() && ActiveWindow(d) == dialog;
  }, 60000)) << "the editor kept the keyboard; the active window is " << ActiveWindow(d);
  EXPECT_EQ(mTarget.down, 0);
  mGraphics->GetPromptProvider().CancelAll();
}
} // namespace
