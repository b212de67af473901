#pragma once
// Writing a file so that it replaces the old one only once the new one is whole: the content
// goes into a temporary file in the target's folder, is flushed to the disk and then renamed
// over the target. On any failure the temporary file is removed and the old file stays as it
// was, so a full disk or a crash never leaves a cut-off file where a good one was. A file that a
// new one could not stand for (another user's, one with other names, an ACL the process may not
// give, a folder the process may not write) is written over in place instead, as a shell's ">"
// writes it, once the room for the content is reserved. Targets with no content to keep (a
// pipe, a terminal) are written as they are.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

// The outcome of a write: true when the file is in place whole; otherwise why not.
class WriteResult
{
public:
  WriteResult() = default;
  explicit WriteResult(std::error_code error) : mError(error) {}
  explicit WriteResult(std::errc error) : mError(std::make_error_code(error)) {}

  explicit operator bool() const { return !mError; }
  const std::error_code& Error() const { return mError; }
  // For the user, one line: "No space left on device".
  std::string Reason() const { return mError.message(); }

private:
  std::error_code mError;
};

enum class EFileWriteMode
{
  kReplace,   // an existing regular file is replaced
  kCreateNew, // an existing file is never replaced: std::errc::file_exists
};

// Writes through write (false: it failed, errno says why), then puts the file at path. A path
// that is a link is written through to the file it names, which is created when it is missing
// (kReplace only: kCreateNew takes no name that is there, link or not). An existing file is
// written only when the process may write it (as open for writing would allow: "Permission
// denied" otherwise, and the file stays). It is replaced by a new file that takes its owner,
// group, mode and ACL where the process may give them all, the file has no other name and the
// folder lets the process rename over it; otherwise it is written over in place, keeping all it
// was: the room the content needs is reserved first, so that a full disk leaves the old content
// as it was. A path that names a directory is refused, and so are the files of /proc, /sys and
// the like. A FIFO or a character device (a terminal, /dev/null, a pipe through /dev/stdout) is
// written in place; a FIFO with no reader is refused at once, a block device or socket always.
// The file open as the process's standard output or error is written through stdout or stderr,
// after what the program wrote there before. A content larger than the file-size limit
// (RLIMIT_FSIZE) is refused with EFBIG before any file is touched, after SIGXFSZ is raised as a
// write past the limit raises it: whether that kills is the program's choice, never the writer's.
WriteResult WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                           EFileWriteMode mode = EFileWriteMode::kReplace);
WriteResult WriteWholeFile(const std::string& path, std::string_view data,
                           EFileWriteMode mode = EFileWriteMode::kReplace);

// Whether saves to a and b would land in one file that the second would take from the first:
// the same regular file, by any spelling, link or hard link, or the same name that is not there
// yet. Standard output and error, pipes and devices take one save after the other: never.
bool SavesMeetInOneFile(const std::string& a, const std::string& b);
