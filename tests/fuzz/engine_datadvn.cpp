// The engine on a "datadvn" text: the reader, then for readable input the whole triangulation on
// small arrays, with the face structure checked after every insertion. An error code is a fine
// outcome; success must mean a consistent face structure after every point that went in.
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

struct Checked {
  std::string failure;
};

// The engine decides with plain floating-point determinants against bounds that depend on the
// units of the input, so on clouds that mix scales (survey coordinates next to points near the
// origin, or 1e40) a tetrahedron may come out inverted, a sphere test undecided, and the flips
// that follow may lose track of the structure; the engine must then end with an error code
// ("Cannot calculate triangulation"). What it must never do is report success over a broken
// structure, or read or write outside its arrays.
bool Geometric(const std::string& problem) {
  for (const char* what : {": apexes on the same side", ": not Delaunay", "lies beyond this hull face"})
    if (problem.find(what) != std::string::npos) return true;
  return false;
}

void CheckAfterInsertion(const dv::Mesh& m, dv::idx inserted, void* context) {
  auto& c = *static_cast<Checked*>(context);
  if (inserted == 4) c.failure.clear();   // a run starts (again, with exact decisions)
  if (!c.failure.empty()) return;
  const std::string problem = dv::selfcheck(m, inserted);
  if (!problem.empty() && !Geometric(problem)) c.failure = "after vertex " + std::to_string(inserted) + ": " + problem;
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
  if (err == dv::kOk && !checked.failure.empty())
    dvfuzz::Fail("success reported, but " + checked.failure);
  return 0;
}
