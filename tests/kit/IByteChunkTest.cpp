/*
 * Checks IByteChunk, a growable little-endian byte buffer. Values and length-prefixed strings are
 * appended, then read back from a given position; each read returns the next position, or -1 on
 * failure. A failed read, whether it runs past the end, starts at a negative or overflowing
 * position, or meets a bad string length, leaves the destination as it was. Overwrite writes only
 * over bytes already in the chunk, and PutChunk, Resize and Clear set the size.
 */
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "kit/IByteChunk.h"
#include "kit/WDL_String.h"

TEST(IByteChunk, RoundTripOfValuesAndText)
{
  IByteChunk c;
  const int32_t a = -7;
  const double d = 3.25;
  c.Put(&a);
  c.Put(&d);
  c.PutStr("RIFF text");
  c.PutStr("");
  int32_t a2 = 0;
  double d2 = 0;
  WDL_String s, e("x");
  // Each Get returns where the next value starts, so the reads chain. The last position equals
  // Size.
  int pos = c.Get(&a2, 0);
  pos = c.Get(&d2, pos);
  pos = c.GetStr(s, pos);
  pos = c.GetStr(e, pos);
  EXPECT_EQ(a2, -7);
  EXPECT_EQ(d2, 3.25);
  EXPECT_STREQ(s.Get(), "RIFF text");
  EXPECT_STREQ(e.Get(), "");
  EXPECT_EQ(pos, c.Size());
  // Little-endian on the wire.
  EXPECT_EQ(c.GetData()[0], 0xF9);
}

TEST(IByteChunk, ReadsPastTheEndFailWithoutTouchingTheDestination)
{
  IByteChunk c;
  const int32_t v = 42;
  c.Put(&v); // 4 bytes
  struct Case
  {
    int startPos;
    int size;
  };
  // Cases: starting at the end, running past it, a negative start, and extreme starts where start
  // + size would overflow an int.
  const Case cases[] = {{4, 1}, {1, 4}, {3, 2}, {-1, 1}, {0, 5}, {2147483647, 1}, {-2147483647 - 1, 4}};
  for (const Case& k : cases)
  {
    uint8_t buf[8];
    std::memset(buf, 0xAB, sizeof buf);
    EXPECT_EQ(c.GetBytes(buf, k.size, k.startPos), -1) << k.startPos << "+" << k.size;
    EXPECT_EQ(buf[0], 0xAB);
  }
  int32_t out = 5;
  EXPECT_EQ(c.Get(&out, 1), -1);
  EXPECT_EQ(out, 5);
  EXPECT_EQ(c.Get(&out, 0), 4);
  // Zero bytes at the end is a valid read.
  EXPECT_EQ(c.GetBytes(&out, 0, 4), 4);
  IByteChunk empty;
  EXPECT_EQ(empty.Get(&out, 0), -1);
}

TEST(IByteChunk, TextWithBadLengthIsRejected)
{
  struct Case
  {
    int32_t length;
    int bytesFollowing;
  };
  // Cases: a negative length, 11 with only 10 bytes behind it, the largest int with 4 bytes, and
  // the smallest int with none.
  const Case cases[] = {{-1, 10}, {11, 10}, {2147483647, 4}, {-2147483647 - 1, 0}};
  for (const Case& k : cases)
  {
    IByteChunk c;
    c.Put(&k.length);
    for (int i = 0; i < k.bytesFollowing; ++i)
      c.Put("a");
    WDL_String s("keep");
    EXPECT_EQ(c.GetStr(s, 0), -1) << k.length;
    EXPECT_STREQ(s.Get(), "keep");
  }
  IByteChunk half;
  half.PutBytes("\x02\x00", 2); // length field itself cut short
  WDL_String s;
  EXPECT_EQ(half.GetStr(s, 0), -1);
}

TEST(IByteChunk, OverwriteOnlyInside)
{
  IByteChunk c;
  const int32_t zero = 0, size = 1234;
  c.Put(&zero);
  c.Put(&zero);
  EXPECT_TRUE(c.Overwrite(&size, 4));
  // 5 + 4 bytes would reach byte 9 of an 8-byte chunk, so nothing is written.
  EXPECT_FALSE(c.Overwrite(&size, 5));
  EXPECT_FALSE(c.Overwrite(&size, -1));
  int32_t back = 0;
  c.Get(&back, 4);
  EXPECT_EQ(back, 1234);
  IByteChunk d;
  d.PutChunk(&c);
  // Appending d to itself doubles it: 8 + 8 = 16.
  d.PutChunk(&d);
  EXPECT_EQ(d.Size(), 16);
  EXPECT_EQ(d.Resize(3), 3);
  d.Clear();
  EXPECT_EQ(d.Size(), 0);
  EXPECT_EQ(d.GetData(), nullptr);
}
