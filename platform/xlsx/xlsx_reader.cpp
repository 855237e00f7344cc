// SPDX-License-Identifier: GPL-3.0-or-later
// Reading .xlsx workbooks: the package's relationships and the workbook's sheet list (small
// parts, read whole), then the shared strings and the cell values of every worksheet, read as
// they are inflated so that a large sheet never sits in memory as XML (sheet_scanner.h).
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <vector>

#include "xlsx/a1_address.h"
#include "xlsx/sheet_scanner.h"
#include "xlsx/xlsx_file.h"
#include "xlsx/xml_nodes.h"
#include "xlsx/zip_archive.h"

namespace dvp::xl {

namespace {

class Reader {
 public:
  // The archive is opened as the Reader is built, so every later step reads from that one package.
  explicit Reader(const std::string& path) : path_(path), zip_(path) {}

  // Every read error carries the file's path and the reason, with kErrApplicationDefined as its
  // code. Being noreturn, it can end a check or a lambda without a following return.
  [[noreturn]] void Fail(const std::string& why) const {
    throw PlatformError("'" + path_ + "' is not a valid .xlsx workbook: " + why, kErrApplicationDefined);
  }

  // A missing part is fatal only when `required`; otherwise an empty document comes back, so a
  // part without a relationships part simply has no relationships. parse_ws_pcdata_single keeps a
  // whitespace-only text that is an element's only child, so a cell text of " " is not lost.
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
    // Relationship targets are relative to the folder of the part that owns them, so the folder is
    // taken once and each target is resolved against it.
    std::string folder = FolderOf(part);
    std::map<std::string, Relationship> rels;
    pugi::xml_document doc = Parse(RelationshipsPartOf(part), false);
    ForChildren(Child(doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
      const char* mode = Attr(r, "TargetMode");
      // External targets name no part of the package and are left out.
      if (mode && std::strcmp(mode, "External") == 0) return;
      const char* id = Attr(r, "Id");
      const char* type = Attr(r, "Type");
      const char* target = Attr(r, "Target");
      // Entries lacking an id, type or target are dropped; of two entries with one id, the later
      // one wins.
      if (id && type && target) rels[id] = {type, ResolvePartName(folder, target)};
    });
    return rels;
  }


  // The workbook part falls back to its usual name when the package relationships name no
  // officeDocument target. When several do, the map's id order decides, and the last one wins.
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
    // The shared strings must be read before any sheet, because every sheet scanner resolves
    // string indexes against `strings_`. A package without that part just leaves the table empty.
    ReadSharedStrings(stringsPart);

    auto book = FileWorkbook::Create(path_, FileFormat::Xlsx);
    auto package = std::make_shared<XlsxPackage>();
    package->bytes = zip_.Bytes();
    package->workbookPart = zip_.Find(workbookPart).value_or(workbookPart);
    package->strict = IsStrict(workbook);
    book->SetPackage(package);
    // A missing activeTab means the first tab; atoi also gives 0 for text that is no number.
    int activeTab = 0;
    if (const char* a = Attr(Child(Child(workbook, "bookViews"), "workbookView"), "activeTab")) activeTab = std::atoi(a);
    // `tab` counts every entry of the sheet list, chart and dialog sheets included, because
    // activeTab indexes that whole list. `activeIndex` counts only the worksheets appended. With
    // [Chart1, Data, Summary] and activeTab 2, Summary's thisTab is 2 and one sheet already
    // exists, so activeIndex is 1. If the active tab is a chart sheet, activeIndex stays -1.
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
      // Taken before AppendSheet, so the current size is the index the new sheet gets.
      if (thisTab == activeTab) activeIndex = static_cast<int>(book->Sheets().size());
      auto sheet = book->AppendSheet(name);
      ReadSheet(*sheet, rel->second.target);
      // The part name and relationship id mark the sheet as one of the file's; a later splice
      // edits that part in place.
      sheet->SetPackagePart(zip_.Find(rel->second.target).value_or(rel->second.target), id);
    });
    book->SetActiveIndex(activeIndex);
    return book;
  }

  // Whether the workbook part uses the namespaces of strict conformance.
  static bool IsStrict(pugi::xml_node workbook) {
    // Any namespace declaration, default or prefixed, whose value starts with the
    // strict-conformance base counts.
    for (pugi::xml_attribute a = workbook.first_attribute(); a; a = a.next_attribute())
      if (std::strncmp(a.name(), "xmlns", 5) == 0 && std::strncmp(a.value(), "http://purl.oclc.org/ooxml/", 27) == 0)
        return true;
    return false;
  }

  // Streams `part` through `handler`; false when the package has no such part.
  bool Stream(const std::string& part, XmlHandler& handler) const {
    // PlatformError is caught first and rethrown as it is, ahead of the broader clauses. Scanner
    // errors keep their own text, and other runtime errors get the part's name in front.
    XmlStream xml(handler);
    try {
      // When the archive has no such part, Finish is never called and the caller decides whether
      // that is fatal.
      if (!zip_.ReadInPieces(part, [&](std::string_view piece) { xml.Feed(piece); })) return false;
      xml.Finish();
    } catch (const PlatformError&) {
      throw;
    } catch (const ScanError& e) {
      Fail(e.what());
    } catch (const std::runtime_error& e) {
      Fail(part + ": " + e.what());
    }
    return true;
  }

  void ReadSharedStrings(const std::string& part) {
    SharedStringsScanner scanner(strings_);
    Stream(part, scanner);
  }

  void ReadSheet(GridSheet& sheet, const std::string& part) {
    SheetScanner scanner(sheet, strings_, part);
    // Unlike the shared strings, a worksheet whose part is missing makes the whole read fail.
    if (!Stream(part, scanner)) Fail("it has no part " + part);
  }

 private:
  std::string path_;
  ZipArchive zip_;
  std::vector<std::string> strings_;
};

}  // namespace

std::shared_ptr<FileWorkbook> ReadXlsx(const std::string& path) { return Reader(path).Read(); }

}  // namespace dvp::xl
