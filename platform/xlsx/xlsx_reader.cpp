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
#include "xlsx/xml_nodes.h"
#include "xlsx/zip_archive.h"

namespace dvp::xl {

namespace {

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
    std::string folder = FolderOf(part);
    std::map<std::string, Relationship> rels;
    pugi::xml_document doc = Parse(RelationshipsPartOf(part), false);
    ForChildren(Child(doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
      const char* mode = Attr(r, "TargetMode");
      if (mode && std::strcmp(mode, "External") == 0) return;
      const char* id = Attr(r, "Id");
      const char* type = Attr(r, "Type");
      const char* target = Attr(r, "Target");
      if (id && type && target) rels[id] = {type, ResolvePartName(folder, target)};
    });
    return rels;
  }


  std::shared_ptr<FileWorkbook> Read() {
    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, rel] : Relationships(""))
      if (RelationshipTypeIs(rel.type, "officeDocument")) workbookPart = rel.target;
    auto rels = Relationships(workbookPart);
    pugi::xml_document wb = Parse(workbookPart, true);
    pugi::xml_node workbook = Child(wb, "workbook");
    if (!workbook) Fail(workbookPart + " holds no workbook");

    std::string stringsPart;
    for (const auto& [id, rel] : rels)
      if (RelationshipTypeIs(rel.type, "sharedStrings")) stringsPart = rel.target;
    if (stringsPart.empty()) stringsPart = "xl/sharedStrings.xml";
    ReadSharedStrings(stringsPart);

    auto book = FileWorkbook::Create(path_, FileFormat::Xlsx);
    auto package = std::make_shared<XlsxPackage>();
    package->bytes = zip_.Bytes();
    package->workbookPart = zip_.Find(workbookPart).value_or(workbookPart);
    package->strict = IsStrict(workbook);
    book->SetPackage(package);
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
      if (!RelationshipTypeIs(rel->second.type, "worksheet")) {
        package->otherSheetNames.push_back(name);
        return;
      }
      if (thisTab == activeTab) activeIndex = static_cast<int>(book->Sheets().size());
      auto sheet = book->AppendSheet(name);
      ReadSheet(*sheet, rel->second.target);
      sheet->SetPackagePart(zip_.Find(rel->second.target).value_or(rel->second.target), id);
    });
    book->SetActiveIndex(activeIndex);
    return book;
  }

  // Whether the workbook part uses the namespaces of strict conformance.
  static bool IsStrict(pugi::xml_node workbook) {
    for (pugi::xml_attribute a = workbook.first_attribute(); a; a = a.next_attribute())
      if (std::strncmp(a.name(), "xmlns", 5) == 0 && std::strncmp(a.value(), "http://purl.oclc.org/ooxml/", 27) == 0)
        return true;
    return false;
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
