// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Zip archives (an .xlsx file is one): reading parts, and making a new archive from an old one in
// which only some parts are replaced or added.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace dvp::xl {

class ZipArchive;
std::string RewriteZip(const ZipArchive& original, const std::map<std::string, std::string>& replace,
                       const std::vector<std::string>& remove);

class ZipArchive {
 public:
  // The archive in the file at `path`; PlatformError when the file is missing or no zip archive.
  explicit ZipArchive(const std::string& path);
  // The archive held in `bytes` (kept alive by the archive); `path` names it in messages.
  ZipArchive(std::shared_ptr<const std::string> bytes, const std::string& path);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // The content of the part (a name such as "xl/workbook.xml", found without regard to case);
  // nullopt when the archive has no such part. PlatformError when it cannot be read, or when its
  // declared size is more than its compressed data can hold (a damaged or hostile archive).
  std::optional<std::string> Read(const std::string& name) const;
  // The same content handed to `piece` in consecutive pieces of at most a megabyte, so that a
  // large part is never held whole; false when the archive has no such part. Exceptions of
  // `piece` propagate.
  bool ReadInPieces(const std::string& name, const std::function<void(std::string_view)>& piece) const;

  // The names of every part, in the archive's order.
  std::vector<std::string> Names() const;
  // The name as the archive spells it of the part found without regard to case; nullopt when none.
  std::optional<std::string> Find(const std::string& name) const;

  // The archive's bytes (the whole file).
  const std::shared_ptr<const std::string>& Bytes() const { return bytes_; }

 private:
  friend std::string RewriteZip(const ZipArchive&, const std::map<std::string, std::string>&,
                                const std::vector<std::string>&);
  void Open();

  std::string path_;
  std::shared_ptr<const std::string> bytes_;
  zip* archive_ = nullptr;
};

// A new archive made from `original`'s bytes: the parts named in `replace` get the new content
// (a part not yet in the archive is added at the end), the parts named in `remove` are left out,
// and every other part is copied with its compressed data as it was, never inflated and
// deflated again. PlatformError when the archive cannot be made.
std::string RewriteZip(const ZipArchive& original, const std::map<std::string, std::string>& replace,
                       const std::vector<std::string>& remove);

}  // namespace dvp::xl
