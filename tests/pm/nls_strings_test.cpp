// The national comparison and case mapping: letters order first, accents and case only break ties,
// and texts that differ in any byte (paths differing by case) never compare equal.
#include <gtest/gtest.h>

#include <string>

#include "pm/pm.h"
#include "pm/pmnls.h"

namespace {

struct Order {
  const char* a;
  const char* b;
  ULONG cp;
  ULONG expect;
};

TEST(NlsStrings, CompareOrdersLettersBeforeAccentsAndCase) {
  const Order cases[] = {
      {"abc", "abc", 0, WCS_EQ},
      {"", "", 0, WCS_EQ},
      {"", "a", 0, WCS_LT},
      {"abc", "abd", 0, WCS_LT},
      {"abc", "ab", 0, WCS_GT},
      // case and accent decide only between otherwise equal texts
      {"apple", "Banana", 0, WCS_LT},
      {"Zebra", "apple", 0, WCS_GT},
      {"a", "A", 0, WCS_LT},
      {"/home/A.bmp", "/home/a.bmp", 0, WCS_GT},
      {"\x8e" "pfel", "Apfel", 0, WCS_GT},  // 850: A-umlaut after plain A ...
      {"\x8e" "pfel", "Apfelz", 0, WCS_LT},  // ... but by its letter before a longer word
      {"\x84" "b", "Ab", 0, WCS_GT},        // letters equal: the accent weighs more than case
      {"\x84" "z", "b", 850, WCS_LT},       // a-umlaut sorts with a, before b
      {"\xe4" "z", "b", 819, WCS_LT},       // the same letter in Latin-1
      {"\xe4" "z", "b", 850, WCS_GT},       // 0xE4 is o-tilde in 850
      {"stra\xe1" "e", "strase", 850, WCS_GT},  // sharp s sorts with s, after it
      {"stra\xe1" "e", "strast", 850, WCS_LT},
      {"file10", "file9", 0, WCS_LT},  // digits compare as characters
  };
  for (const Order& c : cases) {
    EXPECT_EQ(WinCompareStrings(0, c.cp, 0, c.a, c.b, 0), c.expect) << c.a << " / " << c.b << " cp " << c.cp;
    const ULONG mirror = c.expect == WCS_EQ ? WCS_EQ : c.expect == WCS_LT ? WCS_GT : WCS_LT;
    EXPECT_EQ(WinCompareStrings(0, c.cp, 0, c.b, c.a, 0), mirror) << c.b << " / " << c.a;
  }
  EXPECT_EQ(WinCompareStrings(0, 0, 0, nullptr, "a", 0), ULONG(WCS_ERROR));
}

TEST(NlsStrings, UpperMapsEachCodePage) {
  struct Case {
    ULONG cp;
    std::string in, out;
  } cases[] = {
      {0, "a.bmp ~file 9", "A.BMP ~FILE 9"},
      {850, "\x84\x94\x81\x82", "\x8e\x99\x9a\x90"},  // a-, o-, u-umlaut, e-acute
      {850, "\xe1\x98", "\xe1\x98"},                  // sharp s and y-umlaut have no capital in 850
      {819, "\xe4\xf6\xfc\xe9\xff", "\xc4\xd6\xdc\xc9\xff"},
      {850, "", ""},
  };
  for (Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(WinUpper(0, c.cp, 0, s.data()), ULONG(c.in.size()));
    EXPECT_EQ(s, c.out) << c.in;
  }
  EXPECT_EQ(WinUpper(0, 0, 0, nullptr), 0u);
}

}  // namespace
