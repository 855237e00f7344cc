// SPDX-License-Identifier: GPL-3.0-or-later
// Writing only what changed into a workbook's .xlsx package. Parts nobody changed are copied with
// their compressed data; the workbook part, its relationships and the content types are edited in
// place when sheets are added (every other element and attribute stays); a sheet of the file in
// which cells changed has just those cells rewritten.
#include "dvp/ascii.h"
#include "xlsx/xlsx_splice.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>
#include <vector>

#include "xlsx/a1_address.h"
#include "xlsx/xml_nodes.h"
#include "xlsx/zip_archive.h"

namespace dvp::xl {

namespace {

// These namespaces and types go into new sheet parts, their relationship entries and their
// content-type overrides.
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kWorksheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* kWorksheetContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char* kContentTypesPart = "[Content_Types].xml";

// Column letters followed by the row number, as an A1 reference writes a single cell.
std::string CellName(int row, int col) { return ColumnLetters(col) + std::to_string(row); }

// True only when the text starts or ends with a blank: " x" and "x\n" need xml:space="preserve",
// but "a b" does not.
bool NeedsPreserve(const std::string& t) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  return !t.empty() && (blank(t.front()) || blank(t.back()));
}

// Any parse failure becomes SpliceRefused, which is the error this file raises for a package it
// will not edit.
pugi::xml_document ParsePart(const std::string& data, const std::string& name) {
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_buffer(data.data(), data.size(), kKeepEverything);
  if (!r) throw SpliceRefused("its part " + name + " cannot be read (" + r.description() + ")");
  // Written back as UTF-8, so a declaration must say so.
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_declaration)
      if (pugi::xml_attribute enc = n.attribute("encoding")) enc.set_value("UTF-8");
  return doc;
}

pugi::xml_document ReadPart(const ZipArchive& zip, const std::string& name) {
  std::optional<std::string> data = zip.Read(name);
  if (!data) throw SpliceRefused("it has no part " + name);
  return ParsePart(*data, name);
}

// Always removes the current first child, so removal never walks over a node that is already
// detached.
void RemoveChildren(pugi::xml_node n) {
  while (pugi::xml_node c = n.first_child()) n.remove_child(c);
}

// A new `local` element after the last one the parent has (so that elements that must come after
// them, such as extLst, stay last), or at the end.
pugi::xml_node AppendElement(pugi::xml_node parent, const std::string& prefix, const char* local) {
  // Matching is by local name, so prefixed siblings count too. The new element takes `prefix`, the
  // same namespace prefix as its siblings.
  std::string name = prefix + local;
  pugi::xml_node last;
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (IsElement(c, local)) last = c;
  return last ? parent.insert_child_after(name.c_str(), last) : parent.append_child(name.c_str());
}

// Writes a value into an empty cell element (`prefix` for its child elements).
void PutValue(pugi::xml_node cell, const std::string& prefix, const Value& v) {
  // The cell element arrives without children or value attributes, so each case only appends. A
  // non-finite number has no number text and is written as the error value #NUM!. Text goes
  // inline, so the shared strings part never has to change.
  switch (v.kind()) {
    case Value::Kind::Empty: return;
    case Value::Kind::Number:
      if (std::isfinite(v.number())) {
        cell.append_child((prefix + "v").c_str()).text().set(NumberText(v.number()).c_str());
      } else {
        cell.append_attribute("t") = "e";
        cell.append_child((prefix + "v").c_str()).text().set("#NUM!");
      }
      return;
    case Value::Kind::Boolean:
      cell.append_attribute("t") = "b";
      cell.append_child((prefix + "v").c_str()).text().set(v.boolean() ? "1" : "0");
      return;
    case Value::Kind::Text: {
      cell.append_attribute("t") = "inlineStr";
      pugi::xml_node t = cell.append_child((prefix + "is").c_str()).append_child((prefix + "t").c_str());
      if (NeedsPreserve(v.text())) t.append_attribute("xml:space") = "preserve";
      t.text().set(EncodeEscapes(v.text()).c_str());
      return;
    }
  }
}

// All four bounds are inclusive: a block of B2:C3 holds B2, B3, C2 and C3.
bool Inside(const Block& b, int row, int col) {
  return row >= b.row1 && row <= b.row2 && col >= b.col1 && col <= b.col2;
}

// Returns 0 when the cell has no readable reference. That matches no column, so the search in
// EditSheet passes such a cell over.
int ColumnOf(pugi::xml_node cell) {
  const char* r = Attr(cell, "r");
  auto b = r ? ParseA1(r) : std::nullopt;
  return b ? b->col1 : 0;
}

// Rewrites the changed cells of a sheet of the file inside its part. Every other row, cell and
// element keeps its content; a changed cell keeps its style. Sets `formulaRemoved` when a cell
// that held a formula now holds a value.
std::string EditSheet(const std::string& xml, const GridSheet& sheet, const std::string& part,
                      bool& formulaRemoved) {
  pugi::xml_document doc = ParsePart(xml, part);
  pugi::xml_node ws = Child(doc, "worksheet");
  // Without a sheetData element there is no place to put cells, and the splice is refused.
  pugi::xml_node data = Child(ws, "sheetData");
  if (!data) throw SpliceRefused("its part " + part + " has no cell table");
  // The prefix of sheetData is reused for every row, c and v element this function creates, so new
  // elements share the namespace of the existing ones.
  const std::string px = PrefixOf(data);

  // Rows by number; rows and cells that leave their position implicit get it written out, so
  // that rows and cells inserted among them do not move them.
  std::map<int, pugi::xml_node> rows;
  std::vector<Block> arrays;   // blocks of array formulas: their cells change only together
  // A row without "r" follows the one before it: after r="3", an unnumbered row is 4. Writing the
  // number out keeps it fixed once rows are inserted before it.
  int rowNo = 0;
  ForChildren(data, "row", [&](pugi::xml_node row) {
    const char* r = Attr(row, "r");
    rowNo = r ? std::atoi(r) : rowNo + 1;
    if (!r) row.append_attribute("r") = rowNo;
    rows[rowNo] = row;
    // Cells without "r" are numbered the same way, one column past the previous cell of the row.
    int col = 0;
    ForChildren(row, "c", [&](pugi::xml_node c) {
      const char* ref = Attr(c, "r");
      auto b = ref ? ParseA1(ref) : std::nullopt;
      col = b ? b->col1 : col + 1;
      if (!ref) c.append_attribute("r") = CellName(rowNo, col).c_str();
      if (pugi::xml_node f = Child(c, "f")) {
        const char* t = Attr(f, "t");
        const char* fref = Attr(f, "ref");
        if (t && fref && std::strcmp(t, "array") == 0)
          if (auto block = ParseA1(fref)) arrays.push_back(*block);
      }
    });
  });

  // The smallest block holding every cell that got a value, used to widen the dimension.
  std::optional<Block> used;
  const auto& grid = sheet.Grid();
  // ChangedCells comes in CellKey order, row first and then column, so cells are handled in
  // ascending position.
  for (std::uint64_t key : sheet.ChangedCells()) {
    const int r = GridSheet::KeyRow(key), c = GridSheet::KeyColumn(key);
    auto found = grid.find(key);
    // A changed cell missing from the grid was cleared, and is treated as empty.
    const Value v = found == grid.end() ? Value() : found->second;
    const bool empty = v.isEmpty();
    const std::string name = CellName(r, c);

    auto rowIt = rows.find(r);
    // No row is created for a cleared cell. A new row goes before the next higher-numbered row, or
    // at the end, so rows stay sorted by number.
    if (rowIt == rows.end()) {
      if (empty) continue;
      auto next = rows.upper_bound(r);
      pugi::xml_node row = next == rows.end() ? AppendElement(data, px, "row")
                                              : data.insert_child_before((px + "row").c_str(), next->second);
      row.append_attribute("r") = r;
      rowIt = rows.emplace(r, row).first;
    }
    pugi::xml_node row = rowIt->second;
    pugi::xml_node cell, before;
    // Stops at the cell of column `c`, or at the first cell to its right, which becomes the
    // insertion point.
    for (pugi::xml_node x = row.first_child(); x; x = x.next_sibling()) {
      if (!IsElement(x, "c")) continue;
      int col = ColumnOf(x);
      if (col == c) {
        cell = x;
        break;
      }
      if (col > c) {
        before = x;
        break;
      }
    }
    if (!cell) {
      if (empty) continue;
      // Inserting before the first cell to the right keeps the row's cells in column order.
      cell = before ? row.insert_child_before((px + "c").c_str(), before) : AppendElement(row, px, "c");
      cell.append_attribute("r") = name.c_str();
      row.remove_attribute("spans");   // a hint of the cells' extent, which the new cell may leave
    }

    // Any changed cell inside an array formula's block refuses the whole splice, because those
    // cells change only together.
    for (const Block& b : arrays)
      if (Inside(b, r, c)) throw SpliceRefused("cell " + sheet.SheetName() + "!" + name + " is part of an array formula");
    if (pugi::xml_node f = Child(cell, "f")) {
      const char* t = Attr(f, "t");
      const char* fref = Attr(f, "ref");
      auto b = fref ? ParseA1(fref) : std::nullopt;
      // A shared formula whose ref spans more than one cell is the one others derive theirs from,
      // so replacing it is refused. Any other formula is dropped, and `formulaRemoved` tells the
      // caller to drop the calculation chain.
      if (t && std::strcmp(t, "shared") == 0 && b && (b->row1 != b->row2 || b->col1 != b->col2))
        throw SpliceRefused("cell " + sheet.SheetName() + "!" + name + " holds a formula that other cells share");
      formulaRemoved = true;
    }
    // These attributes describe the old value. The style attribute "s" is kept, so the new value
    // keeps its formatting.
    for (const char* a : {"t", "cm", "vm", "ph"}) cell.remove_attribute(a);
    RemoveChildren(cell);
    if (empty) {
      // A cleared cell that still has a style stays as a styled blank cell.
      if (!cell.attribute("s")) row.remove_child(cell);   // nothing left: no value, no style
      continue;
    }
    PutValue(cell, px, v);
    if (!used) used = Block{r, c, r, c};
    used->row1 = std::min(used->row1, r);
    used->row2 = std::max(used->row2, r);
    used->col1 = std::min(used->col1, c);
    used->col2 = std::max(used->col2, c);
  }

  // The dimension is only ever widened, never shrunk. It is left alone when it is missing,
  // unreadable, or when no cell got a value.
  if (pugi::xml_attribute ref = AttrNode(Child(ws, "dimension"), "ref"); ref && used) {
    if (auto old = ParseA1(ref.value())) {
      Block b{std::min(old->row1, used->row1), std::min(old->col1, used->col1), std::max(old->row2, used->row2),
              std::max(old->col2, used->col2)};
      ref.set_value((CellName(b.row1, b.col1) + ":" + CellName(b.row2, b.col2)).c_str());
    }
  }
  return SavePart(doc);
}

// The workbook part, its relationships and the content types, parsed once when needed.
class PackageIndex {
 public:
  // The archive's own spelling of each part name is used when it has one; otherwise the usual name
  // is used. ReadPart refuses the splice when any of the three parts is missing.
  PackageIndex(const ZipArchive& zip, const std::string& workbookPart)
      : workbookPart_(workbookPart), relsPart_(RelationshipsPartOf(workbookPart)) {
    typesPart_ = zip.Find(kContentTypesPart).value_or(kContentTypesPart);
    if (auto found = zip.Find(relsPart_)) relsPart_ = *found;
    workbook_ = ReadPart(zip, workbookPart_);
    rels_ = ReadPart(zip, relsPart_);
    types_ = ReadPart(zip, typesPart_);
    // Each part must have its expected root element, or nothing is edited.
    if (!Workbook() || !Relationships() || !Types())
      throw SpliceRefused("its workbook, relationships or content types are not as expected");
  }

  pugi::xml_node Workbook() const { return Child(workbook_, "workbook"); }
  pugi::xml_node Relationships() const { return Child(rels_, "Relationships"); }
  pugi::xml_node Types() const { return Child(types_, "Types"); }
  std::string Folder() const { return FolderOf(workbookPart_); }

  // All three parts are written back, even when only one of them was edited.
  void WriteInto(std::map<std::string, std::string>& replace) const {
    replace[workbookPart_] = SavePart(workbook_);
    replace[relsPart_] = SavePart(rels_);
    replace[typesPart_] = SavePart(types_);
  }

 private:
  std::string workbookPart_, relsPart_, typesPart_;
  pugi::xml_document workbook_, rels_, types_;
};

// The prefix bound to the relationships namespace on the workbook element ("r"), or "".
std::string RelationshipsPrefix(pugi::xml_node workbook) {
  // The text after "xmlns:" is the prefix, so a declaration xmlns:r gives "r".
  for (pugi::xml_attribute a = workbook.first_attribute(); a; a = a.next_attribute())
    if (std::strncmp(a.name(), "xmlns:", 6) == 0 && std::strcmp(a.value(), kRelNs) == 0) return a.name() + 6;
  return "";
}

// Renumbers the attributes that count sheets by their position in the sheet list.
void MoveSheetPositions(pugi::xml_node workbook, const std::vector<int>& newPosition) {
  // Positions outside the old list are left as they are. Each attribute that indexes the old list
  // is mapped to its sheet's new position.
  auto move = [&](pugi::xml_attribute a) {
    if (!a) return;
    int old = std::atoi(a.value());
    if (old >= 0 && old < static_cast<int>(newPosition.size())) a.set_value(newPosition[static_cast<std::size_t>(old)]);
  };
  ForChildren(Child(workbook, "bookViews"), "workbookView", [&](pugi::xml_node v) {
    move(AttrNode(v, "activeTab"));
    move(AttrNode(v, "firstSheet"));
  });
  ForChildren(Child(workbook, "definedNames"), "definedName",
              [&](pugi::xml_node d) { move(AttrNode(d, "localSheetId")); });
}

// Adds the parts of the sheets added since the file was read, and their entries in the sheet
// list, the workbook's relationships and the content types.
void AddSheets(const FileWorkbook& book, const ZipArchive& zip, PackageIndex& index,
               std::map<std::string, std::string>& replace, SplicedPackage& out) {
  pugi::xml_node workbook = index.Workbook();
  pugi::xml_node list = Child(workbook, "sheets");
  // A workbook part without a sheet list cannot take new sheets, so the splice is refused.
  if (!list) throw SpliceRefused("its workbook part has no sheet list");
  const std::string sheetPx = PrefixOf(list);

  // Records the file's sheet elements in their original order, their names, their relationship ids
  // and the highest sheetId. New sheetIds continue after that highest one.
  std::vector<pugi::xml_node> original;
  std::map<std::string, pugi::xml_node> byRelId;
  std::vector<std::string> names;
  long long maxSheetId = 0;
  ForChildren(list, "sheet", [&](pugi::xml_node s) {
    original.push_back(s);
    if (const char* name = Attr(s, "name")) names.push_back(name);
    if (const char* id = Attr(s, "id")) byRelId[id] = s;
    if (const char* sid = Attr(s, "sheetId")) maxSheetId = std::max(maxSheetId, std::atoll(sid));
  });
  const std::string rPrefix = RelationshipsPrefix(workbook);

  pugi::xml_node rels = index.Relationships();
  std::set<std::string> relIds;
  std::string relPx = PrefixOf(rels);
  ForChildren(rels, "Relationship", [&](pugi::xml_node r) {
    if (const char* id = Attr(r, "Id")) relIds.insert(id);
  });
  pugi::xml_node types = index.Types();
  const std::string typesPx = PrefixOf(types);

  // Part names are compared in lower case, so a new part never collides with an existing one that
  // differs only in case.
  std::set<std::string> taken;
  for (const std::string& n : zip.Names()) taken.insert(dvp::AsciiLower(n));
  const std::string folder = index.Folder();

  const auto& sheets = book.Sheets();
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const GridSheet& sheet = *sheets[i];
    // Only sheets without a part are new; those read from the file already have their entries.
    if (!sheet.PartName().empty()) continue;
    for (const std::string& name : names)
      if (SameSheetName(name, sheet.SheetName()))
        throw SpliceRefused("it already has a sheet named '" + name + "'");
    std::string part, relId;
    // Takes the first free sheetN.xml name: with sheet1 and sheet2 present, sheet3.xml.
    for (int k = 1;; ++k) {
      part = folder + "worksheets/sheet" + std::to_string(k) + ".xml";
      if (taken.insert(dvp::AsciiLower(part)).second) break;
    }
    // Takes the first unused relationship id: with rId1 to rId5 taken, rId6.
    for (int k = 1;; ++k) {
      relId = "rId" + std::to_string(k);
      if (relIds.insert(relId).second) break;
    }
    // In the sheet list before the next sheet of the file that follows it, else at the end.
    pugi::xml_node next;
    // Finds the nearest later sheet that came from the file, located through its relationship id,
    // so the new entry keeps the workbook's sheet order.
    for (std::size_t j = i + 1; j < sheets.size() && !next; ++j)
      if (!sheets[j]->PartName().empty()) {
        auto it = byRelId.find(sheets[j]->RelationshipId());
        if (it != byRelId.end()) next = it->second;
      }
    std::string elementName = sheetPx + "sheet";
    pugi::xml_node el = next ? list.insert_child_before(elementName.c_str(), next) : AppendElement(list, sheetPx, "sheet");
    el.append_attribute("name") = sheet.SheetName().c_str();
    el.append_attribute("sheetId") = ++maxSheetId;
    // When the workbook element binds no prefix to the relationships namespace, the new element
    // declares "r" itself.
    if (rPrefix.empty()) {
      el.append_attribute("xmlns:r") = kRelNs;
      el.append_attribute("r:id") = relId.c_str();
    } else {
      el.append_attribute((rPrefix + ":id").c_str()) = relId.c_str();
    }

    pugi::xml_node rel = AppendElement(rels, relPx, "Relationship");
    rel.append_attribute("Id") = relId.c_str();
    rel.append_attribute("Type") = kWorksheetType;
    // The target is relative to the workbook's folder: a part of folder + "worksheets/sheet3.xml"
    // gives the target "worksheets/sheet3.xml".
    rel.append_attribute("Target") = part.substr(folder.size()).c_str();

    pugi::xml_node override = AppendElement(types, typesPx, "Override");
    // Content-type overrides name parts absolutely, hence the leading slash.
    override.append_attribute("PartName") = ("/" + part).c_str();
    override.append_attribute("ContentType") = kWorksheetContentType;

    replace[part] = NewSheetPart(sheet);
    // The caller gets each new sheet's part and relationship id.
    out.newSheets[&sheet] = {part, relId};
  }

  // Sheets of the file that new ones now precede move along in the list.
  std::vector<int> newPosition(original.size(), 0);
  // Example: the file had [A, B] and a new sheet X now stands before B, so the list is A, X, B.
  // newPosition becomes {0, 2}, and an activeTab of 1 (B) becomes 2.
  int position = 0;
  bool moved = false;
  ForChildren(list, "sheet", [&](pugi::xml_node s) {
    auto it = std::find(original.begin(), original.end(), s);
    if (it != original.end()) {
      std::size_t k = static_cast<std::size_t>(it - original.begin());
      newPosition[k] = position;
      moved = moved || position != static_cast<int>(k);
    }
    ++position;
  });
  if (moved) MoveSheetPositions(workbook, newPosition);
}

// The calculation chain lists the cells that hold formulas; after a formula gave way to a value
// it is left out, and the spreadsheet builds it anew.
void DropCalculationChain(const ZipArchive& zip, PackageIndex& index, std::vector<std::string>& remove) {
  // The chain's relationship, its part (if the archive has it) and its content-type override are
  // all removed. The override's part name is compared without regard to case.
  pugi::xml_node rels = index.Relationships();
  ForChildren(rels, "Relationship", [&](pugi::xml_node r) {
    const char* type = Attr(r, "Type");
    const char* target = Attr(r, "Target");
    if (!type || !target || !RelationshipTypeIs(type, "calcChain")) return;
    std::string part = ResolvePartName(index.Folder(), target);
    rels.remove_child(r);
    if (auto name = zip.Find(part)) remove.push_back(*name);
    ForChildren(index.Types(), "Override", [&](pugi::xml_node o) {
      const char* name = Attr(o, "PartName");
      if (name && dvp::AsciiLower(name) == dvp::AsciiLower("/" + part)) index.Types().remove_child(o);
    });
  });
}

}  // namespace

// A new sheet's part is built whole as text. Because the grid iterates in row order, its first and
// last keys give the first and last rows, while the columns need a scan. Cells B2, D5 and A7 give
// A2:D7; an empty grid gives A1.
std::string NewSheetPart(const GridSheet& sheet) {
  const auto& grid = sheet.Grid();
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + std::string(kMainNs) +
      "\" xmlns:r=\"" + kRelNs + "\">";
  std::string dimension = "A1";
  if (!grid.empty()) {
    int lastColumn = 1;
    for (const auto& [key, v] : grid) lastColumn = std::max(lastColumn, GridSheet::KeyColumn(key));
    int firstColumn = lastColumn;
    for (const auto& [key, v] : grid) firstColumn = std::min(firstColumn, GridSheet::KeyColumn(key));
    dimension = CellName(GridSheet::KeyRow(grid.begin()->first), firstColumn) + ":" +
                CellName(GridSheet::KeyRow(grid.rbegin()->first), lastColumn);
  }
  out += "<dimension ref=\"" + dimension + "\"/><sheetData>";
  // A row value of 0 means no row element is open yet.
  int row = 0;
  for (const auto& [key, v] : grid) {
    const int r = GridSheet::KeyRow(key), c = GridSheet::KeyColumn(key);
    if (r != row) {
      if (row) out += "</row>";
      out += "<row r=\"" + std::to_string(r) + "\">";
      row = r;
    }
    out += "<c r=\"" + CellName(r, c) + "\"";
    switch (v.kind()) {
      // An empty cell is written as a bare element with no value.
      case Value::Kind::Empty: out += "/>"; break;
      case Value::Kind::Number:
        out += std::isfinite(v.number()) ? "><v>" + NumberText(v.number()) + "</v></c>"
                                         : std::string(" t=\"e\"><v>#NUM!</v></c>");
        break;
      case Value::Kind::Boolean: out += std::string(" t=\"b\"><v>") + (v.boolean() ? "1" : "0") + "</v></c>"; break;
      case Value::Kind::Text:
        out += std::string(" t=\"inlineStr\"><is><t") + (NeedsPreserve(v.text()) ? " xml:space=\"preserve\"" : "") +
               ">" + CellTextXml(v.text()) + "</t></is></c>";
        break;
    }
  }
  if (row) out += "</row>";
  out += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
         "footer=\"0.3\"/></worksheet>";
  return out;
}

// The workbook must have a package. Only sheets from the file that have changed cells are
// re-edited. The workbook part, its relationships and the content types are parsed only when
// sheets were added or a formula gave way to a value; otherwise every other part is copied.
SplicedPackage SpliceXlsx(const FileWorkbook& book) {
  const XlsxPackage& package = *book.Package();
  if (package.strict) throw SpliceRefused("it uses the strict form of the file format, which is not updated in place");
  ZipArchive zip(package.bytes, book.FilePath());
  SplicedPackage out;
  std::map<std::string, std::string> replace;
  std::vector<std::string> remove;

  // Collected across all sheets, since a single calculation chain serves the whole workbook.
  bool formulaRemoved = false;
  for (const auto& sheet : book.Sheets()) {
    if (sheet->PartName().empty() || sheet->ChangedCells().empty()) continue;
    std::optional<std::string> xml = zip.Read(sheet->PartName());
    if (!xml) throw SpliceRefused("it has no part " + sheet->PartName());
    replace[sheet->PartName()] = EditSheet(*xml, *sheet, sheet->PartName(), formulaRemoved);
  }
  const bool added = std::any_of(book.Sheets().begin(), book.Sheets().end(),
                                 [](const auto& s) { return s->PartName().empty(); });
  if (added || formulaRemoved) {
    PackageIndex index(zip, package.workbookPart);
    if (added) AddSheets(book, zip, index, replace, out);
    if (formulaRemoved) DropCalculationChain(zip, index, remove);
    index.WriteInto(replace);
  }
  // Parts in `replace` get their new content, parts in `remove` are left out, and all others are
  // copied from the archive.
  out.bytes = RewriteZip(zip, replace, remove);
  return out;
}

}  // namespace dvp::xl
