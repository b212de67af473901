#pragma once
#include <cstdint>

// The K-weighting stage's section: a0 is always 1. Kept apart from the general section so the
// published BS.1770 coefficients come out of one bilinear design.
struct KBiquad
{
  double x1 = 0.0, x2 = 0.0, x = 0.0, y1 = 0.0, y2 = 0.0, y = 0.0;
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
  double sampleRate = 0.0, f0 = 0.0, Vb = 0.0, Vc = 0.0, Vh = 0.0, Q = 0.0, K = 0.0, K2 = 0.0,
         norm = 0.0;

  double Process(double in)
  {
    // The tiny offset keeps the recursion out of denormals on silence.
    const double xp = in + 1e-24;
    x = xp;
    // a0 is 1 by construction; dividing by it would change nothing.
    const double out = b0 * xp + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2 + 1e-24;
    x2 = x1;
    x1 = xp;
    y2 = y1;
    y1 = out;
    y = out;
    return out;
  }

  void ClearState() { x1 = x2 = x = y1 = y2 = y = 0.0; }
};

// General second-order section, coefficients not normalised (the step divides by a0).
struct Biquad
{
  enum EType : int32_t
  {
    kHighPass = 0,
    kLowPass2x = 1, // designed at half the angular frequency, run with a zero after each sample
    kResonator = 2,
    kLowPass = 3,
    kLowShelf = 4,
    kHighShelf = 5,
    kHighShelfAlt = 6, // same section as kHighShelf
  };

  double x1 = 0.0, x2 = 0.0, x = 0.0, y1 = 0.0, y2 = 0.0, y = 0.0;
  int32_t type = kHighPass;
  // A pass-through section until designed, so nothing ever divides by zero.
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

  double Process(double in)
  {
    const double xp = in + 1e-24;
    x = xp;
    const double out = (b0 * xp + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0 + 1e-24;
    if (type == kLowPass2x) {
      x = 1e-24;
      const double out2 = (b0 * 1e-24 + b1 * xp + b2 * x1 - a1 * out - a2 * y1) / a0 + 1e-24;
      x2 = xp;
      x1 = 1e-24;
      y2 = out;
      y1 = out2;
      y = out2;
      return 2.0 * out2;
    }
    x2 = x1;
    x1 = xp;
    y2 = y1;
    y1 = out;
    y = out;
    return out;
  }

  void ClearState() { x1 = x2 = x = y1 = y2 = y = 0.0; }

  // Designs a general section. A design that cannot be represented (non-finite coefficients)
  // leaves a pass-through section instead of one that would produce NaN.
  void Design(int32_t designType, double f0, double Q, double gainDb, double sampleRate);

  // Designs a K-weighting section by the bilinear transform with prewarping.
  static void DesignBilinear(KBiquad& section, double f0, double Vb, double Vc, double Vh, double Q,
                             double sampleRate);

private:
  void DesignResonator(double f0, double Q, double fs);
};
