#pragma once

// Feature extractors of the dialogue detector. Each state is a plain record that lives inside the
// detector's state block; nothing here allocates. Input is 16 kHz audio in 16-bit scale.

#include <array>

const std::array<float, 512>& HammingWindow512();
const std::array<float, 1024>& HammingWindow1024();

struct SlopeFeature
{
  float slope[64];
  int slopeIndex;
  float peak[16];
  int peakIndex;
  float re[512];
  float im[512];
};

struct EnergyRhythmFeature
{
  float energy[128];
  int index;
  float history[128]; // the 128 energies before the ring's oldest
  float re[512];
  float im[512];
};

struct LowEnergyFeature
{
  float energy[128];
  int index;
};

struct VarianceRhythmFeature
{
  float variance[128];
  int index;
  float historyA[128];
  float historyB[128];
  float re[256];
  float im[256];
};

struct SpectralFluxFeature
{
  float flux[32];
  int index;
  float previous[512];
  float re[1024];
  float im[1024];
};

struct ZeroCrossingFeature
{
  float count[128];
  int index;
  int negative; // sign state carried across frames: 0 positive, 1 negative
  float sorted[128];
};

void SlopeFeatureInit(SlopeFeature* s);
void SlopeFeatureFrame(SlopeFeature* s, const float* x); // 512 samples
float SlopeFeatureSkew(const SlopeFeature* s);

void EnergyRhythmFeatureInit(EnergyRhythmFeature* s);
void EnergyRhythmFeatureFrame(EnergyRhythmFeature* s, const float* x); // 256 samples
// Advances the history by 32 frames: call exactly once per 32 frames.
float EnergyRhythmFeaturePeak(EnergyRhythmFeature* s);

void LowEnergyFeatureInit(LowEnergyFeature* s);
void LowEnergyFeatureFrame(LowEnergyFeature* s, const float* x); // 256 samples
float LowEnergyFeatureCount(const LowEnergyFeature* s);

void VarianceRhythmFeatureInit(VarianceRhythmFeature* s);
void VarianceRhythmFeatureFrame(VarianceRhythmFeature* s, const float* x); // 256 samples
// Smooths over successive evaluations: call exactly once per 32 frames.
float VarianceRhythmFeaturePeak(VarianceRhythmFeature* s);

void SpectralFluxFeatureInit(SpectralFluxFeature* s);
void SpectralFluxFeatureFrame(SpectralFluxFeature* s, const float* x); // 1024 samples
float SpectralFluxFeatureLogMean(const SpectralFluxFeature* s);

void ZeroCrossingFeatureInit(ZeroCrossingFeature* s);
void ZeroCrossingFeatureFrame(ZeroCrossingFeature* s, const float* x); // 256 samples
float ZeroCrossingMedianRatio(ZeroCrossingFeature* s);                 // uses the sort buffer
float ZeroCrossingSkewness(const ZeroCrossingFeature* s);
