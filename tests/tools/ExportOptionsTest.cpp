/*
 * Runs the offline tool on a generated stereo WAV and checks what it exports. A Python checker
 * reads the CSV against the JSON report under three delimiter and decimal settings, and the log
 * must start with a fixed header. Unwritable paths must fail with exit code 2 and the system's
 * reason in an exact message. Two outputs that resolve to one file, by spelling, symbolic link or
 * hard link, must be refused with exit code 2 before anything is written, while repeated /dev/null
 * and distinct files succeed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ToolRunner.h"

namespace
{
// Interleaved stereo with equal channels. The step comes at the quarter mark of the float buffer,
// which is half the frames: 6 s at 48000 gives 576000 floats and 288000 frames, so frames below
// 144000 (3 s) are at -30 dB and the rest at -18 dB.
std::vector<float> Tone(int sampleRate, double seconds)
{
  // A sine whose level steps up half-way, so loudness, range and maxima all move.
  std::vector<float> data(static_cast<size_t>(seconds * sampleRate) * 2);
  for (size_t f = 0; f < data.size() / 2; ++f)
  {
    const double amp = std::pow(10.0, (f < data.size() / 4 ? -30.0 : -18.0) / 20.0);
    data[2 * f] = data[2 * f + 1] = static_cast<float>(amp * std::sin(2.0 * M_PI * 997.0 * f / sampleRate));
  }
  return data;
}

// Binary mode keeps the log's CRLF line ends intact for the header comparison.
std::string Slurp(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
} // namespace

TEST(OfflineHostExports, PythonCsvReadsTheTableAndItAgreesWithTheReport)
{
  TempDir dir;
  const auto wav = dir.Path() / "tone.wav";
  WriteWav(wav, 2, 48000, Tone(48000, 6.0));
  struct Case
  {
    std::vector<std::string> sets;
    const char* delimiter;
    const char* decimal;
  };
  // Each case adds its --set options and names the delimiter and decimal style the checker must
  // expect.
  const Case cases[] = {
    {{"--set", "Reference Offset=-23", "--set", "LM Unit Mode=LU"}, ",", "dot"},
    {{"--set", "Export Decimal Format=Comma (,)"}, ";", "comma"},
    {{"--set", "Export CSV Data Separator=Semi. (;)", "--set", "Gating mode=G8"}, ";", "dot"},
  };
  for (const Case& c : cases)
  {
    const auto csv = dir.Path() / "take.csv";
    const auto log = dir.Path() / "take.log";
    const auto json = dir.Path() / "report.json";
    std::vector<std::string> args = {"measure", wav.string(), "--json", "--csv", csv.string(), "--log", log.string()};
    args.insert(args.end(), c.sets.begin(), c.sets.end());
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The tool's standard output is stored as the JSON report the checker compares against.
    std::ofstream(json) << run.out;
    const std::string cmd = "python3 " ORVALEN3_SOURCE_DIR "/tests/tools/check_export.py '" + csv.string() + "' '" +
                            json.string() + "' '" + c.delimiter + "' " + c.decimal;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << run.out;
    const std::string summary = Slurp(log);
    // 39 characters cover the header line including its trailing CRLF.
    EXPECT_EQ(summary.substr(0, 39), "--- Orvalen3 LogFile ----------------\r\n");
    EXPECT_NE(summary.find("Length:                         00:00:0"), std::string::npos) << summary;
  }
}

TEST(OfflineHostExports, UnwritableExportIsAnErrorThatSaysWhy)
{
  TempDir dir;
  const auto wav = dir.Path() / "tone.wav";
  WriteWav(wav, 2, 48000, Tone(48000, 0.5));
  // Messages are built with make_error_code, so the expected text is the platform's own wording
  // for each errno.
  const struct
  {
    std::string path;
    std::errc reason;
  } cases[] = {
    {(dir.Path() / "no" / "t.csv").string(), std::errc::no_such_file_or_directory},
    // A pseudo file system's file is there; its folder takes no new file, for root neither.
    {"/proc/version", std::errc::permission_denied},
    // Nor is one there that the process may write: a pseudo file system's files are never written.
    {"/proc/self/comm", std::errc::permission_denied},
  };
  for (const auto& c : cases)
  {
    const ToolRun run = RunTool({"measure", wav.string(), "--csv", c.path});
    // Exit code 2, with the message naming the path and the system's reason.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "orvalen3: cannot write measurement table \"" + c.path +
                         "\": " + std::make_error_code(c.reason).message() + "\n");
  }
}

// Two outputs that lead to one file would leave only the later one: refused before anything is
// written, by any spelling, link or hard link, whether the file is there yet or not. Standard
// output and devices take one output after the other.
TEST(OfflineHostExports, TwoOutputsNamingOneFileAreRefused)
{
  TempDir dir;
  const auto wav = dir.Path() / "tone.wav";
  WriteWav(wav, 2, 48000, Tone(48000, 0.5));
  const auto out = dir.Path() / "out";
  const std::string x = (out / "x").string();
  const std::string old = "an older file";
  struct Case
  {
    const char* what;
    std::vector<std::string> outputs; // option, path, option, path
    bool there;                       // x is there before
    std::vector<std::string> named;   // the two that meet, in the message
  };
  const Case cases[] = {
    {"--csv and --log, a new file", {"--csv", x, "--log", x}, false, {"--csv", x, "--log", x}},
    {"--csv and --save-state, an old file", {"--csv", x, "--save-state", x}, true, {"--save-state", x, "--csv", x}},
    {"another spelling", {"--log", x, "--csv", (out / "." / "x").string()}, true, {"--csv", (out / "." / "x").string(), "--log", x}},
    {"a link to a new file", {"--save-state", (out / "link").string(), "--log", x}, false,
     {"--save-state", (out / "link").string(), "--log", x}},
    {"a link to an old file", {"--csv", (out / "link").string(), "--log", x}, true,
     {"--csv", (out / "link").string(), "--log", x}},
    {"a hard link", {"--csv", x, "--log", (out / "hard").string()}, true, {"--csv", x, "--log", (out / "hard").string()}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh folder; "link" is a relative symbolic link to x, left dangling
    // when x is not created.
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    std::filesystem::create_symlink("x", out / "link");
    if (c.there)
    {
      // An existing x gets known contents and a hard link, so it can be checked to be untouched
      // afterwards.
      std::ofstream(x) << old;
      std::filesystem::create_hard_link(x, out / "hard");
    }
    std::vector<std::string> args = {"measure", wav.string()};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 2);
    // The message's order can differ from the command line: in the save-state case --save-state is
    // given second but named first.
    EXPECT_EQ(run.err, "orvalen3: " + c.named[0] + " \"" + c.named[1] + "\" and " + c.named[2] + " \"" + c.named[3] +
                         "\" name one file\n");
    EXPECT_EQ(run.out, "");
    if (c.there)
      EXPECT_EQ(Slurp(x), old);
    else
      EXPECT_FALSE(std::filesystem::exists(x));
  }

  // Outputs that must still pass: the same device three times, and two different files.
  for (const std::vector<std::string>& outputs :
       {std::vector<std::string>{"--csv", "/dev/null", "--log", "/dev/null", "--save-state", "/dev/null"},
        std::vector<std::string>{"--csv", (out / "a").string(), "--log", (out / "b").string()}})
  {
    std::vector<std::string> args = {"measure", wav.string()};
    args.insert(args.end(), outputs.begin(), outputs.end());
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 0) << outputs[1] << ": " << run.err;
  }
}
