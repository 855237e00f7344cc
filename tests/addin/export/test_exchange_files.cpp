// The exchange files: the numbers the program reads, and the two passes over its result.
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
  auto t = dv::ReadTriangles("     1    17   203\r\n     4     2 10000\r\n", 2);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].v1, 1);
  EXPECT_EQ(t[1].v2, 17);
  EXPECT_EQ(t[1].v3, 203);
  EXPECT_EQ(t[2].v1, 4);
  EXPECT_EQ(t[2].v2, 2);
  EXPECT_EQ(t[2].v3, 10000);
  // Numbers split by commas or across lines are read the same; a short file leaves zeros.
  auto u = dv::ReadTriangles("1,2\r\n3 4 5 6\r\n7", 3);
  EXPECT_EQ(u[1].v3, 3);
  EXPECT_EQ(u[2].v1, 4);
  EXPECT_EQ(u[3].v1, 7);
  EXPECT_EQ(u[3].v2, 0);
}

TEST(ExchangeResult, FailureMessages) {
  EXPECT_EQ(dv::TriangulationFailureText(302), "Cannot calculate triangulation\r\n(duplicate points detected)");
  EXPECT_EQ(dv::TriangulationFailureText(303), "Cannot calculate triangulation\r\n(all points are on a line)");
  EXPECT_EQ(dv::TriangulationFailureText(304), "Cannot calculate triangulation\r\n(all points are on a plane)");
  EXPECT_EQ(dv::TriangulationFailureText(0), "Cannot calculate triangulation\r\n(error code: 0 - see Help)");
  EXPECT_EQ(dv::TriangulationFailureText(11), "Cannot calculate triangulation\r\n(error code: 11 - see Help)");
}

}  // namespace
