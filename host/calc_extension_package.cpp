// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the start script's path into the extension package (a zip archive) before it is added.
#include "calc_extension_package.h"

#include <zip.h>

#include <memory>

#include "dvp/error.h"

namespace host {

namespace {

// Every failure in this file ends here, as a PlatformError that names the package and the reason.
[[noreturn]] void Fail(const std::filesystem::path& oxt, const std::string& why) {
  throw dvp::PlatformError("Cannot prepare the Calc extension '" + oxt.string() + "': " + why);
}

// Falls back to "unknown error" when there is no archive or libzip has no text for it.
std::string ZipError(zip_t* archive) {
  const char* text = archive ? zip_strerror(archive) : nullptr;
  return text ? text : "unknown error";
}

}  // namespace

// Both escapings are done in one pass per character, so no replacement is escaped twice: a"b
// becomes a&quot;&quot;b.
std::string MacroStringText(const std::string& path) {
  std::string out;
  for (char c : path) {
    switch (c) {
      case '"': out += "&quot;&quot;"; break;   // a quote in a Basic string is written twice
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

void RecordStartScript(const std::filesystem::path& oxt, const std::string& startScript) {
  int error = 0;
  // The deleter discards, so any return or throw before the final close leaves the package file
  // unchanged on disk.
  std::unique_ptr<zip_t, void (*)(zip_t*)> archive(zip_open(oxt.c_str(), 0, &error), [](zip_t* z) {
    if (z) zip_discard(z);
  });
  // Without an archive, the reason is known only from the error code zip_open filled in.
  if (!archive) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    const std::string why = zip_error_strerror(&e);
    zip_error_fini(&e);
    Fail(oxt, why);
  }
  const zip_int64_t index = zip_name_locate(archive.get(), kMacroModule, 0);
  // A package without the macro module returns here, and the discard leaves it untouched.
  if (index < 0) return;
  zip_stat_t st;
  if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0) Fail(oxt, ZipError(archive.get()));
  std::string text(static_cast<std::size_t>(st.size), '\0');
  zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0);
  if (!file) Fail(oxt, ZipError(archive.get()));
  const zip_int64_t read = zip_fread(file, text.data(), text.size());
  zip_fclose(file);
  if (read != static_cast<zip_int64_t>(text.size())) Fail(oxt, std::string("cannot read ") + kMacroModule);

  // Only the first occurrence of the marker is replaced.
  const std::size_t at = text.find(kStartScriptMarker);
  if (at == std::string::npos) return;
  text.replace(at, std::string(kStartScriptMarker).size(), MacroStringText(startScript));
  // The buffer must outlive the source until the archive is written.
  auto content = std::make_shared<std::string>(std::move(text));
  // With 0 as the last argument, libzip does not free the buffer; content holds it until this
  // function returns, after zip_close.
  zip_source_t* source = zip_source_buffer(archive.get(), content->data(), content->size(), 0);
  if (!source || zip_file_replace(archive.get(), static_cast<zip_uint64_t>(index), source, 0) != 0) {
    if (source) zip_source_free(source);
    Fail(oxt, ZipError(archive.get()));
  }
  // Released so that a successful close is not followed by a discard; on failure zip_close leaves
  // the archive open, so it is discarded here.
  zip_t* done = archive.release();
  if (zip_close(done) != 0) {
    const std::string why = ZipError(done);
    zip_discard(done);
    Fail(oxt, why);
  }
}

}  // namespace host
