// SPDX-License-Identifier: GPL-3.0-or-later
// Values as the spreadsheet's automation converts them to text and to numbers.
#include <clocale>

#include <gtest/gtest.h>

#include "comma_locale.h"
#include "dvp/error.h"
#include "dvp/value.h"

namespace {

TEST(Value, TextOfNumbersHasAtMostFifteenSignificantDigits) {
  // With fifteen significant digits, 0.1 + 0.2 prints as 0.3 and 1/3 as fifteen 3s; exponent form
  // uses E, a sign and at least two digits, as in 1E+20 and 1.5E-07.
  const struct { double v; const char* text; } cases[] = {
      {0, "0"},           {1, "1"},         {-2.5, "-2.5"},         {0.1 + 0.2, "0.3"},
      {482159.123, "482159.123"}, {1.0 / 3, "0.333333333333333"}, {1e20, "1E+20"},
      {1.5e-7, "1.5E-07"}, {123456789012345678.0, "1.23456789012346E+17"},
  };
  for (const auto& c : cases) EXPECT_EQ(dvp::FormatNumber(c.v), c.text) << c.v;
  EXPECT_EQ(dvp::ToText(dvp::Value(true)), "True");
  EXPECT_EQ(dvp::ToText(dvp::Value()), "");
  EXPECT_EQ(dvp::ToText(dvp::Value("P7")), "P7");
}

TEST(Value, NumbersOfTextAcceptOnlyWholeDecimalNumbers) {
  // Surrounding spaces, a plus sign and exponent form are accepted; an empty Value gives 0 and
  // true gives -1.
  EXPECT_EQ(dvp::ToDouble(dvp::Value(" 12.5 ")), 12.5);
  EXPECT_EQ(dvp::ToDouble(dvp::Value("+7")), 7);
  EXPECT_EQ(dvp::ToDouble(dvp::Value("1e3")), 1000);
  EXPECT_EQ(dvp::ToDouble(dvp::Value()), 0);
  EXPECT_EQ(dvp::ToDouble(dvp::Value(true)), -1);
  // Trailing junk, hex, inf, nan and a comma as the decimal sign are all refused rather than
  // partly read.
  for (const char* bad : {"", "abc", "12abc", "0x10", "inf", "nan", "1,5"}) {
    EXPECT_THROW(dvp::ToDouble(dvp::Value(bad)), dvp::PlatformError) << bad;
  }
}

TEST(Value, ConversionsIgnoreTheProcessLocale) {
  // CommaLocale switches the process to a locale whose decimal sign is a comma; formatting and
  // parsing must still use a dot.
  dvtest::CommaLocale german;
  if (!german.ok()) GTEST_SKIP() << "no German locale here, and none could be made";
  EXPECT_EQ(dvp::FormatNumber(2.5), "2.5");
  EXPECT_EQ(dvp::ToDouble(dvp::Value("2.5")), 2.5);
}

}  // namespace
