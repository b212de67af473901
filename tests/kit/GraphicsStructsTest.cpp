/*
 * Checks value types and helpers: half-open rectangle hits, centring, colour clamping and RGB
 * packing, UTF-8 helpers that cut only between characters, and resource-name lookup. The cases are
 * listed as data and checked in loops, and each case is printed when it fails.
 */
#include <gtest/gtest.h>

#include "kit/graphics/IGraphicsStructs.h"
#include "kit/graphics/IResourceTable.h"
#include "kit/graphics/Utf8.h"

TEST(GraphicsStructs, RectHitTestIsHalfOpen)
{
  const IRECT r(10, 20, 30, 40);
  struct Case { float x, y; bool inside; };
  for (const Case& c : {Case{10, 20, true}, Case{29.99f, 39.99f, true}, Case{30, 25, false}, Case{15, 40, false},
                        Case{9.99f, 25, false}, Case{15, 19.99f, false}})
    EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
  EXPECT_FALSE(IRECT().Contains(0, 0)); // empty bounds are never hit
}

TEST(GraphicsStructs, CentredFrameRect)
{
  // Margins are (40 - 30) / 2 = 5 and (20 - 10) / 2 = 5, giving (5, 5, 35, 15).
  const IRECT r = IRECT(0, 0, 40, 20).GetCentredInside(30, 10);
  EXPECT_EQ(r, IRECT(5, 5, 35, 15));
}

TEST(GraphicsStructs, ColorComponentsAreClamped)
{
  const IColor c(300, -5, 128, 999);
  // Components are in A, R, G, B order; 300 and 999 clamp to 255, and -5 clamps to 0.
  EXPECT_EQ(c, IColor(255, 0, 128, 255));
  EXPECT_EQ(IColor(255, 1, 2, 3).WithAlpha(-40).A, 0);
  EXPECT_EQ(IColor::FromRGB(0x123456), IColor(255, 0x12, 0x34, 0x56));
  EXPECT_EQ(IColor::FromRGB(0x123456).ToRGB(), 0x123456);
}

TEST(GraphicsStructs, Utf8CutsOnlyBetweenCharacters)
{
  const std::string s = "a\xC3\xA9\xE2\x82\xAC" "b"; // a é € b
  EXPECT_EQ(utf8::Length(s), 4u);
  EXPECT_EQ(utf8::Head(s, 2), "a\xC3\xA9");
  EXPECT_EQ(utf8::Tail(s, 2), "\xE2\x82\xAC" "b");
  EXPECT_EQ(utf8::TruncateBytes(s, 2), "a");         // é would be split
  EXPECT_EQ(utf8::TruncateBytes(s, 5), "a\xC3\xA9"); // € would be split
  EXPECT_EQ(utf8::Sanitize("x\xFFy\xC3"), "x?y?");
  EXPECT_EQ(utf8::Sanitize("\xED\xA0\x80"), "???"); // surrogates are not characters
}

TEST(GraphicsStructs, ResourceNames)
{
  // The name is upper-cased and @2X is inserted before the extension.
  EXPECT_EQ(IResourceTable::At2xName("play.png"), "PLAY@2X.PNG");
  EXPECT_EQ(IResourceTable::At2xName("readoutLED.png"), "READOUTLED@2X.PNG");
  static const std::uint8_t data[] = {1, 2, 3};
  static const IResourceEntry entries[] = {{"ROBOTO-REGULAR.TTF", data, 3}};
  const IResourceTable table(entries);
  // A mixed-case name finds the upper-case entry, so lookup ignores case and returns the three
  // data bytes.
  EXPECT_EQ(table.Find("Roboto-Regular.ttf").size(), 3u);
  EXPECT_TRUE(table.Find("missing.ttf").empty());
}
