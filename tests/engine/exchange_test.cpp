// SPDX-License-Identifier: GPL-3.0-or-later
// Reading "datadvn" and the exact bytes of the result lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange.hpp"

namespace dv {
namespace {

struct Parsed {
  bool ok;
  idx numpts, faceopt;
  std::vector<double> coords;  // x, y, z of points 1 .. numpts
};

Parsed parse(std::string_view text, idx max_points = 10) {
  std::vector<double> vcl(3 * (max_points + 1), -999.0);
  Parsed p{};
  p.ok = read_input(text, max_points, vcl.data(), p.numpts, p.faceopt);
  if (p.ok && p.numpts > 0) p.coords.assign(vcl.begin() + 3, vcl.begin() + 3 + 3 * p.numpts);
  return p;
}

TEST(ReadInput, FreeFormatRecords) {
  struct Case {
    const char* what;
    const char* text;
    idx numpts, faceopt;
    std::vector<double> coords;
  } cases[] = {
      {"commas and CR LF", "2,1\r\n1.5,2.5,3.5\r\n-4,5e2,6.25\r\n", 2, 1, {1.5, 2.5, 3.5, -4, 500, 6.25}},
      {"blanks, tabs, commas mixed", " 2 0\n1 ,2,\t3\n4, 5 6\n", 2, 0, {1, 2, 3, 4, 5, 6}},
      {"E and D exponents", "1,1\n1.5D2,-2.5d-1,+3E+1\n", 1, 1, {150, -0.25, 30}},
      {"short lines continue on the next", "2,\n1\n1,\n2\n3 99\n\n4\n5\n6\n", 2, 1, {1, 2, 3, 4, 5, 6}},
      {"extra values and text after the numbers are ignored", "1,1,99 x\n7,8,9 survey point A\nrest\n", 1, 1,
       {7, 8, 9}},
      {"each record starts on a new line", "1 1 2 3\n4 5 6 7\n", 1, 1, {4, 5, 6}},
      {"lines after the last point are ignored", "1,0\n1,2,3\nnot,a,number\n", 1, 0, {1, 2, 3}},
      {"trailing comma", "1,1,\n1,2,3,\n", 1, 1, {1, 2, 3}},
      {"no final line end", "1,1\n.5,5.,-0.0", 1, 1, {0.5, 5, 0}},
      {"zero points", "0,1\n", 0, 1, {}},
      {"negative count", "-3,1\n", -3, 1, {}},
      {"any face option", "1,7\n1,2,3\n", 1, 7, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.text);
    ASSERT_TRUE(p.ok) << c.what;
    EXPECT_EQ(p.numpts, c.numpts) << c.what;
    EXPECT_EQ(p.faceopt, c.faceopt) << c.what;
    EXPECT_EQ(p.coords, c.coords) << c.what;
  }
}

TEST(ReadInput, UnreadableInput) {
  const char* cases[] = {
      "",                                  // empty file
      "\r\n\r\n",                          // no values at all
      "abc,1\n",                           // text for the count
      "2.0,1\n1,2,3\n4,5,6\n",             // count not an integer
      "2\n",                               // face option missing
      "99999999999,1\n",                   // count beyond 32 bits
      "2,1\n1,2,3\n4,5\n",                 // last point cut short at end of file
      "2,1\n1,2,3\n",                      // a point missing
      "1,1\n1,x,3\n",                      // text where a number belongs
      "1,1\n1,2,3abc\n",                   // number followed by text in one value
      "1,1\n1,,2,3\n",                     // two commas with no value between
      "1,1\n,1,2,3\n",                     // a record starting with a comma
      "1,1\n1e999,2,3\n",                  // out of range
      "1,1\ninf,2,3\n",                    // not a decimal number
      "1,1\n1.2.3,2,3\n",                  // malformed
      "1,1\n1e,2,3\n",                     // exponent without digits
      "1,1\n.,2,3\n",                      // no digits
      "11,1\n",                            // more points than the arrays hold (10 here)
  };
  for (const char* text : cases) EXPECT_FALSE(parse(text).ok) << '"' << text << '"';
}

TEST(ReadInput, TooManyPointsAreRejectedBeforeAnythingIsStored) {
  std::vector<double> vcl(3 * 3, -1.0);
  idx numpts = 0, faceopt = 0;
  EXPECT_FALSE(read_input("3,1\n1,2,3\n4,5,6\n7,8,9\n", 2, vcl.data(), numpts, faceopt));
  for (double v : vcl) EXPECT_EQ(v, -1.0);
}

TEST(ResultLines, ExactBytes) {
  char buf[64];
  EXPECT_EQ(std::string(buf, face_line(buf, 1, 17, 203)), "      1    17   203\r\n");
  EXPECT_EQ(std::string(buf, face_line(buf, 35000, 9, 123456)), "  35000     9123456\r\n");
  EXPECT_EQ(std::string(buf, face_line(buf, 1234567, 1, 2)), " ******     1     2\r\n");
  EXPECT_EQ(std::string(buf, error_line(buf, 304)), " error=  304\r\n");
  EXPECT_EQ(std::string(buf, error_line(buf, 11)), " error=  11\r\n");
  EXPECT_EQ(kInvalidLine, " invalid data\r\n");
}

}  // namespace
}  // namespace dv
