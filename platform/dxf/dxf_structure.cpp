// Sections and tables that open and close in order, and an EOF at the end.
#include "dvp/ascii.h"
#include "dxf/dxf_structure.h"

#include <string>

#include "dvp/error.h"

namespace dvp::dxf {

namespace {

// An open SECTION or TABLE: its name and the line of its "0" tag.
struct Open {
  std::string name;
  size_t line = 0;
  bool open = false;
};

std::string NameOf(const Record& rec) {
  for (const auto& t : rec)
    if (t.code == 2) return std::string(Trim(t.value));
  return "";
}

std::string SectionText(const Open& s) {
  return (s.name.empty() ? std::string("unnamed") : s.name) + " section (line " + std::to_string(s.line) + ")";
}

std::string TableText(const Open& t) {
  return (t.name.empty() ? std::string("unnamed") : t.name) + " table (line " + std::to_string(t.line) + ")";
}

[[noreturn]] void Broken(const std::string& what) {
  throw PlatformError("Invalid DXF file: " + what, errnum::kInvalidCall);
}

}  // namespace

void CheckStructure(const TagFile& file) {
  if (file.records.empty()) return;   // an empty file: nothing to keep, a new drawing
  Open section, table;
  size_t line = 1;   // line of the current record's first tag; every tag takes two lines
  for (const Record& rec : file.records) {
    const size_t at = line;
    line += 2 * rec.size();
    if (rec.empty() || rec[0].code != 0) continue;   // comments before the first record
    const std::string type = dvp::AsciiUpper(std::string(Trim(rec[0].value)));
    const std::string here = " at line " + std::to_string(at);
    if (type == "SECTION") {
      if (section.open) Broken("the " + SectionText(section) + " does not end: no ENDSEC before the next SECTION" + here);
      section = {dvp::AsciiUpper(NameOf(rec)), at, true};
    } else if (type == "ENDSEC") {
      if (!section.open) Broken("ENDSEC without a SECTION" + here);
      if (table.open) Broken("the " + TableText(table) + " does not end: no ENDTAB before the ENDSEC" + here);
      section.open = false;
    } else if (type == "TABLE" && section.open && section.name == "TABLES") {
      if (table.open) Broken("the " + TableText(table) + " does not end: no ENDTAB before the next TABLE" + here);
      table = {dvp::AsciiUpper(NameOf(rec)), at, true};
    } else if (type == "ENDTAB" && section.open && section.name == "TABLES") {
      if (!table.open) Broken("ENDTAB without a TABLE" + here);
      table.open = false;
    } else if (type == "EOF") {
      if (table.open) Broken("the " + TableText(table) + " does not end: no ENDTAB before the EOF" + here);
      if (section.open) Broken("the " + SectionText(section) + " does not end: no ENDSEC before the EOF" + here);
      return;
    }
  }
  if (section.open)
    Broken("the file ends inside the " + SectionText(section) + ", without ENDSEC and EOF: it was cut off");
  Broken("the file has no EOF: it was cut off");
}

}  // namespace dvp::dxf
