// SPDX-License-Identifier: GPL-3.0-or-later
// The dorvane program run end to end in a scratch folder: exact bytes of every outcome.
#include <gtest/gtest.h>

#include <cerrno>

#include "codes.hpp"
#include "run_dorvane.hpp"

namespace dv {
namespace {

using test::run_dorvane;

const std::string kFinished = "\r\n";
const std::string kInvalid = " invalid data\r\n";
const std::string kTet = "4,1\r\n0,0,0\r\n1,0,0\r\n0,1,0\r\n0,0,1\r\n";
const std::string kTetFaces =
    "      1     2     3\r\n"
    "      1     2     4\r\n"
    "      1     3     4\r\n"
    "      2     3     4\r\n";

TEST(Program, EveryOutcomeWritesResultAndMarker) {
  struct Case {
    const char* what;
    std::optional<std::string> datadvn;
    std::string resdvn;
  } cases[] = {
      {"four points, all faces", kTet, kTetFaces},
      {"four points, hull faces", "4,0\r\n0,0,0\r\n1,0,0\r\n0,1,0\r\n0,0,1\r\n", kTetFaces},
      {"free format", "4 1\n0 0 0\n1.0D0, 0 ,0 extra text\n0,\n1,0\n0.0E+00 0 1.0e0\n\nignored\n", kTetFaces},
      {"two points", "2,1\r\n0,0,0\r\n1,1,1\r\n", " error=  303\r\n"},
      {"one point", "1,1\r\n5,5,5\r\n", " error=  303\r\n"},
      {"no point", "0,1\r\n", " error=  303\r\n"},
      {"negative count", "-7,1\r\n", " error=  303\r\n"},
      {"points on a line", "3,1\r\n0,0,0\r\n1,2,3\r\n2,4,6\r\n", " error=  303\r\n"},
      {"three points", "3,1\r\n0,0,0\r\n1,0,0\r\n0,1,0\r\n", " error=  304\r\n"},
      {"points in a plane", "5,1\r\n0,0,1\r\n1,0,1\r\n0,1,1\r\n3,3,1\r\n-1,2,1\r\n", " error=  304\r\n"},
      {"first two points equal", "5,1\r\n1,1,1\r\n1,1,1\r\n0,1,0\r\n0,0,1\r\n7,7,7\r\n", " error=  302\r\n"},
      {"later duplicate", "6,1\r\n0,0,0\r\n1,0,0\r\n0,1,0\r\n0,0,1\r\n0.2,0.2,0.2\r\n0.2,0.2,0.2\r\n",
       " error=  302\r\n"},
      {"missing datadvn", std::nullopt, kInvalid},
      {"empty datadvn", "", kInvalid},
      {"text for a number", "4,1\r\n0,0,0\r\nx,0,0\r\n0,1,0\r\n0,0,1\r\n", kInvalid},
      {"last point cut short", "4,1\r\n0,0,0\r\n1,0,0\r\n0,1,0\r\n0,0\r\n", kInvalid},
      {"more points than the arrays hold", "35001,1\r\n0,0,0\r\n", kInvalid},
  };
  for (const Case& c : cases) {
    const test::Run r = run_dorvane(c.datadvn);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.resdvn, c.resdvn) << c.what;
    EXPECT_EQ(r.finished, kFinished) << c.what;
    std::vector<std::string> files = {"finished", "resdvn"};
    if (c.datadvn) files.insert(files.begin(), "datadvn");
    EXPECT_EQ(r.files, files) << c.what;
  }
}

TEST(Program, OldResultIsReplacedCompletely) {
  const test::Run r = run_dorvane(kTet, std::string(5000, 'x'));
  EXPECT_EQ(r.resdvn, kTetFaces);
}

// A result that cannot be written whole (the disk fills up, the file cannot be made) is never
// left as a face list cut short: it becomes an error line, or no result and no marker at all.
TEST(Program, AResultThatCannotBeWrittenWholeIsReportedNotCut) {
  std::string many = "2000,1\r\n";
  unsigned seed = 7;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFF; };
  for (int i = 0; i < 2000; ++i)
    many += std::to_string(next()) + "," + std::to_string(next()) + "," + std::to_string(next()) + "\r\n";
  const std::string writeFailed = " error=  " + std::to_string(kWriteFailedBase + EFBIG) + "\r\n";
  struct Case {
    const char* what;
    long fileSizeLimit;
    bool resdvnIsFolder;
    std::optional<std::string> resdvn, finished;
    int status;
  } cases[] = {
      {"the disk fills up in the face list", 8192, false, writeFailed, kFinished, 0},
      {"not even the error line fits", 8, false, std::nullopt, std::nullopt, 1},
      {"no result file can be made", -1, true, std::nullopt, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    test::Setup setup;
    setup.file_size_limit = c.fileSizeLimit;
    setup.resdvn_is_folder = c.resdvnIsFolder;
    const test::Run r = run_dorvane(many, setup);
    EXPECT_EQ(r.status, c.status) << c.what;
    if (!c.resdvnIsFolder) {
      EXPECT_EQ(r.resdvn, c.resdvn) << c.what;
    }
    EXPECT_EQ(r.finished, c.finished) << c.what;
  }
}

TEST(Program, InputNumbersOfExchangedPointsAreWrittenThroughTheVertexMap) {
  // Point 3 lies on the line of points 1 and 2 (between them), so the first tetrahedron is made
  // of points 1, 2, 4, 5 and point 3 is inserted last, on the edge 1-2: it splits both hull faces
  // on that edge and the one tetrahedron.
  const test::Run r = run_dorvane("5,1\r\n0,0,0\r\n1,0,0\r\n0.5,0,0\r\n0,1,0\r\n0,0,1\r\n");
  // Record 1 (1,2,4) becomes (1,4,3); record 2 (1,2,5) becomes (1,5,3); records 3, 4 keep
  // (1,4,5) and (2,4,5); the halves (2,4,3), (2,5,3) and the new face (4,5,3) follow.
  EXPECT_EQ(r.resdvn,
            "      1     4     3\r\n"
            "      1     5     3\r\n"
            "      1     4     5\r\n"
            "      2     4     5\r\n"
            "      2     4     3\r\n"
            "      2     5     3\r\n"
            "      4     5     3\r\n");
  const test::Run hull = run_dorvane("5,0\r\n0,0,0\r\n1,0,0\r\n0.5,0,0\r\n0,1,0\r\n0,0,1\r\n");
  EXPECT_EQ(hull.resdvn,
            "      1     4     3\r\n"
            "      1     5     3\r\n"
            "      1     4     5\r\n"
            "      2     4     5\r\n"
            "      2     4     3\r\n"
            "      2     5     3\r\n");
}

}  // namespace
}  // namespace dv
