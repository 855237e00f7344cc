// SPDX-License-Identifier: GPL-3.0-or-later
// A sheet's cell store against a map of the same cells, whatever the order cells are set and
// cleared in (a reader's order, backwards, at random, mostly clearing).
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "xlsx/cell_store.h"

using dvp::Value;
using dvp::xl::CellStore;

namespace {

void ExpectSame(const CellStore& store, const std::map<std::uint64_t, Value>& oracle, const char* order) {
  ASSERT_EQ(store.size(), oracle.size()) << order;
  auto o = oracle.begin();
  for (const auto& [key, v] : store) {
    ASSERT_NE(o, oracle.end()) << order;
    EXPECT_EQ(key, o->first) << order;
    EXPECT_EQ(v, o->second) << order;
    ++o;
  }
  if (!oracle.empty()) {
    EXPECT_EQ(store.LastKey(), oracle.rbegin()->first) << order;
  }
}

TEST(CellStoreTest, AgreesWithAMapInAnyOrder) {
  const int n = 30000;   // enough for the side map and the cleared cells to be folded in
  struct Order {
    const char* name;
    std::uint64_t (*key)(int i, std::mt19937& random);
    int clearEvery;   // every k-th step clears a cell instead (0: never)
  } orders[] = {
      {"a reader's", [](int i, std::mt19937&) { return static_cast<std::uint64_t>(i); }, 0},
      {"backwards", [](int i, std::mt19937&) { return static_cast<std::uint64_t>(n - i); }, 0},
      {"at random", [](int, std::mt19937& r) { return static_cast<std::uint64_t>(r() % 5000); }, 3},
      {"mostly clearing", [](int, std::mt19937& r) { return static_cast<std::uint64_t>(r() % 2000); }, 2},
  };
  for (const Order& order : orders) {
    std::mt19937 random(7);
    CellStore store;
    std::map<std::uint64_t, Value> oracle;
    for (int i = 0; i < n; ++i) {
      const std::uint64_t key = order.key(i, random);
      if (order.clearEvery && i % order.clearEvery == 0) {
        EXPECT_EQ(store.Erase(key), oracle.erase(key) > 0) << order.name;
        continue;
      }
      const Value v = i % 5 == 0 ? Value("text " + std::to_string(i % 7)) : Value(static_cast<double>(i % 11));
      auto found = oracle.find(key);
      const CellStore::Change expected = found == oracle.end() ? CellStore::Change::Added
                                         : found->second == v   ? CellStore::Change::None
                                                                : CellStore::Change::Changed;
      EXPECT_EQ(store.Set(key, v), expected) << order.name;
      oracle[key] = v;
      if (i % 4999 == 0) ExpectSame(store, oracle, order.name);   // a walk in the middle folds
      const Value* got = store.Find(key);
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(*got, v);
    }
    ExpectSame(store, oracle, order.name);
    EXPECT_EQ(store.Find(n + 1), nullptr);
  }
}

}  // namespace
