// Who holds the keyboard while the editor is embedded: the host, except while the editor's menu or text
// entry is open. Real hosts keep their X focus in different places (their top-level window, an input-only
// proxy inside it, or nowhere with the pointer deciding), with or without a window manager; the built
// VST2 and VST3 modules are driven through XTest input on an Xvfb of their own.

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formats/DataHome.h"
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
  // The host's event loop: notes keys, and moves the focus to its proxy when the window manager asks.
  void Serve()
  {
    Display* d = mHost.Dpy();
    while (XPending(d) > 0)
    {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == KeyPress)
        mKeys.push_back(XLookupKeysym(&e.xkey, 0));
      if ((e.type == KeyPress || e.type == KeyRelease) && mForwardTo && XLookupKeysym(&e.xkey, 0) != XK_space)
      {
        XEvent out = e;
        out.xkey.window = mForwardTo;
        XSendEvent(d, mForwardTo, False, e.type == KeyPress ? KeyPressMask : KeyReleaseMask, &out);
      }
      else if (e.type == FocusIn && e.xfocus.window == mWatched)
        ++mFocusIns;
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
    mWatched = w;
    mFocusIns = 0;
    XSelectInput(mHost.Dpy(), w, FocusChangeMask);
  }
  int FocusIns() const { return mFocusIns; }
  int Count(KeySym sym) const { return int(std::count(mKeys.begin(), mKeys.end(), sym)); }
  Window Focus() const
  {
    Window w = None;
    int revert = 0;
    XGetInputFocus(mHost.Dpy(), &w, &revert);
    return w;
  }

private:
  EmbeddingHost& mHost;
  HostFocus mFocus;
  Window mProxy = 0;
  Atom mProtocols = None, mTakeFocus = None;
  std::vector<KeySym> mKeys;
  Window mWatched = 0;
  int mFocusIns = 0;
  Window mForwardTo = 0;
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

  // Opens the editor in the host's top-level window; the host's loop then serves both.
  void Open(Format format, HostFocus focus)
  {
    mKeys = std::make_unique<KeyHost>(*mHost, focus);
    mKeys->TakeFocus();
    if (format == Format::VST2)
    {
      vst2::AEffect* e = OpenVST2(mHost->Top());
      ASSERT_NE(e, nullptr);
      mTick = [e] { e->dispatcher(e, vst2::effEditIdle, 0, 0, nullptr, 0.f); };
      mPreGainText = [e] { return PreGainText(e); };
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
      view->setFrame(&mFrame);
      ASSERT_EQ(view->attached(mHost->ParentHandle(), "X11EmbedWindowID"), vst3::kResultOk);
      mTick = [this] { mFrame.Turn(); };
      vst3::ParamID preGain = 0;
      for (vst3::int32 i = 0; i < controller->getParameterCount(); ++i)
      {
        vst3::ParameterInfo p{};
        controller->getParameterInfo(i, p);
        if (std::u16string(reinterpret_cast<const char16_t*>(p.title)) == u"PreGain")
          preGain = p.id;
      }
      mPreGainText = [controller, preGain] {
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
    const auto kids = mHost->Children();
    ASSERT_FALSE(kids.empty());
    mEditor = kids.back();
    Run(200);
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
  void DoubleClick(int x, int y)
  {
    MoveTo(x, y);
    for (int i = 0; i < 2; ++i)
    {
      mHost->Button(true);
      Run(20);
      mHost->Button(false);
      Run(20);
    }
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
  TestPlugFrame mFrame;
  std::function<void()> mTick = [] {};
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
    }
    Open(GetParam().format, GetParam().focus);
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
  EXPECT_EQ(mKeys->Count(XK_space), 1);
  // Several in a row, and with the pointer resting elsewhere in the editor.
  MoveTo(600, 300);
  Type(XK_space);
  Type(XK_space);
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
  EXPECT_FALSE(LooksLike(closed)) << "nothing opened";
  Type(XK_Escape);
  EXPECT_TRUE(LooksLike(closed)) << "still open after one Esc";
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
      if (activation)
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
      ASSERT_FALSE(LooksLike(closed)) << "nothing opened";
      EXPECT_EQ(mKeys->Focus(), mEditor);
      Type(XK_Escape);
      EXPECT_TRUE(LooksLike(closed)) << "still open after one Esc";
      EXPECT_TRUE(mKeys->HostHasFocus()) << mKeys->Focus();
      EXPECT_EQ(mKeys->Count(XK_Escape), 0);
    }
    // A value typed into the entry, from its first digit.
    activate();
    openEntry();
    settle();
    const std::string value = activation ? "-7.5" : "-3.5";
    for (const char c : value)
      Type(c == '-' ? XK_minus : c == '.' ? XK_period : XK_0 + KeySym(c - '0'));
    Type(XK_Return);
    EXPECT_EQ(mPreGainText(), value);
    EXPECT_EQ(mKeys->Count(XK_5) + mKeys->Count(XK_Return), 0);
    EXPECT_TRUE(mKeys->HostHasFocus()) << mKeys->Focus();
  }
  MoveTo(kReadoutX, kReadoutY);
  Type(XK_space);
  EXPECT_EQ(mKeys->Count(XK_space), 1);
}

// Two editors in one host window: the second one's entry keeps the keys while the first one's menu, opened
// a while before, stays open; they do not take the keyboard from each other back and forth, and the keys
// come back to the host once both are closed.
TEST_F(KeyboardFocus, AnotherEditorsEntryKeepsTheKeys)
{
  mHost = std::make_unique<EmbeddingHost>(mServer.Name(), 1800, 600);
  mKeys = std::make_unique<KeyHost>(*mHost, HostFocus::TopLevel);
  mKeys->TakeFocus();
  Display* d = mHost->Dpy();
  std::vector<std::pair<vst2::AEffect*, Window>> editors;
  for (const int x : {0, 900})
  {
    const Window frame = XCreateSimpleWindow(d, mHost->Top(), x, 0, kEditorW, kEditorH, 0, 0, 0);
    XMapWindow(d, frame);
    XSync(d, False);
    vst2::AEffect* e = OpenVST2(frame);
    ASSERT_NE(e, nullptr);
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned int n = 0;
    ASSERT_TRUE(XQueryTree(d, frame, &root, &parent, &kids, &n) && n == 1);
    editors.emplace_back(e, kids[0]);
    XFree(kids);
  }
  mTick = [&] {
    for (const auto& [e, w] : editors)
      e->dispatcher(e, vst2::effEditIdle, 0, 0, nullptr, 0.f);
  };
  Run(200);
  mEditor = editors[0].second;
  Click(kMenuX, kMenuY);
  ASSERT_EQ(mKeys->Focus(), editors[0].second);
  Run(2500);
  mEditor = editors[1].second;
  DoubleClick(kPreGainX, kPreGainY);
  Run(200);
  mKeys->WatchFocus(editors[1].second);
  Run(500);
  EXPECT_EQ(mKeys->Focus(), editors[1].second);
  EXPECT_EQ(mKeys->FocusIns(), 0) << "the editors take the keyboard from each other";
  for (const KeySym k : {XK_minus, XK_5, XK_Return})
    Type(k);
  EXPECT_EQ(PreGainText(editors[1].first), "-5.0");
  EXPECT_EQ(PreGainText(editors[0].first), "0.0");
  // The keys go back the way they came: to the first editor's menu, then to the host.
  EXPECT_EQ(mKeys->Focus(), editors[0].second);
  Type(XK_Escape);
  EXPECT_EQ(mKeys->Focus(), mHost->Top());
  Type(XK_space);
  EXPECT_EQ(mKeys->Count(XK_space), 1);
  EXPECT_EQ(mKeys->Count(XK_Escape), 0);
}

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
  ASSERT_FALSE(LooksLike(closed)) << "nothing opened";
  XSetInputFocus(d, other, RevertToParent, CurrentTime);
  Run(2500);
  EXPECT_EQ(mKeys->Focus(), other);
  mKeys->TakeFocus();
  Run(200);
  EXPECT_EQ(mKeys->Focus(), mEditor);
  Type(XK_Escape);
  EXPECT_TRUE(LooksLike(closed)) << "still open after one Esc";
  EXPECT_TRUE(mKeys->HostHasFocus()) << mKeys->Focus();
  XDestroyWindow(d, other);
}

INSTANTIATE_TEST_SUITE_P(Hosts, KeyboardFocusCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = CaseName(info.param);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });
} // namespace
