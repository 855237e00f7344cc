// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One registry root kept in its text file: read when the file changed, changed under an
// exclusive lock on a companion lock file, and replaced atomically (temporary file, flush,
// rename) so that a crash leaves either the old or the new content.
#include <filesystem>
#include <functional>
#include <string>

#include "core/registry_tree.h"
#include "dvp/document_lock.h"

namespace dvp::reg::detail {

// Records why the current registry call could not read or write a root's file (RegFileFailure).
void SetFileFailure(std::string what);

class RootFile {
 public:
  explicit RootFile(std::string rootName) : rootName_(std::move(rootName)) {}

  // The current content (re-read when the file changed); a registry result code on failure.
  LONG Load(const std::filesystem::path& file, Tree** tree);
  // Runs `change` on the freshest content under the lock and writes the result when the change
  // succeeded (returned ERROR_SUCCESS) and `changed` was set.
  LONG Update(const std::filesystem::path& file,
              const std::function<LONG(Tree&, bool& changed)>& change);

 private:
  LONG ReadFresh(const std::filesystem::path& file);
  LONG Write(const std::filesystem::path& file);

  std::string rootName_;
  std::filesystem::path loadedFrom_;
  fs::FileStamp signature_{};   // of the file the tree was read from or written to
  bool loaded_ = false;
  Tree tree_;
};

}  // namespace dvp::reg::detail
