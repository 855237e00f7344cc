#pragma once
// Read access to the parts of a zip archive (an .xlsx file is one).
#include <optional>
#include <string>

struct zip;

namespace dvp::xl {

class ZipArchive {
 public:
  explicit ZipArchive(const std::string& path);   // PlatformError when it is no zip archive
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // The content of the part (a name such as "xl/workbook.xml", found without regard to case);
  // nullopt when the archive has no such part. PlatformError when it cannot be read.
  std::optional<std::string> Read(const std::string& name) const;

 private:
  std::string path_;
  zip* archive_ = nullptr;
};

}  // namespace dvp::xl
