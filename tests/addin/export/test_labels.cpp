// SPDX-License-Identifier: GPL-3.0-or-later
// Label texts: decimal rounding (halves to even on what the user sees), the parts and their
// separators, the user's decimal separator.
#include <gtest/gtest.h>

#include <cstdlib>

#include "export/Labels.h"

namespace {

struct RoundCase {
  double v;
  int decimals;
  const char* text;
};

TEST(LabelNumber, RoundsHalvesToEvenAndDropsTrailingZeros) {
  const RoundCase cases[] = {
      {10.456, 2, "10.46"},  {20, 2, "20"},           {3.5, 2, "3.5"},       {10.4, 0, "10"},
      {19.6, 0, "20"},       {3.5, 0, "4"},           {2.5, 0, "2"},         {-2.5, 0, "-2"},
      {0.125, 2, "0.12"},    {0.375, 2, "0.38"},      {2.675, 2, "2.68"},    {1.005, 2, "1"},
      {-0.001, 2, "0"},      {0.007, 2, "0.01"},      {0.004, 2, "0"},       {0.0049, 2, "0"},
      {99.995, 2, "100"},    {999.5, 0, "1000"},      {1234567.891, 3, "1234567.891"},
      {0.1 + 0.2, 15, "0.3"}, {123456789012.345678, 5, "123456789012.346"},
      {0.000123, 6, "0.000123"}, {482113.2565, 3, "482113.256"}, {482113.2575, 3, "482113.258"},
      {-7.25, 1, "-7.2"},    {5, -1, "5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dv::FormatLabelNumber(c.v, c.decimals, "."), c.text) << c.v << " to " << c.decimals;
  }
}

TEST(LabelNumber, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(dv::FormatLabelNumber(10.456, 2, ","), "10,46");
  EXPECT_EQ(dv::FormatLabelNumber(20, 2, ","), "20");
}

TEST(LabelNumber, HugeValuesInExponentForm) {
  EXPECT_EQ(dv::FormatLabelNumber(1e20, 2, "."), "1E+20");
  EXPECT_EQ(dv::FormatLabelNumber(1.5e20, 2, ","), "1,5E+20");
}

struct LabelCase {
  const char* option;
  const char* id;
  const char* label;
};

TEST(ComposeLabel, PartsAndSeparators) {
  const LabelCase cases[] = {
      {"1101", "P7", "P7  10.46  20  3.5"},   // the example: ID and coordinates (description apart)
      {"1100", "", "10.46  20  3.5"},         // an empty ID never starts the label with blanks
      {"0110", "P7", "10.46  20  3.5"},       // part 3 ignored when part 2 is on
      {"0010", "P7", "3.5"},
      {"1010", "P7", "P7  3.5"},
      {"1000", "P7", "P7"},
      {"1000", "", ""},
      {"0001", "P7", ""},                     // descriptions only
      {"0000", "P7", ""},
      {"11", "P7", "P7  10.46  20  3.5"},     // missing characters are off
      {"2100", "P7", "10.46  20  3.5"},       // anything but "1" is off
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dv::ComposeLabel(c.option, c.id, 10.456, 20, 3.5, 2, "."), c.label) << c.option << " " << c.id;
  }
  EXPECT_EQ(dv::ComposeLabel("0100", "", 10.4, 19.6, 3.5, 0, "."), "10  20  4");
}

TEST(DecimalSeparator, FromTheNumericLocaleElsePoint) {
  const char* saved = std::getenv("LC_ALL");
  std::string keep = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(dv::UserDecimalSeparator(), ".");
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);   // a locale that is not installed
  EXPECT_EQ(dv::UserDecimalSeparator(), ".");
  if (saved) setenv("LC_ALL", keep.c_str(), 1); else unsetenv("LC_ALL");
}

}  // namespace
