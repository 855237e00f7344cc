// SPDX-License-Identifier: GPL-3.0-or-later
#include "dxf/dxf_drawing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>

#include "core/fs_detail.h"
#include "dvp/error.h"
#include "dvp/safe_save.h"
#include "dxf/dxf_structure.h"

namespace dvp::dxf {

namespace {

// Matches on the group code and on the value with surrounding whitespace trimmed; the comparison
// is exact and case-sensitive, so "section" does not match "SECTION".
bool Is(const Tag& t, int code, std::string_view value) {
  return t.code == code && Trim(t.value) == value;
}

// Value of the first tag with `code` in a record, or nullptr.
const Tag* Find(const Record& rec, int code) {
  for (const auto& t : rec)
    if (t.code == code) return &t;
  return nullptr;
}

// Writable twin of the lookup above. The pointer it returns points into the record's storage, so
// any insertion into that record afterwards can leave it dangling.
Tag* Find(Record& rec, int code) {
  for (auto& t : rec)
    if (t.code == code) return &t;
  return nullptr;
}

// Section name of a "0 SECTION" record, empty for other records.
std::string_view SectionName(const Record& rec) {
  // The record must start with code 0 "SECTION". Its name is the first code-2 tag anywhere in the
  // record, not only the second tag.
  if (rec.empty() || !Is(rec[0], 0, "SECTION")) return {};
  const Tag* name = Find(rec, 2);
  return name ? Trim(name->value) : std::string_view();
}

// Builds a record from (code, value) pairs in the given order, with the tag's remaining member
// left empty.
Record MakeRecord(std::initializer_list<std::pair<int, std::string>> tags) {
  Record r;
  for (const auto& [code, value] : tags) r.push_back(Tag{code, value, {}});
  return r;
}

// A handle's text (upper-case hex) without an allocation.
class HandleText {
 public:
  // std::to_chars in base 16 writes lower-case digits, which are then raised to upper case, e.g.
  // 687 gives "2af" and then "2AF". Sixteen characters hold the largest 64-bit value, and 0 gives
  // "0".
  explicit HandleText(std::uint64_t h) {
    size_ = static_cast<std::size_t>(std::to_chars(buf_, buf_ + sizeof buf_, h, 16).ptr - buf_);
    for (std::size_t i = 0; i < size_; ++i)
      if (buf_[i] >= 'a') buf_[i] = static_cast<char>(buf_[i] - 'a' + 'A');
  }
  std::string_view view() const { return {buf_, size_}; }

 private:
  char buf_[16];
  std::size_t size_;
};

// Every argument check in the Add methods ends here, so all bad input is reported under one error
// number.
[[noreturn]] void InvalidInput() { throw PlatformError("Invalid input", errnum::kInvalidCall); }

// Rejects NaN as well as positive and negative infinity.
void RequireFinite(std::span<const double> values) {
  for (double v : values)
    if (!std::isfinite(v)) InvalidInput();
}

// Text of a TEXT entity on one line: control characters in caret notation, "^" as "^ ".
std::string EscapeControls(const std::string& s) {
  std::string out;
  for (char c : s) {
    unsigned char b = static_cast<unsigned char>(c);
    if (c == '^') {
      out += "^ ";
    } else if (b < 32) {
      out += '^';
      out += static_cast<char>(b + 64);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading and indexing

Drawing Drawing::FromText(std::string_view text) { return FromBytes(std::string(text)); }

// The order matters. EnsureStructure inserts records and shifts positions, and Index then stores
// record positions, so indexing first would leave them stale.
Drawing Drawing::FromBytes(std::string bytes) {
  Drawing d;
  d.file_ = ReadDrawing(std::move(bytes));
  d.EnsureStructure();
  d.Index();
  return d;
}

// Opening at the end (ios::ate) lets tellg report the file size, so the whole file is read in one
// call.
Drawing Drawing::Load(const std::filesystem::path& file) {
  std::string bytes;
  {
    // Cleared so that an errno left over from earlier calls is not taken as the reason for this
    // failure. When the stream sets no errno, the failure is treated as a missing file.
    errno = 0;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
      // A drawing that is there but may not be read is no missing drawing.
      const int err = errno;
      if (err == 0 || err == ENOENT) throw PlatformError("File not found", errnum::kFileNotFound);
      throw PlatformError("Cannot open the drawing '" + file.string() + "': " + SystemReason(err),
                          err == EACCES || err == EPERM ? errnum::kPermissionDenied : errnum::kAutomation);
    }
    // Zero or -1 here means the size is unknown, as with pipes. In that case the branch below
    // copies the stream buffer instead.
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size > 0) {
      bytes.resize(static_cast<std::size_t>(size));
      in.read(bytes.data(), size);
    } else {   // a size that is not known ahead (a pipe, a special file): read to the end
      std::ostringstream buf;
      buf << in.rdbuf();
      bytes = buf.str();
    }
    // Also catches a short read, where fewer bytes arrived than the size reported earlier.
    if (in.bad() || (size > 0 && in.gcount() != size))
      throw PlatformError("Cannot read the drawing '" + file.string() + "'", errnum::kAutomation);
  }
  // Parse errors are rethrown with the path added, keeping the original error number.
  try {
    return FromBytes(std::move(bytes));
  } catch (const PlatformError& e) {
    throw PlatformError("Cannot open the drawing '" + file.string() + "': " + e.description(), e.number());
  }
}

// Guarantees that a HEADER section, a TABLES section holding a LAYER table, and an ENTITIES
// section exist, creating empty ones where missing, so that Index and WriteTo always find
// somewhere to put new layers and entities.
void Drawing::EnsureStructure() {
  auto& recs = file_.records;
  // Returns the position of the first SECTION record whose name matches, ignoring case.
  auto find_section = [&](std::string_view name) -> std::optional<size_t> {
    for (size_t i = 0; i < recs.size(); ++i)
      if (EqualsNoCase(SectionName(recs[i]), name)) return i;
    return std::nullopt;
  };
  // Returns the position of the next ENDSEC after start, or recs.size() when the section is never
  // closed.
  auto section_end = [&](size_t start) {
    size_t i = start + 1;
    while (i < recs.size() && !Is(recs[i][0], 0, "ENDSEC")) ++i;
    return i;
  };
  // Appends an EOF record when the file has none and returns its position.
  auto eof_index = [&] {
    for (size_t i = 0; i < recs.size(); ++i)
      if (Is(recs[i][0], 0, "EOF")) return i;
    recs.push_back(MakeRecord({{0, "EOF"}}));
    return recs.size() - 1;
  };

  // A drawing without a header gets one at the very front, declaring the oldest layout, AC1009.
  if (!find_section("HEADER")) {
    recs.insert(recs.begin(), {MakeRecord({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}}),
                               MakeRecord({{0, "ENDSEC"}})});
  }
  // Version decides the layout of what has to be created below.
  {
    // When $ACADVER appears more than once, the last one wins, because the loop does not stop at
    // the first match.
    const Record& h = recs[*find_section("HEADER")];
    for (size_t i = 0; i + 1 < h.size(); ++i)
      if (h[i].code == 9 && EqualsNoCase(Trim(h[i].value), "$ACADVER"))
        version_ = std::string(Trim(h[i + 1].value));
  }
  // Plain string comparison is enough because versions are "AC" plus four digits, e.g. "AC1015" >=
  // "AC1012" holds and "AC1009" >= "AC1012" does not.
  const bool modern = version_ >= "AC1012";
  // Builds an empty LAYER table. For modern versions it carries an owner and a subclass marker;
  // older versions get only the name and the count 0.
  auto layer_table = [&] {
    std::vector<Record> t;
    if (modern) {
      t.push_back(MakeRecord({{0, "TABLE"}, {2, "LAYER"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "0"}}));
    } else {
      t.push_back(MakeRecord({{0, "TABLE"}, {2, "LAYER"}, {70, "0"}}));
    }
    t.push_back(MakeRecord({{0, "ENDTAB"}}));
    return t;
  };

  // The new TABLES section goes after HEADER, or after CLASSES when that exists. std::min keeps
  // the insert point in range when the preceding section has no ENDSEC, since section_end then
  // returns recs.size() and +1 would overshoot.
  if (!find_section("TABLES")) {
    std::vector<Record> sec{MakeRecord({{0, "SECTION"}, {2, "TABLES"}})};
    for (auto& r : layer_table()) sec.push_back(std::move(r));
    sec.push_back(MakeRecord({{0, "ENDSEC"}}));
    size_t at = section_end(*find_section("HEADER")) + 1;
    if (auto classes = find_section("CLASSES")) at = section_end(*classes) + 1;
    recs.insert(recs.begin() + static_cast<std::ptrdiff_t>(std::min(at, recs.size())),
                sec.begin(), sec.end());
  } else {
    // Only TABLE records between the section start and its ENDSEC count as LAYER tables.
    size_t start = *find_section("TABLES"), end = section_end(start);
    bool has_layer = false;
    for (size_t i = start; i < end; ++i)
      has_layer = has_layer || (Is(recs[i][0], 0, "TABLE") && Find(recs[i], 2) &&
                                EqualsNoCase(Trim(Find(recs[i], 2)->value), "LAYER"));
    if (!has_layer) {
      auto t = layer_table();
      // Inserted at the section's ENDSEC, which therefore stays last in TABLES. Without an ENDSEC
      // the table is appended at the end.
      recs.insert(recs.begin() + static_cast<std::ptrdiff_t>(end), t.begin(), t.end());
    }
  }
  // ENTITIES is placed before OBJECTS when that exists, otherwise before EOF.
  if (!find_section("ENTITIES")) {
    size_t at = find_section("OBJECTS").value_or(eof_index());
    recs.insert(recs.begin() + static_cast<std::ptrdiff_t>(at),
                {MakeRecord({{0, "SECTION"}, {2, "ENTITIES"}}), MakeRecord({{0, "ENDSEC"}})});
  }
}

// One pass records where the header, the LAYER table and its ENDTAB, the end of ENTITIES and each
// layer live. It also finds the model-space handle and the highest handle in use, then derives
// version, text codec, handle ranges and the defaults for new layers.
void Drawing::Index() {
  auto& recs = file_.records;
  std::string current_section, current_table;
  std::uint64_t max_handle = 0;
  std::optional<size_t> layer_zero;
  for (size_t i = 0; i < recs.size(); ++i) {
    const Record& r = recs[i];
    std::string_view type = Trim(r[0].value);
    // The header record is skipped in the handle scan because the value of its $HANDSEED uses code
    // 5.
    bool header = EqualsNoCase(SectionName(r), "HEADER");   // $HANDSEED is no handle in use
    for (const auto& t : r) {
      std::uint64_t h;
      if ((t.code == 5 || t.code == 105) && !header && ParseHandle(t.value, h))
        max_handle = std::max(max_handle, h);
    }
    // Only records that start with code 0 take part in tracking sections and tables.
    if (r[0].code != 0) continue;
    if (type == "SECTION") {
      current_section = std::string(SectionName(r));
      // Upper-cased so that the comparisons below ignore case.
      for (auto& c : current_section) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // All header variables are tags inside this single SECTION record, which is the record
      // Variable and SetVariable search.
      if (current_section == "HEADER") header_rec_ = i;
      continue;
    }
    if (type == "ENDSEC") {
      // WriteTo emits new entities just before this ENDSEC.
      if (current_section == "ENTITIES") entities_end_rec_ = i;
      current_section.clear();
      continue;
    }
    if (current_section != "TABLES") continue;
    if (type == "TABLE") {
      const Tag* name = Find(r, 2);
      current_table = name ? std::string(Trim(name->value)) : "";
      for (auto& c : current_table) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (current_table == "LAYER") {
        // The table's own handle becomes the 330 owner of layers added later.
        layer_head_rec_ = i;
        const Tag* h = Find(r, 5);
        layer_table_handle_ = h ? std::string(Trim(h->value)) : "";
      }
      continue;
    }
    if (type == "ENDTAB") {
      // WriteTo emits added layers just before this ENDTAB.
      if (current_table == "LAYER") layer_end_rec_ = i;
      current_table.clear();
      continue;
    }
    if (current_table == "LAYER" && type == "LAYER") {
      // File layers refer to positions in file_.records; added layers refer to positions in
      // added_layers_.
      layers_.push_back({false, i});
      const Tag* name = Find(r, 2);
      // The name must be exactly "0", untrimmed of case; this layer serves as the template for new
      // layers.
      if (name && Trim(name->value) == "0") layer_zero = i;
    }
    // The *Model_Space handle becomes the 330 owner of every new entity. When it is empty, no
    // owner tag is written.
    if (current_table == "BLOCK_RECORD" && type == "BLOCK_RECORD") {
      const Tag* name = Find(r, 2);
      const Tag* h = Find(r, 5);
      if (name && h && EqualsNoCase(Trim(name->value), "*Model_Space"))
        model_space_ = std::string(Trim(h->value));
    }
  }

  auto header_value = [&](std::string_view name) { return Variable(name).value_or(""); };
  // Read again from the header record found above; a file without $ACADVER is treated as AC1009.
  version_ = std::string(Trim(header_value("ACADVER")));
  if (version_.empty()) version_ = "AC1009";
  codec_ = TextCodec(version_, header_value("DWGCODEPAGE"));
  // AC1012 and later get owner (330) and subclass (100) tags in everything written.
  subclasses_ = version_ >= "AC1012";
  std::uint64_t seed = 0;
  bool has_seed = ParseHandle(header_value("HANDSEED"), seed);
  // Handles are written if the format requires them, if a seed parses, or if the file already uses
  // any.
  handles_ = subclasses_ || has_seed || max_handle > 0;
  // New handles come after the seed and every handle in use. When a seed near the top of the
  // handle space leaves too few there, they come from the free range between the highest handle
  // in use and the seed, which the seed written back still lies above.
  const std::uint64_t above_used = max_handle == kLastHandle ? kLastHandle : max_handle + 1;
  // Example: seed 0x100 with 0x2AF the highest handle in use gives a next handle of 0x2B0 and an
  // empty spare range. A seed of kLastHandle with 0x50 in use gives a spare range from 0x51 up to
  // the seed.
  next_handle_ = std::max({seed, above_used, std::uint64_t{1}});
  spare_next_ = std::max(above_used, std::uint64_t{1});
  spare_end_ = seed;
  // Refused only when the main range is exhausted and the spare range is empty.
  if (handles_ && next_handle_ == kLastHandle && spare_next_ >= spare_end_)
    throw PlatformError("Invalid DXF file: no handle is free for new objects ($HANDSEED " +
                            FormatHandle(seed) + ", highest handle in use " + FormatHandle(max_handle) + ")",
                        errnum::kInvalidCall);

  // New layers copy the linetype and plot style of layer "0", or of the first layer in the file
  // when there is no layer "0".
  const Record* template_layer = layer_zero ? &recs[*layer_zero] : layers_.empty() ? nullptr : &recs[layers_[0].index];
  if (template_layer) {
    if (const Tag* lt = Find(*template_layer, 6)) new_layer_linetype_ = lt->value;
    if (const Tag* ps = Find(*template_layer, 390)) plot_style_ = ps->value;
  } else if (!subclasses_) {
    // With no layer to copy and an old format, new layers still get a linetype.
    new_layer_linetype_ = "CONTINUOUS";
  }
}

// ---------------------------------------------------------------------------------------------
// Header variables

std::optional<std::string> Drawing::Variable(std::string_view name) const {
  // The name is given without "$" and matched ignoring case. The value is returned raw and
  // untrimmed. A name followed directly by another name yields an empty string, and a name that is
  // the record's last tag is not found.
  const Record& h = file_.records[header_rec_];
  for (size_t i = 0; i + 1 < h.size(); ++i) {
    if (h[i].code != 9) continue;
    std::string_view v = Trim(h[i].value);
    if (v.size() == name.size() + 1 && v[0] == '$' && EqualsNoCase(v.substr(1), name))
      return h[i + 1].code == 9 ? std::string() : h[i + 1].value.str();
  }
  return std::nullopt;
}

// Replaces the value of an existing variable in place, changing its group code to `code`; an
// unknown variable is appended at the end of the header record.
void Drawing::SetVariable(std::string_view name, int code, std::string raw_value) {
  Record& h = file_.records[header_rec_];
  for (size_t i = 0; i + 1 < h.size(); ++i) {
    if (h[i].code != 9) continue;
    std::string_view v = Trim(h[i].value);
    if (v.size() == name.size() + 1 && v[0] == '$' && EqualsNoCase(v.substr(1), name)) {
      Tag& value = h[i + 1];
      if (value.code == 9) {   // a name without a value: give it one
        h.insert(h.begin() + static_cast<std::ptrdiff_t>(i + 1), Tag{code, std::move(raw_value), {}});
      } else {
        // The stored raw_code belongs to the old code, so it is cleared when the code changes.
        if (value.code != code) value.raw_code.clear();
        value.code = code;
        value.value = std::move(raw_value);
      }
      return;
    }
  }
  h.push_back(Tag{9, "$" + std::string(name), {}});
  h.push_back(Tag{code, std::move(raw_value), {}});
}

std::string Drawing::Version() const { return version_; }

// ---------------------------------------------------------------------------------------------
// Layers

Record& Drawing::LayerRecord(size_t i) {
  // layers_.at throws std::out_of_range for a bad index, for both file layers and added ones.
  const LayerRef& ref = layers_.at(i);
  return ref.added ? added_layers_[ref.index] : file_.records[ref.index];
}

const Record& Drawing::LayerRecord(size_t i) const {
  const LayerRef& ref = layers_.at(i);
  return ref.added ? added_layers_[ref.index] : file_.records[ref.index];
}

// The name is decoded from the file's code page to UTF-8; a layer without a code-2 tag has an
// empty name.
std::string Drawing::LayerName(size_t i) const {
  const Tag* name = Find(LayerRecord(i), 2);
  return name ? codec_.Decode(name->value) : std::string();
}

// A linear scan comparing decoded names while ignoring case.
std::optional<size_t> Drawing::FindLayer(std::string_view utf8_name) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (EqualsNoCase(LayerName(i), utf8_name)) return i;
  return std::nullopt;
}

// A name that already exists, ignoring case, returns that layer without consuming a handle. A new
// layer is kept outside file_.records until WriteTo emits it.
size_t Drawing::AddLayer(std::string_view utf8_name) {
  if (auto existing = FindLayer(utf8_name)) return *existing;
  std::string name = codec_.Encode(utf8_name);
  Record r;
  auto add = [&](int code, std::string value) { r.push_back(Tag{code, std::move(value), {}}); };
  add(0, "LAYER");
  if (handles_) add(5, FormatHandle(TakeHandles(1)));
  if (subclasses_) {
    if (!layer_table_handle_.empty()) add(330, layer_table_handle_);
    add(100, "AcDbSymbolTableRecord");
    add(100, "AcDbLayerTableRecord");
  }
  add(2, name);
  add(70, "0");
  // New layers start with colour number 7 and the template layer's linetype.
  add(62, "7");
  add(6, new_layer_linetype_);
  if (version_ >= "AC1015") {
    add(370, "-3");
    if (!plot_style_.empty()) add(390, plot_style_);
  }
  added_layers_.push_back(std::move(r));
  layers_.push_back({true, added_layers_.size() - 1});
  return layers_.size() - 1;
}

// Always sets the palette number and, from AC1018 on, also the exact RGB in group 420.
void Drawing::SetLayerColor(size_t i, int red, int green, int blue) {
  Record& r = LayerRecord(i);
  int aci = NearestColorIndex(red, green, blue);
  Tag* c = Find(r, 62);
  size_t color_pos;
  if (c) {
    long long old = 7;
    ParseInt(c->value, old);
    // Example: an old value of "-5" and pure red (palette number 1) give "-1".
    c->value = std::to_string(old < 0 ? -aci : aci);   // a negative number keeps the layer off
    // The position is taken before anything is inserted, because an insertion could move the
    // record's storage under the pointer.
    color_pos = static_cast<size_t>(c - r.data());
  } else {
    // The new 62 tag goes after the last name (2) or flags (70) tag, or right after the type tag
    // when neither exists.
    size_t after = 1;
    for (size_t k = 0; k < r.size(); ++k)
      if (r[k].code == 2 || r[k].code == 70) after = k + 1;
    r.insert(r.begin() + static_cast<std::ptrdiff_t>(after), Tag{62, std::to_string(aci), {}});
    color_pos = after;
  }
  if (version_ < "AC1018") return;   // no true colour before the 2004 format
  // Example: (255, 128, 0) gives 16711680 + 32768 + 0 = 16744448.
  std::string rgb = std::to_string((red << 16) | (green << 8) | blue);
  if (Tag* t = Find(r, 420)) {
    t->value = rgb;
  } else {
    // A new 420 tag goes directly after the 62 tag.
    r.insert(r.begin() + static_cast<std::ptrdiff_t>(color_pos + 1), Tag{420, rgb, {}});
  }
}

// Only the low 24 bits are kept, which is the packed RGB.
std::optional<std::uint32_t> Drawing::LayerTrueColor(size_t i) const {
  const Tag* t = Find(LayerRecord(i), 420);
  long long v;
  if (!t || !ParseInt(t->value, v)) return std::nullopt;
  return static_cast<std::uint32_t>(v & 0xFFFFFF);
}

// A layer without a 62 tag reads as 7. A negative value is returned as it stands.
int Drawing::LayerColorIndex(size_t i) const {
  const Tag* t = Find(LayerRecord(i), 62);
  long long v = 7;
  if (t) ParseInt(t->value, v);
  return static_cast<int>(v);
}

// Missing or blank $CLAYER means layer "0".
std::string Drawing::ActiveLayerName() const {
  auto v = Variable("CLAYER");
  return v && !Trim(*v).empty() ? codec_.Decode(*v) : "0";
}

// The raw, still encoded name is stored with group code 8, so no re-encoding takes place.
void Drawing::SetActiveLayer(size_t i) {
  const Tag* name = Find(LayerRecord(i), 2);
  SetVariable("CLAYER", 8, name ? name->value.str() : "0");
}

// ---------------------------------------------------------------------------------------------
// Entities

std::uint64_t Drawing::TakeHandles(std::uint64_t n) {
  // The seed written back (next_handle_) must stay above every handle, so it may reach
  // kLastHandle but never wrap.
  if (n <= kLastHandle - next_handle_) {
    // The test is written as a subtraction so that it cannot overflow. Example: with the next
    // handle at kLastHandle - 3 and n = 5, this range is refused and the spare range is tried.
    std::uint64_t first = next_handle_;
    next_handle_ += n;
    return first;
  }
  // Spare handles stay below spare_end_, the old seed, so the seed written back remains above
  // them.
  if (spare_next_ < spare_end_ && n <= spare_end_ - spare_next_) {
    std::uint64_t first = spare_next_;
    spare_next_ += n;
    return first;
  }
  throw PlatformError("The drawing has no free handles left for " + std::to_string(n) + " new objects",
                      errnum::kInvalidCall);
}

// Reserves `handles` consecutive handles, the first of which belongs to the entity itself. The
// layer is taken raw from $CLAYER, so it is already in file encoding. Callers fill the returned
// entry immediately.
Drawing::NewEntity& Drawing::NewOnActiveLayer(NewEntity::Kind kind, std::uint64_t handles) {
  NewEntity e;
  e.kind = kind;
  e.handle = TakeHandles(handles);
  auto layer = Variable("CLAYER");
  e.layer = layer && !Trim(*layer).empty() ? *layer : "0";
  added_entities_.push_back(std::move(e));
  return added_entities_.back();
}

std::uint64_t Drawing::AddPoint(const std::array<double, 3>& p) {
  RequireFinite(p);
  NewEntity& e = NewOnActiveLayer(NewEntity::Kind::Point, 1);
  e.xyz.assign(p.begin(), p.end());
  return e.handle;
}

// At least two points are needed. Handles go to the polyline, each VERTEX and the SEQEND, e.g. 4
// points take 6 handles.
std::uint64_t Drawing::Add3DPolyline(const std::vector<double>& xyz) {
  if (xyz.size() % 3 != 0 || xyz.size() < 6) InvalidInput();
  RequireFinite(xyz);
  NewEntity& e = NewOnActiveLayer(NewEntity::Kind::Polyline3d, xyz.size() / 3 + 2);
  e.xyz = xyz;
  return e.handle;
}

// A height of 0 is accepted; only negative or non-finite heights are refused.
std::uint64_t Drawing::AddText(std::string_view utf8_text, const std::array<double, 3>& at,
                               double height) {
  RequireFinite(at);
  if (!std::isfinite(height) || height < 0) InvalidInput();
  NewEntity& e = NewOnActiveLayer(NewEntity::Kind::Text, 1);
  e.xyz.assign(at.begin(), at.end());
  e.height = height;
  e.text = codec_.Encode(EscapeControls(std::string(utf8_text)));
  return e.handle;
}

// Face corners are 1-based vertex numbers and may be negative, so the check uses the absolute
// value. Handles go to the polyline, every vertex, every face and the SEQEND, e.g. 8 vertices and
// 6 faces take 16.
std::uint64_t Drawing::AddPolyfaceMesh(const std::vector<double>& xyz,
                                       const std::vector<std::int16_t>& faces) {
  if (xyz.empty() || xyz.size() % 3 != 0 || faces.empty() || faces.size() % 4 != 0) InvalidInput();
  RequireFinite(xyz);
  const long vertices = static_cast<long>(xyz.size() / 3);
  for (size_t f = 0; f < faces.size(); f += 4) {
    for (size_t k = 0; k < 4; ++k) {
      long idx = std::labs(static_cast<long>(faces[f + k]));
      if (idx > vertices || (idx == 0 && k < 3)) InvalidInput();   // corner 4 may be unused (0)
    }
  }
  NewEntity& e = NewOnActiveLayer(NewEntity::Kind::Polyface, xyz.size() / 3 + faces.size() / 4 + 2);
  e.xyz = xyz;
  e.faces = faces;
  return e.handle;
}

// Twelve values, the x, y, z of the four corners in order.
std::uint64_t Drawing::Add3DFace(const std::array<double, 12>& corners) {
  RequireFinite(corners);
  NewEntity& e = NewOnActiveLayer(NewEntity::Kind::Face3d, 1);
  e.xyz.assign(corners.begin(), corners.end());
  return e.handle;
}

// xy holds x, y pairs with at least two points. Example: 3 points take 1 handle in lightweight
// form and 5 otherwise.
std::uint64_t Drawing::Add2DPolyline(const std::vector<double>& xy, double elevation, bool closed) {
  if (xy.size() % 2 != 0 || xy.size() < 4 || !std::isfinite(elevation)) InvalidInput();
  RequireFinite(xy);
  // A lightweight polyline is one record; the older form has a VERTEX per point and a SEQEND.
  NewEntity& e = NewOnActiveLayer(NewEntity::Kind::Polyline2d, Lightweight() ? 1 : xy.size() / 2 + 2);
  e.xyz = xy;
  e.elevation = elevation;
  e.closed = closed;
  return e.handle;
}

// Rotation is taken in radians and turned into degrees only when written.
std::uint64_t Drawing::AddMiddleText(std::string_view utf8_text, const std::array<double, 3>& middle, double height,
                                     double rotation) {
  RequireFinite(middle);
  if (!std::isfinite(height) || height < 0 || !std::isfinite(rotation)) InvalidInput();
  NewEntity& e = NewOnActiveLayer(NewEntity::Kind::MiddleText, 1);
  e.xyz.assign(middle.begin(), middle.end());
  e.height = height;
  e.rotation = rotation;
  e.text = codec_.Encode(EscapeControls(std::string(utf8_text)));
  return e.handle;
}

// ---------------------------------------------------------------------------------------------
// Writing

void Drawing::WriteEntityHead(TagWriter& w, const char* type, std::uint64_t handle, std::string_view owner,
                              const std::string& layer, const char* subclass) const {
  // Writes tags in the order type, handle, owner, AcDbEntity, layer, subclass. Handle and subclass
  // tags follow the file's format.
  w.Text(0, type);
  if (handles_) w.Text(5, HandleText(handle).view());
  if (subclasses_) {
    if (!owner.empty()) w.Text(330, owner);
    w.Text(100, "AcDbEntity");
  }
  w.Text(8, layer);
  if (subclasses_ && subclass) w.Text(100, subclass);
}

void Drawing::WriteEntity(TagWriter& w, const NewEntity& e) const {
  // x goes to the given code, y to code+10 and z to code+20, e.g. 10/20/30 or 11/21/31.
  auto point = [&](int code, const double* p) {
    w.Real(code, p[0]);
    w.Real(code + 10, p[1]);
    w.Real(code + 20, p[2]);
  };
  const double origin[3] = {0, 0, 0};
  switch (e.kind) {
    case NewEntity::Kind::Point:
      WriteEntityHead(w, "POINT", e.handle, model_space_, e.layer, "AcDbPoint");
      point(10, e.xyz.data());
      return;
    case NewEntity::Kind::Text:
      WriteEntityHead(w, "TEXT", e.handle, model_space_, e.layer, "AcDbText");
      point(10, e.xyz.data());
      w.Real(40, e.height);
      w.Text(1, e.text);
      // AcDbText appears a second time, after the text value.
      if (subclasses_) w.Text(100, "AcDbText");
      return;
    case NewEntity::Kind::MiddleText: {
      constexpr double kDegreesPerRadian = 57.29577951308232;
      WriteEntityHead(w, "TEXT", e.handle, model_space_, e.layer, "AcDbText");
      point(10, e.xyz.data());   // the program puts the insertion point where the alignment needs it
      w.Real(40, e.height);
      w.Text(1, e.text);
      // A rotation of 0 is left out.
      if (e.rotation != 0) w.Real(50, e.rotation * kDegreesPerRadian);
      w.Int(72, 1);              // centre
      // The alignment point repeats the insertion point.
      point(11, e.xyz.data());
      if (subclasses_) w.Text(100, "AcDbText");
      w.Int(73, 2);              // middle
      return;
    }
    case NewEntity::Kind::Face3d:
      WriteEntityHead(w, "3DFACE", e.handle, model_space_, e.layer, "AcDbFace");
      // The four corners go to codes 10 through 13.
      for (int k = 0; k < 4; ++k) point(10 + k, &e.xyz[3 * static_cast<size_t>(k)]);
      return;
    case NewEntity::Kind::Polyline2d: {
      const size_t nv = e.xyz.size() / 2;
      // This must give the same answer as when the entity was added, because that choice decided
      // how many handles were reserved.
      if (Lightweight()) {
        WriteEntityHead(w, "LWPOLYLINE", e.handle, model_space_, e.layer, "AcDbPolyline");
        w.Int(90, static_cast<long long>(nv));
        w.Int(70, e.closed ? 1 : 0);
        w.Real(38, e.elevation);
        for (size_t v = 0; v < nv; ++v) {
          w.Real(10, e.xyz[2 * v]);
          w.Real(20, e.xyz[2 * v + 1]);
        }
        return;
      }
      // Every VERTEX and the SEQEND name the polyline's handle as their owner.
      const HandleText owner(e.handle);
      const double at[3] = {0, 0, e.elevation};
      WriteEntityHead(w, "POLYLINE", e.handle, model_space_, e.layer, "AcDb2dPolyline");
      w.Int(66, 1);
      point(10, at);
      w.Int(70, e.closed ? 1 : 0);
      // Vertices take the reserved handles after the polyline's, so the SEQEND gets handle +
      // points + 1, the last of the points + 2 reserved.
      std::uint64_t h = e.handle + 1;
      for (size_t v = 0; v < nv; ++v) {
        WriteEntityHead(w, "VERTEX", h++, owner.view(), e.layer, "AcDbVertex");
        if (subclasses_) w.Text(100, "AcDb2dVertex");
        const double p[3] = {e.xyz[2 * v], e.xyz[2 * v + 1], e.elevation};
        point(10, p);
        w.Int(70, 0);
      }
      WriteEntityHead(w, "SEQEND", h, owner.view(), e.layer, nullptr);
      return;
    }
    case NewEntity::Kind::Polyline3d:
    case NewEntity::Kind::Polyface: {
      const bool mesh = e.kind == NewEntity::Kind::Polyface;
      const size_t nv = e.xyz.size() / 3, nf = e.faces.size() / 4;
      const HandleText owner(e.handle);
      WriteEntityHead(w, "POLYLINE", e.handle, model_space_, e.layer, mesh ? "AcDbPolyFaceMesh" : "AcDb3dPolyline");
      w.Int(66, 1);
      point(10, origin);
      w.Int(70, mesh ? 64 : 8);
      if (mesh) {
        // The true counts, also above 32767: readers take the mesh from the VERTEX records. A
        // binary file's 16-bit field holds at most 32767.
        const auto count = [&](size_t n) {
          return static_cast<long long>(w.binary() ? std::min<size_t>(n, 32767) : n);
        };
        w.Int(71, count(nv));
        w.Int(72, count(nf));
      }
      std::uint64_t h = e.handle + 1;
      for (size_t v = 0; v < nv; ++v) {
        WriteEntityHead(w, "VERTEX", h++, owner.view(), e.layer, "AcDbVertex");
        if (subclasses_) w.Text(100, mesh ? "AcDbPolyFaceMeshVertex" : "AcDb3dPolylineVertex");
        point(10, &e.xyz[3 * v]);
        w.Int(70, mesh ? 192 : 32);
      }
      for (size_t f = 0; f < nf; ++f) {
        WriteEntityHead(w, "VERTEX", h++, owner.view(), e.layer, "AcDbFaceRecord");
        point(10, origin);
        w.Int(70, 128);
        for (int k = 0; k < 4; ++k) {
          std::int16_t idx = e.faces[4 * f + static_cast<size_t>(k)];
          // A zero fourth corner is left out, which makes the face a triangle.
          if (k == 3 && idx == 0) break;
          // Corners go to codes 71 to 74 with their sign kept.
          w.Int(71 + k, idx);
        }
      }
      // Example: 8 vertices and 6 faces put the SEQEND at handle + 15, the last of the 16
      // reserved.
      WriteEntityHead(w, "SEQEND", h, owner.view(), e.layer, nullptr);
      return;
    }
  }
}

// WriteTo changes file_ itself: the seed and the layer count are stored back. Calling it again
// writes the same values.
void Drawing::WriteTo(TagWriter& w) {
  if (handles_ && (!added_layers_.empty() || !added_entities_.empty() || !file_.mended.empty()))
    SetVariable("HANDSEED", 5, FormatHandle(next_handle_));
  if (!added_layers_.empty()) {
    Record& head = file_.records[layer_head_rec_];
    long long count = 0;
    Tag* max_entries = nullptr;
    for (auto& t : head)
      if (t.code == 70) max_entries = &t;
    if (max_entries) ParseInt(max_entries->value, count);
    // The table's count is raised, never lowered, e.g. 3 recorded with 5 layers now present gives
    // "5".
    std::string value = std::to_string(std::max<long long>(count, static_cast<long long>(layers_.size())));
    if (max_entries) {
      max_entries->value = value;
    } else {
      head.push_back(Tag{70, value, {}});
    }
  }

  w.Start();
  const auto& recs = file_.records;
  for (size_t i = 0; i < recs.size(); ++i) {
    // Added layers go out only when the recorded ENDTAB comes after the LAYER table's head record.
    if (i == layer_end_rec_ && layer_end_rec_ > layer_head_rec_)
      for (const auto& r : added_layers_)
        for (const auto& t : r) w.Write(t);
    if (i == entities_end_rec_)
      for (const auto& e : added_entities_) WriteEntity(w, e);
    for (const auto& t : recs[i]) w.Write(t);
  }
  // Hands over the file's trailer and its final-newline flag so that the file's ending is written
  // back as it was read.
  w.Finish(file_.trailer, file_.no_final_eol);
}

// The reserve is only a capacity estimate of 64 bytes per record and 160 per new entity.
std::string Drawing::ToText() {
  TagWriter w(file_);
  w.text().reserve(file_.records.size() * 64 + added_entities_.size() * 160);
  WriteTo(w);
  return std::move(w.text());
}

// SaveFileWith supplies the temporary path. The writer streams each piece straight to the
// descriptor, and on any exception the descriptor is closed before rethrowing.
void Drawing::SaveTo(const std::filesystem::path& file) {
  // Builds the error with the system message, taking the number from detail::FileError.
  auto failed = [&](int err) {
    return PlatformError("Cannot save the drawing '" + file.string() + "': " + std::strerror(err),
                         detail::FileError(err).number());
  };
  fs::SaveFileWith(
      file,
      [&](const std::filesystem::path& temporary) {
        // Opened without O_CREAT, so the temporary file must already exist when this callback
        // runs.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) throw failed(errno);
        try {
          TagWriter w(file_, [&](std::string_view piece) {
            if (const int err = detail::WriteFully(fd, piece)) throw failed(err);
          });
          WriteTo(w);
        } catch (...) {
          ::close(fd);
          throw;
        }
        // A failing close is reported too, since buffered data may be lost there.
        if (::close(fd) != 0) throw failed(errno);
      },
      DrawingSave());
}

// Default save options, except that `what` is set to "the drawing".
fs::SaveOptions DrawingSave() {
  fs::SaveOptions o;
  o.what = "the drawing";
  return o;
}

}  // namespace dvp::dxf
