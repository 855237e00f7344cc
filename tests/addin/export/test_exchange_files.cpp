// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange files: the numbers the program reads, the two passes over its result, and the
// checks that only a whole result of the points sent is read.
#include <gtest/gtest.h>

#include "export/ExchangeFiles.h"

namespace {

TEST(ExchangeInput, NumbersAndLines) {
  EXPECT_EQ(dv::FormatExchangeNumber(0), "0");
  EXPECT_EQ(dv::FormatExchangeNumber(-0.0), "0");
  EXPECT_EQ(dv::FormatExchangeNumber(482113.256), "482113.256");
  EXPECT_EQ(dv::FormatExchangeNumber(0.1), "0.1");
  EXPECT_EQ(dv::FormatExchangeNumber(1000 * static_cast<double>(0.1f)), "100.000001490116");
  EXPECT_EQ(dv::FormatExchangeNumber(1.5e-7), "1.5E-07");
  EXPECT_EQ(dv::FormatExchangeNumber(1e20), "1E+20");
  EXPECT_EQ(dv::FormatExchangeNumber(-12.5), "-12.5");
  EXPECT_EQ(dv::FormatExchangeNumber(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(dv::ExchangeHeader(250, 1), "250,1\r\n");
  EXPECT_EQ(dv::ExchangePointLine({1.5, -2, 1e-300}), "1.5,-2,1E-300\r\n");
  EXPECT_EQ(dv::FaceOption("100"), 1);
  EXPECT_EQ(dv::FaceOption("010"), 0);
  EXPECT_EQ(dv::FaceOption(""), 0);
}

TEST(ExchangeResult, FirstPassCountsLinesAndReadsTheErrorCode) {
  struct Case { const char* content; int lines; int code; };
  const Case cases[] = {
      {"", 0, 0},
      {" error=  304\r\n", 1, 304},
      {" error=  302\r\n", 1, 302},
      {" error=  11\r\n", 1, 11},
      {" invalid data\r\n", 1, 0},
      {"     1     2     3\r\n", 1, 0},                       // one face line is no result
      {"     1     2     3\r\n     1     2     4\r\n", 2, 0},
      {"     1     2     3\r\n error=  5\r\n", 2, 0},         // only the first line is examined
      {" ERROR= 5\r\n", 1, 0},                                // exact case
      {" error= 99999\r\n", 1, 0},                            // beyond 16 bits: skipped
      {"a\nb\nc", 3, 0},                                      // last line without its end
  };
  for (const auto& c : cases) {
    auto r = dv::SummarizeResult(c.content);
    EXPECT_EQ(r.lines, c.lines) << c.content;
    EXPECT_EQ(r.errorCode, c.code) << c.content;
  }
}

TEST(ExchangeResult, SecondPassReadsThreeNumbersPerTriangle) {
  std::string problem = "stale";
  auto t = dv::ReadTriangles("      1    17   203\r\n      4     2 10000\r\n", 10000, problem);
  EXPECT_EQ(problem, "");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].v1, 1);
  EXPECT_EQ(t[1].v2, 17);
  EXPECT_EQ(t[1].v3, 203);
  EXPECT_EQ(t[2].v1, 4);
  EXPECT_EQ(t[2].v2, 2);
  EXPECT_EQ(t[2].v3, 10000);
  // Lines ended by LF alone, and blanks before the line end, are whole lines too.
  EXPECT_EQ(dv::ReadTriangles("1 2 3\n 4 5 6  \r\n", 6, problem).size(), 3u);
  EXPECT_EQ(problem, "");
}

// Only a result that is whole and belongs to the points sent is drawn: a file cut off in the
// middle of a line (a full disk), a line with a number cut off, or a point number beyond those
// sent (another run's result) gives no triangle and says what is wrong.
TEST(ExchangeResult, ADamagedResultGivesNoTriangles) {
  struct Case { const char* content; int points; const char* problem; };
  const Case cases[] = {
      {"      1     2     3\r\n      1     2     4\r\n      1     2", 4, "line 3 is cut short"},
      {"      1     2     3\r\n      1     2     4\r", 4, "line 2 is cut short"},
      {"      1     2     3\r\n      1     2\r\n", 4, "line 2 is no face line of three point numbers"},
      {"      1     2     3     4\r\n", 4, "line 1 is no face line of three point numbers"},
      {"      1,    2     3\r\n", 4, "line 1 is no face line of three point numbers"},
      {"\r\n      1     2     3\r\n", 4, "line 1 is no face line of three point numbers"},
      {"      1     2     3\r\n      1     2  3001\r\n", 3000, "line 2 names point 3001, but 3000 points were sent"},
      {"      0     2     3\r\n", 3000, "line 1 names point 0, but 3000 points were sent"},
      {"      1     2 99999999999\r\n", 1, "line 1 is no face line of three point numbers"},
      {"      1     1     1\r\n", 0, "line 1 names point 1, but 0 points were sent"},
  };
  for (const auto& c : cases) {
    std::string problem;
    auto t = dv::ReadTriangles(c.content, c.points, problem);
    EXPECT_EQ(problem, c.problem) << c.content;
    EXPECT_EQ(t.size(), 1u) << c.content;
  }
}

TEST(ExchangeResult, FailureMessages) {
  EXPECT_EQ(dv::TriangulationFailureText(302), "Cannot calculate triangulation\r\n(duplicate points detected)");
  EXPECT_EQ(dv::TriangulationFailureText(303), "Cannot calculate triangulation\r\n(all points are on a line)");
  EXPECT_EQ(dv::TriangulationFailureText(304), "Cannot calculate triangulation\r\n(all points are on a plane)");
  EXPECT_EQ(dv::TriangulationFailureText(0), "Cannot calculate triangulation\r\n(error code: 0 - see Help)");
  EXPECT_EQ(dv::TriangulationFailureText(11), "Cannot calculate triangulation\r\n(error code: 11 - see Help)");
  EXPECT_EQ(dv::TriangulationFailureText(428),
            "Cannot calculate triangulation\r\n(the triangulation program could not write its result: No space left "
            "on device)");
  EXPECT_EQ(dv::TriangulationFailureText("the triangulation program ended without its result"),
            "Cannot calculate triangulation\r\n(the triangulation program ended without its result)");
}

}  // namespace
