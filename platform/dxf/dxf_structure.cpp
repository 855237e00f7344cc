// SPDX-License-Identifier: GPL-3.0-or-later
// Sections and tables that open and close in order, an EOF at the end, and the two faults that
// are mended rather than refused.
#include "dxf/dxf_structure.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "dvp/ascii.h"
#include "dvp/error.h"
#include "dxf/dxf_binary.h"

namespace dvp::dxf {

namespace {

// An open SECTION or TABLE: its name and where its "0" tag is.
struct Open {
  std::string name;
  std::size_t at = 0;   // line or byte
  bool open = false;
};

// A TABLE head to put before record `before`.
struct Head {
  std::size_t before = 0;
  Record record;
};

std::string NameOf(const Record& rec) {
  for (const auto& t : rec)
    if (t.code == 2) return std::string(Trim(t.value));
  return "";
}

std::string Named(const Open& o, const char* kind, const std::string& where) {
  return (o.name.empty() ? std::string("unnamed") : o.name) + " " + kind + " (" + where + ")";
}

[[noreturn]] void Broken(const std::string& what) {
  throw PlatformError("Invalid DXF file: " + what, errnum::kInvalidCall);
}

// Where each record starts: its line in an ASCII file (each tag takes two), its byte in a binary one.
class Positions {
 public:
  explicit Positions(const TagFile& f)
      : form_(f.form), at_(f.form == Form::Ascii ? 1 : (f.bom ? 3 : 0) + kBinarySentinel.size()) {}
  std::size_t Here() const { return at_; }
  std::string Text(std::size_t at) const { return (form_ == Form::Ascii ? "line " : "byte ") + std::to_string(at); }
  void Pass(const Record& rec) {
    if (form_ == Form::Ascii) {
      at_ += 2 * rec.size();
      return;
    }
    for (const Tag& t : rec) at_ += BinaryTagSize(form_ == Form::BinaryR12, t.code, t.value, t.raw_code);
  }

 private:
  Form form_;
  std::size_t at_;
};

std::uint64_t HighestHandle(const TagFile& file) {
  std::uint64_t top = 0;
  for (const Record& rec : file.records) {
    if (!rec.empty() && rec[0].code == 0 && Trim(rec[0].value) == "SECTION" && EqualsNoCase(NameOf(rec), "HEADER"))
      continue;   // $HANDSEED is no handle in use
    for (const Tag& t : rec) {
      std::uint64_t h = 0;
      if ((t.code == 5 || t.code == 105) && ParseHandle(t.value, h)) top = std::max(top, h);
    }
  }
  return top;
}

bool HandleInUse(const TagFile& file, std::uint64_t wanted) {
  for (const Record& rec : file.records)
    for (const Tag& t : rec) {
      std::uint64_t h = 0;
      if ((t.code == 5 || t.code == 105) && ParseHandle(t.value, h) && h == wanted) return true;
    }
  return false;
}

// The TABLE head that the entries [first, last) lack, or an empty record when they are not all of
// one kind (`kinds` then names them).
Record HeadFor(const TagFile& file, std::size_t first, std::size_t last, std::string& kinds) {
  std::set<std::string> types;
  std::set<std::string> owners;
  bool modern = false;
  for (std::size_t i = first; i < last; ++i) {
    const Record& rec = file.records[i];
    types.insert(std::string(Trim(rec[0].value)));
    std::string owner;
    for (const Tag& t : rec) {
      if (t.code == 330 && owner.empty()) owner = std::string(Trim(t.value));
      if (t.code == 100 || t.code == 330) modern = true;
    }
    owners.insert(owner);
  }
  if (types.size() != 1) {
    for (const auto& t : types) kinds += (kinds.empty() ? "" : ", ") + t;
    return {};
  }
  Record head;
  head.push_back(Tag{0, "TABLE", {}});
  head.push_back(Tag{2, *types.begin(), {}});
  if (modern) {
    // The handle the entries name as their owner, when they agree and nothing else has it.
    std::uint64_t h = 0;
    std::string handle;
    if (owners.size() == 1 && ParseHandle(*owners.begin(), h) && h != 0 && !HandleInUse(file, h)) {
      handle = *owners.begin();
    } else {
      const std::uint64_t top = HighestHandle(file);
      if (top < std::numeric_limits<std::uint64_t>::max()) handle = FormatHandle(top + 1);
    }
    if (!handle.empty()) head.push_back(Tag{5, handle, {}});
    head.push_back(Tag{330, "0", {}});
    head.push_back(Tag{100, "AcDbSymbolTable", {}});
  }
  head.push_back(Tag{70, std::to_string(last - first), {}});
  return head;
}

// Puts the heads in and leaves the dropped records out; the tags that followed a dropped
// record's "0" tag stay where they were, with the record before it.
void Apply(TagFile& file, const std::vector<std::size_t>& dropped, std::vector<Head>& heads) {
  if (dropped.empty() && heads.empty()) return;
  std::vector<Record> out;
  out.reserve(file.records.size() + heads.size());
  auto drop = dropped.begin();
  auto head = heads.begin();
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    while (head != heads.end() && head->before == i) out.push_back(std::move((head++)->record));
    Record& rec = file.records[i];
    if (drop != dropped.end() && *drop == i) {
      ++drop;
      if (rec.size() > 1) {
        if (out.empty()) out.emplace_back();
        Record& prev = out.back();
        for (std::size_t k = 1; k < rec.size(); ++k) prev.push_back(std::move(rec[k]));
      }
      continue;
    }
    out.push_back(std::move(rec));
  }
  file.records = std::move(out);
}

}  // namespace

void ReadStructure(TagFile& file) {
  if (file.records.empty()) return;   // an empty file: nothing to keep, no drawing
  Open section, table;
  bool any_section = false;
  std::size_t entries_from = 0;   // in TABLES: first record after the section head or the last ENDTAB
  std::vector<std::size_t> dropped;
  std::vector<Head> heads;
  std::vector<std::string> mended;
  Positions pos(file);
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    const Record& rec = file.records[i];
    const std::size_t at = pos.Here();
    pos.Pass(rec);
    if (rec.empty() || rec[0].code != 0) continue;   // comments before the first record
    // Record types in the case the format has them, as every reader of the drawing compares them
    // ("ENDSeC" is no ENDSEC); section and table names without regard to case.
    const std::string type(Trim(rec[0].value));
    const bool in_tables = section.open && section.name == "TABLES";
    const auto here = [&] { return pos.Text(at); };
    const auto sec = [&] { return Named(section, "section", pos.Text(section.at)); };
    const auto tab = [&] { return Named(table, "table", pos.Text(table.at)); };
    if (type == "SECTION") {
      if (section.open)
        Broken("the " + sec() + " does not end: no ENDSEC before the next SECTION at " + here());
      section = {AsciiUpper(NameOf(rec)), at, true};
      any_section = true;
      entries_from = i + 1;
    } else if (type == "ENDSEC") {
      if (!section.open) {
        dropped.push_back(i);
        mended.push_back("an ENDSEC at " + here() + " that closed no section was left out");
        continue;
      }
      if (table.open) Broken("the " + tab() + " does not end: no ENDTAB before the ENDSEC at " + here());
      section.open = false;
    } else if (type == "TABLE" && in_tables) {
      if (table.open) Broken("the " + tab() + " does not end: no ENDTAB before the next TABLE at " + here());
      table = {AsciiUpper(NameOf(rec)), at, true};
    } else if (type == "ENDTAB" && in_tables) {
      if (!table.open) {
        if (entries_from == i) {
          dropped.push_back(i);
          mended.push_back("an ENDTAB at " + here() + " that closed no table was left out");
        } else {
          std::string kinds;
          Record head = HeadFor(file, entries_from, i, kinds);
          if (head.empty())
            Broken("ENDTAB without a TABLE at " + here() + ", after records of several kinds (" + kinds + ")");
          mended.push_back("the " + AsciiUpper(NameOf(head)) + " table closed at " + here() +
                           " had no TABLE head: one was put before its " + std::to_string(i - entries_from) +
                           " entries");
          heads.push_back({entries_from, std::move(head)});
        }
      }
      table.open = false;
      entries_from = i + 1;
    } else if (type == "EOF") {
      if (table.open) Broken("the " + tab() + " does not end: no ENDTAB before the EOF at " + here());
      if (section.open) Broken("the " + sec() + " does not end: no ENDSEC before the EOF at " + here());
      if (!any_section) Broken("the file has no sections");
      Apply(file, dropped, heads);
      file.mended.insert(file.mended.end(), mended.begin(), mended.end());
      return;
    }
  }
  if (section.open)
    Broken("the file ends inside the " + Named(section, "section", pos.Text(section.at)) +
           ", without ENDSEC and EOF: it is truncated");
  Broken("the file has no EOF: it is truncated");
}

TagFile ReadDrawing(std::string bytes) {
  TagFile file = ReadTags(std::move(bytes));
  if (file.records.empty() && file.form != Form::Ascii)
    Broken("the binary DXF file holds nothing after its sentinel: it is truncated");
  ReadStructure(file);
  return file;
}

}  // namespace dvp::dxf
