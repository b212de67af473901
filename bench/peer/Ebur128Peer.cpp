// The peer the offline host's start-up is measured against: the Debian libebur128 reading one
// file through libsndfile and printing the figures the offline host prints (integrated,
// short-term, momentary, loudness range, true peak).
#include <ebur128.h>
#include <sndfile.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: orvalen3_ebur128_peer FILE\n");
    return 2;
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
  if (!file)
  {
    std::fprintf(stderr, "cannot read \"%s\"\n", argv[1]);
    return 2;
  }
  const int modes = EBUR128_MODE_I | EBUR128_MODE_S | EBUR128_MODE_M | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK;
  ebur128_state* state = ebur128_init(static_cast<unsigned>(info.channels), static_cast<unsigned long>(info.samplerate), modes);
  if (!state)
  {
    sf_close(file);
    return 2;
  }
  std::vector<double> block(static_cast<size_t>(512 * info.channels));
  for (sf_count_t got; (got = sf_readf_double(file, block.data(), 512)) > 0;)
    ebur128_add_frames_double(state, block.data(), static_cast<size_t>(got));
  sf_close(file);
  double integrated = 0, shortTerm = 0, momentary = 0, range = 0, peak = 0;
  ebur128_loudness_global(state, &integrated);
  ebur128_loudness_shortterm(state, &shortTerm);
  ebur128_loudness_momentary(state, &momentary);
  ebur128_loudness_range(state, &range);
  for (unsigned c = 0; c < static_cast<unsigned>(info.channels); ++c)
  {
    double p = 0;
    if (ebur128_true_peak(state, c, &p) == EBUR128_SUCCESS && p > peak)
      peak = p;
  }
  ebur128_destroy(&state);
  std::printf("integrated %.1f short-term %.1f momentary %.1f range %.1f true peak %.6f\n", integrated, shortTerm,
              momentary, range, peak);
  return 0;
}
