// SPDX-License-Identifier: GPL-3.0-or-later
// The text import's reader on a point file ("ID X Y Z description" lines): whatever the bytes,
// it reads them or says it could not, every point it keeps is complete, and its texts are UTF-8
// (decoded from the file's encoding, never raw bytes of another).
#include <string>

#include "data/frmMain.h"
#include "dvp/text_encoding.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = dvfuzz::PutFile("points.txt", dvfuzz::AsText(data, size));
  const dv::PointFileData d = dv::ReadPointFile(path);
  if (d.errorFlag != 0) {
    if (d.count != 0) dvfuzz::Fail("an unreadable file still gave points");
    return 0;
  }
  // One point at most per line, and the tables hold every point kept.
  const auto n = static_cast<std::size_t>(d.count);
  if (n > size || d.ids.size() <= n || d.coords.size() <= n || d.descriptions.size() <= n)
    dvfuzz::Fail("the point tables do not hold the " + std::to_string(d.count) + " points counted");
  for (std::size_t k = 1; k <= n; ++k) {
    if (d.ids[k].empty()) dvfuzz::Fail("point " + std::to_string(k) + " has no ID");
    if (d.descriptions[k].size() > 4 * dv::kDescriptionLength)
      dvfuzz::Fail("description of point " + std::to_string(k) + " is longer than the limit");
    if (dvp::FirstNonUtf8(d.ids[k]) != std::string::npos || dvp::FirstNonUtf8(d.descriptions[k]) != std::string::npos)
      dvfuzz::Fail("point " + std::to_string(k) + " holds bytes that are no UTF-8");
  }
  return 0;
}
