// SPDX-License-Identifier: GPL-3.0-or-later
// The engine on a "datadvn" text: the reader, then for readable input the whole triangulation on
// small arrays, with the face structure checked after every insertion. An error code is a fine
// outcome; success must mean a consistent face structure when the last point is in.
#include <string>

#include "dtriw3.hpp"
#include "exchange.hpp"
#include "fuzz_support.h"
#include "selfcheck.hpp"

namespace {

// Small arrays: a full run stays fast, and the capacity errors are reached as well.
constexpr dv::idx kPoints = 40;
constexpr dv::idx kHash = 97;
constexpr dv::idx kBoundary = 200;
constexpr dv::idx kFaces = 1200;

// What the check after the latest insertion of the latest run found.
struct Checked {
  dv::idx inserted = 0;
  std::string problem;
};

// The engine decides with plain floating-point determinants against bounds that depend on the
// units of the input, so on clouds that mix scales (survey coordinates next to points near the
// origin, or 1e40) a tetrahedron may come out inverted or a sphere test undecided: those are
// tolerated (not checked here). What it must never do is report success over a broken structure
// (it makes such a run again with exact signs, or ends with an error code), or read or write
// outside its arrays. Each check also walks the whole structure on the way (memory safety).
void CheckAfterInsertion(const dv::Mesh& m, dv::idx inserted, void* context) {
  auto& c = *static_cast<Checked*>(context);
  c.inserted = inserted;
  c.problem = dv::selfcheck(m, inserted, false, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static dv::Storage storage(kPoints, kHash, kBoundary, kFaces);
  dv::idx numpts = -1, faceopt = 0;
  if (!dv::read_input(dvfuzz::AsText(data, size), storage.max_points(), storage.coords(), numpts, faceopt))
    return 0;
  // A count of zero or less is read as such; the driver refuses it.
  if (numpts > kPoints) dvfuzz::Fail("read_input accepted " + std::to_string(numpts) + " points");
  dv::Mesh m = storage.mesh(numpts);
  for (dv::idx j = 1; j <= numpts; ++j) m.vm[j] = j;
  Checked checked;
  // The check after the last insertion covers the result (on return the driver keeps its list
  // heads in the first two records, so the structure is not checked again).
  const dv::Err err = dv::dtriw3(m, CheckAfterInsertion, &checked);
  if (err == dv::kOk && (checked.inserted != numpts || !checked.problem.empty()))
    dvfuzz::Fail("success reported, but after vertex " + std::to_string(checked.inserted) + ": " + checked.problem);
  return 0;
}
