// SPDX-License-Identifier: GPL-3.0-or-later
// Listing what a drawing file holds.
#include "dvp/drawing_contents.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "dvp/error.h"
#include "dxf/dxf_codepage.h"
#include "dxf/dxf_tag_reader.h"
#include "dxf/dxf_tags.h"

namespace dvp::cad {

namespace {

constexpr long kPolyfaceMesh = 64;      // POLYLINE flag
constexpr long kMeshVertexOrFace = 128; // VERTEX flag of a polyface mesh's records
constexpr long kMeshVertex = 64;        // with 128: a vertex, without: a face record

// What the listing needs of one record: its type, first name (group 2) and flags (group 70).
struct Pending {
  std::string type, name;
  long flags = 0;
  bool has_name = false, has_flags = false;
  std::string variable;   // HEADER: the variable whose value comes next
};

}  // namespace

// Reads the tags one at a time without keeping them: a drawing of millions of tags is listed in
// the memory of its file.
namespace {

// `passed` learns the byte offset of each record as it is reached (what lies before it is no
// longer read).
DrawingContents ContentsOf(std::string_view bytes, const std::function<void(std::size_t)>& passed) {
  dxf::TagReader reader(bytes);
  DrawingContents out;
  std::string version = "AC1009", codepage;
  std::vector<std::string> raw_layers;
  std::string section, table;
  bool in_mesh = false, in_header = false;
  Pending rec;

  auto finish = [&] {
    const std::string& type = rec.type;
    if (type.empty()) return;
    if (type == "SECTION") {
      section = rec.name;
      return;
    }
    if (type == "ENDSEC") {
      section.clear();
      return;
    }
    if (dxf::EqualsNoCase(section, "TABLES")) {
      if (type == "TABLE") table = rec.name;
      else if (type == "ENDTAB") table.clear();
      else if (type == "LAYER" && dxf::EqualsNoCase(table, "LAYER") && rec.has_name) raw_layers.push_back(rec.name);
      return;
    }
    if (!dxf::EqualsNoCase(section, "ENTITIES")) return;
    if (type == "VERTEX") {
      if (in_mesh && (rec.flags & kMeshVertexOrFace)) ++((rec.flags & kMeshVertex) ? out.meshVertices : out.meshFaces);
      return;
    }
    in_mesh = false;
    if (type == "SEQEND") return;
    if (type == "POLYLINE" && (rec.flags & kPolyfaceMesh)) {
      in_mesh = true;
      ++out.entities["POLYFACE"];
      return;
    }
    ++out.entities[type];
  };

  dxf::ReadTag t;
  while (reader.Next(t)) {
    if (t.code == 0) {
      finish();
      if (passed) passed(t.offset);
      rec = Pending{};
      rec.type = std::string(dxf::Trim(t.value));
      in_header = false;
      if (rec.type == "EOF") break;
      continue;
    }
    if (t.code == 2 && !rec.has_name) {
      rec.name = std::string(dxf::Trim(t.value));
      rec.has_name = true;
      in_header = rec.type == "SECTION" && dxf::EqualsNoCase(rec.name, "HEADER");
    } else if (t.code == 70 && !rec.has_flags) {
      long long v = 0;
      dxf::ParseInt(t.value, v);
      rec.flags = static_cast<long>(v);
      rec.has_flags = true;
    }
    if (!in_header) continue;
    // $ACADVER and $DWGCODEPAGE decide how names are stored.
    if (t.code == 9) {
      rec.variable = std::string(dxf::Trim(t.value));
    } else if (!rec.variable.empty()) {
      if (dxf::EqualsNoCase(rec.variable, "$ACADVER")) version = std::string(dxf::Trim(t.value));
      if (dxf::EqualsNoCase(rec.variable, "$DWGCODEPAGE")) codepage = std::string(dxf::Trim(t.value));
      rec.variable.clear();
    }
  }
  finish();
  const dxf::TextCodec codec(version, codepage);
  for (const auto& name : raw_layers) out.layers.push_back(codec.Decode(name));
  return out;
}

}  // namespace

DrawingContents DrawingContentsOf(std::string_view bytes) { return ContentsOf(bytes, {}); }

DrawingContents ReadDrawingContents(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw PlatformError("Cannot read the drawing '" + file.string() + "'", errnum::kFileNotFound);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    // Not an ordinary file, or an empty one: read what there is.
    std::string bytes;
    char chunk[1 << 16];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(fd);
        throw PlatformError("Cannot read the drawing '" + file.string() + "'", errnum::kFileNotFound);
      }
      bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return DrawingContentsOf(bytes);
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) throw PlatformError("Cannot read the drawing '" + file.string() + "'", errnum::kFileNotFound);
  // The file is read once from start to end: pages behind the reader are let go as it passes, so
  // that listing a big drawing does not hold the whole file in memory.
  ::madvise(map, size, MADV_SEQUENTIAL);
  struct Unmap {
    void* at;
    std::size_t size;
    ~Unmap() { ::munmap(at, size); }
  } unmap{map, size};
  const std::string_view bytes(static_cast<const char*>(map), size);
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::size_t released = 0;
  return ContentsOf(bytes, [&](std::size_t offset) {
    const std::size_t upto = offset / page * page;
    if (upto - released >= (std::size_t{8} << 20)) {
      ::madvise(static_cast<char*>(map) + released, upto - released, MADV_DONTNEED);
      released = upto;
    }
  });
}

}  // namespace dvp::cad
