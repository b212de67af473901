/*
 * Runs DialogDetector on speech made with espeak-ng and on music made with sox, each resampled to
 * 32, 44.1 and 48 kHz. It expects most speech blocks and few music blocks to be judged dialogue.
 * Audio is written as raw native floats in a temporary directory that is removed afterwards, and
 * the test is skipped when either program is missing. DialoguePercent owns the detector state for
 * one signal: it sizes and initialises a raw buffer, primes it with silence, counts 100 ms blocks
 * and then releases it.
 */
#include "engine/DialogDetector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Synthetic speech (espeak-ng) against a synthetic melody over a chord pad (sox), measured the
// way the dialogue gate does: prime with silence, then count 100 ms blocks judged dialogue.

namespace
{
namespace fs = std::filesystem;

bool HasProgram(const char* name)
{
  // command -v succeeds only for a program found on the shell's PATH; all output is discarded.
  const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

class TempDir
{
public:
  TempDir()
  {
    std::string pattern = (fs::temp_directory_path() / "orvalen3-dialog-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place; on failure mPath stays empty, which SetUp asserts
    // against.
    if (mkdtemp(pattern.data()) != nullptr)
      mPath = pattern;
  }
  ~TempDir()
  {
    // The error_code overload means a failed removal does not throw from the destructor.
    std::error_code ec;
    if (!mPath.empty())
      fs::remove_all(mPath, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return mPath; }

private:
  fs::path mPath;
};

std::vector<float> ReadRawFloats(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  std::vector<float> x;
  float v;
  // Reads whole floats in host byte order; a trailing partial float is dropped.
  while (in.read(reinterpret_cast<char*>(&v), sizeof v))
    x.push_back(v);
  return x;
}

// Percentage of 100 ms blocks judged dialogue, after priming with silence like the gate.
double DialoguePercent(const std::vector<float>& x, int rate)
{
  // A tenth of the rate, for example 4410 samples at 44100 Hz.
  const unsigned block = static_cast<unsigned>(rate / 10);
  const std::size_t size = DialogDetector::GetStateSize(rate, block);
  // Storage is counted in max_align_t units and rounded up by one element, so the state gets at
  // least size bytes with the strictest alignment.
  auto mem = std::make_unique<std::max_align_t[]>(size / sizeof(std::max_align_t) + 1);
  if (DialogDetector::Init(mem.get(), size, rate, block) != 0)
    return -1.0;
  const std::vector<float> silence(block, 0.0f);
  // Silence is fed until Process stops returning a negative value, for at most 100 blocks.
  for (int i = 0; i < 100 && DialogDetector::Process(mem.get(), silence.data(), block) < 0; ++i)
  {
  }
  int dialogue = 0, blocks = 0;
  // Only full blocks are counted; a tail shorter than block is ignored.
  for (std::size_t i = 0; i + block <= x.size(); i += block, ++blocks)
    dialogue += DialogDetector::Process(mem.get(), x.data() + i, block) == DialogDetector::kDialogue;
  DialogDetector::Release(mem.get());
  // Returns -1 when Init fails or the signal is shorter than one block.
  return blocks > 0 ? 100.0 * dialogue / blocks : -1.0;
}

class DialogDetectorSignals : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!HasProgram("espeak-ng") || !HasProgram("sox"))
      GTEST_SKIP() << "espeak-ng or sox is not installed (scripts/install-deps.sh)";
    ASSERT_FALSE(mDir.path().empty());
  }

  bool Run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

  std::vector<float> Speech(int rate)
  {
    const fs::path wav = mDir.path() / "speech.wav";
    const fs::path raw = mDir.path() / ("speech" + std::to_string(rate) + ".f32");
    // The wav file is made once and reused for every rate; only the resample to raw floats runs
    // for each rate.
    const bool ok =
        (fs::exists(wav) ||
         Run("espeak-ng -w '" + wav.string() +
             "' 'The meeting starts at nine tomorrow morning. Please bring the reports from last week, "
             "and remember that the room has changed. We will talk about the budget first, then about "
             "the new schedule for the spring. If you cannot come, send a short note to the office "
             "before eight.'")) &&
        Run("sox '" + wav.string() + "' -r " + std::to_string(rate) + " -c 1 -t f32 '" + raw.string() + "'");
    return ok ? ReadRawFloats(raw) : std::vector<float>{};
  }

  // A plucked melody in octaves over a tremolo chord pad, 16 s.
  std::vector<float> Music(int rate)
  {
    const fs::path melody = mDir.path() / "melody.f32";
    const fs::path pad = mDir.path() / "pad.f32";
    const fs::path mix = mDir.path() / ("music" + std::to_string(rate) + ".f32");
    const std::string fmt = " -r " + std::to_string(rate) + " -c 1 -t f32 ";
    std::string notes;
    // Sixteen notes of 0.25 s, each plucked together with its octave below, make 4 s; repeat 3
    // plays them four times, matching the 16 s pad.
    for (int n : {0, 4, 7, 12, 7, 4, 2, 5, 9, 5, 2, -1, 3, 7, 3, 0})
      notes += (notes.empty() ? "" : " : ") + std::string("synth 0.25 pluck %") + std::to_string(n) + " pluck %" +
               std::to_string(n - 12) + " fade 0 0.25 0.05";
    const bool ok = Run("sox -n" + fmt + "'" + melody.string() + "' " + notes + " repeat 3 gain -4") &&
                    Run("sox -n" + fmt + "'" + pad.string() +
                        "' synth 16 sine 220 sine 277.18 sine 329.63 sine 440 remix - tremolo 3 40 gain -10") &&
                    Run("sox -m" + fmt + "'" + pad.string() + "'" + fmt + "'" + melody.string() + "'" + fmt + "'" +
                        mix.string() + "'");
    return ok ? ReadRawFloats(mix) : std::vector<float>{};
  }

  TempDir mDir;
};
} // namespace

TEST_F(DialogDetectorSignals, SpeechIsMostlyDialogueAndMusicIsNot)
{
  for (int rate : {32000, 44100, 48000})
  {
    SCOPED_TRACE(rate);
    const auto speech = Speech(rate);
    const auto music = Music(rate);
    // These length checks catch a failed synthesis before the percentages are judged: more than 8
    // s of speech and more than 12 s of music.
    ASSERT_GT(speech.size(), static_cast<std::size_t>(rate) * 8) << "speech synthesis failed";
    ASSERT_GT(music.size(), static_cast<std::size_t>(rate) * 12) << "music synthesis failed";
    const double speechPercent = DialoguePercent(speech, rate);
    const double musicPercent = DialoguePercent(music, rate);
    RecordProperty("speech_percent_" + std::to_string(rate), std::to_string(speechPercent));
    RecordProperty("music_percent_" + std::to_string(rate), std::to_string(musicPercent));
    std::printf("dialogue at %d Hz: speech %.1f %%, music %.1f %%\n", rate, speechPercent, musicPercent);
    // Measured: speech about 94 % (the first second is lost to the detector's look-back), music 0 %.
    EXPECT_GT(speechPercent, 75.0);
    EXPECT_LT(musicPercent, 10.0);
  }
}
