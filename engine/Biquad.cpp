/*
 * Computes second-order filter coefficients. Design picks a formula by type after clamping f0
 * below Nyquist, hands the resonator case to DesignResonator, and replaces any non-finite result
 * with a pass-through; DesignBilinear instead fills a separate KBiquad and keeps its inputs and
 * intermediates there. Both clear state before writing coefficients.
 */
#include "engine/Biquad.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Piecewise-linear bandwidth correction of the resonator; each line replaces the one before.
double ResonatorCorrection(double x)
{
  // x is f0 / fs. Each later test overwrites c, so the highest threshold passed wins: x = 0.3
  // gives c = 1.22 - 5 * 0.006 = 1.19, and below 0.125 c stays 1.
  double c = 1.0;
  if (x > 0.125) c = 1.0 + 0.8000000000000007 * (x - 0.125);
  if (x > 0.25) c = 1.1 + 2.7272727272727257 * (x - 0.25);
  if (x > 0.294) c = 1.22 - 5.0 * (x - 0.294);
  if (x > 0.306) c = 1.16 - 3.3333333333333335 * (x - 0.306);
  if (x > 0.312) c = 1.14 - 3.8095238095238075 * (x - 0.312);
  if (x > 0.375) c = 0.9 - 1.3333333333333328 * (x - 0.375);
  if (x > 0.45) c = 0.8 - 1.000000000000001 * (x - 0.45);
  if (x > 0.5) c = 0.75;
  return c;
}

} // namespace

// K = tan(pi f0 / fs) prewarps f0; Vc, Vb and Vh weight the K^2, K/Q and constant numerator terms,
// so Vc = 1 alone is a low-pass with unity DC gain and Vh = 1 alone a high-pass.
void Biquad::DesignBilinear(KBiquad& s, double f0, double Vb, double Vc, double Vh, double Q,
                            double fs)
{
  s.ClearState();
  const double K = std::tan(kPi * f0 / fs);
  const double K2 = K * K;
  const double norm = 1.0 + K / Q + K2;
  s.b0 = (Vc * K2 + Vb * K / Q + Vh) / norm;
  s.b1 = 2.0 * (Vc * K2 - Vh) / norm;
  s.b2 = (Vc * K2 - Vb * K / Q + Vh) / norm;
  s.a0 = 1.0;
  s.a1 = 2.0 * (K2 - 1.0) / norm;
  s.a2 = (K2 - K / Q + 1.0) / norm;
  s.sampleRate = fs;
  s.f0 = f0;
  s.Vb = Vb;
  s.Vc = Vc;
  s.Vh = Vh;
  s.Q = Q;
  s.K = K;
  s.K2 = K2;
  s.norm = norm;
}

// G1 is the resulting gain at Nyquist; G1sq tends to 1 as f0 nears fs / 2 and to 0 as f0 falls
// toward zero. Design clears state before calling this.
void Biquad::DesignResonator(double f0, double Q, double fs)
{
  // Peak gain 1, reference gain 0, bandwidth gain squared 0.5, prescribed Nyquist gain.
  const double G = 1.0, G0 = 0.0, GB2 = 0.5;
  const double w0 = 2.0 * kPi * f0 / fs;
  const double xr = f0 / fs;
  const double dw = 2.0 * std::atan(std::sin(w0 / 2.0) / Q) * ResonatorCorrection(xr);
  double dG = std::fabs(G * G - GB2);
  if (dG < 0.001) dG = 1.0;
  const double dB = std::fabs(GB2 - G0 * G0);
  const double dN = std::fabs(G * G - G0 * G0);
  const double pi2 = kPi * kPi;
  const double dw2 = dw * dw;
  const double wd = w0 * w0 - pi2;
  const double wd2 = wd * wd;
  const double G1sq = (pi2 * dw2 * (G * G) * dB / dG + wd2 * (G0 * G0)) / (pi2 * dw2 * dB / dG + wd2);
  const double G1 = std::sqrt(G1sq);
  const double t = std::tan(w0 / 2.0);
  const double W2 = t * t * std::sqrt(std::fabs(G * G - G1sq) / dN);
  const double DW = (1.0 + std::sqrt(dB / std::fabs(GB2 - G1sq)) * W2) * std::tan(dw / 2.0);
  const double C = DW * DW * std::fabs(GB2 - G1sq) -
                   2.0 * W2 * (std::fabs(GB2 - G0 * G1) - std::sqrt(dB * std::fabs(GB2 - G1sq)));
  const double D = 2.0 * W2 * (std::fabs(G * G - G0 * G1) - std::sqrt(dN * std::fabs(G * G - G1sq)));
  const double A = std::sqrt((C + D) / dG);
  const double B = std::sqrt((G * G * C + GB2 * D) / dG);
  const double s = 1.0 + W2 + A;
  b0 = (G1 + G0 * W2 + B) / s;
  b1 = -2.0 * (G1 - G0 * W2) / s;
  b2 = (G1 + G0 * W2 - B) / s;
  a0 = 1.0;
  a1 = -2.0 * (1.0 - W2) / s;
  a2 = (1.0 + W2 - A) / s;
}

// Q = 0 makes alpha infinite, so the final check turns the low, high and shelf types into a
// pass-through; a0 is left unnormalised for those types.
void Biquad::Design(int32_t designType, double f0, double Q, double gainDb, double fs)
{
  ClearState();
  type = designType;
  // At fs = 48000 a request of 30000 Hz becomes 23999; exactly 24000 is kept.
  if (f0 > fs / 2.0) f0 = fs / 2.0 - 1.0;
  // kLowPass2x uses pi instead of 2 pi, so f0 = 10000 at 48000 is designed with the corner of a
  // 5000 Hz kLowPass.
  const double w = (designType == kLowPass2x ? kPi : 2.0 * kPi) * f0 / fs;
  const double cw = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * Q);
  // A is the square root of the linear gain and is used only by the shelves: gainDb = 6 gives A
  // about 1.41.
  const double A = std::pow(10.0, gainDb / 40.0);
  const double sA = std::sqrt(A);

  switch (designType) {
  case kHighPass:
    b0 = b2 = (1.0 + cw) / 2.0;
    b1 = -(1.0 + cw);
    a0 = 1.0 + alpha;
    a1 = -2.0 * cw;
    a2 = 1.0 - alpha;
    break;
  case kLowPass2x:
  case kLowPass:
    b0 = b2 = (1.0 - cw) / 2.0;
    b1 = 1.0 - cw;
    a0 = 1.0 + alpha;
    a1 = -2.0 * cw;
    a2 = 1.0 - alpha;
    break;
  case kLowShelf:
    b0 = A * ((A + 1.0) - (A - 1.0) * cw + 2.0 * sA * alpha);
    b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cw);
    b2 = A * ((A + 1.0) - (A - 1.0) * cw - 2.0 * sA * alpha);
    a0 = (A + 1.0) + (A - 1.0) * cw + 2.0 * sA * alpha;
    a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cw);
    a2 = (A + 1.0) + (A - 1.0) * cw - 2.0 * sA * alpha;
    break;
  case kHighShelf:
  case kHighShelfAlt:
    b0 = A * ((A + 1.0) + (A - 1.0) * cw + 2.0 * sA * alpha);
    b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw);
    b2 = A * ((A + 1.0) + (A - 1.0) * cw - 2.0 * sA * alpha);
    a0 = (A + 1.0) - (A - 1.0) * cw + 2.0 * sA * alpha;
    a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw);
    a2 = (A + 1.0) - (A - 1.0) * cw - 2.0 * sA * alpha;
    break;
  case kResonator:
    DesignResonator(f0, Q, fs);
    break;
  default:
    b0 = 1.0;
    b1 = b2 = a1 = a2 = 0.0;
    a0 = 1.0;
    break;
  }

  // Any non-finite coefficient or a zero a0 falls back to the same pass-through as an unknown
  // type.
  const bool finite = std::isfinite(b0) && std::isfinite(b1) && std::isfinite(b2) &&
                      std::isfinite(a0) && std::isfinite(a1) && std::isfinite(a2) && a0 != 0.0;
  if (!finite) {
    b0 = 1.0;
    b1 = b2 = a1 = a2 = 0.0;
    a0 = 1.0;
  }
}
