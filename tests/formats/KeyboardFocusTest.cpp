// Who holds the keyboard while the editor is embedded: the host, except while the editor's menu or text
// entry is open. Real hosts keep their X focus in different places (their top-level window, an input-only
// proxy inside it, or nowhere with the pointer deciding), with or without a window manager; the built
// VST2 and VST3 modules are driven through XTest input on an Xvfb of their own.

#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "formats/CuttingXProxy.h"
#include "plugin/TempDataHome.h"
#include "formats/SentKeys.h"
#include "formats/SharedModule.h"
#include "formats/VST2TestHost.h"
#include "formats/VST3TestHost.h"
#include "formats/X11TestHost.h"

namespace
{
// Base-coordinate points of the default editor (832 x 446 at scale 1).
constexpr int kMenuX = 24, kMenuY = 28;         // the plug-in menu button
constexpr int kPreGainX = 372, kPreGainY = 30;  // the pre-gain field
constexpr int kReadoutX = 80, kReadoutY = 108;  // the Integrated readout: a click there opens nothing
constexpr int kEditorW = 832, kEditorH = 446;

// Where a host keeps its X keyboard focus.
enum class HostFocus
{
  TopLevel,    // its top-level window (plain Xlib hosts)
  Proxy,       // an input-only child of it, where it moves the focus whenever its window is activated
  Pointer  // nobody set it: keys go to the window under the pointer
};
const char* Name(HostFocus f)
{
  return f == HostFocus::TopLevel ? "top-level" : f == HostFocus::Proxy ? "proxy" : "pointer-root";
}

enum class Format { VST2, VST3 };

// The host's side of the keyboard: its focus window, and the keys that reached its windows.
class KeyHost
{
public:
  KeyHost(EmbeddingHost& host, HostFocus focus) : mHost(host), mFocus(focus)
  {
    Display* d = mHost.Dpy();
    XSetWindowAttributes wa{};
    mProxy = XCreateWindow(d, mHost.Top(), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &wa);
    XMapWindow(d, mProxy);
    for (const Window w : {mHost.Top(), mProxy})
      XSelectInput(d, w, KeyPressMask | KeyReleaseMask);
    // A window manager's activation asks the host to take the focus, with the time of the click.
    mProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
    mTakeFocus = XInternAtom(d, "WM_TAKE_FOCUS", False);
    if (mFocus == HostFocus::Proxy)
      XSetWMProtocols(d, mHost.Top(), &mTakeFocus, 1);
    XSync(d, False);
  }
  Window FocusWindow() const
  {
    return mFocus == HostFocus::TopLevel ? mHost.Top() : mFocus == HostFocus::Proxy ? mProxy : PointerRoot;
  }
  // What the host does when its window is activated or shown.
  void TakeFocus()
  {
    XSetInputFocus(mHost.Dpy(), FocusWindow(), RevertToParent, CurrentTime);
    XSync(mHost.Dpy(), False);
  }
  // Like some hosts (Ardour), sends every key that reaches its windows, other than the space it binds, on
  // to the plug-in's window.
  void ForwardKeysTo(Window editor) { mForwardTo = editor; }
  // Like some toolkits, takes the focus back to its window whenever it loses it.
  void TakeFocusBackAlways()
  {
    mTakeBack = true;
    XSelectInput(mHost.Dpy(), FocusWindow(), KeyPressMask | KeyReleaseMask | FocusChangeMask);
  }
  // The host's event loop: notes keys, and moves the focus to its proxy when the window manager asks.
  void Serve()
  {
    Display* d = mHost.Dpy();
    while (XPending(d) > 0)
    {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == KeyPress || e.type == KeyRelease)
        mEvents.push_back({XLookupKeysym(&e.xkey, 0), e.type == KeyPress});
      if ((e.type == KeyPress || e.type == KeyRelease) && mForwardTo && XLookupKeysym(&e.xkey, 0) != XK_space)
      {
        XEvent out = e;
        out.xkey.window = mForwardTo;
        XSendEvent(d, mForwardTo, False, e.type == KeyPress ? KeyPressMask : KeyReleaseMask, &out);
      }
      else if (e.type == FocusIn && e.xfocus.detail != NotifyPointer && mFocusIns.count(e.xfocus.window))
        ++mFocusIns[e.xfocus.window];
      else if (e.type == FocusOut && mTakeBack && e.xfocus.window == FocusWindow() && e.xfocus.mode == NotifyNormal &&
               e.xfocus.detail != NotifyPointer)
        TakeFocus();
      else if (e.type == ClientMessage && e.xclient.message_type == mProtocols &&
               Atom(e.xclient.data.l[0]) == mTakeFocus)
        XSetInputFocus(d, mProxy, RevertToParent, Time(e.xclient.data.l[1]));
    }
  }
  // Where the host keeps it; under a window manager's activation its top-level also counts, as the
  // manager focuses that first and the host's own move may come before or after the editor's.
  bool HostHasFocus() const
  {
    const Window f = Focus();
    return f == FocusWindow() || (mFocus == HostFocus::Proxy && f == mHost.Top());
  }
  // Counts the times a window gains the focus from now on.
  void WatchFocus(Window w)
  {
    mFocusIns[w] = 0;
    XSelectInput(mHost.Dpy(), w, FocusChangeMask);
  }
  int FocusIns(Window w) const { return mFocusIns.count(w) ? mFocusIns.at(w) : 0; }
  // The presses of a key that reached the host's windows, and its releases.
  int Count(KeySym sym) const { return Count(sym, true); }
  int Released(KeySym sym) const { return Count(sym, false); }
  // Every key event that reached the host's windows, in order: the key and whether it was a press.
  const std::vector<std::pair<KeySym, bool>>& Events() const { return mEvents; }
  Window Focus() const
  {
    Window w = None;
    int revert = 0;
    XGetInputFocus(mHost.Dpy(), &w, &revert);
    return w;
  }

private:
  int Count(KeySym sym, bool press) const
  {
    return int(std::count(mEvents.begin(), mEvents.end(), std::pair<KeySym, bool>(sym, press)));
  }

  EmbeddingHost& mHost;
  HostFocus mFocus;
  Window mProxy = 0;
  Atom mProtocols = None, mTakeFocus = None;
  std::vector<std::pair<KeySym, bool>> mEvents;
  std::map<Window, int> mFocusIns;
  Window mForwardTo = 0;
  bool mTakeBack = false;
};

class KeyboardFocus : public testing::Test
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing): the editor's keys are not tested";
    setenv("DISPLAY", mServer.Name().c_str(), 1);
    mHost = std::make_unique<EmbeddingHost>(mServer.Name(), 1000, 600);
    ASSERT_TRUE(mHost->IsOpen());
    VST2TestHost::Get().Reset();
    ASSERT_TRUE(mVST2.IsOpen()) << mVST2.Error();
    ASSERT_TRUE(mVST3.IsOpen()) << mVST3.Error();
  }
  void TearDown() override
  {
    for (auto c = mClosers.rbegin(); c != mClosers.rend(); ++c)
      (*c)();
    mClosers.clear();
    mKeys.reset();
    mFrames.clear();
    mHost.reset();
  }

  // A window manager on the server, managing the host's window; false where none is installed.
  bool StartWindowManager()
  {
    std::string error;
    mWM = ::StartWindowManager(*mHost, error);
    EXPECT_TRUE(mWM || error.empty()) << error;
    return mWM != nullptr;
  }

  // One editor open in a window of the host's.
  struct Editor
  {
    Window window = 0;
    // One call of the host into the editor: an effEditIdle, or one timer of the run loop.
    std::function<void()> call;
    // The host's frame: the call, and for VST3 the connection's handler too when it is readable.
    std::function<void()> tick;
    // The pre-gain as the host shows it.
    std::function<std::string()> preGainText;
  };

  // Opens the editor in the host's top-level window; the host's loop then serves both.
  void Open(Format format, HostFocus focus)
  {
    mKeys = std::make_unique<KeyHost>(*mHost, focus);
    mKeys->TakeFocus();
    Editor editor;
    OpenEditor(format, mHost->Top(), editor);
    if (HasFatalFailure())
      return;
    mEditor = editor.window;
    mTick = editor.tick;
    mCall = editor.call;
    mPreGainText = editor.preGainText;
    Run(200);
    // Drawn: the pictures the tests compare with are of the whole editor.
    RunUntil([this] { return Drawn(mEditor); });
  }
  bool Drawn(Window editor) { return DistinctColours(mHost->Grab(editor, 0, 0, kEditorW, kEditorH)) > 8; }

  // An instance with its editor open in a window of the host's.
  void OpenEditor(Format format, Window parent, Editor& out)
  {
    if (format == Format::VST2)
    {
      vst2::AEffect* e = OpenVST2(parent);
      ASSERT_NE(e, nullptr);
      out.call = out.tick = [e] { e->dispatcher(e, vst2::effEditIdle, 0, 0, nullptr, 0.f); };
      out.preGainText = [e] { return PreGainText(e); };
    }
    else
    {
      ASSERT_TRUE(mVST3.Symbol<bool (*)(void*)>("ModuleEntry")(nullptr));
      vst3::IPluginFactory* factory = mVST3.Symbol<vst3::IPluginFactory* (*)()>("GetPluginFactory")();
      ASSERT_NE(factory, nullptr);
      vst3::PClassInfo info{};
      ASSERT_EQ(factory->getClassInfo(0, &info), vst3::kResultOk);
      vst3::IComponent* component = nullptr;
      ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(info.cid), reinterpret_cast<const char*>(vst3::IComponent::iid.bytes),
                                        reinterpret_cast<void**>(&component)),
                vst3::kResultOk);
      ASSERT_EQ(component->initialize(&mApp), vst3::kResultOk);
      vst3::IEditController* controller = nullptr;
      ASSERT_EQ(component->queryInterface(vst3::IEditController::iid.Tuid(), reinterpret_cast<void**>(&controller)),
                vst3::kResultOk);
      vst3::IPlugView* view = controller->createView("editor");
      ASSERT_NE(view, nullptr);
      TestPlugFrame& frame = *mFrames.emplace_back(std::make_unique<TestPlugFrame>());
      view->setFrame(&frame);
      ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), "X11EmbedWindowID"),
                vst3::kResultOk);
      out.call = [&frame] { frame.loop.Fire(); };
      out.tick = [&frame] { frame.Turn(); };
      vst3::ParamID preGain = 0;
      for (vst3::int32 i = 0; i < controller->getParameterCount(); ++i)
      {
        vst3::ParameterInfo p{};
        controller->getParameterInfo(i, p);
        if (std::u16string(reinterpret_cast<const char16_t*>(p.title)) == u"PreGain")
          preGain = p.id;
      }
      out.preGainText = [controller, preGain] {
        vst3::String128 text{};
        controller->getParamStringByValue(preGain, controller->getParamNormalized(preGain), text);
        std::string out;
        for (int i = 0; text[i]; ++i)
          out.push_back(char(text[i]));
        return out;
      };
      mClosers.push_back([this, factory, component, controller, view] {
        view->removed();
        view->release();
        controller->release();
        component->terminate();
        component->release();
        factory->release();
        mVST3.Symbol<bool (*)()>("ModuleExit")();
      });
    }
    Window root = 0, up = 0, *kids = nullptr;
    unsigned int n = 0;
    ASSERT_TRUE(XQueryTree(mHost->Dpy(), parent, &root, &up, &kids, &n));
    if (kids)
    {
      out.window = kids[n - 1];
      XFree(kids);
    }
    ASSERT_NE(out.window, Window(0));
  }

  // A VST2 instance with its editor open in a window of the host's; null when either failed.
  vst2::AEffect* OpenVST2(Window parent)
  {
    vst2::AEffect* e = mVST2.Symbol<vst2::AEffect* (*)(vst2::HostCallback)>("VSTPluginMain")(&VST2TestHost::Callback);
    if (!e)
      return nullptr;
    e->dispatcher(e, vst2::effOpen, 0, 0, nullptr, 0.f);
    mClosers.push_back([e] {
      e->dispatcher(e, vst2::effEditClose, 0, 0, nullptr, 0.f);
      e->dispatcher(e, vst2::effClose, 0, 0, nullptr, 0.f);
    });
    return e->dispatcher(e, vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(parent), 0.f) == 1 ? e : nullptr;
  }
  static std::string PreGainText(vst2::AEffect* e)
  {
    for (int i = 0; i < e->numParams; ++i)
    {
      char name[256] = {};
      e->dispatcher(e, vst2::effGetParamName, i, 0, name, 0.f);
      if (std::strcmp(name, "PreGain") != 0)
        continue;
      char text[256] = {};
      e->dispatcher(e, vst2::effGetParamDisplay, i, 0, text, 0.f);
      return text;
    }
    return {};
  }

  // The host's loop for a while: its own events, and the editor's time.
  void Run(int ms)
  {
    RunHostLoop(ms, [this] {
      mKeys->Serve();
      mTick();
    });
  }
  // The host's loop until done holds (bounded by seconds); whether it came.
  bool RunUntil(const std::function<bool()>& done)
  {
    return RunHostLoopUntil(done, [this] {
      mKeys->Serve();
      mTick();
    });
  }
  // The editor's top-left corner on the screen (a window manager's frame moves it).
  void Origin(int& x, int& y)
  {
    Window child = None;
    XTranslateCoordinates(mHost->Dpy(), mEditor, DefaultRootWindow(mHost->Dpy()), 0, 0, &x, &y, &child);
  }
  // The pointer travels to a point of the editor in many small moves, the host's loop between them.
  void MoveTo(int x, int y)
  {
    int ox = 0, oy = 0;
    Origin(ox, oy);
    for (int i = 1; i <= 6; ++i)
    {
      mHost->MoveTo(mPointerX + (ox + x - mPointerX) * i / 6, mPointerY + (oy + y - mPointerY) * i / 6);
      Run(16);
    }
    mPointerX = ox + x;
    mPointerY = oy + y;
  }
  void Click(int x, int y)
  {
    MoveTo(x, y);
    mHost->Button(true);
    Run(40);
    mHost->Button(false);
    Run(80);
  }
  // Both clicks sent at once: the server's times of the two presses decide, and a slow host loop (or a
  // test held up between two writes) could set them further apart than a double click's time.
  void DoubleClick(int x, int y)
  {
    MoveTo(x, y);
    mHost->DoubleClick();
    Run(100);
  }
  void Type(KeySym sym)
  {
    mHost->Key(sym, true);
    Run(20);
    mHost->Key(sym, false);
    Run(80);
  }
  std::vector<uint32_t> Picture() { return mHost->Grab(mEditor, 0, 0, kEditorW, kEditorH); }
  // Whether the editor looks as it did: a menu or entry drawn over it differs in hundreds of pixels.
  bool LooksLike(const std::vector<uint32_t>& before) { return CountDifferent(Picture(), before) < 50; }

  XvfbServer mServer;
  DataHome mHome;
  std::unique_ptr<EmbeddingHost> mHost;
  std::unique_ptr<KeyHost> mKeys;
  std::unique_ptr<ChildProcess> mWM;
  SharedModule mVST2{DeliverablePath("Orvalen3-vst2.so")};
  SharedModule mVST3{DeliverablePath("Orvalen3.vst3/Contents/x86_64-linux/Orvalen3.so")};
  TestHostApplication mApp{u"Test Rig"};
  std::vector<std::unique_ptr<TestPlugFrame>> mFrames;
  std::function<void()> mTick = [] {};
  // One call of the host into the editor opened last by Open.
  std::function<void()> mCall = [] {};
  std::vector<std::function<void()>> mClosers;
  // The pre-gain as the host shows it.
  std::function<std::string()> mPreGainText;
  // Under a window manager: another application's window.
  Window mOther = 0;
  Window mEditor = 0;
  int mPointerX = 0, mPointerY = 0;
};

struct Case
{
  Format format;
  HostFocus focus;
  bool windowManager;
};
std::string CaseName(const Case& c)
{
  return std::string(c.format == Format::VST2 ? "VST2" : "VST3") + ", focus on " + Name(c.focus) +
         (c.windowManager ? ", openbox" : ", no window manager");
}
const Case kCases[] = {
  {Format::VST2, HostFocus::TopLevel, false}, {Format::VST2, HostFocus::Proxy, false},
  {Format::VST2, HostFocus::Pointer, false}, {Format::VST3, HostFocus::TopLevel, false},
  {Format::VST3, HostFocus::Proxy, false}, {Format::VST3, HostFocus::Pointer, false},
  {Format::VST2, HostFocus::Proxy, true}, {Format::VST3, HostFocus::Proxy, true},
};

class KeyboardFocusCases : public KeyboardFocus, public testing::WithParamInterface<Case>
{
protected:
  void SetUp() override
  {
    KeyboardFocus::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    if (GetParam().windowManager)
    {
      if (!StartWindowManager())
        GTEST_SKIP() << "openbox is not installed: focus under a window manager is not tested";
      Display* d = mHost->Dpy();
      mOther = XCreateSimpleWindow(d, DefaultRootWindow(d), 1200, 800, 300, 200, 0, 0, 0);
      XMapWindow(d, mOther);
      XSync(d, False);
      // Managed (and given the focus, as a new window is) before the test begins: a busy window manager
      // that did so later would take the keys from the host's window in the middle of the test.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!HasProperty(d, mOther, "WM_STATE") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_TRUE(HasProperty(d, mOther, "WM_STATE")) << "the window manager did not take the other window";
    }
    Open(GetParam().format, GetParam().focus);
    // The window manager has seen the host take the focus: a busy one that caught up only at the first
    // click would activate the host then, where the test means its focus untouched.
    if (mWM && !HasFatalFailure())
      RunUntil([this] { return ActiveWindow(mHost->Dpy()) == mHost->Top(); });
  }
};

// A click on the editor leaves the host's keyboard alone: a space typed over the editor reaches the host's
// window, and the focus stays where the host had it.
TEST_P(KeyboardFocusCases, KeysTheEditorDoesNotUseReachTheHost)
{
  ASSERT_FALSE(HasFatalFailure());
  Click(kReadoutX, kReadoutY);
  EXPECT_TRUE(mKeys->HostHasFocus()) << mKeys->Focus();
  Type(XK_space);
  RunUntil([&] { return mKeys->Count(XK_space) >= 1; });
  EXPECT_EQ(mKeys->Count(XK_space), 1);
  // Several in a row, and with the pointer resting elsewhere in the editor.
  MoveTo(600, 300);
  Type(XK_space);
  Type(XK_space);
  RunUntil([&] { return mKeys->Count(XK_space) >= 3; });
  EXPECT_EQ(mKeys->Count(XK_space), 3);
}

// A host that sends the keys it does not use on to the editor gets back none of those the editor does not
// use either: passed back, they would go round between the two for ever, and the editor would stop
// drawing (seen in Ardour with the Ctrl of a Ctrl-drag). The space the host binds still reaches it.
TEST_P(KeyboardFocusCases, KeysAHostForwardsAreNotPassedBack)
{
  ASSERT_FALSE(HasFatalFailure());
  mKeys->ForwardKeysTo(mEditor);
  Click(kReadoutX, kReadoutY);
  for (const KeySym k : {XK_Control_L, XK_F7, XK_space})
    Type(k);
  RunUntil([&] { return mKeys->Count(XK_Control_L) >= 1 && mKeys->Count(XK_F7) >= 1 && mKeys->Count(XK_space) >= 1; });
  Run(300);
  EXPECT_EQ(mKeys->Count(XK_Control_L), 1);
  EXPECT_EQ(mKeys->Count(XK_F7), 1);
  EXPECT_EQ(mKeys->Count(XK_space), 1);
  // The editor still draws: a menu opens and Esc closes it.
  MoveTo(kEditorW + 100, kEditorH + 100);
  Run(200);
  const auto closed = Picture();
  Click(kMenuX, kMenuY);
  MoveTo(kEditorW + 100, kEditorH + 100);
  RunUntil([&] { return !LooksLike(closed); });
  EXPECT_FALSE(LooksLike(closed)) << "nothing opened";
  Type(XK_Escape);
  RunUntil([&] { return LooksLike(closed); });
  EXPECT_TRUE(LooksLike(closed)) << "still open after one Esc";
}

// Ctrl held down while the host has the keyboard, a Ctrl-click that opens the menu, and Ctrl let go while
// the menu holds the keyboard: the host gets that release, or it believes Ctrl is still held.
TEST_P(KeyboardFocusCases, AKeyHeldFromTheHostIntoAMenuIsReleasedToTheHost)
{
  ASSERT_FALSE(HasFatalFailure());
  // Over the host's window, so that with no focus set the pointer gives the host the press too.
  MoveTo(kEditorW + 100, kEditorH + 100);
  mKeys->TakeFocus();
  const auto closed = Picture();
  mHost->Key(XK_Control_L, true);
  Run(50);
  RunUntil([&] { return mKeys->Count(XK_Control_L) >= 1; });
  ASSERT_EQ(mKeys->Count(XK_Control_L), 1);
  Click(kMenuX, kMenuY);
  MoveTo(kEditorW + 100, kEditorH + 100);
  RunUntil([&] { return !LooksLike(closed) && mKeys->Focus() == mEditor; });
  ASSERT_FALSE(LooksLike(closed)) << "nothing opened";
  ASSERT_EQ(mKeys->Focus(), mEditor);
  mHost->Key(XK_Control_L, false);
  Run(80);
  Type(XK_Escape);
  RunUntil([&] { return LooksLike(closed) && mKeys->Released(XK_Control_L) >= mKeys->Count(XK_Control_L); });
  EXPECT_TRUE(LooksLike(closed)) << "still open after one Esc";
  EXPECT_EQ(mKeys->Released(XK_Control_L), mKeys->Count(XK_Control_L));
  EXPECT_EQ(mKeys->Count(XK_Escape), 0);
}

// While the menu or the text entry is open the editor's window holds the keyboard, also when the host's
// activation (through the window manager, or the host's own late focus change) moved the focus away after
// the click: Esc closes them on its first press, the first digit lands in the entry. Then the focus goes
// back where the host keeps it, and the host has its keys again.
TEST_P(KeyboardFocusCases, MenusAndEntriesHoldTheKeyboardUntilTheyClose)
{
  ASSERT_FALSE(HasFatalFailure());
  const auto openMenu = [&] { Click(kMenuX, kMenuY); };
  const auto openEntry = [&] { DoubleClick(kPreGainX, kPreGainY); };
  for (const bool activation : {false, true})
  {
    SCOPED_TRACE(activation ? "the host activated after the click" : "the host's focus untouched");
    const auto closed = Picture();
    // Under a window manager another application has the focus: the click activates the host.
    const auto activate = [&] {
      if (!activation)
        return;
      if (mOther)
        XSetInputFocus(mHost->Dpy(), mOther, RevertToParent, CurrentTime);
      Run(50);
    };
    const auto settle = [&] {
      // Under a window manager the host's activation is its answer to the manager, with the time of the
      // click; a take of its own on top would be a second one, which the host keeps.
      if (activation && !mWM)
        mKeys->TakeFocus();
      // Away from the editor: keys must not depend on where the pointer is.
      MoveTo(kEditorW + 100, kEditorH + 100);
    };
    for (const auto& [what, open] : {std::pair<const char*, std::function<void()>>{"menu", openMenu}, {"entry", openEntry}})
    {
      SCOPED_TRACE(what);
      activate();
      open();
      settle();
      RunUntil([&] { return !LooksLike(closed) && mKeys->Focus() == mEditor; });
      ASSERT_FALSE(LooksLike(closed)) << "nothing opened";
      EXPECT_EQ(mKeys->Focus(), mEditor);
      Type(XK_Escape);
      RunUntil([&] { return LooksLike(closed) && mKeys->HostHasFocus(); });
      EXPECT_TRUE(LooksLike(closed)) << "still open after one Esc";
      EXPECT_TRUE(mKeys->HostHasFocus()) << mKeys->Focus();
      EXPECT_EQ(mKeys->Count(XK_Escape), 0);
    }
    // A value typed into the entry, from its first digit.
    activate();
    openEntry();
    settle();
    RunUntil([&] { return !LooksLike(closed) && mKeys->Focus() == mEditor; });
    const std::string value = activation ? "-7.5" : "-3.5";
    for (const char c : value)
      Type(c == '-' ? XK_minus : c == '.' ? XK_period : XK_0 + KeySym(c - '0'));
    Type(XK_Return);
    RunUntil([&] { return mPreGainText() == value && mKeys->HostHasFocus(); });
    EXPECT_EQ(mPreGainText(), value);
    EXPECT_EQ(mKeys->Count(XK_5) + mKeys->Count(XK_Return), 0);
    EXPECT_TRUE(mKeys->HostHasFocus()) << mKeys->Focus();
  }
  MoveTo(kReadoutX, kReadoutY);
  Type(XK_space);
  RunUntil([&] { return mKeys->Count(XK_space) >= 1; });
  EXPECT_EQ(mKeys->Count(XK_space), 1);
}

// Per format, with the host's focus on its top-level window and no window manager.
class KeyboardFocusFormats : public KeyboardFocus, public testing::WithParamInterface<Format>
{
protected:
  // Two editors side by side in one host window, each in a frame of its own; the host's loop serves both.
  void OpenTwo()
  {
    mHost = std::make_unique<EmbeddingHost>(mServer.Name(), 1800, 600);
    mKeys = std::make_unique<KeyHost>(*mHost, HostFocus::TopLevel);
    mKeys->TakeFocus();
    Display* d = mHost->Dpy();
    for (const int x : {0, 900})
    {
      const Window frame = XCreateSimpleWindow(d, mHost->Top(), x, 0, kEditorW, kEditorH, 0, 0, 0);
      XMapWindow(d, frame);
      XSync(d, False);
      OpenEditor(GetParam(), frame, mTwo.emplace_back());
      if (HasFatalFailure())
        return;
    }
    mTick = [this] {
      for (const Editor& e : mTwo)
        e.tick();
    };
    Run(200);
    RunUntil([this] { return Drawn(mTwo[0].window) && Drawn(mTwo[1].window); });
  }
  // The same two, each in a top-level window of its own under a window manager, as hosts that give every
  // editor a window of its own; false where no window manager is installed.
  bool OpenTwoTopLevels()
  {
    if (!StartWindowManager())
      return false;
    mKeys = std::make_unique<KeyHost>(*mHost, HostFocus::TopLevel);
    Display* d = mHost->Dpy();
    mTop2 = XCreateSimpleWindow(d, DefaultRootWindow(d), 1200, 0, kEditorW, kEditorH, 0, 0, 0);
    XMapWindow(d, mTop2);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!HasProperty(d, mTop2, "WM_STATE") && std::chrono::steady_clock::now() < end)
      RunHostLoop(20, nullptr);
    EXPECT_TRUE(HasProperty(d, mTop2, "WM_STATE")) << "the window manager did not take the second window";
    mKeys->TakeFocus();
    for (const Window parent : {mHost->Top(), mTop2})
    {
      OpenEditor(GetParam(), parent, mTwo.emplace_back());
      if (HasFatalFailure())
        return true;
    }
    mTick = [this] {
      for (const Editor& e : mTwo)
        e.tick();
    };
    Run(200);
    RunUntil([this] { return Drawn(mTwo[0].window) && Drawn(mTwo[1].window); });
    return true;
  }
  // Points the fixture's input at one of the two.
  void Use(const Editor& e)
  {
    mEditor = e.window;
    mPreGainText = e.preGainText;
  }
  // Both editors as they look with nothing open and the pointer away from them.
  std::vector<std::vector<uint32_t>> ClosedPictures()
  {
    Use(mTwo[0]);
    MoveTo(kEditorW + 30, kEditorH + 100);
    Run(200);
    std::vector<std::vector<uint32_t>> out;
    for (const Editor& e : mTwo)
    {
      Use(e);
      out.push_back(Picture());
    }
    return out;
  }
  bool EditorLooksLike(const Editor& e, const std::vector<uint32_t>& before)
  {
    Use(e);
    return LooksLike(before);
  }

  // The second editor's menu is open and the first one's closed, the keys with the second; its one Esc
  // closes it and gives them back to back, for good.
  void ExpectOnlyTheSecondOpenUntilEsc(const std::vector<std::vector<uint32_t>>& closed, Window back)
  {
    RunUntil([&] {
      return EditorLooksLike(mTwo[0], closed[0]) && !EditorLooksLike(mTwo[1], closed[1]) &&
             mKeys->Focus() == mTwo[1].window;
    });
    EXPECT_TRUE(EditorLooksLike(mTwo[0], closed[0])) << "the first editor's menu is still drawn open";
    EXPECT_FALSE(EditorLooksLike(mTwo[1], closed[1])) << "the second editor's menu did not open";
    EXPECT_EQ(mKeys->Focus(), mTwo[1].window);
    Use(mTwo[1]);
    Type(XK_Escape);
    MoveTo(kEditorW + 30, kEditorH + 60);
    RunUntil([&] { return EditorLooksLike(mTwo[1], closed[1]) && mKeys->Focus() == back; });
    EXPECT_TRUE(EditorLooksLike(mTwo[1], closed[1])) << "still open after one Esc";
    EXPECT_EQ(mKeys->Focus(), back);
    Run(500);
    EXPECT_EQ(mKeys->Focus(), back);
    EXPECT_EQ(mKeys->Count(XK_Escape), 0);
  }

  std::vector<Editor> mTwo;
  Window mTop2 = 0;
};

// A host that sends every key on to the editor, as Ardour does, gets the release of every key that went on
// to it, whether the key was tapped or held long enough for the host's copy of the press to come back
// first; a host that is left with a press and no release believes the key is still held.
TEST_P(KeyboardFocusFormats, AForwardingHostGetsEveryRelease)
{
  Open(GetParam(), HostFocus::TopLevel);
  ASSERT_FALSE(HasFatalFailure());
  mKeys->ForwardKeysTo(mEditor);
  MoveTo(kReadoutX, kReadoutY);
  std::vector<std::pair<KeySym, bool>> expected;
  for (const KeySym key : {XK_Control_L, XK_x})
    for (const int holdMs : {0, 20, 50, 150})
      for (int i = 0; i < 5; ++i)
      {
        mHost->Key(key, true);
        Run(holdMs);
        mHost->Key(key, false);
        Run(50);
        expected.insert(expected.end(), {{key, true}, {key, false}});
        RunUntil([&] { return mKeys->Events().size() >= expected.size(); });
        ASSERT_EQ(mKeys->Events(), expected) << XKeysymToString(key) << " held " << holdMs << " ms, press " << i + 1;
      }
  // Nor does any come back late.
  Run(300);
  EXPECT_EQ(mKeys->Events(), expected);
}

// One editor, and a host that takes the focus back whenever its window loses it: the menu takes the
// keyboard, gets it taken back and leaves it there instead of taking it back and forth while it is open.
TEST_P(KeyboardFocusFormats, AMenuDoesNotFightAHostForTheKeyboard)
{
  Open(GetParam(), HostFocus::TopLevel);
  ASSERT_FALSE(HasFatalFailure());
  mKeys->TakeFocusBackAlways();
  mKeys->WatchFocus(mEditor);
  const auto closed = Picture();
  Click(kMenuX, kMenuY);
  MoveTo(kEditorW + 100, kEditorH + 100);
  RunUntil([&] { return !LooksLike(closed); });
  Run(1500);
  ASSERT_FALSE(LooksLike(closed)) << "nothing opened";
  EXPECT_LE(mKeys->FocusIns(mEditor), 2) << "the editor and the host take the keyboard from each other";
  EXPECT_EQ(mKeys->Focus(), mHost->Top());
  // A click beside it closes the menu; the host's keys are its own.
  Click(kReadoutX, kReadoutY);
  RunUntil([&] { return LooksLike(closed); });
  EXPECT_TRUE(LooksLike(closed)) << "still open";
  Type(XK_space);
  RunUntil([&] { return mKeys->Count(XK_space) >= 1; });
  EXPECT_EQ(mKeys->Count(XK_space), 1);
  EXPECT_EQ(mKeys->Focus(), mHost->Top());
}

// Two editors in one host window, the second one's menu opened while the first one's is open: the first
// closes, as a menu does when the user turns elsewhere, and is no longer drawn. Each takes the keyboard
// once, the second keeps it, and its one Esc gives it back to the host.
TEST_P(KeyboardFocusFormats, OpeningASecondEditorsMenuClosesTheFirst)
{
  OpenTwo();
  ASSERT_FALSE(HasFatalFailure());
  const auto closed = ClosedPictures();
  for (const Editor& e : mTwo)
    mKeys->WatchFocus(e.window);
  for (const Editor& e : mTwo)
  {
    Use(e);
    Click(kMenuX, kMenuY);
  }
  RunUntil([&] {
    return mKeys->FocusIns(mTwo[0].window) >= 1 && mKeys->FocusIns(mTwo[1].window) >= 1 &&
           mKeys->Focus() == mTwo[1].window;
  });
  Run(1500);
  SaveShot("two-editors-second-menu-open", mHost->Grab(mHost->Top(), 0, 0, 1800, 600), 1800, 600);
  EXPECT_EQ(mKeys->FocusIns(mTwo[0].window), 1) << "the editors take the keyboard from each other";
  EXPECT_EQ(mKeys->FocusIns(mTwo[1].window), 1) << "the editors take the keyboard from each other";
  ExpectOnlyTheSecondOpenUntilEsc(closed, mHost->Top());
  Type(XK_space);
  RunUntil([&] { return mKeys->Count(XK_space) >= 1; });
  EXPECT_EQ(mKeys->Count(XK_space), 1);
}

// An open menu or entry closes under a press outside the editor, into the host's window or into another
// editor where the press opens nothing: the menu without a choice, the entry keeping what was typed, as a
// click beside them in the editor does. The keyboard goes back to the host, never to the other editor. The
// wheel turned over the host first scrolls what is there and leaves them open, with the keys.
TEST_P(KeyboardFocusFormats, APressElsewhereClosesTheMenuOrEntry)
{
  OpenTwo();
  ASSERT_FALSE(HasFatalFailure());
  mKeys->WatchFocus(mTwo[1].window);
  struct Where
  {
    const char* name;
    const Editor& editor;
    int x, y;
  };
  // Beside the first editor in the host's window, and on the second one's readout.
  const Where places[] = {{"the host's window", mTwo[0], kEditorW + 30, kEditorH + 60},
                          {"another editor", mTwo[1], kReadoutX, kReadoutY}};
  std::string value = "0.0";
  KeySym digit = XK_1;
  int spaces = 0;
  for (const Where& where : places)
    for (const bool entry : {false, true})
    {
      SCOPED_TRACE(std::string(entry ? "entry" : "menu") + ", a press into " + where.name);
      // As it looks now, with the value typed before.
      Use(mTwo[0]);
      MoveTo(kEditorW + 30, kEditorH + 60);
      Run(100);
      const auto before = Picture();
      if (entry)
      {
        DoubleClick(kPreGainX, kPreGainY);
        // Keys typed before the entry holds the keyboard would go to the host.
        RunUntil([&] { return mKeys->Focus() == mTwo[0].window; });
        Type(XK_minus);
        Type(++digit);
        value = "-" + std::to_string(digit - XK_0) + ".0";
      }
      else
        Click(kMenuX, kMenuY);
      RunUntil([&] { return mKeys->Focus() == mTwo[0].window && !EditorLooksLike(mTwo[0], before); });
      ASSERT_EQ(mKeys->Focus(), mTwo[0].window);
      ASSERT_FALSE(EditorLooksLike(mTwo[0], before)) << "nothing opened";
      MoveTo(kEditorW + 30, kEditorH + 60);
      for (const unsigned int button : {4u, 5u})
      {
        mHost->Button(true, button);
        mHost->Button(false, button);
        Run(100);
      }
      EXPECT_EQ(mKeys->Focus(), mTwo[0].window) << "the wheel took the keys";
      EXPECT_FALSE(EditorLooksLike(mTwo[0], before)) << "closed by the wheel";
      Use(where.editor);
      Click(where.x, where.y);
      RunUntil([&] {
        return mKeys->Focus() == mHost->Top() && mTwo[0].preGainText() == value &&
               (entry || EditorLooksLike(mTwo[0], before));
      });
      EXPECT_EQ(mTwo[0].preGainText(), value);
      if (!entry)
      {
        EXPECT_TRUE(EditorLooksLike(mTwo[0], before)) << "still open";
      }
      EXPECT_EQ(mKeys->Focus(), mHost->Top());
      Run(500);
      EXPECT_EQ(mKeys->Focus(), mHost->Top());
      Type(XK_space);
      ++spaces;
      RunUntil([&] { return mKeys->Count(XK_space) >= spaces; });
      EXPECT_EQ(mKeys->Count(XK_space), spaces);
    }
  EXPECT_EQ(mKeys->FocusIns(mTwo[1].window), 0);
  EXPECT_EQ(mKeys->Count(XK_minus), 0);
}

// Two editors in one host window: the second one's entry, opened while the first one's menu is open,
// closes that menu and keeps the keys; they do not take the keyboard from each other back and forth, and
// the keys come back to the host once the entry closes.
TEST_P(KeyboardFocusFormats, AnotherEditorsEntryClosesTheMenuAndKeepsTheKeys)
{
  OpenTwo();
  ASSERT_FALSE(HasFatalFailure());
  const auto closed = ClosedPictures();
  Use(mTwo[0]);
  Click(kMenuX, kMenuY);
  RunUntil([&] { return mKeys->Focus() == mTwo[0].window; });
  ASSERT_EQ(mKeys->Focus(), mTwo[0].window);
  Run(2500);
  Use(mTwo[1]);
  DoubleClick(kPreGainX, kPreGainY);
  Run(200);
  // Counted from the entry's own focus on.
  RunUntil([&] { return mKeys->Focus() == mTwo[1].window; });
  mKeys->WatchFocus(mTwo[1].window);
  Run(500);
  EXPECT_TRUE(EditorLooksLike(mTwo[0], closed[0])) << "the first editor's menu is still drawn open";
  EXPECT_EQ(mKeys->Focus(), mTwo[1].window);
  EXPECT_EQ(mKeys->FocusIns(mTwo[1].window), 0) << "the editors take the keyboard from each other";
  Use(mTwo[1]);
  for (const KeySym k : {XK_minus, XK_5, XK_Return})
    Type(k);
  RunUntil([&] { return mTwo[1].preGainText() == "-5.0" && mKeys->Focus() == mHost->Top(); });
  EXPECT_EQ(mTwo[1].preGainText(), "-5.0");
  EXPECT_EQ(mTwo[0].preGainText(), "0.0");
  EXPECT_EQ(mKeys->Focus(), mHost->Top());
  Type(XK_space);
  RunUntil([&] { return mKeys->Count(XK_space) >= 1; });
  EXPECT_EQ(mKeys->Count(XK_space), 1);
  EXPECT_EQ(mKeys->Count(XK_5) + mKeys->Count(XK_Return), 0);
}

// Two editors in top-level windows of their own under a window manager: the second one's menu closes the
// first one's, and its Esc leaves the keyboard with the second window, which the click activated.
TEST_P(KeyboardFocusFormats, InTwoTopLevelWindowsTheSecondMenuClosesTheFirst)
{
  if (!OpenTwoTopLevels())
    GTEST_SKIP() << "openbox is not installed: editors in windows of their own are not tested";
  ASSERT_FALSE(HasFatalFailure());
  const auto closed = ClosedPictures();
  Use(mTwo[0]);
  Click(kMenuX, kMenuY);
  RunUntil([&] { return !EditorLooksLike(mTwo[0], closed[0]) && mKeys->Focus() == mTwo[0].window; });
  ASSERT_FALSE(EditorLooksLike(mTwo[0], closed[0])) << "nothing opened";
  EXPECT_EQ(mKeys->Focus(), mTwo[0].window);
  Use(mTwo[1]);
  Click(kMenuX, kMenuY);
  Run(500);
  ExpectOnlyTheSecondOpenUntilEsc(closed, mTop2);
}

// A storm of keys the editor does not use, typed faster than a host's calls come: each call works through
// a bounded part of the backlog (a host call that waits on all of it freezes the host and the editor), and
// every key still reaches the host, in order. One call's part is counted by the call itself, as the keys the
// module sent on the host's thread while it ran: the editor's own thread, which serves it while the host is
// slow to call, sends the rest.
TEST_P(KeyboardFocusFormats, AKeyStormDrainsOverManyHostCalls)
{
  Open(GetParam(), HostFocus::TopLevel);
  ASSERT_FALSE(HasFatalFailure());
  MoveTo(kReadoutX, kReadoutY);
  Run(100);
  const KeySym keys[] = {XK_F5, XK_F6, XK_F7, XK_F8};
  constexpr int kPairs = 5000;
  std::vector<std::pair<KeySym, bool>> expected;
  for (int i = 0; i < kPairs; ++i)
    expected.insert(expected.end(), {{keys[i % 4], true}, {keys[i % 4], false}});
  const long sentBefore = SentKeys::Total();
  // Typed from a connection of its own, while the host goes on calling the editor.
  std::thread storm([display = mServer.Name(), &keys] {
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
      return;
    for (int i = 0; i < kPairs; ++i)
      for (const Bool down : {True, False})
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, keys[i % 4]), down, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
  });
  // The editor window's own bound on the events one call takes (X11InputOrder checks it on the window).
  constexpr long kMaxEventsPerCall = 1024;
  long most = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (mKeys->Events().size() < expected.size() && std::chrono::steady_clock::now() < end)
  {
    const long before = SentKeys::OnThisThread();
    mCall();
    most = std::max(most, SentKeys::OnThisThread() - before);
    XSync(mHost->Dpy(), False);
    mKeys->Serve();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  storm.join();
  EXPECT_GT(most, 0) << "the host's calls passed on no key";
  EXPECT_LE(most, kMaxEventsPerCall) << "one host call passed on more than its part of the backlog";
  ASSERT_EQ(mKeys->Events().size(), expected.size());
  EXPECT_TRUE(mKeys->Events() == expected) << "keys lost or out of order";
  EXPECT_EQ(SentKeys::Total() - sentBefore, long(expected.size())) << "keys passed on more than once";
}


INSTANTIATE_TEST_SUITE_P(Formats, KeyboardFocusFormats, testing::Values(Format::VST2, Format::VST3),
                         [](const testing::TestParamInfo<Format>& info) {
                           return std::string(info.param == Format::VST2 ? "VST2" : "VST3");
                         });

// The user leaves for another application with the menu open and comes back later: the host's activation
// on the return does not keep the keys from the menu.
TEST_F(KeyboardFocus, MenuHasTheKeysAgainAfterAnotherApplication)
{
  Open(Format::VST3, HostFocus::Proxy);
  ASSERT_FALSE(HasFatalFailure());
  Display* d = mHost->Dpy();
  const Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 1200, 700, 300, 200, 0, 0, 0);
  XMapWindow(d, other);
  const auto closed = Picture();
  Click(kMenuX, kMenuY);
  MoveTo(kEditorW + 100, kEditorH + 100);
  RunUntil([&] { return !LooksLike(closed) && mKeys->Focus() == mEditor; });
  ASSERT_FALSE(LooksLike(closed)) << "nothing opened";
  XSetInputFocus(d, other, RevertToParent, CurrentTime);
  Run(2500);
  EXPECT_EQ(mKeys->Focus(), other);
  mKeys->TakeFocus();
  Run(200);
  RunUntil([&] { return mKeys->Focus() == mEditor; });
  EXPECT_EQ(mKeys->Focus(), mEditor);
  Type(XK_Escape);
  RunUntil([&] { return LooksLike(closed) && mKeys->HostHasFocus(); });
  EXPECT_TRUE(LooksLike(closed)) << "still open after one Esc";
  EXPECT_TRUE(mKeys->HostHasFocus()) << mKeys->Focus();
  XDestroyWindow(d, other);
}

// A server without XInput (the raw presses an editor hears elsewhere come from its version 2.2; the editors'
// connections go through a proxy that says it is not there), under a window manager: a press beside the editor in the host's window still closes the open menu or entry (the
// entry keeping what was typed), and the keyboard goes back to the host, whose keys it then gets. The
// wheel turned there leaves them open, with the keys.
class KeyboardFocusWithoutXInput : public KeyboardFocus, public testing::WithParamInterface<Format>
{
protected:
  void SetUp() override
  {
    KeyboardFocus::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    mProxy = std::make_unique<CuttingXProxy>(mServer.Name(), CuttingXProxy::Cut{}, "XInputExtension");
    ASSERT_TRUE(mProxy->Started());
    setenv("DISPLAY", mProxy->Name().c_str(), 1);
  }
  void TearDown() override
  {
    KeyboardFocus::TearDown();
    mProxy.reset();
  }
  std::unique_ptr<CuttingXProxy> mProxy;
};

TEST_P(KeyboardFocusWithoutXInput, APressBesideTheEditorClosesTheMenuOrEntry)
{
  {
    Display* editorSide = XOpenDisplay(mProxy->Name().c_str());
    ASSERT_NE(editorSide, nullptr);
    int opcode = 0, event = 0, error = 0;
    EXPECT_FALSE(XQueryExtension(editorSide, "XInputExtension", &opcode, &event, &error)) << "XInput is there";
    XCloseDisplay(editorSide);
  }
  if (!StartWindowManager())
    GTEST_SKIP() << "openbox is not installed: focus under a window manager is not tested";
  Open(GetParam(), HostFocus::Proxy);
  ASSERT_FALSE(HasFatalFailure());
  RunUntil([this] { return ActiveWindow(mHost->Dpy()) == mHost->Top(); });
  int spaces = 0;
  KeySym digit = XK_1;
  std::string value = "0.0";
  for (int round = 0; round < 3; ++round)
    for (const bool entry : {false, true})
    {
      SCOPED_TRACE(std::string(entry ? "entry" : "menu") + ", round " + std::to_string(round + 1));
      MoveTo(kEditorW + 30, kEditorH + 60);
      Run(100);
      const auto closed = Picture();
      if (entry)
      {
        DoubleClick(kPreGainX, kPreGainY);
        RunUntil([&] { return mKeys->Focus() == mEditor; });
        Type(XK_minus);
        Type(++digit);
        value = "-" + std::to_string(digit - XK_0) + ".0";
      }
      else
        Click(kMenuX, kMenuY);
      RunUntil([&] { return mKeys->Focus() == mEditor && !LooksLike(closed); });
      ASSERT_EQ(mKeys->Focus(), mEditor);
      ASSERT_FALSE(LooksLike(closed)) << "nothing opened";
      MoveTo(kEditorW + 30, kEditorH + 60);
      for (const unsigned int button : {4u, 5u})
      {
        mHost->Button(true, button);
        mHost->Button(false, button);
        Run(100);
      }
      EXPECT_EQ(mKeys->Focus(), mEditor) << "the wheel took the keys";
      EXPECT_FALSE(LooksLike(closed)) << "closed by the wheel";
      Click(kEditorW + 30, kEditorH + 60);
      RunUntil([&] {
        return mKeys->HostHasFocus() && mPreGainText() == value && (entry || LooksLike(closed));
      });
      EXPECT_EQ(mPreGainText(), value);
      if (!entry)
      {
        EXPECT_TRUE(LooksLike(closed)) << "still open";
      }
      EXPECT_TRUE(mKeys->HostHasFocus()) << mKeys->Focus();
      Run(500);
      EXPECT_TRUE(mKeys->HostHasFocus()) << mKeys->Focus();
      Type(XK_space);
      ++spaces;
      RunUntil([&] { return mKeys->Count(XK_space) >= spaces; });
      EXPECT_EQ(mKeys->Count(XK_space), spaces);
      // The editor's own clicks act again: no grab is left.
      if (round == 2 && entry)
      {
        const auto now = Picture();
        Click(kMenuX, kMenuY);
        RunUntil([&] { return !LooksLike(now); });
        EXPECT_FALSE(LooksLike(now)) << "the menu does not open after the press elsewhere";
        Type(XK_Escape);
        MoveTo(kEditorW + 30, kEditorH + 60);
        RunUntil([&] { return LooksLike(now) && mKeys->HostHasFocus(); });
        EXPECT_TRUE(LooksLike(now)) << "still open after one Esc";
      }
    }
  EXPECT_EQ(mKeys->Count(XK_minus), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, KeyboardFocusWithoutXInput, testing::Values(Format::VST2, Format::VST3),
                         [](const testing::TestParamInfo<Format>& info) {
                           return std::string(info.param == Format::VST2 ? "VST2" : "VST3");
                         });

INSTANTIATE_TEST_SUITE_P(Hosts, KeyboardFocusCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = CaseName(info.param);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });
} // namespace
