#pragma once
// Stand-ins for the desktop's programs: small scripts named zenity and xdg-open in a folder of their own,
// which note their arguments and answer as the test says. No real dialog or browser runs.
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

inline std::string ReadWholeFile(const std::filesystem::path& p)
{
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteWholeFile(const std::filesystem::path& p, const std::string& text)
{
  std::ofstream(p, std::ios::binary) << text;
}

// zenity writes its arguments (one a line) to "args" (and to "args.N" for its Nth start), its process id to
// "pid", waits while "hold" exists (a minute at most: a busy machine may hold a test up that long), then
// prints "answer" and exits with "status" (a negative one: killed by that signal, as a crash or the desktop
// ending it would); "answer.N" and "status.N", where given, answer its Nth start instead.
class DialogStandIns
{
public:
  DialogStandIns()
  {
    namespace fs = std::filesystem;
    mDir = fs::temp_directory_path() / ("orvalen3-prompts-" + std::to_string(::getpid()) + "-" + std::to_string(sCount++));
    fs::create_directories(mDir);
    const std::string d = mDir.string();
    Script("zenity", "c=$(($(cat '" + d + "/calls' 2>/dev/null || echo 0)+1)); echo $c > '" + d + "/calls'\n"
                     "printf '%s\\n' \"$@\" > '" + d + "/args'; cp '" + d + "/args' '" + d + "/args.'$c\n"
                     "echo $$ > '" + d + "/pid'\n"
                     "n=0; while [ -e '" + d + "/hold' ] && [ $n -lt 6000 ]; do sleep 0.01; n=$((n+1)); done\n"
                     "a='" + d + "/answer'; st='" + d + "/status'\n"
                     "if [ -e \"$a.$c\" ]; then a=\"$a.$c\"; st=\"$st.$c\"; fi\n"
                     "[ -e \"$a\" ] && cat \"$a\"\n"
                     "s=$(cat \"$st\" 2>/dev/null || echo 0)\n"
                     "case $s in -*) kill $s $$;; esac\n"
                     "exit $s\n");
    Script("xdg-open", "printf '%s' \"$1\" > '" + d + "/url'\nprintf '%s' \"$#\" > '" + d + "/argc'\n");
  }
  ~DialogStandIns()
  {
    std::error_code ec;
    std::filesystem::remove_all(mDir, ec);
  }
  DialogStandIns(const DialogStandIns&) = delete;
  DialogStandIns& operator=(const DialogStandIns&) = delete;

  const std::filesystem::path& Dir() const { return mDir; }
  std::string Path() const { return mDir.string(); }
  void Answer(const std::string& text, int status = 0)
  {
    WriteWholeFile(mDir / "answer", text);
    WriteWholeFile(mDir / "status", std::to_string(status));
  }
  // The answer of the program's Nth start from now on (counted from 1, or from the last ResetCalls).
  void AnswerCall(int n, const std::string& text, int status)
  {
    WriteWholeFile(mDir / ("answer." + std::to_string(n)), text);
    WriteWholeFile(mDir / ("status." + std::to_string(n)), std::to_string(status));
  }
  // Forgets the starts counted and the answers given for them.
  void ResetCalls()
  {
    for (int n = 1; n <= Calls(); ++n)
      for (const char* f : {"answer.", "status.", "args."})
        std::filesystem::remove(mDir / (f + std::to_string(n)));
    std::filesystem::remove(mDir / "calls");
  }
  // How often zenity started.
  int Calls() const
  {
    const std::string c = ReadWholeFile(mDir / "calls");
    return c.empty() ? 0 : std::stoi(c);
  }
  // The arguments of its Nth start.
  std::vector<std::string> ArgsOf(int n) const { return Lines(ReadWholeFile(mDir / ("args." + std::to_string(n)))); }
  void Hold(bool hold)
  {
    if (hold)
      WriteWholeFile(mDir / "hold", "");
    else
      std::filesystem::remove(mDir / "hold");
  }
  // The arguments of the last dialog started (empty before the first).
  std::vector<std::string> Args() const { return Lines(ReadWholeFile(mDir / "args")); }
  static std::vector<std::string> Lines(const std::string& all)
  {
    std::vector<std::string> lines;
    std::string line;
    for (char c : all)
      if (c == '\n')
        lines.push_back(std::exchange(line, {}));
      else
        line += c;
    return lines;
  }
  void Remove(const std::string& program) { std::filesystem::remove(mDir / program); }
  // Whether the last dialog started has written its arguments (and its process id after them).
  bool Started() const { return !ReadWholeFile(mDir / "pid").empty(); }
  // Whether the last dialog started is over and reaped by its parent: its process is gone.
  bool Gone() const
  {
    const std::string pid = ReadWholeFile(mDir / "pid");
    return !pid.empty() && ::kill(std::stoi(pid), 0) != 0 && errno == ESRCH;
  }

private:
  void Script(const std::string& name, const std::string& body)
  {
    WriteWholeFile(mDir / name, "#!/bin/sh\n" + body);
    std::filesystem::permissions(mDir / name, std::filesystem::perms::owner_all);
  }
  static inline int sCount = 0;
  std::filesystem::path mDir;
};
