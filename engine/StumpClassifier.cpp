/*
 * Scores a seven-value feature vector as a weighted vote of fixed threshold tests and smooths the
 * decision over the last four scores, kept in a ring that Init clears to zero.
 */
#include "engine/StumpClassifier.h"

namespace
{
struct Stump
{
  int feature;
  float threshold;
  float polarity;
  float weight;
};

// Trained table, evaluated in this order.
constexpr Stump kDialogStumps[20] = {
    {0, 5.694554f, 1.0f, 1.123807f},  {3, 1.44407f, 1.0f, 0.765697f},   {4, 0.844887f, -1.0f, 0.412701f},
    {0, 5.807882f, 1.0f, 0.42657f},   {6, 0.24544f, -1.0f, 0.458908f},  {5, 0.200922f, -1.0f, 0.32631f},
    {5, 0.196127f, -1.0f, 0.292287f}, {0, 5.82425f, 1.0f, 0.306604f},   {4, 0.862523f, -1.0f, 0.262362f},
    {1, -10.885657f, 1.0f, 0.14712f}, {2, 6.042284f, 1.0f, 0.084314f},  {0, 5.820881f, 1.0f, 0.077929f},
    {5, 0.194203f, -1.0f, 0.046505f}, {2, 5.974709f, 1.0f, 0.101153f},  {0, 5.818805f, 1.0f, 0.023984f},
    {5, 0.194148f, -1.0f, 0.014321f}, {4, 0.866923f, -1.0f, 0.045337f}, {5, 0.194921f, -1.0f, 0.022334f},
    {0, 5.820068f, 1.0f, 0.015777f},  {4, 0.868066f, -1.0f, 0.01912f},
};
} // namespace

void StumpClassifier::Init()
{
  *this = {};
}

float StumpClassifier::Score(const float* x)
{
  float score = 0.0f;
  for (const Stump& s : kDialogStumps)
  {
    // A feature below its threshold votes -1, anything else, NaN included, votes +1; polarity then
    // flips the vote for stumps marked -1.
    const float side = (x[s.feature] - s.threshold < 0.0f) ? -1.0f : 1.0f;
    score += s.polarity * s.weight * side;
  }
  return score;
}

int StumpClassifier::Classify(const float* x)
{
  // Until four calls have passed, the zeros left by Init take part in the sum.
  scores[index] = Score(x);
  index = (index + 1) % 4;
  const float sum = 0.0f + scores[0] + scores[1] + scores[2] + scores[3];
  // A zero sum counts as dialogue: scores 0.5, -0.5, 0 and 0 sum to 0 and give 1.
  return sum >= 0.0f ? 1 : 0;
}
