// The offline host's start-up beside the libebur128 peer: each run is a fresh process measuring
// a 0.1 s file, so nearly all of it is the time before the first sample (process start, plug-in
// construction, settings, engine set-up). Goal: no more than 1.5 times the peer's whole run.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// A 0.1 s stereo tone at 48 kHz, written once per process.
const std::string& ShortFile()
{
  static const std::string path = [] {
    const auto file = std::filesystem::temp_directory_path() / ("orvalen3-startup-" + std::to_string(getpid()) + ".wav");
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    std::vector<float> frames(4800 * 2);
    for (size_t f = 0; f < 4800; ++f)
      frames[2 * f] = frames[2 * f + 1] = static_cast<float>(0.1 * std::sin(2.0 * M_PI * 1000.0 * f / 48000.0));
    sf_writef_float(out, frames.data(), 4800);
    sf_close(out);
    std::atexit([] { std::filesystem::remove(ShortFile()); });
    return file.string();
  }();
  return path;
}

// Runs a program to its end with its output discarded; false when it fails.
bool Run(std::vector<std::string> args)
{
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args)
{
  for (auto _ : state)
    if (!Run(args))
    {
      state.SkipWithError(("cannot run " + args[0]).c_str());
      break;
    }
}

void BM_OfflineHostShortFile(benchmark::State& state) { Measure(state, {ORVALEN3_TOOL, "measure", ShortFile()}); }

// The offline host with the settings a BS.1770 measurement gives on its command line.
void BM_OfflineHostShortFileWithSettings(benchmark::State& state)
{
  Measure(state, {ORVALEN3_TOOL, "measure", ShortFile(), "--set", "WFilter Mode=Leq(K)", "--set", "Gating mode=G10",
                  "--set", "ML Integration Time=400", "--set", "SL Integration Time=3000"});
}

void BM_Ebur128PeerShortFile(benchmark::State& state) { Measure(state, {ORVALEN3_EBUR128_PEER, ShortFile()}); }

BENCHMARK(BM_Ebur128PeerShortFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OfflineHostShortFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OfflineHostShortFileWithSettings)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
