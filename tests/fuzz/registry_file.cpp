// SPDX-License-Identifier: GPL-3.0-or-later
// The registry's root files: any text is read as a registry file of the root or refused, and
// what was read is written so that reading it again gives the same keys and values.
#include <string>

#include "core/registry_tree.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace d = dvp::reg::detail;
  const std::string root = "HKEY_CURRENT_USER";
  const auto tree = d::Parse(std::string(dvfuzz::AsText(data, size)), root);
  if (!tree) return 0;
  const std::string text = d::Serialize(*tree, root);
  const auto again = d::Parse(text, root);
  if (!again) dvfuzz::Fail("the registry file written cannot be read back:\n" + text);
  const std::string twice = d::Serialize(*again, root);
  if (twice != text) dvfuzz::Fail("keys or values changed on the way through the file:\n" + text + "\n---\n" + twice);
  return 0;
}
