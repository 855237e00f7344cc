// Reading .xlsx workbooks: the package's relationships, the workbook's sheet list, shared
// strings and the cell values of every worksheet.
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <vector>

#include "xlsx/a1_address.h"
#include "xlsx/xlsx_file.h"
#include "xlsx/zip_archive.h"

#include "core/utf8.h"

namespace dvp::xl {

namespace {

// Element and attribute names are compared by their local part, so documents that give the
// spreadsheet namespace a prefix ("x:c") read the same.
const char* Local(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

pugi::xml_node Child(pugi::xml_node n, const char* local) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && std::strcmp(Local(c.name()), local) == 0) return c;
  return {};
}

template <class F>
void ForChildren(pugi::xml_node n, const char* local, F f) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && std::strcmp(Local(c.name()), local) == 0) f(c);
}

const char* Attr(pugi::xml_node n, const char* local) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    if (std::strcmp(Local(a.name()), local) == 0) return a.value();
  return nullptr;
}

class Reader {
 public:
  explicit Reader(const std::string& path) : path_(path), zip_(path) {}

  [[noreturn]] void Fail(const std::string& why) const {
    throw PlatformError("'" + path_ + "' is not a valid .xlsx workbook: " + why, kErrApplicationDefined);
  }

  pugi::xml_document Parse(const std::string& part, bool required) const {
    pugi::xml_document doc;
    std::optional<std::string> data = zip_.Read(part);
    if (!data) {
      if (required) Fail("it has no part " + part);
      return doc;
    }
    pugi::xml_parse_result r =
        doc.load_buffer(data->data(), data->size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r) Fail(part + ": " + r.description());
    return doc;
  }

  struct Relationship {
    std::string type, target;
  };

  // The relationships of `part` by id, targets resolved to part names.
  std::map<std::string, Relationship> Relationships(const std::string& part) const {
    std::size_t slash = part.rfind('/');
    std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    std::string relsPart = folder + "_rels/" + part.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
    std::map<std::string, Relationship> rels;
    pugi::xml_document doc = Parse(relsPart, false);
    ForChildren(Child(doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
      const char* mode = Attr(r, "TargetMode");
      if (mode && std::strcmp(mode, "External") == 0) return;
      const char* id = Attr(r, "Id");
      const char* type = Attr(r, "Type");
      const char* target = Attr(r, "Target");
      if (id && type && target) rels[id] = {type, Resolve(folder, target)};
    });
    return rels;
  }

  static std::string Resolve(const std::string& folder, const std::string& target) {
    std::string full = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= full.size()) {
      std::size_t end = full.find('/', start);
      if (end == std::string::npos) end = full.size();
      std::string seg = full.substr(start, end - start);
      if (seg == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!seg.empty() && seg != ".") {
        parts.push_back(seg);
      }
      start = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
  }

  static bool TypeIs(const std::string& type, const char* last) {
    std::size_t slash = type.rfind('/');
    return type.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, last) == 0;
  }

  std::shared_ptr<FileWorkbook> Read() {
    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, rel] : Relationships(""))
      if (TypeIs(rel.type, "officeDocument")) workbookPart = rel.target;
    auto rels = Relationships(workbookPart);
    pugi::xml_document wb = Parse(workbookPart, true);
    pugi::xml_node workbook = Child(wb, "workbook");
    if (!workbook) Fail(workbookPart + " holds no workbook");

    std::string stringsPart;
    for (const auto& [id, rel] : rels)
      if (TypeIs(rel.type, "sharedStrings")) stringsPart = rel.target;
    if (stringsPart.empty()) stringsPart = "xl/sharedStrings.xml";
    ReadSharedStrings(stringsPart);

    auto book = FileWorkbook::Create(path_, FileFormat::Xlsx);
    int activeTab = 0;
    if (const char* a = Attr(Child(Child(workbook, "bookViews"), "workbookView"), "activeTab")) activeTab = std::atoi(a);
    int tab = 0, activeIndex = -1;
    ForChildren(Child(workbook, "sheets"), "sheet", [&](pugi::xml_node s) {
      int thisTab = tab++;
      const char* name = Attr(s, "name");
      const char* id = Attr(s, "id");
      if (!name || !id) Fail("a sheet without name or relationship");
      auto rel = rels.find(id);
      if (rel == rels.end()) Fail(std::string("no part for sheet '") + name + "'");
      // Chart and dialog sheets hold no cells; only worksheets are read.
      if (!TypeIs(rel->second.type, "worksheet")) return;
      if (thisTab == activeTab) activeIndex = static_cast<int>(book->Sheets().size());
      ReadSheet(*book->AppendSheet(name), rel->second.target);
    });
    book->SetActiveIndex(activeIndex);
    return book;
  }

  // Text of a string item (<si> or <is>): its own <t>, or the <t> of each rich text run;
  // phonetic runs are not part of the text.
  static std::string ItemText(pugi::xml_node item) {
    std::string s;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const char* n = Local(c.name());
      if (std::strcmp(n, "t") == 0) s += c.text().get();
      else if (std::strcmp(n, "r") == 0) s += Child(c, "t").text().get();
    }
    return DecodeEscapes(s);
  }

  // The file format writes characters that XML cannot carry as _xHHHH_ (UTF-16 code units).
  static std::string DecodeEscapes(const std::string& s) {
    if (s.find("_x") == std::string::npos) return s;
    auto hexAt = [&](std::size_t i, unsigned& u) {
      if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
      auto [p, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 6, u, 16);
      return ec == std::errc() && p == s.data() + i + 6;
    };
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
      unsigned u = 0;
      if (!hexAt(i, u)) {
        out += s[i++];
        continue;
      }
      i += 7;
      unsigned cp = u;
      if (u >= 0xD800 && u <= 0xDBFF) {
        unsigned lo = 0;
        if (hexAt(i, lo) && lo >= 0xDC00 && lo <= 0xDFFF) {
          cp = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
          i += 7;
        } else {
          cp = 0xFFFD;
        }
      } else if (u >= 0xDC00 && u <= 0xDFFF) {
        cp = 0xFFFD;
      }
      AppendUtf8(out, cp);
    }
    return out;
  }

  void ReadSharedStrings(const std::string& part) {
    pugi::xml_document doc = Parse(part, false);
    ForChildren(Child(doc, "sst"), "si", [&](pugi::xml_node si) { strings_.push_back(ItemText(si)); });
  }

  Value CellValueOf(pugi::xml_node c, const std::string& where) const {
    const char* t = Attr(c, "t");
    std::string type = t ? t : "n";
    if (type == "inlineStr") return ItemText(Child(c, "is"));
    pugi::xml_node v = Child(c, "v");
    if (!v) return Value();
    const char* text = v.text().get();
    if (type == "s") {
      char* end = nullptr;
      long k = std::strtol(text, &end, 10);
      if (end == text || *end || k < 0 || static_cast<std::size_t>(k) >= strings_.size())
        Fail("cell " + where + " refers to a missing shared string");
      return strings_[static_cast<std::size_t>(k)];
    }
    if (type == "b") return Value(std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0);
    if (type == "n") {
      const char* b = text;
      while (*b == ' ') ++b;
      const char* e = b + std::strlen(b);
      while (e > b && e[-1] == ' ') --e;
      double d = 0;
      auto [p, ec] = std::from_chars(b, e, d);
      if (ec == std::errc() && p == e && std::isfinite(d)) return d;
      return Value(std::string(text));
    }
    return DecodeEscapes(text);   // "str" (a formula's text), "e" (an error such as #N/A), "d"
  }

  void ReadSheet(GridSheet& sheet, const std::string& part) {
    pugi::xml_document doc = Parse(part, true);
    pugi::xml_node data = Child(Child(doc, "worksheet"), "sheetData");
    int row = 0;
    ForChildren(data, "row", [&](pugi::xml_node r) {
      const char* rAttr = Attr(r, "r");
      row = rAttr ? std::atoi(rAttr) : row + 1;
      if (row < 1 || row > kMaxRows) Fail("row number out of the sheet in " + part);
      int col = 0;
      ForChildren(r, "c", [&](pugi::xml_node c) {
        const char* ref = Attr(c, "r");
        if (ref) {
          auto b = ParseA1(ref);
          if (!b || b->row1 != b->row2 || b->col1 != b->col2) Fail(std::string("bad cell reference ") + ref);
          row = b->row1;
          col = b->col1;
        } else {
          ++col;
          if (col > kMaxColumns) Fail("column out of the sheet in " + part);
        }
        Value v = CellValueOf(c, ref ? ref : ColumnLetters(col) + std::to_string(row));
        if (!v.isEmpty()) sheet.Load(row, col, v);
      });
    });
  }

 private:
  std::string path_;
  ZipArchive zip_;
  std::vector<std::string> strings_;
};

}  // namespace

std::shared_ptr<FileWorkbook> ReadXlsx(const std::string& path) { return Reader(path).Read(); }

}  // namespace dvp::xl
