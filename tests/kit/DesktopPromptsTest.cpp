// The desktop provider with stand-in programs: small scripts named zenity and xdg-open in a folder the
// provider searches, which note their arguments and answer as the test says. No real dialog or browser runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "graphics_support/DialogStandIns.h"
#include "graphics_support/GraphicsTestSupport.h"
#include "graphics_support/HostChildSignals.h"
#include "kit/ChildProcess.h"
#include "kit/URLEncoding.h"
#include "kit/graphics/IDesktopPromptProvider.h"

namespace fs = std::filesystem;

namespace
{
// A process that is gone or only waits to be reaped by someone else.
bool ProcessEnded(pid_t pid)
{
  if (::kill(pid, 0) != 0)
    return true;
  // The host may reap it between the two looks: its /proc entry then fails to open or to read (ESRCH),
  // which a stream would throw on.
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return true;
  char buf[1024];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  if (n <= 0)
    return true;
  const std::string stat(buf, size_t(n));
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

using StandIns = DialogStandIns;

// Arguments as the stand-in notes them, one a line.
std::vector<std::string> AsNoted(const std::vector<std::string>& args)
{
  std::string all;
  for (const std::string& a : args)
    all += a + "\n";
  return StandIns::Lines(all);
}

// Polls (as the GUI ticks do) until done says so, for at most half a minute (a busy machine is slow to
// start the programs).
template <class Poll, class Done> bool TickUntil(Poll poll, Done done)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end)
  {
    poll();
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}
} // namespace

TEST(URLEncoding, FileURLsAreEncodedAndOnlySchemesPass)
{
  EXPECT_EQ(FileURLFromPath("/home/u/Data Folder/Orvalen3 manual.pdf"),
            "file:///home/u/Data%20Folder/Orvalen3%20manual.pdf");
  EXPECT_EQ(FileURLFromPath("/a/100% #1?x"), "file:///a/100%25%20%231%3Fx");
  EXPECT_EQ(FileURLFromPath("/caf\xC3\xA9"), "file:///caf%C3%A9");
  EXPECT_EQ(FileURLFromPath("relative/path"), "");
  const std::vector<std::pair<std::string, bool>> schemes = {
    {"https://x.invalid/p", true}, {"file:///tmp", true}, {"mailto:a@b", true}, {"svn+ssh://h", true},
    {"-h", false},                 {"--help", false},     {"/tmp/x", false},    {"", false},
    {"1http://x", false},          {"ht tp://x", false}};
  for (const auto& [url, ok] : schemes)
    EXPECT_EQ(HasURLScheme(url), ok) << url;
}

TEST(DesktopPrompts, DialogArgumentVectors)
{
  using P = IDesktopPromptProvider;
  EXPECT_EQ(P::FileDialogArgs("Orvalen3-LMData-20261213-101500", "/home/u/My Data", EFileAction::Save, "csv"),
            (std::vector<std::string>{"--file-selection", "--title=Save file", "--save",
                                      "--filename=/home/u/My Data/Orvalen3-LMData-20261213-101500.csv",
                                      "--file-filter=*.csv", "--file-filter=All files | *"}));
  EXPECT_EQ(P::FileDialogArgs("", "/data/", EFileAction::Open, "vrs"),
            (std::vector<std::string>{"--file-selection", "--title=Open file", "--filename=/data/",
                                      "--file-filter=*.vrs", "--file-filter=All files | *"}));
  EXPECT_EQ(P::ColorDialogArgs(IColor(255, 1, 2, 255), "Choose a color"),
            (std::vector<std::string>{"--color-selection", "--title=Choose a color", "--color=rgb(1,2,255)"}));
  // The text goes as it is: no markup, no shell.
  EXPECT_EQ(P::MessageBoxArgs("a < b & \"c\"\nline; $(x)", "About", EMsgBoxType::OK),
            (std::vector<std::string>{"--info", "--title=About", "--text=a < b & \"c\"\nline; $(x)", "--no-markup",
                                      "--ok-label=OK"}));
  EXPECT_EQ(P::MessageBoxArgs("q", "Q", EMsgBoxType::YesNoCancel).back(), "--extra-button=Cancel");

  const std::vector<std::pair<std::string, std::optional<IColor>>> colours = {
    {"rgb(10,20,30)\n", IColor(255, 10, 20, 30)},
    {"rgba(10,20,30,0.5)", IColor(255, 10, 20, 30)},
    {"#0a141e", IColor(255, 10, 20, 30)},
    {"#0a0b14151e1f", IColor(255, 10, 20, 30)},
    {"rgb(300,0,0)", std::nullopt},
    {"rgb(1,2)", std::nullopt},
    {"rgb(1,2,3)x", std::nullopt},
    {"#12345", std::nullopt},
    {"", std::nullopt}};
  for (const auto& [text, colour] : colours)
    EXPECT_EQ(P::ParseColor(text), colour) << text;

  // The question names the file the save writes, as it is, in text that is not markup.
  EXPECT_EQ(P::ReplaceQuestionArgs("/tmp/x/My <b>preset<b> & co.vrs"),
            (std::vector<std::string>{
              "--question", "--switch", "--title=Replace file?",
              "--text=A file named \u201cMy <b>preset<b> & co.vrs\u201d already exists. Do you want to replace it?\n\nThe "
              "file already exists in \u201c/tmp/x\u201d. Replacing it will overwrite its contents.",
              "--no-markup", "--extra-button=Cancel", "--extra-button=Replace"}));
  // A name that is not UTF-8 still shows (a label refuses such text).
  EXPECT_NE(P::ReplaceQuestionArgs("/tmp/caf\xE9.csv")[3].find("\u201c" "caf?.csv\u201d"), std::string::npos);

  EXPECT_EQ(P::WithExtension("/p/Broadcast", "vrs"), "/p/Broadcast.vrs");
  EXPECT_EQ(P::WithExtension("/p/Broadcast.VRS", "vrs"), "/p/Broadcast.VRS");
  EXPECT_EQ(P::WithExtension("/My.Presets/Loud", "vrs"), "/My.Presets/Loud.vrs");
  EXPECT_EQ(P::WithExtension("/p/x", ""), "/p/x");
}

TEST(DesktopPrompts, ArgumentsArriveWholeAndTheAnswerCompletesLater)
{
  StandIns bin;
  IDesktopPromptProvider p(bin.Path());
  bin.Answer("/home/u/My Data/take\n");
  bin.Hold(true);
  std::optional<IPromptProvider::FileChoice> chosen;
  bool answered = false;
  p.PromptForFile("take", "/home/u/My Data", EFileAction::Save, "csv", [&](auto c) {
    answered = true;
    chosen = c;
  });
  // Started, and nothing waited for it.
  ASSERT_TRUE(p.IsDialogOpen());
  p.Poll();
  EXPECT_FALSE(answered);
  ASSERT_TRUE(TickUntil([&] { p.Poll(); }, [&] { return fs::exists(bin.Dir() / "pid"); }));
  EXPECT_EQ(bin.Args(), IDesktopPromptProvider::FileDialogArgs("take", "/home/u/My Data", EFileAction::Save, "csv"));
  EXPECT_FALSE(answered);
  bin.Hold(false);
  ASSERT_TRUE(TickUntil([&] { p.Poll(); }, [&] { return answered; }));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->path, "/home/u/My Data/take.csv"); // saved with its extension
  EXPECT_EQ(chosen->directory, "/home/u/My Data");
  EXPECT_FALSE(p.IsDialogOpen());

  // Colour, message box, cancel and failure; a dialog with a parent window stays above it.
  bin.Answer("rgb(10,20,30)\n");
  std::optional<IColor> colour;
  p.SetParentWindow(0x2a00005);
  p.PromptForColor(COLOR_WHITE, "Choose a color", [&](auto c) { colour = c; });
  ASSERT_TRUE(TickUntil([&] { p.Poll(); }, [&] { return !p.IsDialogOpen(); }));
  EXPECT_EQ(colour, IColor(255, 10, 20, 30));
  auto args = IDesktopPromptProvider::ColorDialogArgs(COLOR_WHITE, "Choose a color");
  args.insert(args.end(), {"--modal", "--attach=44040197"});
  EXPECT_EQ(bin.Args(), args);
  p.SetParentWindow(0);

  std::vector<std::string> notices;
  p.SetNoticeFunc([&](const std::string& n) { notices.push_back(n); });
  const std::vector<std::tuple<int, std::string, EMsgBoxType, EMsgBoxResult>> boxes = {
    {0, "", EMsgBoxType::OK, EMsgBoxResult::OK},         {1, "", EMsgBoxType::OKCancel, EMsgBoxResult::Cancel},
    {0, "", EMsgBoxType::YesNo, EMsgBoxResult::Yes},     {1, "", EMsgBoxType::YesNo, EMsgBoxResult::No},
    {1, "Cancel", EMsgBoxType::YesNoCancel, EMsgBoxResult::Cancel}};
  for (const auto& [status, out, type, expected] : boxes)
  {
    bin.Answer(out, status);
    std::optional<EMsgBoxResult> result;
    p.ShowMessageBox("text", "caption", type, [&](EMsgBoxResult r) { result = r; });
    ASSERT_TRUE(TickUntil([&] { p.Poll(); }, [&] { return result.has_value(); }));
    EXPECT_EQ(*result, expected) << status << " " << out;
  }
  EXPECT_TRUE(notices.empty());
  bin.Answer("/x", 5); // neither confirmed nor cancelled: a failure, said in the editor
  chosen.reset();
  answered = false;
  p.PromptForFile("", "/", EFileAction::Open, "", [&](auto c) {
    answered = true;
    chosen = c;
  });
  ASSERT_TRUE(TickUntil([&] { p.Poll(); }, [&] { return answered; }));
  EXPECT_FALSE(chosen);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("status 5"), std::string::npos) << notices[0];
}

// A save asks before it replaces a file, about the file it writes (the name typed, with the extension the
// save adds), and only the replace button lets it replace that file. Any other answer goes back to the file
// dialog, which offers the name again; a failed question saves nothing. A name with nothing there needs no
// question, and the save then makes a new file and replaces none.
TEST(DesktopPrompts, ASaveReplacesAFileOnlyWhenTheUserSaidYesToItsName)
{
  enum class There { Nothing, File, DanglingLink };
  struct Call
  {
    std::string printed; // "%": the folder of the files
    int status;
  };
  struct Case
  {
    const char* what;
    EFileAction action;
    std::string typed; // the file dialog's answer, in the folder
    There there;       // at "keep.csv"
    std::vector<Call> later; // the answers of the programs started after the file dialog
    std::optional<std::string> chosen;
    EFileWriteMode mode;
    bool asked;
  };
  const std::vector<Case> cases = {
    {"typed without the extension, replaced", EFileAction::Save, "keep", There::File, {{"Replace\n", 1}},
     "keep.csv", EFileWriteMode::kReplace, true},
    {"typed with the extension, replaced", EFileAction::Save, "keep.csv", There::File, {{"Replace\n", 1}},
     "keep.csv", EFileWriteMode::kReplace, true},
    {"a link to nothing by that name", EFileAction::Save, "keep", There::DanglingLink, {{"Replace\n", 1}},
     "keep.csv", EFileWriteMode::kReplace, true},
    {"Cancel, then the file dialog cancelled", EFileAction::Save, "keep", There::File, {{"Cancel\n", 1}, {"", 1}},
     std::nullopt, EFileWriteMode::kReplace, true},
    {"the question closed, then the file dialog cancelled", EFileAction::Save, "keep", There::File,
     {{"", 1}, {"", 1}}, std::nullopt, EFileWriteMode::kReplace, true},
    {"Cancel, then another name", EFileAction::Save, "keep", There::File, {{"Cancel\n", 1}, {"%/other\n", 0}},
     "other.csv", EFileWriteMode::kCreateNew, true},
    {"the question failed", EFileAction::Save, "keep", There::File, {{"", 5}}, std::nullopt,
     EFileWriteMode::kReplace, true},
    {"the question killed", EFileAction::Save, "keep", There::File, {{"Repl", -SIGKILL}}, std::nullopt,
     EFileWriteMode::kReplace, true},
    {"nothing by that name", EFileAction::Save, "keep", There::Nothing, {}, "keep.csv", EFileWriteMode::kCreateNew,
     false},
    {"a file opened", EFileAction::Open, "keep.csv", There::File, {}, "keep.csv", EFileWriteMode::kReplace, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    StandIns bin;
    const fs::path folder = bin.Dir() / "files";
    fs::create_directories(folder);
    const fs::path keep = folder / "keep.csv";
    if (c.there == There::File)
      WriteWholeFile(keep, "KEEP ME\n");
    else if (c.there == There::DanglingLink)
      fs::create_symlink(folder / "gone", keep);
    const auto inFolder = [&](std::string text) {
      if (!text.empty() && text[0] == '%')
        text = folder.string() + text.substr(1);
      return text;
    };
    bin.AnswerCall(1, (folder / c.typed).string() + "\n", 0);
    for (std::size_t i = 0; i < c.later.size(); ++i)
      bin.AnswerCall(int(i) + 2, inFolder(c.later[i].printed), c.later[i].status);
    IDesktopPromptProvider p(bin.Path());
    bool answered = false;
    std::optional<IPromptProvider::FileChoice> choice;
    p.PromptForFile("Orvalen3-LMData", folder.string(), c.action, "csv", [&](auto ch) {
      answered = true;
      choice = ch;
    });
    ASSERT_TRUE(TickUntil([&] { p.Poll(); }, [&] { return answered; }));
    EXPECT_FALSE(p.IsDialogOpen());
    EXPECT_EQ(bin.Calls(), 1 + int(c.later.size()));
    if (c.asked)
      EXPECT_EQ(bin.ArgsOf(2), AsNoted(IDesktopPromptProvider::ReplaceQuestionArgs(keep.string())));
    // Not replaced: the file dialog again, in the folder, with the name that was there.
    if (c.later.size() > 1)
      EXPECT_EQ(bin.ArgsOf(3), IDesktopPromptProvider::FileDialogArgs("keep.csv", folder.string(), EFileAction::Save, "csv"));
    ASSERT_EQ(choice.has_value(), c.chosen.has_value());
    if (!choice)
      continue;
    EXPECT_EQ(choice->path, (folder / *c.chosen).string());
    EXPECT_EQ(choice->directory, folder.string());
    EXPECT_EQ(choice->writeMode, c.mode);
  }
}

// A host may ignore SIGCHLD or reap every child itself: the dialog's answer is then taken from what the
// program printed. Each dialog is polled only once the host has taken its end (or, left alone, once it
// ended), so which way the status went is certain.
class DesktopPromptsUnderHost : public testing::TestWithParam<EHostChildren>
{
};

TEST_P(DesktopPromptsUnderHost, TheAnswerIsWhatTheProgramPrinted)
{
  const bool statusKnown = GetParam() == EHostChildren::Default;
  struct Case
  {
    const char* what;
    std::string printed;
    int status;                    // negative: killed by that signal
    std::optional<std::string> chosen, chosenUnknown;  // with the status, without it
    bool notice, noticeUnknown;
  };
  const std::string path = "/home/u/My Data/take";
  const std::vector<Case> cases = {
    {"cancelled", "", 1, std::nullopt, std::nullopt, false, false},
    {"chosen", path + "\n", 0, path + ".csv", path + ".csv", false, false},
    {"killed", "", -SIGKILL, std::nullopt, std::nullopt, true, false},
    {"killed while it wrote", "/home/u/My Da", -SIGKILL, std::nullopt, std::nullopt, true, true},
    // zenity prints a file only when one was chosen: without the status that line stands.
    {"printed, then failed", path + "\n", 5, std::nullopt, path + ".csv", true, false},
  };
  StandIns bin;
  IDesktopPromptProvider p(bin.Path());
  int notices = 0;
  p.SetNoticeFunc([&](const std::string&) { ++notices; });
  HostChildSignals host(GetParam());
  // Starts a dialog, lets the program end, waits until the host has taken its end (left alone: until it
  // is a zombie), then polls until the answer came.
  const auto answer = [&](const std::function<void()>& start) {
    bin.Hold(true);
    fs::remove(bin.Dir() / "pid");
    start();
    if (!TickUntil([] {}, [&] { return fs::exists(bin.Dir() / "pid"); }))
      return false;
    const pid_t pid = p.GetDialogProcess()->Pid();
    const int reaped = HostChildSignals::Reaped();
    bin.Hold(false);
    const bool taken = TickUntil([] {}, [&] {
      return ProcessEnded(pid) && (GetParam() != EHostChildren::Reaps || HostChildSignals::Reaped() > reaped);
    });
    return taken && TickUntil([&] { p.Poll(); }, [&] { return !p.IsDialogOpen(); });
  };
  for (const Case& c : cases)
  {
    bin.Answer(c.printed, c.status);
    std::optional<std::string> chosen;
    notices = 0;
    ASSERT_TRUE(answer([&] {
      p.PromptForFile("take", "/home/u/My Data", EFileAction::Save, "csv", [&](auto choice) {
        if (choice)
          chosen = choice->path;
      });
    })) << c.what;
    EXPECT_EQ(chosen, statusKnown ? c.chosen : c.chosenUnknown) << c.what;
    EXPECT_EQ(notices, int(statusKnown ? c.notice : c.noticeUnknown)) << c.what;
  }

  // A colour is printed too; a question answered with zenity's own buttons prints nothing, so without
  // the status it counts as cancelled, the answer that changes nothing.
  notices = 0;
  bin.Answer("rgb(10,20,30)\n");
  std::optional<IColor> colour;
  ASSERT_TRUE(answer([&] { p.PromptForColor(COLOR_WHITE, "c", [&](auto c) { colour = c; }); }));
  EXPECT_EQ(colour, IColor(255, 10, 20, 30));
  // The question before a file is replaced: its replace button is printed too.
  const fs::path existing = bin.Dir() / "keep.csv";
  WriteWholeFile(existing, "KEEP ME\n");
  bin.Answer((bin.Dir() / "keep").string() + "\n", 0);
  bin.AnswerCall(bin.Calls() + 2, "Replace\n", 1);
  std::optional<IPromptProvider::FileChoice> replace;
  ASSERT_TRUE(answer([&] {
    p.PromptForFile("keep", bin.Path(), EFileAction::Save, "csv", [&](auto choice) { replace = choice; });
  }));
  ASSERT_TRUE(TickUntil([&] { p.Poll(); }, [&] { return replace.has_value(); }));
  EXPECT_EQ(replace->path, existing.string());
  EXPECT_EQ(replace->writeMode, EFileWriteMode::kReplace);
  bin.Answer("", 0);
  std::optional<EMsgBoxResult> result;
  ASSERT_TRUE(answer([&] { p.ShowMessageBox("Save?", "q", EMsgBoxType::YesNoCancel, [&](EMsgBoxResult r) { result = r; }); }));
  EXPECT_EQ(result, statusKnown ? EMsgBoxResult::Yes : EMsgBoxResult::Cancel);
  EXPECT_EQ(notices, 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, DesktopPromptsUnderHost,
                         testing::Values(EHostChildren::Default, EHostChildren::Ignores, EHostChildren::Reaps),
                         [](const auto& info) { return HostChildrenName(info.param); });

TEST(DesktopPrompts, MissingProgramsAndASecondDialogAreCancelledWithANotice)
{
  StandIns bin;
  IDesktopPromptProvider p(bin.Path());
  std::vector<std::string> notices;
  p.SetNoticeFunc([&](const std::string& n) { notices.push_back(n); });

  bin.Hold(true);
  p.PromptForFile("", "/", EFileAction::Open, "vrs", [](auto) {});
  int cancelled = 0;
  p.PromptForColor(COLOR_WHITE, "c", [&](auto c) { cancelled += !c; });
  EXPECT_EQ(cancelled, 1);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "A dialog is already open.");
  p.CancelAll();
  bin.Hold(false);

  bin.Remove("zenity");
  bin.Remove("xdg-open");
  p.ShowMessageBox("t", "c", EMsgBoxType::OK, [&](EMsgBoxResult r) { cancelled += r == EMsgBoxResult::Cancel; });
  EXPECT_EQ(cancelled, 2);
  EXPECT_FALSE(p.IsDialogOpen());
  EXPECT_FALSE(p.OpenURL("https://x.invalid/"));
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_NE(notices[1].find("\"zenity\" was not found"), std::string::npos) << notices[1];
  EXPECT_NE(notices[2].find("\"xdg-open\" was not found"), std::string::npos) << notices[2];
  EXPECT_NE(notices[2].find("xdg-utils"), std::string::npos) << notices[2];
}

TEST(DesktopPrompts, LinksGoAsOneArgumentWithoutAShell)
{
  StandIns bin;
  IDesktopPromptProvider p(bin.Path());
  const std::string url = "https://x.invalid/?a=1;touch " + bin.Path() + "/pwned&b=$(id)";
  ASSERT_TRUE(p.OpenURL(url));
  ASSERT_TRUE(TickUntil([&] { p.Poll(); }, [&] { return p.NLinkOpeners() == 0; }));
  EXPECT_EQ(ReadWholeFile(bin.Dir() / "url"), url);
  EXPECT_EQ(ReadWholeFile(bin.Dir() / "argc"), "1");
  EXPECT_FALSE(fs::exists(bin.Dir() / "pwned"));
  // An address that could pass for an option never starts the program.
  fs::remove(bin.Dir() / "url");
  EXPECT_FALSE(p.OpenURL("--help"));
  EXPECT_EQ(p.NLinkOpeners(), 0);
  EXPECT_FALSE(fs::exists(bin.Dir() / "url"));
}

TEST(DesktopPrompts, ClosingTheEditorWithADialogOpenEndsItAndCompletesNothing)
{
  StandIns bin;
  bin.Hold(true);
  TestDelegate d(1);
  std::vector<std::string> log;
  pid_t pid = -1;
  {
    IGraphics g(&d, 400, 300);
    auto provider = std::make_unique<IDesktopPromptProvider>(bin.Path());
    IDesktopPromptProvider* p = provider.get();
    g.SetPromptProvider(std::move(provider));
    g.ShowMessageBox("About", "About", EMsgBoxType::OK, [&](EMsgBoxResult) { log.push_back("answered"); });
    ASSERT_TRUE(TickUntil([&] { g.OnGUIIdle(); }, [&] { return fs::exists(bin.Dir() / "pid"); }));
    pid = p->GetDialogProcess()->Pid();
    EXPECT_FALSE(ProcessEnded(pid));
    // The editor goes on while the dialog waits.
    for (int i = 0; i < 5; ++i)
      g.OnGUIIdle();
    EXPECT_TRUE(log.empty());
  }
  EXPECT_TRUE(ProcessEnded(pid));
  // Reaped by us: no child of this process is left.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_TRUE(log.empty());
}

TEST(DesktopPrompts, TwoEditorsEachGetTheirOwnDialogsAnswers)
{
  StandIns binA, binB;
  binA.Answer("rgb(1,1,1)");
  binB.Answer("rgb(2,2,2)");
  TestDelegate d(1);
  IGraphics a(&d, 400, 300), b(&d, 400, 300);
  a.SetPromptProvider(std::make_unique<IDesktopPromptProvider>(binA.Path()));
  b.SetPromptProvider(std::make_unique<IDesktopPromptProvider>(binB.Path()));
  std::vector<std::string> log;
  a.PromptForColor(COLOR_WHITE, "a", [&](std::optional<IColor> c) { log.push_back("a" + std::to_string(c ? c->R : -1)); });
  b.PromptForColor(COLOR_WHITE, "b", [&](std::optional<IColor> c) { log.push_back("b" + std::to_string(c ? c->R : -1)); });
  ASSERT_TRUE(TickUntil(
    [&] {
      a.OnGUIIdle();
      b.OnGUIIdle();
    },
    [&] { return log.size() == 2; }));
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b2"}));
}

TEST(ChildProcess, FindsProgramsCapsOutputAndReportsExits)
{
  StandIns bin;
  EXPECT_EQ(ChildProcess::FindProgram("zenity", ("/nonexistent::" + bin.Path()).c_str()), bin.Path() + "/zenity");
  EXPECT_EQ(ChildProcess::FindProgram("args", bin.Path().c_str()), ""); // not executable
  EXPECT_EQ(ChildProcess::FindProgram(bin.Path() + "/zenity"), bin.Path() + "/zenity");
  EXPECT_EQ(ChildProcess::FindProgram("no-such-program-here", bin.Path().c_str()), "");
  std::string error;
  EXPECT_EQ(ChildProcess::Start({"/nonexistent/program"}, true, error), nullptr);
  EXPECT_FALSE(error.empty());

  const std::string sh = ChildProcess::FindProgram("sh");
  ASSERT_FALSE(sh.empty());
  auto big = ChildProcess::Start({sh, "-c", "head -c 200000 /dev/zero; exit 3"}, true, error);
  ASSERT_NE(big, nullptr) << error;
  ASSERT_TRUE(TickUntil([&] { big->Poll(); }, [&] { return big->Finished(); }));
  EXPECT_EQ(big->ExitStatus(), 3);
  EXPECT_EQ(big->Output().size(), ChildProcess::kMaxOutput);

  auto sleeper = ChildProcess::Start({sh, "-c", "sleep 30"}, false, error);
  ASSERT_NE(sleeper, nullptr) << error;
  EXPECT_FALSE(sleeper->Poll());
  sleeper->Kill();
  EXPECT_TRUE(sleeper->Finished());
  EXPECT_EQ(sleeper->ExitStatus(), 128 + SIGKILL);
}
