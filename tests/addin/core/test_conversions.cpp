// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers of settings read from their texts: the same in the "C" locale and in one whose
// decimal separator is a comma (the windowed host runs in the user's locale).
#include <gtest/gtest.h>

#include "comma_locale.h"
#include "core/Conversions.h"

namespace {

void ExpectValCases() {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"2.5", 2.5},     {" 1 2.5 ", 12.5}, {"+7", 7},    {"-0.25mm", -0.25}, {".5", 0.5}, {"5.", 5},
      {"1e3", 1000},    {"1D2", 100},      {"2e", 2},    {"0,5", 0},         {"abc", 0},  {"", 0},
      {"1e999", 0},     {"-", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(dv::Val(c.text), c.value) << "'" << c.text << "'";
}

TEST(Val, LeadingNumberWhateverTheLocale) {
  ExpectValCases();
  dvtest::CommaLocale german;
  if (!german.ok()) GTEST_SKIP() << "no German locale here, and none could be made";
  ExpectValCases();
}

}  // namespace
