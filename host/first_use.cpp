// SPDX-License-Identifier: GPL-3.0-or-later
// Preparing the per-user folder on first use, and the mark that says it was.
#include "first_use.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "dv/product.h"
#include "dvp/files.h"
#include "dvp/safe_save.h"
#include "user_root.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarkName = "prepared-by";

// "dorvane-rori 1.3 /usr/bin/dorvane-rori": the program and version that prepared the folder.
std::string Mark() {
  return std::string(dv::product::kProgram) + " " + dv::product::kVersion + " " + HostProgram().string() + "\n";
}

bool Prepared(const fs::path& root) {
  std::ifstream in(root / kMarkName, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return in && text.str() == Mark();
}

}  // namespace

void MarkPrepared(const fs::path& root) { dvp::fs::SaveFile(root / kMarkName, Mark()); }

void ForgetPrepared(const fs::path& root) {
  std::error_code ec;
  fs::remove(root / kMarkName, ec);
}

void PrepareOnFirstUse(const std::string& command) {
  const fs::path root = dvp::fs::UserRoot();
  if (Prepared(root)) return;
  std::error_code ec;
  const bool existed = fs::exists(root / kMarkName, ec);
  std::ostringstream out, err;
  const int status = InstallUserRoot(false, command, out, err);
  std::cerr << "dorvane-rori " << command << ": " << (existed ? "prepared the per-user folder again for "
                                                                : "prepared the per-user folder for ")
            << dv::product::kProgram << " " << dv::product::kVersion << ": " << root.string() << "\n";
  // Something missing (the engine) or failed: the whole account, so the user sees why.
  if (status != 0 || out.str().find("NOT INSTALLED") != std::string::npos) std::cerr << out.str() << err.str();
}

}  // namespace host
