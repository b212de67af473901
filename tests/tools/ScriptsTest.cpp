// The two scripts a user runs first: install-deps.sh waits for a package manager busy elsewhere,
// and measure.sh keeps standard output for the measurement.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ToolRunner.h"
#include "file_support/SmallDisk.h"

extern char** environ;

namespace
{
namespace fs = std::filesystem;

void WriteScript(const fs::path& path, const std::string& body)
{
  std::ofstream(path) << "#!/bin/bash\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

std::string Read(const fs::path& path)
{
  std::error_code ec;
  return fs::exists(path, ec) ? small_disk::ReadAll(path) : std::string();
}

// Starts bash with args, stdout and stderr to files, in this process's environment with env over it.
pid_t StartBash(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& out,
                const fs::path& err)
{
  std::vector<std::string> all{"/bin/bash"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings(env);
  for (char** e = environ; *e; ++e)
  {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('=') + 1);
    if (std::none_of(env.begin(), env.end(), [&](const std::string& given) { return given.starts_with(name); }))
      envStrings.push_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : envStrings)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0)
  {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || ::dup2(o, STDOUT_FILENO) < 0 || ::dup2(e, STDERR_FILENO) < 0)
      ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

int Wait(pid_t pid)
{
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int CountLines(const std::string& text, const std::string& part)
{
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    n += line.find(part) != std::string::npos;
  return n;
}

// apt's own folders in a temporary place (through APT_CONFIG, as apt-config reads it), and an
// apt-get and dpkg-query that only record: every package is missing.
struct FakeApt
{
  TempDir dir;
  fs::path admin = dir.Path() / "dpkg";
  fs::path lists = dir.Path() / "lists";
  fs::path calls = dir.Path() / "apt-get.calls";
  fs::path released = dir.Path() / "released";

  FakeApt()
  {
    fs::create_directories(admin);
    fs::create_directories(lists);
    fs::create_directories(dir.Path() / "bin");
    for (const fs::path& lock : Locks())
      std::ofstream{lock};
    std::ofstream(dir.Path() / "apt.conf") << "Dir::State::status \"" << (admin / "status").string()
                                           << "\";\nDir::State::lists \"" << lists.string() << "/\";\n";
    WriteScript(dir.Path() / "bin/dpkg-query", "exit 1\n");
    // Each call with whether the lock had been let go by then.
    WriteScript(dir.Path() / "bin/apt-get", "echo \"$([ -e '" + released.string() + "' ] && echo after || echo before) $*\" >> '" +
                                              calls.string() + "'\n");
  }
  std::vector<fs::path> Locks() const { return {admin / "lock-frontend", admin / "lock", lists / "lock"}; }
  std::vector<std::string> Env() const
  {
    return {"PATH=" + (dir.Path() / "bin").string() + ":" + std::getenv("PATH"),
            "APT_CONFIG=" + (dir.Path() / "apt.conf").string()};
  }
};

const std::string kWaiting = "waiting";
} // namespace

// Another program holding any of the three locks (dpkg's frontend and main lock, the lists lock
// "update" takes) is waited for: one line on stderr says so, however long it lasts, and apt-get
// runs once the lock is let go, itself told to wait for the dpkg locks.
TEST(InstallDeps, WaitsForThePackageManagersLockAndSaysSoOnce)
{
  const FakeApt apt;
  for (const fs::path& lock : apt.Locks())
  {
    SCOPED_TRACE(lock.string());
    // Nothing of the round before may be read as this one's.
    const fs::path out = apt.dir.Path() / "out", err = apt.dir.Path() / "err";
    for (const fs::path& file : {apt.calls, apt.released, out, err})
      fs::remove(file);
    const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock held{};
    held.l_type = F_WRLCK;
    held.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &held), 0);
    const pid_t pid = StartBash({ORVALEN3_SOURCE_DIR "/scripts/install-deps.sh"}, apt.Env(), out, err);
    // Until it says it waits, or ends without waiting.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    bool ended = false;
    while (Read(err).find(kWaiting) == std::string::npos && std::chrono::steady_clock::now() < until &&
           !(ended = ::waitpid(pid, &status, WNOHANG) == pid))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A few rounds of its wait, to see that it says so only once.
    if (!ended)
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    std::ofstream{apt.released};
    ::close(fd);
    EXPECT_EQ(ended ? (WIFEXITED(status) ? WEXITSTATUS(status) : 128) : Wait(pid), 0) << Read(err);
    EXPECT_EQ(CountLines(Read(err), kWaiting), 1) << Read(err);
    EXPECT_EQ(Read(out), "");
    const std::string calls = Read(apt.calls);
    EXPECT_EQ(CountLines(calls, "after "), 2) << calls;
    EXPECT_EQ(CountLines(calls, "before "), 0) << calls;
    EXPECT_EQ(CountLines(calls, " update "), 1) << calls;
    EXPECT_EQ(CountLines(calls, " install "), 1) << calls;
    EXPECT_EQ(CountLines(calls, " -o DPkg::Lock::Timeout="), 2) << calls;
  }
}

// Nothing holds a lock: no word of waiting.
TEST(InstallDeps, SaysNothingOfWaitingWhenTheLocksAreFree)
{
  const FakeApt apt;
  std::ofstream{apt.released};
  const fs::path out = apt.dir.Path() / "out", err = apt.dir.Path() / "err";
  EXPECT_EQ(Wait(StartBash({ORVALEN3_SOURCE_DIR "/scripts/install-deps.sh"}, apt.Env(), out, err)), 0) << Read(err);
  EXPECT_EQ(Read(err), "");
  EXPECT_EQ(Read(out), "");
  // apt-get itself waits out a lock taken after the check, for the time left of the ten minutes.
  const std::string calls = Read(apt.calls);
  const std::regex timeout(" -o DPkg::Lock::Timeout=(59[0-9]|600)\\b");
  EXPECT_EQ(std::distance(std::sregex_iterator(calls.begin(), calls.end(), timeout), std::sregex_iterator()), 2)
    << calls;
}

// measure.sh --json prints the report alone on stdout, whatever setting up and building print:
// a pipe into a JSON reader takes it as it is.
TEST(MeasureScript, JsonIsAloneOnStandardOutput)
{
  TempDir root;
  fs::create_directories(root.Path() / "scripts");
  fs::create_directories(root.Path() / "build/bin");
  fs::copy_file(ORVALEN3_SOURCE_DIR "/scripts/measure.sh", root.Path() / "scripts/measure.sh");
  // Stand-ins that talk on stdout as apt-get and ninja do; the offline host is the built one.
  WriteScript(root.Path() / "scripts/install-deps.sh", "echo 'Setting up sox ...'\n");
  WriteScript(root.Path() / "scripts/build.sh", "echo '[1/1] Linking CXX executable bin/orvalen3'\necho 'ninja: no work to do.'\n");
  fs::create_symlink(ORVALEN3_TOOL, root.Path() / "build/bin/orvalen3");
  const auto wav = root.Path() / "tone.wav";
  const std::vector<float> tone(48000 * 2, 0.25f);
  WriteWav(wav, 2, 48000, tone);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{wav.string(), "--json"}, std::vector<std::string>{"--", wav.string(), "--json"}})
  {
    SCOPED_TRACE(args.front());
    std::vector<std::string> all{(root.Path() / "scripts/measure.sh").string()};
    all.insert(all.end(), args.begin(), args.end());
    const fs::path out = root.Path() / "out", err = root.Path() / "err";
    EXPECT_EQ(Wait(StartBash(all, {}, out, err)), 0) << Read(err);
    const std::string json = Read(out);
    ASSERT_FALSE(json.empty());
    EXPECT_EQ(json.front(), '{') << json;
    EXPECT_EQ(json.find('\n'), json.size() - 1) << json;
    EXPECT_NE(JsonValue(json, "peakMax"), "<missing>") << json;
    EXPECT_NE(Read(err).find("ninja: no work to do."), std::string::npos) << Read(err);
    EXPECT_NE(Read(err).find("Setting up sox"), std::string::npos) << Read(err);
  }
}
