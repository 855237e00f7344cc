// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cells of a sheet by key (row and column in one number), in key order, taking little more
// memory than the cells themselves: a sorted run of (key, value) entries that a reader fills in
// order, with a small side map for cells set out of order and blanked entries for cells cleared,
// both folded into the run now and then (and before every ordered walk).
//
// A tree of nodes costs about 96 bytes a cell for a 48-byte entry; a million-row survey sheet
// holds over four million cells.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>

#include "dvp/value.h"

namespace dvp::xl {

class CellStore {
 public:
  using Entry = std::pair<std::uint64_t, Value>;
  using const_iterator = std::deque<Entry>::const_iterator;
  using const_reverse_iterator = std::deque<Entry>::const_reverse_iterator;

  // The value at `key`; null when the cell is blank.
  const Value* Find(std::uint64_t key) const;
  // Puts a value (not empty) at `key`.
  enum class Change { None, Changed, Added };
  Change Set(std::uint64_t key, const Value& v);
  // Clears `key`; false when it was blank.
  bool Erase(std::uint64_t key);
  // The largest key of a cell; precondition: !empty().
  std::uint64_t LastKey() const;
  std::size_t size() const { return run_.size() - blanked_ + side_.size(); }
  bool empty() const { return size() == 0; }

  // The cells in key order (each with a value), as a map of them would give them.
  const_iterator begin() const {
    Fold();
    return run_.begin();
  }
  const_iterator end() const {
    Fold();
    return run_.end();
  }
  const_reverse_iterator rbegin() const {
    Fold();
    return run_.rbegin();
  }
  const_reverse_iterator rend() const {
    Fold();
    return run_.rend();
  }
  const_iterator find(std::uint64_t key) const;

 private:
  // Folds the side map and the blanked entries into the run.
  void Fold() const;
  // The entry of `key` in the run (blanked or not); run_.end() when none.
  std::deque<Entry>::iterator Locate(std::uint64_t key) const;

  mutable std::deque<Entry> run_;                 // sorted by key; may hold blanked entries
  mutable std::map<std::uint64_t, Value> side_;   // keys not in the run
  mutable std::size_t blanked_ = 0;               // entries of the run with an empty value
};

}  // namespace dvp::xl
