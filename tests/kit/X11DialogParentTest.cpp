// Dialogs belong to the host's top-level window, the one a window manager manages, not to the editor's
// embedded window: under a real window manager a click on the host leaves the dialog above it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "formats/X11TestHost.h"
#include "kit/ChildProcess.h"
#include "kit/graphics/IDesktopPromptProvider.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsCairo.h"
#include "kit/graphics/X11Window.h"

namespace
{
// The host looks at windows of other clients that may go at any moment: their errors are expected.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Real dialogs and a window manager on a busy machine: generous.
bool WaitFor(const std::function<bool()>& done, int ms = 60000)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done())
  {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<Window> WindowList(Display* d, Window w, const char* property)
{
  std::vector<Window> out;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 4096, False, AnyPropertyType, &type, &format, &n,
                         &after, &data) == Success &&
      data && format == 32)
  {
    const auto* ids = reinterpret_cast<const unsigned long*>(data);
    out.assign(ids, ids + n);
  }
  if (data)
    XFree(data);
  return out;
}

// The editor's window in a host's window, on its own graphics context.
struct Editor
{
  explicit Editor(Window parent) : g(nullptr, 832, 446)
  {
    g.SetBackend(std::make_unique<IGraphicsCairo>());
    window = X11Window::Open(g, parent, nullptr);
  }
  IGraphics g;
  std::unique_ptr<X11Window> window;  // goes before the context
};

class DialogParent : public testing::Test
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
    if (mPrevious)
      XSetErrorHandler(mPrevious);
  }
  // A window manager on the server; false where none is installed.
  bool StartWindowManager()
  {
    std::string error;
    mWM = ::StartWindowManager(*mHost, error);
    EXPECT_TRUE(mWM || error.empty()) << error;
    return mWM != nullptr;
  }
  // An intermediate window of the host's (a host's frame around the editor), made and shown.
  Window Intermediate()
  {
    Display* d = mHost->Dpy();
    const Window w = XCreateSimpleWindow(d, mHost->Top(), 0, 0, 900, 500, 0, 0, 0);
    XMapWindow(d, w);
    XSync(d, False);
    return w;
  }

  XvfbServer mServer;
  std::unique_ptr<EmbeddingHost> mHost;
  std::unique_ptr<ChildProcess> mWM;
  XErrorHandler mPrevious = nullptr;
};

TEST_F(DialogParent, WithoutAWindowManagerTheLastWindowBelowTheRoot)
{
  Editor direct(mHost->Top());
  ASSERT_NE(direct.window, nullptr);
  EXPECT_EQ(direct.window->DialogParent(), mHost->Top());
  direct.window.reset();
  Editor nested(Intermediate());
  ASSERT_NE(nested.window, nullptr);
  EXPECT_EQ(nested.window->DialogParent(), mHost->Top());
}

TEST_F(DialogParent, AClickOnTheHostLeavesTheDialogAboveIt)
{
  if (!StartWindowManager())
    GTEST_SKIP() << "openbox is not installed: dialogs under a window manager are not tested";
  if (ChildProcess::FindProgram(IDesktopPromptProvider::kDialogProgram).empty())
    GTEST_SKIP() << "zenity is not installed: dialogs are not tested";
  Display* d = mHost->Dpy();
  Editor editor(Intermediate());
  ASSERT_NE(editor.window, nullptr);
  // The manager's frame lies between the host's window and the root: the host's window is the answer.
  ASSERT_EQ(editor.window->DialogParent(), mHost->Top());

  // zenity's message boxes take the parent they are given; its file dialogs leave it to the editor.
  IPromptProvider& prompts = editor.g.GetPromptProvider();
  const std::vector<std::pair<std::string, std::function<void()>>> dialogs = {
    {"message box", [&] { prompts.ShowMessageBox("Above the host", "Dialog", EMsgBoxType::OK, [](EMsgBoxResult) {}); }},
    {"file dialog", [&] { prompts.PromptForFile("take", "/tmp", EFileAction::Save, "csv", [](auto) {}); }}};
  const Window root = DefaultRootWindow(d);
  for (const auto& [what, start] : dialogs)
  {
    start();
    Window dialog = 0;
    ASSERT_TRUE(WaitFor([&] {
      editor.window->Frame();
      XSync(d, False);
      for (const Window w : WindowList(d, root, "_NET_CLIENT_LIST"))
      {
        Window owner = 0;
        if (w != mHost->Top() && XGetTransientForHint(d, w, &owner) && owner == mHost->Top())
          dialog = w;
      }
      return dialog != 0;
    })) << "no " << what << " transient for the host's window appeared";

    // A click on the host's window, away from where the dialog sits.
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, mHost->Top(), root, 1350, 960, &x, &y, &child);
    mHost->MoveTo(x, y);
    mHost->Button(true);
    mHost->Button(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XSync(d, False);
    const auto stack = WindowList(d, root, "_NET_CLIENT_LIST_STACKING");  // bottom to top
    const auto host = std::find(stack.begin(), stack.end(), mHost->Top());
    const auto dlg = std::find(stack.begin(), stack.end(), dialog);
    ASSERT_NE(host, stack.end());
    ASSERT_NE(dlg, stack.end()) << what;
    EXPECT_GT(dlg, host) << what;
    prompts.CancelAll();
  }
}
} // namespace
