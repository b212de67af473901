#pragma once
// A full disk for one piece of work: it runs in a forked child whose files cannot grow past a
// few bytes (RLIMIT_FSIZE, with SIGXFSZ ignored, so a write past the limit fails with EFBIG as a
// write to a full disk fails with ENOSPC). Needs no mount and no root. With the signal left at
// its default, the child is the shell after "ulimit -f": a program started from it must ignore
// the signal itself, or it is killed by the first write past the limit.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace small_disk
{
enum class ESizeSignal
{
  kIgnored,
  kDefault,
};

// All that fd gives until its end (a pipe: until every writer has closed it).
inline std::string ReadToEnd(int fd)
{
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;)
  {
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      break;
    text.append(buffer, size_t(n));
  }
  return text;
}

// Runs body in the child and hands back the text it returned; "child failed ..." when the child
// did not end normally. Create no threads before: the child starts with the calling one alone.
// With user, the child runs as that user and the group of the same number, with no others
// (needs root; no entry in /etc/passwd is needed).
inline std::string Run(rlim_t limitBytes, const std::function<std::string()>& body,
                       ESizeSignal sizeSignal = ESizeSignal::kIgnored, std::optional<uid_t> user = std::nullopt)
{
  int pipeFds[2];
  if (::pipe(pipeFds) != 0)
    return "child failed: no pipe";
  const pid_t pid = ::fork();
  if (pid < 0)
    return "child failed: no fork";
  if (pid == 0)
  {
    ::close(pipeFds[0]);
    std::signal(SIGXFSZ, sizeSignal == ESizeSignal::kIgnored ? SIG_IGN : SIG_DFL);
    if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0))
      ::_exit(3);
    const rlimit limit{limitBytes, limitBytes};
    std::string text = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? body() : "no limit";
    // A pipe is not a file: the limit does not hold for it.
    for (size_t done = 0; done < text.size();)
    {
      const ssize_t n = ::write(pipeFds[1], text.data() + done, text.size() - done);
      if (n <= 0)
        break;
      done += size_t(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  const std::string text = ReadToEnd(pipeFds[0]);
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child failed: status " + std::to_string(status) + " after \"" + text + "\"";
  return text;
}

inline std::string ReadAll(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path& path, const std::string& content)
{
  std::ofstream(path, std::ios::binary) << content;
}

// The names in folder, to see that no temporary file was left behind.
inline std::vector<std::string> Names(const std::filesystem::path& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
// Owner, group and permission bits in one comparable line: "65534:0 0640".
inline std::string OwnerAndMode(uid_t uid, gid_t gid, mode_t mode)
{
  char text[64];
  std::snprintf(text, sizeof text, "%u:%u %04o", unsigned(uid), unsigned(gid), unsigned(mode & 07777));
  return text;
}

inline std::string OwnerAndMode(const std::filesystem::path& path)
{
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? OwnerAndMode(st.st_uid, st.st_gid, st.st_mode) : "missing";
}

// What a command printed on its standard output.
inline std::string Output(const std::string& command)
{
  std::string text;
  if (std::FILE* pipe = ::popen(command.c_str(), "r"))
  {
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

// All a save should keep of a file, as a user sees it: owner, group, mode, number of names and
// ACL (through getfacl, of the Debian package acl).
inline std::string Described(const std::filesystem::path& path)
{
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0)
    return "missing";
  return OwnerAndMode(st.st_uid, st.st_gid, st.st_mode) + ", " + std::to_string(st.st_nlink) + " names\n" +
         Output("getfacl -n -p '" + path.string() + "' 2>&1");
}

enum class EAclKind
{
  kAccess,
  kDefault, // a folder's, which its new files take
};

// Adds the ACL entries of spec ("u:2001:rw,g:3000:r") to path, through setfacl.
inline bool SetAcl(const std::filesystem::path& path, const std::string& spec, EAclKind kind = EAclKind::kAccess)
{
  const std::string option = kind == EAclKind::kDefault ? "-d -m" : "-m";
  return std::system(("setfacl " + option + " '" + spec + "' '" + path.string() + "'").c_str()) == 0;
}

inline ino_t Inode(const std::filesystem::path& path)
{
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Gives path to uid:gid with mode (needs root for another user's).
inline bool GiveTo(const std::filesystem::path& path, uid_t uid, gid_t gid, mode_t mode)
{
  return ::chown(path.c_str(), uid, gid) == 0 && ::chmod(path.c_str(), mode) == 0;
}
} // namespace small_disk
