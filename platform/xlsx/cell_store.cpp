// SPDX-License-Identifier: GPL-3.0-or-later
// A sheet's cells in a sorted run with a side map (see cell_store.h).
#include "xlsx/cell_store.h"

namespace dvp::xl {

namespace {

// The side map and the blanked entries are folded into the run once they are this many, or an
// eighth of the run: each cell costs a share of a fold that stays small whatever the order.
constexpr std::size_t kFoldAfter = 4096;

bool Before(const CellStore::Entry& e, std::uint64_t key) { return e.first < key; }

}  // namespace

std::deque<CellStore::Entry>::iterator CellStore::Locate(std::uint64_t key) const {
  auto it = std::lower_bound(run_.begin(), run_.end(), key, Before);
  return it != run_.end() && it->first == key ? it : run_.end();
}

const Value* CellStore::Find(std::uint64_t key) const {
  if (auto it = Locate(key); it != run_.end()) return it->second.isEmpty() ? nullptr : &it->second;
  auto s = side_.find(key);
  return s == side_.end() ? nullptr : &s->second;
}

CellStore::Change CellStore::Set(std::uint64_t key, const Value& v) {
  // Cells come in key order from a reader and from the text import: they go at the end.
  if ((run_.empty() || key > run_.back().first) && (side_.empty() || key > side_.rbegin()->first)) {
    run_.emplace_back(key, v);
    return Change::Added;
  }
  if (auto it = Locate(key); it != run_.end()) {
    if (it->second == v) return Change::None;
    const bool wasBlank = it->second.isEmpty();
    if (wasBlank) --blanked_;
    it->second = v;
    return wasBlank ? Change::Added : Change::Changed;
  }
  auto [s, added] = side_.try_emplace(key, v);
  if (!added) {
    if (s->second == v) return Change::None;
    s->second = v;
    return Change::Changed;
  }
  if (side_.size() > kFoldAfter + run_.size() / 8) Fold();
  return Change::Added;
}

bool CellStore::Erase(std::uint64_t key) {
  if (auto it = Locate(key); it != run_.end()) {
    if (it->second.isEmpty()) return false;
    it->second = Value();
    ++blanked_;
    if (blanked_ > kFoldAfter + run_.size() / 8) Fold();
    return true;
  }
  return side_.erase(key) > 0;
}

std::uint64_t CellStore::LastKey() const {
  Fold();
  return run_.back().first;
}

CellStore::const_iterator CellStore::find(std::uint64_t key) const {
  Fold();
  return Locate(key);
}

void CellStore::Fold() const {
  if (side_.empty() && blanked_ == 0) return;
  std::deque<Entry> folded;
  auto s = side_.begin();
  for (auto& e : run_) {
    for (; s != side_.end() && s->first < e.first; ++s) folded.emplace_back(s->first, std::move(s->second));
    if (!e.second.isEmpty()) folded.emplace_back(e.first, std::move(e.second));
  }
  for (; s != side_.end(); ++s) folded.emplace_back(s->first, std::move(s->second));
  run_.swap(folded);
  side_.clear();
  blanked_ = 0;
}

}  // namespace dvp::xl
