#include "mesh.hpp"

namespace dv {

Storage::Storage(idx max_points, idx htsize, idx bfmax, idx fcmax)
    : max_points_(max_points),
      htsize_(htsize),
      bfmax_(bfmax),
      fcmax_(fcmax),
      vcl_(std::make_unique_for_overwrite<double[]>(3 * (static_cast<std::size_t>(max_points) + 1))),
      vm_(std::make_unique_for_overwrite<idx[]>(static_cast<std::size_t>(max_points) + 1)),
      fc_(std::make_unique_for_overwrite<idx[]>(kFaceStride * (static_cast<std::size_t>(fcmax) + 1))),
      bf_(std::make_unique_for_overwrite<idx[]>(kBoundaryStride * (static_cast<std::size_t>(bfmax) + 1))),
      ht_(std::make_unique_for_overwrite<idx[]>(static_cast<std::size_t>(htsize))) {}

Mesh Storage::mesh(idx numpts) {
  Mesh m;
  m.numpts = numpts;
  m.htsize = htsize_;
  m.bfmax = bfmax_;
  m.fcmax = fcmax_;
  m.vcl = vcl_.get();
  m.vm = vm_.get();
  m.fcs = fc_.get();
  m.bfs = bf_.get();
  m.ht = ht_.get();
  return m;
}

}  // namespace dv
