#pragma once
// Writing a file so that it replaces the old one only once the new one is whole: the name is
// opened as a shell's ">" opens it (the kernel follows links and applies its protections), and
// every later step acts on what was opened. The content streams into an unnamed temporary file in
// the file's own folder, held open, and gets its name only once it is whole and on the disk; a
// crash or a kill mid-save leaves nothing behind. A file that a new one could not stand for
// (another user's, one with other names, an ACL the process may not give, a folder the process
// may not write) is written over in place instead, as ">" writes it: once the room for the
// content is reserved, the file is cut and written from its start. Targets with no content to
// keep (a pipe, a terminal) are written as they are. No save gathers its content in memory.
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
  // For the user, one line: "No space left on device", or after a file written in place was
  // cut, "No space left on device; the file's old content is lost" (it still compares equal to
  // the system's error).
  std::string Reason() const { return mError.message(); }

private:
  std::error_code mError;
};

enum class EFileWriteMode
{
  kReplace,   // an existing regular file is replaced
  kCreateNew, // an existing file is never replaced: std::errc::file_exists
};

// Writes through write (false: it failed, errno says why), then puts the file at path. The path
// is opened as given: a link is followed by the kernel, as open follows it, and the file it leads
// to is written, or created when it is missing (kReplace only: kCreateNew takes no name that is
// there, link or not). An existing file is written only when the process may open it for writing
// ("Permission denied" otherwise, and the file stays). It is replaced by a new file that takes
// its owner, group, mode and ACL where the process may give them all, the file has no other name
// and the folder lets the process rename over it; right before the rename the name must still
// lead to the file opened, unchanged, or the save fails and nothing is replaced. Otherwise it is
// written over in place, keeping all it was: the room the content needs is reserved first (write
// may then be run twice, first to count the bytes), so that a full disk leaves the old content as
// it was; only another writer that takes the room in the instant after the cut costs it, and
// the reason says so. A regular file under a lease is waited for, as ">" waits. A path that names a directory is refused, and so are the files of /proc, /sys and the
// like. A FIFO or a character device (a terminal, /dev/null, a pipe through /dev/stdout) is
// written in place; a FIFO with no reader is refused at once, a block device or socket always.
// The file open as the process's standard output or error is written through stdout or stderr,
// after what the program wrote there before. A write past the file-size limit (RLIMIT_FSIZE)
// raises SIGXFSZ as any write does (whether that kills is the program's choice) and fails with
// EFBIG; the old file stays as it was, and a file written over is checked before it is touched.
WriteResult WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                           EFileWriteMode mode = EFileWriteMode::kReplace);
WriteResult WriteWholeFile(const std::string& path, std::string_view data,
                           EFileWriteMode mode = EFileWriteMode::kReplace);

// Whether saves to a and b would land in one file that the second would take from the first:
// the same regular file, by any spelling, link or hard link, or the same name that is not there
// yet. Standard output and error, pipes and devices take one save after the other: never.
bool SavesMeetInOneFile(const std::string& a, const std::string& b);
