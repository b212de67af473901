#include "kit/graphics/IDesktopPromptProvider.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>

#include "kit/URLEncoding.h"
#include "kit/graphics/Utf8.h"

namespace
{
// zenity's exit codes: 0 confirmed, 1 cancelled or closed; anything else is a failure.
constexpr int kConfirmed = 0;
constexpr int kCancelled = 1;
// An exec that failed inside the child.
constexpr int kNotRun = 127;

std::string MissingProgramNotice(const char* program, const char* what, const char* package)
{
  return std::string(what) + ": the program \"" + program + "\" was not found. Install the package \"" + package +
         "\".";
}

bool EndsWithNoCase(const std::string& s, const std::string& tail)
{
  if (tail.size() > s.size())
    return false;
  return std::equal(tail.rbegin(), tail.rend(), s.rbegin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}
} // namespace

IDesktopPromptProvider::IDesktopPromptProvider(std::string searchPath) : mSearchPath(std::move(searchPath)) {}

IDesktopPromptProvider::~IDesktopPromptProvider() { CancelAll(); }

std::string IDesktopPromptProvider::WithExtension(const std::string& path, const std::string& extension)
{
  if (extension.empty() || path.empty() || path.back() == '/' || EndsWithNoCase(path, "." + extension))
    return path;
  return path + "." + extension;
}

std::vector<std::string> IDesktopPromptProvider::FileDialogArgs(const std::string& fileName,
                                                                const std::string& directory, EFileAction action,
                                                                const std::string& extension)
{
  const bool save = action == EFileAction::Save;
  std::vector<std::string> args = {"--file-selection", save ? "--title=Save file" : "--title=Open file"};
  // The dialog's own question would name the file as typed, not with the extension a save adds: the
  // provider asks itself, about the file the save would write.
  if (save)
    args.emplace_back("--save");
  // A folder ends with a slash so that the dialog opens in it; a name offered for saving is filled in.
  std::string start = directory;
  if (!start.empty() && start.back() != '/')
    start += '/';
  if (save && !fileName.empty())
    start += WithExtension(std::filesystem::path(fileName).filename().string(), extension);
  if (!start.empty())
    args.push_back("--filename=" + start);
  if (!extension.empty())
  {
    args.push_back("--file-filter=*." + extension);
    args.emplace_back("--file-filter=All files | *");
  }
  return args;
}

std::vector<std::string> IDesktopPromptProvider::ReplaceQuestionArgs(const std::string& path)
{
  const std::filesystem::path p(path);
  const std::string name = utf8::Sanitize(p.filename().string());
  const std::string folder = utf8::Sanitize(p.parent_path().string());
  // Only buttons of ours: each prints its label, so the answer stands where the exit status is lost (a
  // host that reaps every child); Esc or closing the window prints nothing. Cancel, first, has the focus.
  return {"--question",
          "--switch",
          "--title=Replace file?",
          "--text=A file named \u201c" + name + "\u201d already exists. Do you want to replace it?\n\nThe file "
          "already exists in \u201c" + folder + "\u201d. Replacing it will overwrite its contents.",
          "--no-markup",
          std::string("--extra-button=") + kKeepLabel,
          std::string("--extra-button=") + kReplaceLabel};
}

std::vector<std::string> IDesktopPromptProvider::ColorDialogArgs(const IColor& start, const std::string& title)
{
  char color[64];
  std::snprintf(color, sizeof color, "--color=rgb(%d,%d,%d)", start.R, start.G, start.B);
  return {"--color-selection", "--title=" + title, color};
}

std::vector<std::string> IDesktopPromptProvider::MessageBoxArgs(const std::string& text, const std::string& caption,
                                                                EMsgBoxType type)
{
  std::vector<std::string> args = {type == EMsgBoxType::OK ? "--info" : "--question", "--title=" + caption,
                                   "--text=" + text, "--no-markup"};
  switch (type)
  {
  case EMsgBoxType::OK: args.emplace_back("--ok-label=OK"); break;
  case EMsgBoxType::OKCancel:
    args.emplace_back("--ok-label=OK");
    args.emplace_back("--cancel-label=Cancel");
    break;
  case EMsgBoxType::YesNo:
    args.emplace_back("--ok-label=Yes");
    args.emplace_back("--cancel-label=No");
    break;
  case EMsgBoxType::YesNoCancel:
    args.emplace_back("--ok-label=Yes");
    args.emplace_back("--cancel-label=No");
    args.emplace_back("--extra-button=Cancel");
    break;
  }
  return args;
}

std::optional<IColor> IDesktopPromptProvider::ParseColor(const std::string& output)
{
  std::string s;
  for (const char c : output)
    if (!std::isspace(static_cast<unsigned char>(c)))
      s += char(std::tolower(static_cast<unsigned char>(c)));
  const auto hexValue = [&](std::size_t pos, std::size_t n, int& v) {
    v = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
      const char c = s[pos + i];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0)
        return false;
      v = v * 16 + d;
    }
    return true;
  };
  if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 13))
  {
    const std::size_t n = (s.size() - 1) / 3;
    int r, g, b;
    if (!hexValue(1, n, r) || !hexValue(1 + n, n, g) || !hexValue(1 + 2 * n, n, b))
      return std::nullopt;
    if (n == 4)
      r >>= 8, g >>= 8, b >>= 8;
    return IColor(255, r, g, b);
  }
  double r = 0, g = 0, b = 0, a = 1;
  char close = 0;
  int used = 0;
  const bool rgba = std::sscanf(s.c_str(), "rgba(%lf,%lf,%lf,%lf%c%n", &r, &g, &b, &a, &close, &used) == 5;
  if (!rgba && std::sscanf(s.c_str(), "rgb(%lf,%lf,%lf%c%n", &r, &g, &b, &close, &used) != 4)
    return std::nullopt;
  if (close != ')' || std::size_t(used) != s.size())
    return std::nullopt;
  for (double v : {r, g, b})
    if (!(v >= 0.0 && v <= 255.0))
      return std::nullopt;
  return IColor(255, int(r + 0.5), int(g + 0.5), int(b + 0.5));
}

void IDesktopPromptProvider::StartDialog(std::vector<std::string> args,
                                         std::function<void(int, const std::string&)> finish,
                                         const std::function<void()>& cancel)
{
  if (mDialog)
  {
    // Its window may be behind the host's: the user is told where the question went.
    Notice("A dialog is already open.");
    cancel();
    return;
  }
  const std::string program = ChildProcess::FindProgram(kDialogProgram, mSearchPath.empty() ? nullptr : mSearchPath.c_str());
  if (program.empty())
  {
    Notice(MissingProgramNotice(kDialogProgram, "The dialog cannot be shown", "zenity"));
    cancel();
    return;
  }
  if (const unsigned long parent = mParentWindow ? mParentWindow() : 0)
  {
    args.emplace_back("--modal");
    args.push_back("--attach=" + std::to_string(parent));
  }
  args.insert(args.begin(), program);
  std::string error;
  auto child = ChildProcess::Start(args, true, error);
  if (!child)
  {
    Notice("The dialog could not be started: " + error);
    cancel();
    return;
  }
  mDialog = std::make_unique<Dialog>(Dialog{std::move(child), std::move(finish)});
}

void IDesktopPromptProvider::PromptForFile(const std::string& fileName, const std::string& directory,
                                           EFileAction action, const std::string& extension, FileDone done)
{
  auto cancel = [done] { done(std::nullopt); };
  StartDialog(
    FileDialogArgs(fileName, directory, action, extension),
    [this, done, action, extension](int status, const std::string& out) {
      if ((status != kConfirmed && status != ChildProcess::kStatusUnknown) || out.empty())
      {
        done(std::nullopt);
        return;
      }
      if (action == EFileAction::Save)
      {
        AskBeforeReplacing(WithExtension(out, extension), extension, done);
        return;
      }
      done(FileChoice{out, std::filesystem::path(out).parent_path().string()});
    },
    cancel);
}

void IDesktopPromptProvider::AskBeforeReplacing(const std::string& path, const std::string& extension,
                                                FileDone done)
{
  FileChoice c{path, std::filesystem::path(path).parent_path().string(), EFileWriteMode::kCreateNew};
  // Nothing by that name (or nothing this process can see): the save makes a new file and replaces none,
  // not even one that appears meanwhile.
  struct stat st
  {
  };
  if (::lstat(path.c_str(), &st) != 0)
  {
    done(c);
    return;
  }
  StartDialog(
    ReplaceQuestionArgs(path),
    [this, c, extension, done](int status, const std::string& out) mutable {
      const bool answered = status == kCancelled || status == ChildProcess::kStatusUnknown;
      if (answered && out == kReplaceLabel)
      {
        c.writeMode = EFileWriteMode::kReplace;
        done(c);
      }
      // Not replaced: back to the file dialog, as its own question does, for another name or a cancel.
      else if (answered)
        PromptForFile(std::filesystem::path(c.path).filename().string(), c.directory, EFileAction::Save, extension,
                      done);
      else
        done(std::nullopt); // a failed question: nothing is saved
    },
    [done] { done(std::nullopt); });
}

void IDesktopPromptProvider::PromptForColor(const IColor& start, const std::string& title, ColorDone done)
{
  StartDialog(
    ColorDialogArgs(start, title),
    [done](int status, const std::string& out) {
      done(status == kConfirmed || status == ChildProcess::kStatusUnknown ? ParseColor(out) : std::nullopt);
    },
    [done] { done(std::nullopt); });
}

void IDesktopPromptProvider::ShowMessageBox(const std::string& text, const std::string& caption, EMsgBoxType type,
                                            MessageDone done)
{
  StartDialog(
    MessageBoxArgs(text, caption, type),
    [done, type](int status, const std::string& out) {
      EMsgBoxResult r = EMsgBoxResult::Cancel;
      const bool yesNo = type == EMsgBoxType::YesNo || type == EMsgBoxType::YesNoCancel;
      if (status == kConfirmed)
        r = yesNo ? EMsgBoxResult::Yes : EMsgBoxResult::OK;
      else if (status == kCancelled && yesNo && out != "Cancel")
        r = EMsgBoxResult::No;
      done(r);
    },
    [done] { done(EMsgBoxResult::Cancel); });
}

bool IDesktopPromptProvider::OpenURL(const std::string& url)
{
  if (!HasURLScheme(url))
    return false;
  const std::string program = ChildProcess::FindProgram(kLinkProgram, mSearchPath.empty() ? nullptr : mSearchPath.c_str());
  if (program.empty())
  {
    Notice(MissingProgramNotice(kLinkProgram, "The link cannot be opened", "xdg-utils"));
    return false;
  }
  std::string error;
  auto child = ChildProcess::Start({program, url}, false, error);
  if (!child)
  {
    Notice("The link could not be opened: " + error);
    return false;
  }
  mLinkOpeners.push_back(std::move(child));
  return true;
}

void IDesktopPromptProvider::Poll()
{
  std::erase_if(mLinkOpeners, [](const std::unique_ptr<ChildProcess>& c) { return c->Poll(); });
  if (!mDialog || !mDialog->child->Poll())
    return;
  // Taken out first: the answer may ask the next question.
  std::unique_ptr<Dialog> dialog = std::move(mDialog);
  std::string out = dialog->child->Output();
  const int status = dialog->child->ExitStatus();
  // The host took the exit status (it reaps every child, or ignores SIGCHLD). zenity prints an answer,
  // as a whole line, only for a choice or a button of ours; a cancelled dialog prints nothing. So an
  // answer that is a whole line up to the end of the output stands; one cut off (the program killed while
  // it wrote) is no answer. A question answered by zenity's own buttons prints nothing either way: it
  // counts as cancelled, the answer that changes nothing.
  const bool whole = !out.empty() && out.back() == '\n' && dialog->child->OutputEnded();
  if (status == ChildProcess::kStatusUnknown && !whole)
  {
    if (!out.empty())
      Notice("The dialog failed (" + std::string(kDialogProgram) + " ended in the middle of its answer).");
    out.clear();
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  if (status != kConfirmed && status != kCancelled && status != ChildProcess::kStatusUnknown)
    Notice(status == kNotRun ? MissingProgramNotice(kDialogProgram, "The dialog cannot be shown", "zenity")
                             : "The dialog failed (" + std::string(kDialogProgram) + " ended with status " +
                                 std::to_string(status) + ").");
  dialog->finish(status, out);
}

void IDesktopPromptProvider::CancelAll()
{
  // The dialog and its answer go; a link opener is ended alone, not a browser it has started.
  mDialog.reset();
  for (auto& c : mLinkOpeners)
    c->Kill(false);
  mLinkOpeners.clear();
}
