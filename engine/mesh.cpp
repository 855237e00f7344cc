// SPDX-License-Identifier: GPL-3.0-or-later
#include "mesh.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <new>

namespace dv {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Uninitialised array of n integers aligned to huge pages, which are requested for it: the
// face records are visited at random and would otherwise cost a TLB miss on most visits. The
// alignment also puts every face record in a cache line of its own.
idx* huge_array(std::size_t n) {
  const std::size_t bytes = (n * sizeof(idx) + kHugePage - 1) / kHugePage * kHugePage;
  void* p = ::operator new(bytes, std::align_val_t{kHugePage});
  ::madvise(p, bytes, MADV_HUGEPAGE);  // advice only: fine when refused
  return static_cast<idx*>(p);
}

}  // namespace

void Storage::Release::operator()(idx* p) const { ::operator delete(p, std::align_val_t{kHugePage}); }

Storage::Storage(idx max_points, idx htsize, idx bfmax, idx fcmax)
    : max_points_(max_points),
      htsize_(htsize),
      bfmax_(bfmax),
      fcmax_(fcmax),
      index_bits_(std::clamp(static_cast<int>(std::bit_width(static_cast<std::uint32_t>(fcmax))) - 2, 4, kMaxIndexBits)),
      vcl_(std::make_unique_for_overwrite<double[]>(3 * (static_cast<std::size_t>(max_points) + 1))),
      verts_(std::make_unique_for_overwrite<double[]>(4 * (static_cast<std::size_t>(max_points) + 1))),
      vm_(std::make_unique_for_overwrite<idx[]>(static_cast<std::size_t>(max_points) + 1)),
      bf_(std::make_unique_for_overwrite<idx[]>(kBoundaryStride * (static_cast<std::size_t>(bfmax) + 1))),
      ht_(std::make_unique_for_overwrite<idx[]>(static_cast<std::size_t>(htsize))),
      index_(std::make_unique_for_overwrite<idx[]>(std::size_t{1} << index_bits_)),
      order_(std::make_unique_for_overwrite<std::uint64_t[]>(2 * (static_cast<std::size_t>(fcmax) + 1))),
      fc_(huge_array(kFaceStride * (static_cast<std::size_t>(fcmax) + 1))) {}

Mesh Storage::mesh(idx numpts) {
  Mesh m;
  m.numpts = numpts;
  m.set_htsize(htsize_);
  m.bfmax = bfmax_;
  m.fcmax = fcmax_;
  m.vcl = vcl_.get();
  m.vm = vm_.get();
  m.verts = verts_.get();
  m.fcs = fc_.get();
  m.bfs = bf_.get();
  m.ht = ht_.get();
  m.index = index_.get();
  m.index_bits = index_bits_;
  m.order = order_.get();
  return m;
}

}  // namespace dv
