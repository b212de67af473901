#pragma once
#include "engine/Biquad.h"

#include <cstdint>
#include <type_traits>

// The Leq(K) chain (high-pass, then shelf, then gain and channel weight) of N slots side by
// side in the lanes of V (double for one slot), each lane taking exactly the steps of
// KBiquad::Process. The state stays in registers for the run and is written back at its end.
namespace kweight {

inline double Lane(double v, int) { return v; }
template <typename V> inline double Lane(const V& v, int j) { return v[j]; }

template <typename V> struct Lanes
{
  V b0, b1, b2, a1, a2;
  V x1, x2, y1, y2;
};

// Sets lane j of v to f(j). (Written through a reference: a 256-bit vector crosses no call.)
template <typename V, int N, typename F> inline void Gather(V& v, F f)
{
  static_assert(sizeof(V) == N * sizeof(double), "one lane per slot");
  if constexpr (std::is_same_v<V, double>) {
    v = f(0); // a plain assignment keeps the value in a floating-point register
  } else {
    double t[N];
    for (int j = 0; j < N; ++j) t[j] = f(j);
    __builtin_memcpy(&v, t, sizeof v);
  }
}

template <typename V, int N> void Load(Lanes<V>& l, const KBiquad* const* s)
{
  Gather<V, N>(l.b0, [s](int j) { return s[j]->b0; });
  Gather<V, N>(l.b1, [s](int j) { return s[j]->b1; });
  Gather<V, N>(l.b2, [s](int j) { return s[j]->b2; });
  Gather<V, N>(l.a1, [s](int j) { return s[j]->a1; });
  Gather<V, N>(l.a2, [s](int j) { return s[j]->a2; });
  Gather<V, N>(l.x1, [s](int j) { return s[j]->x1; });
  Gather<V, N>(l.x2, [s](int j) { return s[j]->x2; });
  Gather<V, N>(l.y1, [s](int j) { return s[j]->y1; });
  Gather<V, N>(l.y2, [s](int j) { return s[j]->y2; });
}

template <typename V, int N> void Store(const Lanes<V>& l, KBiquad* const* s, const V& lastIn, const V& lastOut)
{
  for (int j = 0; j < N; ++j) {
    s[j]->x1 = Lane(l.x1, j);
    s[j]->x2 = Lane(l.x2, j);
    s[j]->y1 = Lane(l.y1, j);
    s[j]->y2 = Lane(l.y2, j);
    s[j]->x = Lane(lastIn, j);
    s[j]->y = Lane(lastOut, j);
  }
}

// KBiquad::Process, lane by lane.
template <typename V> inline void Step(Lanes<V>& l, const V& in, V& xp, V& out)
{
  xp = in + 1e-24;
  out = l.b0 * xp + l.b1 * l.x1 + l.b2 * l.x2 - l.a1 * l.y1 - l.a2 * l.y2 + 1e-24;
  l.x2 = l.x1;
  l.x1 = xp;
  l.y2 = l.y1;
  l.y1 = out;
}

// Samples [from, to) of in[j] through slot j's sections (hp[j], shelf[j]); use(s, r) takes
// sample s's results, r lane j = Process(in[j][s]) * gain[j] * weight[j]. Whatever use does in
// the same loop overlaps the recursions' latency.
template <typename V, int N, typename Use>
inline void Run(KBiquad* const* hp, KBiquad* const* shelf, const double* gain, const double* weight,
                const double* const* in, int32_t from, int32_t to, Use&& use)
{
  Lanes<V> h, k;
  Load<V, N>(h, hp);
  Load<V, N>(k, shelf);
  V g, w;
  Gather<V, N>(g, [gain](int j) { return gain[j]; });
  Gather<V, N>(w, [weight](int j) { return weight[j]; });
  V hIn = {}, hOut = {}, kIn = {}, kOut = {};
  for (int32_t s = from; s < to; ++s) {
    V x;
    Gather<V, N>(x, [in, s](int j) { return in[j][s]; });
    Step(h, x, hIn, hOut);
    Step(k, hOut, kIn, kOut);
    use(s, kOut * g * w);
  }
  if (to > from) {
    Store<V, N>(h, hp, hIn, hOut);
    Store<V, N>(k, shelf, kIn, kOut);
  }
}

typedef double Quad __attribute__((vector_size(32)));
typedef double Pair __attribute__((vector_size(16)));

} // namespace kweight
