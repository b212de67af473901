// The built VST2 and VST3 editors' saves (the CSV export, the summary log, "Save preset ...") replace a file
// only after the user said yes to its name as the save writes it, with the extension the save adds to a name
// typed without one. Driven with a stand-in dialog program that answers as the test says, and with the real
// zenity under openbox, typed into through XTest as a user types.

#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/TempDataHome.h"
#include "formats/FormatHosts.h"
#include "formats/X11TestHost.h"
#include "graphics_support/DialogStandIns.h"

namespace fs = std::filesystem;

namespace
{
// Base-coordinate points of the default editor (832 x 446 at scale 1).
struct SaveDialog
{
  const char* name;
  const char* extension;
  int x, y;        // what the user clicks first
  bool presetMenu; // then "Save preset ..." in the menu that opens
};
const SaveDialog kSaveDialogs[] = {{"CSV export", "csv", 498, 24, false},
                                   {"summary log", "log", 532, 24, false},
                                   {"Save preset", "vrs", 600, 24, true}};
constexpr int kSavePresetItemX = 610, kSavePresetItemY = 135;
constexpr const char* kKept = "KEEP ME\n";

std::string ReadAll(const fs::path& p)
{
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Sets environment variables for the test's life and puts back what was there.
class EnvironmentFor
{
public:
  void Set(const char* name, const std::string& value)
  {
    const char* old = std::getenv(name);
    mOld.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }
  ~EnvironmentFor()
  {
    for (const auto& [name, value] : mOld)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
  }

private:
  std::map<std::string, std::optional<std::string>> mOld;
};

class SaveReplace : public testing::TestWithParam<Format>
{
protected:
  void SetUp() override
  {
    if (!mServer.Started())
      GTEST_SKIP() << "no X server can be started here (Xvfb is missing): the editor's saves are not tested";
    mEnv.Set("DISPLAY", mServer.Name());
    // The dialog program's own files (recent files, settings) go to the test's folder, not the home.
    mFolder = mHome.Root() / "files";
    fs::create_directories(mFolder);
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    {
      fs::create_directories(mHome.Root() / v);
      mEnv.Set(v, (mHome.Root() / v).string());
    }
    mEnv.Set("NO_AT_BRIDGE", "1");
    mEnv.Set("GSETTINGS_BACKEND", "memory");
    mHost = std::make_unique<EmbeddingHost>(mServer.Name());
    ASSERT_TRUE(mHost->IsOpen());
    VST2TestHost::Get().Reset();
  }
  void TearDown() override
  {
    if (mFormat)
    {
      mFormat->CloseEditor();
      mFormat->DeleteInstance();
    }
    mFormat.reset();
    mHost.reset();
    mWM.reset();
  }
  void OpenEditor()
  {
    mFormat = MakeFormatHost(GetParam());
    ASSERT_TRUE(mFormat->OpenEditor(mHost->ParentHandle()));
    mTick = [this] { mFormat->Tick(); };
    RunHostLoop(300, mTick);
  }
  // The editor's top-left corner on the screen (a window manager's frame moves it).
  void Origin(int& x, int& y)
  {
    Window child = None;
    XTranslateCoordinates(mHost->Dpy(), mHost->LastChild(), DefaultRootWindow(mHost->Dpy()), 0, 0, &x, &y, &child);
  }
  void ClickEditor(int x, int y)
  {
    int ox = 0, oy = 0;
    Origin(ox, oy);
    for (int i = 1; i <= 4; ++i)
    {
      mHost->MoveTo(ox + x - 4 + i, oy + y);
      RunHostLoop(16, mTick);
    }
    mHost->Button(true);
    RunHostLoop(40, mTick);
    mHost->Button(false);
    RunHostLoop(80, mTick);
  }
  void Type(KeySym sym, bool shift = false)
  {
    if (shift)
      mHost->Key(XK_Shift_L, true);
    mHost->Key(sym, true);
    mHost->Key(sym, false);
    if (shift)
      mHost->Key(XK_Shift_L, false);
    RunHostLoop(30, mTick);
  }
  void TypeText(const std::string& text)
  {
    for (const char c : text)
    {
      const bool shift = (c >= 'A' && c <= 'Z') || c == '_';
      KeySym sym = c == '/' ? XK_slash : c == '-' || c == '_' ? XK_minus : c == '.' ? XK_period : NoSymbol;
      if (sym == NoSymbol)
        sym = XStringToKeysym(std::string(1, char(std::tolower(static_cast<unsigned char>(c)))).c_str());
      Type(sym, shift);
    }
  }
  // Opens the save: its button, or the preset strip's menu and its "Save preset ..." item.
  void OpenSave(const SaveDialog& d)
  {
    ClickEditor(d.x, d.y);
    if (!d.presetMenu)
      return;
    // The menu drawn under the strip: "Save preset ..." is its sixth line.
    RunHostLoop(300, mTick);
    ClickEditor(kSavePresetItemX, kSavePresetItemY);
  }
  fs::path Target(const SaveDialog& d) const { return mFolder / (std::string("keep.") + d.extension); }

  XvfbServer mServer;
  DataHome mHome;
  EnvironmentFor mEnv;
  fs::path mFolder;
  std::unique_ptr<EmbeddingHost> mHost;
  std::unique_ptr<ChildProcess> mWM;
  std::unique_ptr<FormatHost> mFormat;
  std::function<void()> mTick = [] {};
};

std::string FormatName(const testing::TestParamInfo<Format>& info)
{
  return info.param == Format::VST2 ? "VST2" : "VST3";
}

// With a stand-in: the name typed without the extension, an existing file with it. The question names that
// file; the replace button replaces it, Cancel (back to the file dialog, then cancelled), a closed question
// or a failed one leave it.
TEST_P(SaveReplace, WithAStandInOnlyTheReplaceButtonReplacesTheFile)
{
  DialogStandIns bin;
  mEnv.Set("PATH", bin.Path() + ":" + std::getenv("PATH"));
  OpenEditor();
  ASSERT_FALSE(HasFatalFailure());
  struct Answers
  {
    const char* what;
    std::vector<std::pair<std::string, int>> later; // after the file dialog
    bool replaced;
  };
  const Answers answers[] = {{"Replace", {{"Replace\n", 1}}, true},
                             {"Cancel, then the file dialog cancelled", {{"Cancel\n", 1}, {"", 1}}, false},
                             {"the question closed, then the file dialog cancelled", {{"", 1}, {"", 1}}, false},
                             {"the question failed", {{"", 5}}, false}};
  for (const SaveDialog& d : kSaveDialogs)
    for (const Answers& a : answers)
    {
      SCOPED_TRACE(std::string(d.name) + ": " + a.what);
      const fs::path target = Target(d);
      std::ofstream(target, std::ios::binary) << kKept;
      bin.ResetCalls();
      bin.AnswerCall(1, (mFolder / "keep").string() + "\n", 0);
      for (std::size_t i = 0; i < a.later.size(); ++i)
        bin.AnswerCall(int(i) + 2, a.later[i].first, a.later[i].second);
      OpenSave(d);
      const int calls = 1 + int(a.later.size());
      ASSERT_TRUE(RunHostLoopUntil(
        [&] { return bin.Calls() == calls && bin.Gone() && (!a.replaced || ReadAll(target) != kKept); }, mTick))
        << bin.Calls() << " dialogs";
      RunHostLoop(300, mTick);
      ASSERT_GE(bin.ArgsOf(2).size(), 4u);
      EXPECT_EQ(bin.ArgsOf(2)[0], "--question");
      EXPECT_NE(bin.ArgsOf(2)[3].find("\u201ckeep." + std::string(d.extension) + "\u201d"), std::string::npos)
        << bin.ArgsOf(2)[3];
      EXPECT_EQ(ReadAll(target) != kKept, a.replaced);
      EXPECT_EQ(bin.Calls(), calls);
    }
}

// With the real zenity under openbox. Each save: the name typed without its extension into the file
// dialog, Enter; then Esc on the question (back to the file dialog) and Esc there, or the replace button.
// Counted: the saves that asked, and those that replaced the file.
class SaveReplaceRealDialogs : public SaveReplace
{
};

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The viewable window of that title, or 0. Other programs' windows go away as they are looked at: those
// errors are the search's.
Window FindWindowNamedIn(Display* d, Window from, const std::string& name, int depth);
Window FindWindowNamed(Display* d, Window from, const std::string& name)
{
  XSync(d, False);
  const auto old = XSetErrorHandler(IgnoreXError);
  const Window w = FindWindowNamedIn(d, from, name, 0);
  XSync(d, False);
  XSetErrorHandler(old);
  return w;
}
Window FindWindowNamedIn(Display* d, Window from, const std::string& name, int depth)
{
  if (depth > 8)
    return 0;
  char* title = nullptr;
  XWindowAttributes a;
  if (XFetchName(d, from, &title) && title)
  {
    const bool match = name == title;
    XFree(title);
    if (match && XGetWindowAttributes(d, from, &a) && a.map_state == IsViewable)
      return from;
  }
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, from, &root, &parent, &kids, &n))
    return 0;
  Window found = 0;
  for (unsigned int i = 0; i < n && !found; ++i)
    found = FindWindowNamedIn(d, kids[i], name, depth + 1);
  if (kids)
    XFree(kids);
  return found;
}

TEST_P(SaveReplaceRealDialogs, TheRealDialogAsksAboutTheFileWithItsExtension)
{
  if (ChildProcess::FindProgram("zenity").empty())
    GTEST_SKIP() << "zenity is not installed: the real dialog is not tested";
  std::string error;
  mWM = StartWindowManager(*mHost, error);
  if (!mWM)
    GTEST_SKIP() << "openbox is not installed: the real dialog is not tested " << error;
  OpenEditor();
  ASSERT_FALSE(HasFatalFailure());
  Display* dpy = mHost->Dpy();
  // The dialog's window of that title has the keyboard (then a moment for its widgets to take it).
  const auto focused = [&](const char* title) {
    const bool ok = RunHostLoopUntil(
      [&] {
        const Window w = FindWindowNamed(dpy, DefaultRootWindow(dpy), title);
        Window focus = None;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        // On the window or another of the same program's (its resource base: Xvfb gives each client 2^21 ids).
        return w && focus != None && focus != PointerRoot && (focus >> 21) == (w >> 21);
      },
      mTick, 60000);
    RunHostLoop(500, mTick);
    return ok;
  };
  const auto gone = [&](const char* title) {
    return RunHostLoopUntil([&] { return !FindWindowNamed(dpy, DefaultRootWindow(dpy), title); }, mTick, 60000);
  };
  int saves = 0, asked = 0, replaced = 0;
  for (const SaveDialog& d : kSaveDialogs)
    for (const bool replace : {false, true})
    {
      SCOPED_TRACE(std::string(d.name) + (replace ? ", replace" : ", cancel"));
      const fs::path target = Target(d);
      std::ofstream(target, std::ios::binary) << kKept;
      ++saves;
      OpenSave(d);
      ASSERT_TRUE(focused("Save file")) << "the file dialog did not come";
      // The whole offered name goes (the dialog selects it without its extension), the new one is typed.
      mHost->Key(XK_Control_L, true);
      Type(XK_a);
      mHost->Key(XK_Control_L, false);
      TypeText((mFolder / "keep").string());
      // A question, or (unasked) the file written and the dialog gone. A first Enter may go to the name's
      // completion list (from an empty name, the preset's): the user presses it again.
      for (int enter = 0; enter < 2; ++enter)
      {
        Type(XK_Return);
        if (RunHostLoopUntil(
              [&] {
                return FindWindowNamed(dpy, DefaultRootWindow(dpy), "Replace file?") ||
                       (!FindWindowNamed(dpy, DefaultRootWindow(dpy), "Save file") && ReadAll(target) != kKept);
              },
              mTick, enter == 0 ? 5000 : 60000))
          break;
      }
      if (FindWindowNamed(dpy, DefaultRootWindow(dpy), "Replace file?"))
      {
        ++asked;
        ASSERT_TRUE(focused("Replace file?"));
        if (replace)
        {
          // Cancel has the focus; the replace button is the next one.
          Type(XK_Right);
          Type(XK_Return);
          RunHostLoopUntil([&] { return ReadAll(target) != kKept; }, mTick, 60000);
        }
        else
        {
          Type(XK_Escape);
          ASSERT_TRUE(focused("Save file")) << "the file dialog did not come back";
          Type(XK_Escape);
          ASSERT_TRUE(gone("Save file"));
          RunHostLoop(500, mTick);
        }
      }
      ASSERT_TRUE(gone("Replace file?"));
      ASSERT_TRUE(gone("Save file"));
      RunHostLoop(300, mTick);
      replaced += ReadAll(target) != kKept;
      EXPECT_EQ(ReadAll(target) != kKept, replace) << ReadAll(target);
    }
  std::printf("[ counts   ] asked %d of %d, replaced %d of %d\n", asked, saves, replaced, saves);
  EXPECT_EQ(asked, saves);
  EXPECT_EQ(replaced, saves / 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveReplace, testing::Values(Format::VST2, Format::VST3), FormatName);
INSTANTIATE_TEST_SUITE_P(Formats, SaveReplaceRealDialogs, testing::Values(Format::VST2, Format::VST3), FormatName);
} // namespace
