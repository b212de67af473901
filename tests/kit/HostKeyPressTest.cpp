#include <gtest/gtest.h>

#include "kit/HostKeyPress.h"

// Keys as VST2 (effEditKeyDown) and VST3 (onKeyDown) hosts hand them on: a character, a virtual key
// number and modifier bits.
TEST(HostKeyPress, NamesKeysAndTextAsTheWindowDoes)
{
  struct Case
  {
    char32_t character;
    int virtualKey, modifiers;
    IKeyPress expected;
  };
  const Case cases[] = {
    {0, 6, 0, IKeyPress("", kVK_ESCAPE)},
    {0, 4, 0, IKeyPress("", kVK_RETURN)},
    {0, 19, 0, IKeyPress("", kVK_RETURN)}, // the keypad's Enter
    {0, 1, 0, IKeyPress("", kVK_BACK)},
    {0, 22, 0, IKeyPress("", kVK_DELETE)},
    {0, 11, 1, IKeyPress("", kVK_LEFT, true)},
    {0, 40, 0, IKeyPress("", kVK_F1)},
    {0, 51, 0, IKeyPress("", kVK_F12)},
    {'5', 29, 0, IKeyPress("5", kVK_0 + 5)}, // keypad 5
    {'a', 0, 0, IKeyPress("a", kVK_A)},
    {'A', 0, 1, IKeyPress("A", kVK_A, true)},
    {'a', 0, 8, IKeyPress("", kVK_A, false, true)},  // Ctrl types nothing
    {'a', 0, 4, IKeyPress("", kVK_A, false, true)},  // nor does Command, Ctrl off the Mac
    {'-', 0, 0, IKeyPress("-", kVK_NONE)},
    {' ', 7, 0, IKeyPress(" ", kVK_SPACE)},
    {U'\u00e9', 0, 2, IKeyPress("\xc3\xa9", kVK_NONE, false, false, true)},
    {0xD800, 0, 0, IKeyPress("", kVK_NONE)},   // a lone surrogate types nothing
    {0x1B, 0, 0, IKeyPress("", kVK_NONE)},     // nor does a control character
    {0, 0, 0, IKeyPress("", kVK_NONE)},
    {0, 57, 0, IKeyPress("", kVK_NONE)},       // past the table
    {0, -3, 0, IKeyPress("", kVK_NONE)},
  };
  for (const Case& c : cases)
  {
    const IKeyPress k = HostKeyPress(c.character, c.virtualKey, c.modifiers);
    const auto trace = testing::Message() << "character " << unsigned(c.character) << ", key " << c.virtualKey
                                          << ", modifiers " << c.modifiers;
    EXPECT_EQ(k.utf8, c.expected.utf8) << trace;
    EXPECT_EQ(k.VK, c.expected.VK) << trace;
    EXPECT_EQ(k.S, c.expected.S) << trace;
    EXPECT_EQ(k.C, c.expected.C) << trace;
    EXPECT_EQ(k.A, c.expected.A) << trace;
  }
}
