#pragma once

// Boosted decision stumps over the seven dialogue features, smoothed over the last four scores.
struct StumpClassifier
{
  static constexpr int kFeatures = 7;

  float scores[4];
  int index;

  void Init();
  // 1 = dialogue, 0 = no dialogue.
  int Classify(const float* x);
  // The boosted score of x alone, before smoothing.
  static float Score(const float* x);
};
