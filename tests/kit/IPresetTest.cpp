#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "kit/IPreset.h"

TEST(IPreset, NewSlotAndNameLimits)
{
  IPreset p;
  EXPECT_FALSE(p.mInitialized);
  EXPECT_STREQ(p.mName, "empty");
  EXPECT_EQ(p.mChunk.Size(), 0);

  p.SetName(std::string(300, 'a').c_str());
  EXPECT_EQ(std::strlen(p.mName), 255u);
  p.SetName(nullptr);
  EXPECT_STREQ(p.mName, "");

  // 254 ASCII bytes then a two-byte character: it does not fit whole and is left out.
  const std::string name = std::string(254, 'b') + "\xC3\xA9" + "tail";
  p.SetName(name.c_str());
  EXPECT_EQ(std::string(p.mName), std::string(254, 'b'));
  // A character that ends exactly at the limit stays.
  const std::string fits = std::string(253, 'c') + "\xC3\xA9" + "x";
  p.SetName(fits.c_str());
  EXPECT_EQ(std::string(p.mName), std::string(253, 'c') + "\xC3\xA9");
}
