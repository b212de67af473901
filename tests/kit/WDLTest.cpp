/*
 * Checks the WDL string, pointer list, typed buffer and mutex. Each test drives one object through
 * in-range and out-of-range calls and checks its state after each step. Out-of-range indices are
 * expected to be ignored, or to give back nullptr, without failing.
 */
#include <memory>

#include <gtest/gtest.h>

#include "kit/WDL_Mutex.h"
#include "kit/WDL_PtrList.h"
#include "kit/WDL_String.h"
#include "kit/WDL_TypedBuf.h"

TEST(WDLString, FormattingIsBounded)
{
  WDL_String s;
  // A bound of 5 keeps only the first five characters of "abcdef-12".
  s.SetFormatted(5, "%s-%d", "abcdef", 12);
  EXPECT_STREQ(s.Get(), "abcde");
  s.AppendFormatted(16, "%.1f", 2.25);
  EXPECT_STREQ(s.Get(), "abcde2.2");
  s.Set("hello", 3);
  EXPECT_STREQ(s.Get(), "hel");
  s.Set(nullptr);
  EXPECT_STREQ(s.Get(), "");
  // A bounded source needs no terminator inside the bound.
  const char raw[4] = {'a', 'b', 'c', 'd'};
  s.Set(raw, 4);
  EXPECT_STREQ(s.Get(), "abcd");
  // Position 99 lies past the end, so X goes at the end. Deleting at 50 then changes nothing.
  s.Insert("X", 99);
  s.DeleteSub(0, 1);
  s.DeleteSub(50, 2);
  EXPECT_STREQ(s.Get(), "bcdX");
  s.SetLen(2);
  EXPECT_EQ(s.GetLength(), 2);
}

TEST(WDLPtrList, OwnsAndGuardsIndices)
{
  WDL_PtrList<int> list;
  int* a = list.Add(std::make_unique<int>(1));
  list.Add(std::make_unique<int>(2));
  list.Insert(0, std::make_unique<int>(0));
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(*list.Get(0), 0);
  EXPECT_EQ(list.Get(3), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
  EXPECT_EQ(list.Find(a), 1);
  list.Delete(7);
  list.Delete(0);
  EXPECT_EQ(*list.GetLast(), 2);
  auto released = list.Release(0);
  EXPECT_EQ(*released, 1);
  list.Empty();
  EXPECT_EQ(list.GetLast(), nullptr);
}

TEST(WDLTypedBuf, ResizeKeepsValues)
{
  WDL_TypedBuf<int> buf;
  EXPECT_EQ(buf.Get(), nullptr);
  buf.Add(5);
  buf.Add(6);
  int* p = buf.Resize(4);
  EXPECT_EQ(p[0], 5);
  EXPECT_EQ(p[3], 0);
  EXPECT_EQ(buf.Find(6), 1);
  buf.Delete(9);
  buf.Delete(0);
  EXPECT_EQ(buf.GetSize(), 3);
  // A negative size leaves the buffer empty.
  buf.Resize(-1);
  EXPECT_EQ(buf.GetSize(), 0);
}

TEST(WDLMutex, IsRecursive)
{
  WDL_Mutex m;
  WDL_MutexLock outer(&m);
  WDL_MutexLock inner(&m);
  // TryEnter succeeds while this thread already holds the mutex twice, so entries nest. Leave
  // undoes only this third entry; the two guards release the rest.
  EXPECT_TRUE(m.TryEnter());
  m.Leave();
}
