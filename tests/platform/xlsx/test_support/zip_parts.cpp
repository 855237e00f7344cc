// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support/zip_parts.h"

#include <zip.h>

#include <stdexcept>

namespace dvtest {

void WriteZip(const std::string& path, const std::map<std::string, std::string>& parts) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, data] : parts) {
    // With freep 0 libzip reads the caller's buffer without owning it, and only when zip_close
    // writes the archive, so `parts` must outlive that call, which it does here.
    zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
    if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
      zip_discard(z);
      throw std::runtime_error("cannot add " + name + " to " + path);
    }
  }
  // zip_close compresses the entries with libzip's default method and writes the file.
  if (zip_close(z) != 0) throw std::runtime_error("cannot write " + path);
}

namespace {

std::string ReadEntry(zip_t* z, zip_uint64_t i, zip_flags_t flags, zip_uint64_t size) {
  zip_file_t* f = zip_fopen_index(z, i, flags);
  if (!f) throw std::runtime_error(zip_strerror(z));
  std::string data(static_cast<std::size_t>(size), '\0');
  // A size of zero skips the read; a negative result from zip_fread, its error value, also differs
  // from size and so throws.
  zip_int64_t got = size ? zip_fread(f, data.data(), size) : 0;
  zip_fclose(f);
  if (got != static_cast<zip_int64_t>(size)) throw std::runtime_error("short read");
  return data;
}

}  // namespace

std::map<std::string, ZipPart> ReadZip(const std::string& path) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!z) throw std::runtime_error("cannot open " + path + " as a zip archive");
  std::map<std::string, ZipPart> parts;
  try {
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      auto index = static_cast<zip_uint64_t>(i);
      if (zip_stat_index(z, index, 0, &st) != 0) throw std::runtime_error(zip_strerror(z));
      // Entries are keyed by name, so a later entry with a repeated name replaces the earlier one.
      ZipPart& p = parts[st.name];
      p.content = ReadEntry(z, index, 0, st.size);
      // ZIP_FL_COMPRESSED reads the stored bytes without inflating them, and comp_size is their
      // length.
      p.compressed = ReadEntry(z, index, ZIP_FL_COMPRESSED, st.comp_size);
    }
  } catch (...) {
    zip_discard(z);
    throw;
  }
  zip_discard(z);
  return parts;
}

}  // namespace dvtest
