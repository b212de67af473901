// Channel routing labels and the weights derived from them.
#include "engine/ChannelWeights.h"

#include <gtest/gtest.h>

namespace {

TEST(ChannelWeights, LabelRules)
{
  // The second argument is the weight an LFE label gets and the third is the weight of a surround
  // label; front labels, numbers and a blank label get 1.
  EXPECT_EQ(ChannelLabelWeight("LFE", 0.0, 1.5), 0.0);
  EXPECT_EQ(ChannelLabelWeight(" ", 0.0, 1.5), 1.0);
  for (const char* front : {"L", "R", "C", "L5", "R3", "Lt", "Rt", "1", "10"})
    EXPECT_EQ(ChannelLabelWeight(front, 0.0, 1.5), 1.0) << front;
  for (const char* surround : {"S", "Ls", "Rs", "Cs", "Sl", "Sr", "Lc", "Rc", "Lr", "Rr", "Lb", "Rb", "Lh", "Rh", "Ch"})
    EXPECT_EQ(ChannelLabelWeight(surround, 0.0, 1.5), 1.5) << surround;
}

TEST(ChannelWeights, LayoutRows)
{
  using Row = std::array<double, kMaxChannels>;
  // s is the same surround weight passed to BuildChannelWeights below, so these rows must match
  // what it derives.
  const double s = 1.189207;
  EXPECT_EQ(kChannelRoutingNames[15], "5.1 ITU");
  EXPECT_EQ(kChannelWeights[15], (Row{1, 1, 1, 0, s, s, 1, 1, 1, 1}));
  EXPECT_EQ(kChannelWeightsLeqM[15], (Row{1, 1, 1, 1, 0.707, 0.707, 1, 1, 1, 1}));
  // Rows 0, 42 and 43 weight every channel at 1.
  for (int r : {0, 42, 43}) EXPECT_EQ(kChannelWeights[r], (Row{1, 1, 1, 1, 1, 1, 1, 1, 1, 1})) << r;
  EXPECT_EQ(kChannelRoutingNames[41], "7.1.2");
  EXPECT_EQ(kChannelWeights[41], (Row{1, 1, 1, 0, s, s, s, s, 1, 1}));
  EXPECT_EQ(kChannelRoutingNames[27], "7.1 SDDS1");
  EXPECT_EQ(kChannelWeights[27], (Row{1, s, 1, s, 1, s, s, 0, 1, 1}));
  EXPECT_EQ(kChannelWeights[1], (Row{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST(ChannelWeights, BuildMatchesTables)
{
  ChannelWeightTable m{};
  // Building from the labels with LFE 0 and surround s, then with LFE 1 and surround 0.707, must
  // reproduce both fixed tables exactly.
  BuildChannelWeights(m, kChannelLabels, 0.0, 1.189207);
  EXPECT_EQ(m, kChannelWeights);
  BuildChannelWeights(m, kChannelLabels, 1.0, 0.707);
  EXPECT_EQ(m, kChannelWeightsLeqM);
}

TEST(ChannelConfigs, EnableBytesMatchCounts)
{
  // Config 2 enables channel 1 but not channel 0.
  EXPECT_EQ(kChannelConfigs[2].enable[0], 0);
  EXPECT_EQ(kChannelConfigs[2].enable[1], 1);
  // From config 3 onward, the enable bytes must add up to count.
  for (size_t i = 3; i < kChannelConfigs.size(); ++i) {
    int enabled = 0;
    for (int c = 0; c < kMaxChannels; ++c) enabled += kChannelConfigs[i].enable[c];
    EXPECT_EQ(enabled, kChannelConfigs[i].count) << i;
  }
}

} // namespace
