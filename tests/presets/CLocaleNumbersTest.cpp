/*
 * Checks the locale-independent number helpers and the UTF-8 cleaner. FormatFixed6 writes six
 * decimals, ParseCDouble reads a finite number from the start of a string, and StartsWithCInt
 * tests for a leading integer. ValidUtf8 keeps valid sequences and replaces each broken byte.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "presets/CLocaleNumbers.h"
#include "presets/CodePage.h"

using namespace orvalen3;

// Six decimals with rounding: 2.5e-6 rounds up to 0.000003 and 1e-7 down to zero, and -0.0 keeps
// its sign.
TEST(CLocaleNumbers, FormatsLikePrintfFixed) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{1.0, "1.000000"},       {-23.0, "-23.000000"}, {2.0, "2.000000"},
               {0.0, "0.000000"},       {-0.0, "-0.000000"},   {16726061.0, "16726061.000000"},
               {0.1, "0.100000"},       {-35.9, "-35.900000"}, {1e-7, "0.000000"},
               {9.999e-8, "0.000000"},  {144.0, "144.000000"}, {2.5e-6, "0.000003"}};
  for (const Case& c : cases) EXPECT_EQ(FormatFixed6(c.v), c.text) << c.v;
}

// Switches to the first locale the system accepts, keeping the current one if none is installed,
// then resets to C so later tests are unaffected.
TEST(CLocaleNumbers, IgnoresTheUserLocale) {
  const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"};
  const char* set = nullptr;
  for (const char* l : locales)
    if ((set = std::setlocale(LC_ALL, l))) break;
  double v = 0;
  EXPECT_EQ(FormatFixed6(-23.5), "-23.500000");
  EXPECT_TRUE(ParseCDouble("-23.5", v));
  EXPECT_EQ(v, -23.5);
  std::setlocale(LC_ALL, "C");
}

// Leading blanks, one sign and trailing text are accepted; NaN, infinities, overflow and doubled
// signs fail. 0x10 reads only its leading 0, so it returns true with 0.0. v starts at -999 and is
// checked only on success.
TEST(CLocaleNumbers, ParsesAPrefixLikeScanf) {
  struct Case {
    const char* text;
    bool ok;
    double v;
  } cases[] = {{"1.000000", true, 1.0},  {"-23.000000", true, -23.0}, {"  7", true, 7.0},
               {"+5.5", true, 5.5},      {"12abc", true, 12.0},       {"1e2", true, 100.0},
               {"-0.2", true, -0.2},     {"", false, 0},              {"abc", false, 0},
               {"nan", false, 0},        {"inf", false, 0},           {"-inf", false, 0},
               {"1e999", false, 0},      {"+-1", false, 0},           {"--1", false, 0},
               {"-", false, 0},          {"0x10", true, 0.0}};
  for (const Case& c : cases) {
    double v = -999;
    EXPECT_EQ(ParseCDouble(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.text;
    }
  }
}

// A blank and one minus sign may come before the digit, but a sign with no digit after it fails.
TEST(CLocaleNumbers, IntegerStart) {
  EXPECT_TRUE(StartsWithCInt("01\n"));
  EXPECT_TRUE(StartsWithCInt("7"));
  EXPECT_TRUE(StartsWithCInt(" -1"));
  EXPECT_FALSE(StartsWithCInt("x1"));
  EXPECT_FALSE(StartsWithCInt("\n"));
  EXPECT_FALSE(StartsWithCInt("-x"));
}

// Each rejected byte becomes one three-byte replacement, so the four-byte case grows to twelve
// bytes.
TEST(CodePage, ValidUtf8ReplacesOnlyBrokenBytes) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"M\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "M\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"M\xE9", "M\xEF\xBF\xBD"},                  // a Latin-1 byte
      {"\xEC\"", "\xEF\xBF\xBD\""},                // a lead byte that would swallow the quote
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},    // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},    // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(ValidUtf8(c.in), c.out) << c.in;
}
