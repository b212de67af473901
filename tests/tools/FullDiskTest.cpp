// The offline host's saves on a full disk or under a file-size limit (ulimit -f): the old file
// stays, nothing half-written is left, and the run ends with exit code 2 and one line naming the
// file and the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ToolRunner.h"
#include "file_support/SmallDisk.h"
#include "plugin/TempDataHome.h"

TEST(OfflineHostFullDisk, FailedSavesKeepTheOldFileAndSayWhy)
{
  TempDir dir;
  const EnvGuard data("ORVALEN3_DATA_HOME", (dir.Path() / "home").c_str());
  const auto wav = dir.Path() / "tone.wav";
  std::vector<float> tone(48000 * 2 * 3);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<float>(0.1 * std::sin(0.06 * double(i / 2)));
  WriteWav(wav, 2, 48000, tone);
  const auto out = dir.Path() / "out";
  std::filesystem::create_directory(out);
  const std::string reason = std::make_error_code(std::errc::file_too_large).message();
  const auto target = out / "saved";
  const struct
  {
    std::vector<std::string> args;
    const char* what;
  } cases[] = {
    {{"--save-state", target.string()}, "state file"},
    {{"--save-state", target.string(), "--format", "vst2"}, "state file"},
    {{"--save-state", target.string(), "--format", "vst3"}, "state file"},
    {{"--csv", target.string()}, "measurement table"},
    {{"--log", target.string()}, "measurement summary"},
  };
  for (const auto& c : cases)
    // A file with a second name is written over in place rather than replaced: the same holds.
    for (const bool secondName : {false, true})
    {
      std::vector<std::string> args = {"measure", wav.string()};
      args.insert(args.end(), c.args.begin(), c.args.end());
      SCOPED_TRACE(args.back() + (secondName ? ", with a second name" : ""));
      const std::string old = "an older good file";
      std::filesystem::remove(out / "second");
      small_disk::WriteAll(target, old);
      if (secondName)
        std::filesystem::create_hard_link(target, out / "second");
      const auto names = small_disk::Names(out);
      // A shell's "ulimit -f" leaves SIGXFSZ at its default, which kills at the limit.
      for (const auto sizeSignal : {small_disk::ESizeSignal::kIgnored, small_disk::ESizeSignal::kDefault})
      {
        SCOPED_TRACE(sizeSignal == small_disk::ESizeSignal::kIgnored ? "SIGXFSZ ignored" : "SIGXFSZ default");
        // Above the one line of the message, below every file written.
        const std::string result = small_disk::Run(
          400,
          [&] {
            const ToolRun run = RunTool(args);
            return std::to_string(run.exitCode) + "|" + run.err;
          },
          sizeSignal);
        EXPECT_EQ(result, "2|orvalen3: cannot write " + std::string(c.what) + " \"" + target.string() + "\": " + reason + "\n");
        EXPECT_EQ(small_disk::ReadAll(target), old);
        EXPECT_EQ(small_disk::Names(out), names);
        for (const auto& name : small_disk::Names(out))
          if (std::find(names.begin(), names.end(), name) == names.end())
            std::filesystem::remove(out / name);
      }
      // Without the limit the same run writes the file whole.
      const ToolRun run = RunTool(args);
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_GT(small_disk::ReadAll(target).size(), 400u);
      EXPECT_EQ(small_disk::Names(out), names);
      EXPECT_TRUE(!secondName || small_disk::ReadAll(out / "second") == small_disk::ReadAll(target));
    }
}

// The report is an output like the saves: one that does not reach stdout whole fails the run.
TEST(OfflineHostFullDisk, ReportThatCannotBeWrittenIsAnError)
{
  TempDir dir;
  const EnvGuard data("ORVALEN3_DATA_HOME", (dir.Path() / "home").c_str());
  const auto wav = dir.Path() / "tone.wav";
  WriteWav(wav, 2, 48000, std::vector<float>(48000 * 2, 0.1f));
  const std::string noSpace = std::make_error_code(std::errc::no_space_on_device).message();
  const std::string tooLarge = std::make_error_code(std::errc::file_too_large).message();
  const auto out = (dir.Path() / "out").string();
  const struct
  {
    const char* what;
    std::string stdoutTo;
    rlim_t limit; // of file sizes; none when 0 and stdout is a device
    std::string reason; // empty: stderr cannot take the message either
  } cases[] = {
    {"/dev/full", "/dev/full", RLIM_INFINITY, noSpace},
    {"ulimit -f 0", out, 0, ""},
    {"a limit in the middle of the report", out, 160, tooLarge},
  };
  for (const auto& c : cases)
    for (const bool json : {false, true})
    {
      SCOPED_TRACE(std::string(c.what) + (json ? ", JSON" : ", table"));
      std::vector<std::string> args = {"measure", wav.string()};
      if (json)
        args.push_back("--json");
      const auto run = [&] {
        const ToolRun r = RunTool(args, {.stdoutTo = c.stdoutTo, .user = std::nullopt});
        return std::to_string(r.exitCode) + "|" + r.err;
      };
      const std::string result = c.limit == RLIM_INFINITY ? run() : small_disk::Run(c.limit, run);
      EXPECT_EQ(result, "2|" + (c.reason.empty() ? std::string()
                                                 : "orvalen3: cannot write report to standard output: " + c.reason + "\n"));
    }
}
