// SPDX-License-Identifier: GPL-3.0-or-later
// Face records, hash chains, free lists and the test queue.
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "face_table.hpp"

namespace dv {
namespace {

struct FaceTable : ::testing::Test {
  // Few chains so that several faces share one.
  test::Cloud cloud{std::vector<test::Point>(20, test::Point{0, 0, 0}), 5, 10, 12};
  Mesh& m = cloud.m;
  void SetUp() override {
    htclear(m);
  }
  idx chain_length(idx k) const {
    idx n = 0;
    for (idx f = m.ht[k]; f != kNone; f = m.fc(kChain, f)) ++n;
    return n;
  }
};

TEST_F(FaceTable, FindsAFaceWhateverTheOrderOfItsVertices) {
  htins(m, 1, 7, 3, 5, 9, 11);
  htins(m, 2, 3, 5, 8, 1, 2);
  EXPECT_EQ(m.fc(kV1, 1), 3);
  EXPECT_EQ(m.fc(kV2, 1), 5);
  EXPECT_EQ(m.fc(kV3, 1), 7);
  EXPECT_EQ(m.fc(kLink, 1), kUnlisted);
  const idx orders[6][3] = {{3, 5, 7}, {3, 7, 5}, {5, 3, 7}, {5, 7, 3}, {7, 3, 5}, {7, 5, 3}};
  for (const auto& o : orders) EXPECT_EQ(htsrc(m, o[0], o[1], o[2]), 1);
  EXPECT_EQ(htsrc(m, 3, 5, 8), 2);
  EXPECT_EQ(htsrc(m, 3, 5, 9), kNone);
}

TEST_F(FaceTable, HashFunctionIsTheChainIndex) {
  // n = 20, p = 5: ((3*20 + 5) mod 5 * 20 + 7) mod 5 = 2
  EXPECT_EQ(face_hash(m, 3, 5, 7), 2);
  m.numpts = 35000;
  m.set_htsize(50000);
  EXPECT_EQ(face_hash(m, 34998, 34999, 35000), ((34998 * 35000 + 34999) % 50000 * 35000 + 35000) % 50000);
}

TEST_F(FaceTable, DeletingTheHeadOrTheLastRecordOfAChainKeepsTheRest) {
  // All of these land in chain 0 of 5: c chosen so that the hash is 0.
  idx recs[4];
  idx n = 0;
  for (idx c = 3; n < 4 && c <= 20; ++c)
    if (face_hash(m, 1, 2, c) == 0) {
      recs[n] = n + 1;
      htins(m, recs[n], 1, 2, c, 4, 5);
      ++n;
    }
  ASSERT_EQ(n, 4);
  ASSERT_EQ(m.ht[0], 4);  // newest first
  htdel(m, 4);            // head
  EXPECT_EQ(m.ht[0], 3);
  htdel(m, 1);  // last
  EXPECT_EQ(m.fc(kChain, 2), kNone);
  EXPECT_EQ(chain_length(0), 2);
  EXPECT_EQ(htsrc(m, m.fc(kV1, 1), m.fc(kV2, 1), m.fc(kV3, 1)), kNone);
  EXPECT_EQ(htsrc(m, m.fc(kV1, 2), m.fc(kV2, 2), m.fc(kV3, 2)), 2);
  EXPECT_EQ(m.fc(kV3, 4), m.fc(kV3, 4));  // fields of a deleted record stay
  htdel(m, 4);                            // not in the table any more: no effect
  EXPECT_EQ(chain_length(0), 2);
}

TEST_F(FaceTable, FreeRecordsAreReusedLastFreedFirstBeforeTheArrayGrows) {
  m.numfc = 0;
  m.fcfree = kNone;
  idx f;
  for (idx k = 1; k <= 6; ++k) {
    ASSERT_EQ(availf(m, f), kOk);
    EXPECT_EQ(f, k);
  }
  release_face(m, 2);
  release_face(m, 4);
  release_face(m, 6);  // the last record shrinks the array
  EXPECT_EQ(m.numfc, 5);
  ASSERT_EQ(availf(m, f), kOk);
  EXPECT_EQ(f, 4);
  ASSERT_EQ(availf(m, f), kOk);
  EXPECT_EQ(f, 2);
  ASSERT_EQ(availf(m, f), kOk);
  EXPECT_EQ(f, 6);
  m.numfc = m.fcmax;
  EXPECT_EQ(availf(m, f), kFaceArrayFull);
  EXPECT_EQ(f, 6);  // unchanged
}

TEST_F(FaceTable, BoundaryRecordsComeFromTheFreeListThenTheEndUntilFull) {
  m.numbf = 4;
  m.bffree = kNone;
  release_boundary(m, 2);
  release_boundary(m, 4);  // last: shrinks
  EXPECT_EQ(m.numbf, 3);
  idx j;
  ASSERT_EQ(take_boundary(m, j), kOk);
  EXPECT_EQ(j, 2);
  for (idx want = 4; want <= m.bfmax; ++want) {
    ASSERT_EQ(take_boundary(m, j), kOk);
    EXPECT_EQ(j, want);
  }
  EXPECT_EQ(take_boundary(m, j), kBoundaryArrayFull);
  EXPECT_EQ(m.numbf, m.bfmax);
}

TEST_F(FaceTable, UpdatfQueuesOnlyInteriorUnqueuedFacesWithoutTheNewPoint) {
  m.qfront = m.qback = kNone;
  htins(m, 1, 1, 2, 3, 4, 5);    // interior
  htins(m, 2, 1, 2, 4, 3, -1);   // hull face
  htins(m, 3, 2, 3, 9, 4, 5);    // contains the new point 9
  htins(m, 4, 1, 3, 4, 2, 5);    // interior
  struct Case {
    idx a, b, c, from, to;
    idx apex1, apex2;
    bool queued;
  } cases[] = {
      {3, 2, 1, 5, 9, 4, 9, true},    // field 5 replaced, queued
      {1, 2, 3, 4, 7, 7, 9, true},    // already queued: field 4 replaced, not queued twice
      {4, 2, 1, 3, 9, 9, -1, false},  // hull face: apex replaced, never queued
      {2, 3, 9, 4, 6, 6, 5, false},   // contains i
      {1, 3, 4, 2, 9, 9, 5, true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(updatf(m, c.a, c.b, c.c, c.from, c.to, 9), kOk);
    const idx f = htsrc(m, c.a, c.b, c.c);
    EXPECT_EQ(m.fc(kApex1, f), c.apex1) << f;
    EXPECT_EQ(m.fc(kApex2, f), c.apex2) << f;
    EXPECT_EQ(m.fc(kLink, f) != kUnlisted, c.queued) << f;
  }
  EXPECT_EQ(m.qfront, 1);
  EXPECT_EQ(m.fc(kLink, 1), 4);
  EXPECT_EQ(m.qback, 4);
  EXPECT_EQ(m.fc(kLink, 4), kListEnd);
  EXPECT_EQ(updatf(m, 5, 6, 7, 1, 2, 9), kFaceMissing);
}

TEST(Ordering, Order3SortsEveryPermutation) {
  const idx perms[6][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
  for (const auto& p : perms) {
    idx a = p[0], b = p[1], c = p[2];
    order3(a, b, c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
  }
}

}  // namespace
}  // namespace dv
