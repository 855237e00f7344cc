// Reading parts of zip archives with libzip.
#include "xlsx/zip_archive.h"

#include <zip.h>

#include "dvp/error.h"
#include "xlsx/a1_address.h"

namespace dvp::xl {

namespace {
// A part larger than this is refused rather than read into memory (a damaged or hostile file).
constexpr zip_uint64_t kMaxPartSize = zip_uint64_t{1} << 31;
}  // namespace

ZipArchive::ZipArchive(const std::string& path) : path_(path) {
  int err = 0;
  archive_ = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!archive_) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    std::string why = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    if (err == ZIP_ER_NOENT) throw PlatformError("File not found: '" + path + "'", errnum::kFileNotFound);
    throw PlatformError("'" + path + "' is not a valid .xlsx workbook: " + why, kErrApplicationDefined);
  }
}

ZipArchive::~ZipArchive() {
  if (archive_) zip_discard(archive_);
}

std::optional<std::string> ZipArchive::Read(const std::string& name) const {
  zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  auto fail = [&](const std::string& why) -> PlatformError {
    return PlatformError("'" + path_ + "' is not a valid .xlsx workbook: " + name + ": " + why,
                         kErrApplicationDefined);
  };
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    throw fail("unreadable entry");
  if (st.size > kMaxPartSize) throw fail("part too large");
  zip_file_t* f = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!f) throw fail(zip_strerror(archive_));
  std::string data(static_cast<std::size_t>(st.size), '\0');
  zip_int64_t got = data.empty() ? 0 : zip_fread(f, data.data(), st.size);
  std::string why = got < 0 ? zip_file_strerror(f) : "";
  zip_fclose(f);
  if (got < 0) throw fail(why);
  if (static_cast<zip_uint64_t>(got) != st.size) throw fail("truncated part");
  return data;
}

}  // namespace dvp::xl
