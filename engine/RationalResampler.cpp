/*
 * Designs one windowed-sinc low-pass per supported input rate on first use and runs it as a
 * polyphase filter. Init copies the design's sizes and clears the caller's history ring; each
 * Process then forms kOutputBlock outputs, each from one coefficient branch against the newest
 * history, and pulls input samples into the ring as the phase passes up. A value read after the
 * last output is held over, which GetInputCount accounts for on the next block.
 */
#include "engine/RationalResampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr double kKaiserBeta = 8.6;
constexpr double kPassGain = 0.99;

constexpr RationalResampler::Design kDesigns[] = {
    {32000, 1, 2, 129, 0.22412033},
    {44100, 160, 441, 28225, 0.0010486217},
    {48000, 1, 3, 193, 0.15516459},
};
constexpr std::size_t kDesignCount = std::size(kDesigns);

std::vector<float> DesignLowPass(const RationalResampler::Design& d)
{
  std::vector<float> h(d.taps);
  const double centre = (static_cast<double>(d.taps) - 1.0) / 2.0;
  // Taps are scaled by up: the up-sampled signal carries a real value at only one point in up, so
  // without this the output would be quieter by that factor.
  const double gain = kPassGain * static_cast<double>(d.up);
  // Dividing by I0(beta) makes the window 1 at the centre tap, where r is 0.
  const double norm = std::cyl_bessel_i(0.0, kKaiserBeta);
  for (unsigned k = 0; k < d.taps; ++k)
  {
    const double t = static_cast<double>(k) - centre;
    // r runs from -1 at the first tap to 1 at the last; the max keeps rounding from handing sqrt a
    // negative value.
    const double r = t / centre;
    const double window = std::cyl_bessel_i(0.0, kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
    // At t = 0 the sinc takes its limit, 2 * cutoff, instead of dividing zero by zero.
    const double sinc =
        (t == 0.0) ? 2.0 * d.cutoff : std::sin(2.0 * std::numbers::pi * d.cutoff * t) / (std::numbers::pi * t);
    h[k] = static_cast<float>(gain * sinc * window);
  }
  return h;
}
} // namespace

const RationalResampler::Design* RationalResampler::FindDesign(int inputRate)
{
  for (const Design& d : kDesigns)
    if (d.inputRate == inputRate)
      return &d;
  return nullptr;
}

const float* RationalResampler::Coefficients(const Design& design)
{
  // Generated once for all rates; the tables are read-only afterwards.
  static const std::array<std::vector<float>, kDesignCount> tables = []
  {
    std::array<std::vector<float>, kDesignCount> t;
    for (std::size_t i = 0; i < kDesignCount; ++i)
      t[i] = DesignLowPass(kDesigns[i]);
    return t;
  }();
  // A design from FindDesign points into kDesigns, so its offset there is also its table's index.
  const auto i = static_cast<std::size_t>(&design - kDesigns);
  return i < kDesignCount ? tables[i].data() : nullptr;
}

unsigned RationalResampler::BlockInput(const Design& design)
{
  // Ceiling of kOutputBlock * down / up: 48000 Hz gives 1024 * 3 = 3072, 44100 Hz gives 451584 /
  // 160 = 2822.4, rounded up to 2823.
  return (kOutputBlock * design.down + design.up - 1) / design.up;
}

unsigned RationalResampler::HistoryLength(const Design& design)
{
  // One branch uses every up-th tap, ceil(taps / up) of them: 177 at 44100 Hz (28225 / 160),
  // rounded up to a ring of 256.
  const unsigned branch = (design.taps + design.up - 1) / design.up;
  unsigned h = 1;
  while (h < branch)
    h <<= 1;
  return h;
}

bool RationalResampler::Init(int inputRate, float* historyBuffer)
{
  const Design* d = FindDesign(inputRate);
  if (d == nullptr || historyBuffer == nullptr)
    return false;
  up = d->up;
  down = d->down;
  outputBlock = kOutputBlock;
  blockInput = BlockInput(*d);
  taps = d->taps;
  historyLength = HistoryLength(*d);
  // historyLength is a power of two, so masking wraps ring indices without a division.
  mask = historyLength - 1;
  position = 0;
  phase = 0;
  pending = 0;
  pendingSample = 0.0f;
  firstCall = 1;
  coefficients = Coefficients(*d);
  history = historyBuffer;
  for (unsigned i = 0; i < historyLength; ++i)
    history[i] = 0.0f;
  return true;
}

unsigned RationalResampler::Process(unsigned inCount, const float* in, float* out)
{
  unsigned read = 0;
  // Never read past the caller's block: a short block yields zeros instead of stale memory.
  auto next = [&]() -> float { return read < inCount ? in[read++] : (++read, 0.0f); };

  if (firstCall)
  {
    firstCall = 0;
    position = 0;
    // The first call seeds slot 0 of the ring with the first sample before any output is formed.
    history[0] = next();
  }

  for (unsigned i = 0; i < outputBlock; ++i)
  {
    float y = 0.0f;
    unsigned j = 0;
    // Branch phase takes taps phase, phase + up, and so on against the newest sample and older
    // ones; there are never more products than ring slots, so no slot is used twice in one sum.
    for (unsigned k = phase; k < taps; k += up, ++j)
      y += history[(position - j) & mask] * coefficients[k];
    out[i] = y;

    // Each output moves the phase on by down; each step of up it passes brings one input sample
    // into the ring, a held-over sample first.
    phase += down;
    while (phase > up)
    {
      float sample;
      if (pending)
      {
        sample = pendingSample;
        pending = 0;
      }
      else
        sample = next();
      position = (position + 1) & mask;
      history[position] = sample;
      phase -= up;
    }
  }

  // An input value left unread is held over rather than dropped, and GetInputCount asks for one
  // less next time.
  if (read < inCount)
  {
    pendingSample = in[read++];
    pending = 1;
  }
  else
    pending = 0;
  return read;
}
