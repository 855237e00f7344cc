// SPDX-License-Identifier: GPL-3.0-or-later
// Zip archives with libzip, held in memory: reading parts in bounded steps, and rewriting an
// archive with some parts replaced while the others keep their compressed data.
#include "xlsx/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <set>

#include "dvp/error.h"
#include "xlsx/a1_address.h"
#include "xlsx/file_replace.h"

namespace dvp::xl {

namespace {

// A part larger than this is refused rather than read into memory.
constexpr zip_uint64_t kMaxPartSize = zip_uint64_t{1} << 31;
// Deflate cannot expand data more than about 1032 to 1: a part whose declared size is larger than
// its compressed data can give is damaged or hostile, and is refused before anything is allocated.
constexpr zip_uint64_t kMaxDeflateRatio = 1032;
// Added to the ratio bound so that small parts are not refused: 10 compressed bytes allow 10 *
// 1032 + 1024 = 11344 inflated bytes.
constexpr zip_uint64_t kDeflateSlack = 1024;
// Parts are inflated this much at a time.
constexpr zip_uint64_t kReadStep = zip_uint64_t{1} << 20;

// Compound-file signature: an encrypted workbook, or a workbook of the older binary format.
constexpr unsigned char kCompoundFileMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

std::string ErrorText(zip_error_t* ze) { return zip_error_strerror(ze); }

PlatformError NotAWorkbook(const std::string& path, const std::string& why) {
  return PlatformError("'" + path + "' is not a valid .xlsx workbook: " + why, kErrApplicationDefined);
}

// Opens an archive over a buffer source; `writable` lets it be rewritten into the same source.
zip_t* OpenFromBytes(const std::string& bytes, zip_source_t*& source, zip_error_t& ze, bool writable) {
  // The trailing 0 means the source does not free the buffer, so bytes must outlive the archive,
  // which is why ZipArchive keeps them in bytes_; an empty string passes null with size 0.
  source = zip_source_buffer_create(bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0, &ze);
  if (!source) return nullptr;
  zip_t* z = zip_open_from_source(source, writable ? 0 : ZIP_RDONLY, &ze);
  if (!z) {
    // The archive did not take the source, so it is freed here and source is left null.
    zip_source_free(source);
    source = nullptr;
  }
  return z;
}

}  // namespace

ZipArchive::ZipArchive(const std::string& path)
    : path_(path), bytes_(std::make_shared<const std::string>(ReadWholeFile(path))) {
  Open();
}

ZipArchive::ZipArchive(std::shared_ptr<const std::string> bytes, const std::string& path)
    : path_(path), bytes_(std::move(bytes)) {
  Open();
}

void ZipArchive::Open() {
  const std::string& b = *bytes_;
  // The compound-file signature is checked before libzip, so an encrypted workbook or an .xls file
  // gets a message saying what to do rather than a zip error.
  if (b.size() >= sizeof kCompoundFileMagic && std::equal(kCompoundFileMagic, kCompoundFileMagic + 8, b.begin(),
                                                          [](unsigned char m, char c) { return m == static_cast<unsigned char>(c); }))
    throw PlatformError("'" + path_ + "' is an encrypted workbook or one of the older binary format (.xls); "
                        "open it in the spreadsheet and save it as an .xlsx workbook without a password",
                        kErrApplicationDefined);
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* source = nullptr;
  archive_ = OpenFromBytes(b, source, ze, false);
  if (!archive_) {
    std::string why = ErrorText(&ze);
    zip_error_fini(&ze);
    throw NotAWorkbook(path_, why);
  }
  zip_error_fini(&ze);
}

ZipArchive::~ZipArchive() {
  if (archive_) zip_discard(archive_);
}

std::optional<std::string> ZipArchive::Find(const std::string& name) const {
  // The lookup ignores case; the entry's own spelling is returned so callers can use the name as
  // stored.
  zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  const char* n = zip_get_name(archive_, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
  return n ? std::optional<std::string>(n) : std::nullopt;
}

std::vector<std::string> ZipArchive::Names() const {
  std::vector<std::string> names;
  zip_int64_t n = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < n; ++i)
    if (const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW)) names.push_back(name);
  return names;
}

bool ZipArchive::ReadInPieces(const std::string& name, const std::function<void(std::string_view)>& piece) const {
  zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return false;
  auto fail = [&](const std::string& why) { return NotAWorkbook(path_, name + ": " + why); };
  zip_stat_t st;
  zip_stat_init(&st);
  const zip_uint64_t need = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
  // Size, compressed size and method must all be known before any buffer is allocated.
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || (st.valid & need) != need)
    throw fail("unreadable entry");
  if (st.comp_size > bytes_->size()) throw fail("its compressed size is larger than the whole file");
  zip_uint64_t most = 0;
  // Stored data is exactly its compressed size, deflated data at most the ratio bound; any other
  // method is refused.
  if (st.comp_method == ZIP_CM_STORE) most = st.comp_size;
  else if (st.comp_method == ZIP_CM_DEFLATE) most = st.comp_size * kMaxDeflateRatio + kDeflateSlack;
  else throw fail("compression method " + std::to_string(st.comp_method) + " is not used in workbooks");
  // For 1000 deflated bytes a declared size above 1000 * 1032 + 1024 = 1033024 is refused here.
  if (st.size > most) throw fail("its declared size is larger than its compressed data can hold");
  if (st.size > kMaxPartSize) throw fail("part too large");

  struct Closer {
    zip_file_t* f;
    ~Closer() {
      if (f) zip_fclose(f);
    }
  } file{zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0)};
  if (!file.f) {
    const int code = zip_error_code_zip(zip_get_error(archive_));
    // These codes mean the entry is encrypted, which is reported as such instead of as a generic
    // read error.
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
      throw fail("it is encrypted (protected with a password); save the workbook without a password first");
    throw fail(zip_strerror(archive_));
  }
  // One read step, or the part's size if smaller, and at least one byte: a 300-byte part gets 300
  // bytes, an empty part 1.
  std::string buffer(static_cast<std::size_t>(std::min(kReadStep, std::max<zip_uint64_t>(st.size, 1))), '\0');
  zip_uint64_t total = 0;
  for (;;) {
    zip_int64_t got = zip_fread(file.f, buffer.data(), buffer.size());
    if (got < 0) throw fail(zip_file_strerror(file.f));
    if (got == 0) break;
    total += static_cast<zip_uint64_t>(got);
    // Checked on each piece, so data longer than the header says stops after at most one extra
    // step.
    if (total > st.size) throw fail("part longer than declared");
    piece(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  // Data that ends early, as in a cut-off file, leaves the total below the declared size.
  if (total != st.size) throw fail("truncated part");
  return true;
}

std::optional<std::string> ZipArchive::Read(const std::string& name) const {
  std::string data;
  // A missing part gives nullopt; an empty part gives an empty string.
  if (!ReadInPieces(name, [&](std::string_view piece) { data.append(piece); })) return std::nullopt;
  return data;
}

std::string RewriteZip(const ZipArchive& original, const std::map<std::string, std::string>& replace,
                       const std::vector<std::string>& remove) {
  auto fail = [](const std::string& why) {
    return PlatformError("Cannot write the workbook: " + why, kErrApplicationDefined);
  };
  // The new archive is made in a buffer of its own; the original is only read.
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &ze);
  zip_t* z = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &ze) : nullptr;
  if (!z) {
    if (target) zip_source_free(target);
    std::string why = ErrorText(&ze);
    zip_error_fini(&ze);
    throw fail(why);
  }
  zip_error_fini(&ze);
  // The extra reference keeps target alive through zip_close, so the written archive can be read
  // back below.
  zip_source_keep(target);
  auto abandon = [&](const std::string& why) {
    zip_discard(z);
    // zip_discard drops the archive's reference and zip_source_free the one taken by
    // zip_source_keep.
    zip_source_free(target);
    return fail(why);
  };
  auto add = [&](const std::string& name, zip_source_t* part) {
    if (!part) throw abandon(name + ": " + zip_strerror(z));
    if (zip_file_add(z, name.c_str(), part, ZIP_FL_ENC_UTF_8) < 0) {
      // The archive did not take the source when adding failed, so it is freed here.
      zip_source_free(part);
      throw abandon(name + ": " + zip_strerror(z));
    }
  };

  zip_t* from = original.archive_;
  std::set<std::string> written;
  const zip_int64_t count = zip_get_num_entries(from, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(from, static_cast<zip_uint64_t>(i), 0);
    if (!raw) continue;
    const std::string name = raw;
    // A name in remove is skipped here and is written only if replace also holds it, by the loop
    // after this one.
    if (std::find(remove.begin(), remove.end(), name) != remove.end()) continue;
    if (auto it = replace.find(name); it != replace.end()) {
      add(name, zip_source_buffer(z, it->second.data(), it->second.size(), 0));
    } else {
      // The whole entry from the start: its compressed data is copied as it is.
      add(name, zip_source_zip(z, from, static_cast<zip_uint64_t>(i), 0, 0, -1));
    }
    // Only names taken from the original are recorded, so the next loop adds just the replacements
    // that are new, after all old entries and in the map's name order.
    written.insert(name);
  }
  for (const auto& [name, content] : replace)
    if (!written.count(name)) add(name, zip_source_buffer(z, content.data(), content.size(), 0));
  int commentLength = 0;
  if (const char* comment = zip_get_archive_comment(from, &commentLength, 0); comment && commentLength > 0)
    zip_set_archive_comment(z, comment, static_cast<zip_uint16_t>(commentLength));
  // zip_close writes the whole new archive into target; when it fails, abandon discards z.
  if (zip_close(z) != 0) throw abandon(zip_strerror(z));

  std::string out;
  // The finished archive is opened, sized and read into out in one call; an archive of size 0
  // skips the read.
  bool ok = zip_source_open(target) == 0;
  if (ok) {
    zip_stat_t st;
    zip_stat_init(&st);
    ok = zip_source_stat(target, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
    if (ok) {
      out.resize(static_cast<std::size_t>(st.size));
      ok = st.size == 0 || zip_source_read(target, out.data(), st.size) == static_cast<zip_int64_t>(st.size);
    }
    zip_source_close(target);
  }
  // This drops the reference kept by zip_source_keep, the last one once z is closed.
  zip_source_free(target);
  if (!ok) throw fail("the new archive could not be read back");
  return out;
}

}  // namespace dvp::xl
