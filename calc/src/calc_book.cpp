// SPDX-License-Identifier: GPL-3.0-or-later
// A Calc document as a workbook: its sheets, the active one, adding a sheet, saving.
#include <algorithm>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <osl/file.hxx>

#include "dvp/ascii.h"
#include "dvp/faults.h"
#include "model.h"

namespace dvcalc::detail {

namespace css = com::sun::star;
using uno::Any;
using uno::Reference;
using uno::Sequence;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace {

// Error 9 is used for any sheet index or sheet object that does not belong to this book.
[[noreturn]] void Subscript() { throw dvp::PlatformError("Subscript out of range", 9); }

}  // namespace

CalcBook::CalcBook(std::shared_ptr<Link> link, Reference<sheet::XSpreadsheetDocument> doc)
    : link_(std::move(link)), doc_(std::move(doc)) {}

// Construction only through Create keeps every book in a shared_ptr, which Wrap's shared_from_this
// relies on. It also registers the book with the link so the link can release it.
std::shared_ptr<CalcBook> CalcBook::Create(std::shared_ptr<Link> link, Reference<sheet::XSpreadsheetDocument> doc) {
  std::shared_ptr<CalcBook> book(new CalcBook(link, std::move(doc)));
  link->books.push_back(book);
  return book;
}

// Drops the document and every wrapped sheet's office references; the CalcSheet objects stay in
// the cache.
void CalcBook::Release() {
  doc_.clear();
  for (const auto& s : sheets_) s->Release();
}

// A file URL gives a system path and any other URL is returned as it is. A document never saved
// has an empty URL and gives its title instead.
std::string CalcBook::FullName() const {
  dvp::faults::Check("Workbook.FullName");
  return link_->Call("Workbook.FullName", [&] {
    rtl::OUString url = Reference<css::frame::XModel>(doc_, UNO_QUERY_THROW)->getURL(), path;
    if (!url.isEmpty() && osl::FileBase::getSystemPathFromFileURL(url, path) == osl::FileBase::E_None) return ToUtf8(path);
    if (!url.isEmpty()) return ToUtf8(url);
    return ToUtf8(Reference<css::frame::XTitle>(doc_, UNO_QUERY_THROW)->getTitle());
  });
}

// Keeps what follows the last '/': "/home/u/a.xlsx" gives "a.xlsx", and a title without a slash is
// returned whole.
std::string CalcBook::Name() const {
  std::string full = FullName();
  std::size_t slash = full.find_last_of('/');
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

int CalcBook::SheetsCount() const {
  dvp::faults::Check("Workbook.SheetsCount");
  return link_->Call("Workbook.SheetsCount", [&] {
    return static_cast<int>(Reference<css::container::XIndexAccess>(doc_->getSheets(), UNO_QUERY_THROW)->getCount());
  });
}

// The const_pointer_cast lets this const method hand the new sheet a non-const owner. The sheets_
// cache is mutable for the same reason.
std::shared_ptr<CalcSheet> CalcBook::Wrap(const Reference<sheet::XSpreadsheet>& sheet) const {
  // Calc hands out a new object for a sheet each time: a sheet is known by its name.
  const std::string name = ToUtf8(Reference<css::container::XNamed>(sheet, UNO_QUERY_THROW)->getName());
  for (const auto& s : sheets_)
    if (s->KnownName() == name) return s;
  auto self = std::const_pointer_cast<CalcBook>(std::static_pointer_cast<const CalcBook>(shared_from_this()));
  sheets_.push_back(std::make_shared<CalcSheet>(link_, self, sheet, name));
  return sheets_.back();
}

// The index is 1-based: with 3 sheets, 1 to 3 map to Calc positions 0 to 2, and 0 or 4 give error
// 9.
std::shared_ptr<dvp::xl::Worksheet> CalcBook::SheetAt(int index) const {
  dvp::faults::Check("Workbook.SheetsItem");
  return link_->Call("Workbook.SheetsItem", [&] {
    Reference<css::container::XIndexAccess> sheets(doc_->getSheets(), UNO_QUERY_THROW);
    if (index < 1 || index > sheets->getCount()) Subscript();
    Reference<sheet::XSpreadsheet> s(sheets->getByIndex(index - 1), UNO_QUERY_THROW);
    return std::static_pointer_cast<dvp::xl::Worksheet>(Wrap(s));
  });
}

// Names are compared after ASCII lowering, so "sheet1" finds "Sheet1". The first match wins, and
// null is returned when no sheet has the name.
std::shared_ptr<dvp::xl::Worksheet> CalcBook::SheetNamed(const std::string& name) const {
  dvp::faults::Check("Workbook.SheetsItem");
  return link_->Call("Workbook.SheetsItem", [&]() -> std::shared_ptr<dvp::xl::Worksheet> {
    Reference<sheet::XSpreadsheets> sheets = doc_->getSheets();
    const std::string want = dvp::AsciiLower(name);
    for (const rtl::OUString& n : sheets->getElementNames())
      if (dvp::AsciiLower(ToUtf8(n)) == want) return Wrap(Reference<sheet::XSpreadsheet>(sheets->getByName(n), UNO_QUERY_THROW));
    return nullptr;
  });
}

// Only sheets wrapped by this book are found, and any other sheet gives -1. The position is read
// from Calc each time and is 0-based, so the third sheet gives 2.
int CalcBook::IndexOf(const dvp::xl::Worksheet* sheet) const {
  auto it = std::find_if(sheets_.begin(), sheets_.end(), [&](const auto& s) { return s.get() == sheet; });
  if (it == sheets_.end()) return -1;
  return link_->Call("Workbook.SheetsItem", [&] {
    return static_cast<int>(Reference<sheet::XCellRangeAddressable>((*it)->Uno(), UNO_QUERY_THROW)->getRangeAddress().Sheet);
  });
}

// Null for a document without a view. This is not wrapped in Call, so callers must call it inside
// one.
Reference<uno::XInterface> CalcBook::Controller() const {
  return Reference<css::frame::XModel>(doc_, UNO_QUERY_THROW)->getCurrentController();
}

std::shared_ptr<dvp::xl::Worksheet> CalcBook::ActiveSheet() const {
  dvp::faults::Check("Workbook.ActiveSheet");
  return link_->Call("Workbook.ActiveSheet", [&]() -> std::shared_ptr<dvp::xl::Worksheet> {
    Reference<sheet::XSpreadsheetView> view(Controller(), UNO_QUERY);
    if (view.is()) return Wrap(view->getActiveSheet());
    // A document without a view: its first sheet.
    Reference<css::container::XIndexAccess> sheets(doc_->getSheets(), UNO_QUERY_THROW);
    if (sheets->getCount() == 0) return nullptr;
    return Wrap(Reference<sheet::XSpreadsheet>(sheets->getByIndex(0), UNO_QUERY_THROW));
  });
}

// Checks that the sheet belongs to this book before calling the office. In a document without a
// view the call changes nothing.
void CalcBook::Activate(const std::shared_ptr<dvp::xl::Worksheet>& sheet) {
  auto mine = std::dynamic_pointer_cast<CalcSheet>(sheet);
  if (!mine || IndexOf(mine.get()) < 0) Subscript();
  link_->Call("Worksheet.Activate", [&] {
    Reference<sheet::XSpreadsheetView> view(Controller(), UNO_QUERY);
    if (view.is()) view->setActiveSheet(mine->Uno());
  });
}

// Read-only blocks any change; document protection is only checked when the structure is to
// change.
void CalcBook::CheckWritable(bool structure) const {
  link_->Call("Workbook.Protect", [&] {
    if (Reference<css::frame::XStorable>(doc_, UNO_QUERY_THROW)->isReadonly())
      throw dvp::PlatformError("The document '" + Name() + "' is read-only in Calc: it cannot be changed",
                               dvp::errnum::kPermissionDenied);
    if (structure && Reference<css::util::XProtectable>(doc_, UNO_QUERY_THROW)->isProtected())
      throw dvp::PlatformError("The structure of the document '" + Name() + "' is protected in Calc: no sheet can be added",
                               dvp::errnum::kPermissionDenied);
  });
}

// IndexOf is 0-based, so inserting at position + 1 places the new sheet directly after. Pending
// writes are flushed before the sheet positions shift. The name starts at count + 1: with three
// sheets it tries "Sheet4", then "Sheet5" if that is taken.
std::shared_ptr<dvp::xl::Worksheet> CalcBook::AddSheetAfter(const std::shared_ptr<dvp::xl::Worksheet>& after) {
  dvp::faults::Check("Workbook.SheetsAdd");
  const int position = IndexOf(after.get());
  if (position < 0) Subscript();
  CheckWritable(true);
  link_->FlushWrites();
  auto added = link_->Call("Workbook.SheetsAdd", [&] {
    Reference<sheet::XSpreadsheets> sheets = doc_->getSheets();
    const int count = Reference<css::container::XIndexAccess>(sheets, UNO_QUERY_THROW)->getCount();
    rtl::OUString name;
    for (int n = count + 1;; ++n) {
      name = FromUtf8("Sheet" + std::to_string(n));
      if (!sheets->hasByName(name)) break;
    }
    sheets->insertNewByName(name, static_cast<sal_Int16>(position + 1));
    if (!sheets->hasByName(name))
      throw dvp::PlatformError("Calc did not add the sheet '" + ToUtf8(name) + "' to '" + Name() + "'");
    return Reference<sheet::XSpreadsheet>(sheets->getByName(name), UNO_QUERY_THROW);
  });
  // The new sheet is wrapped and activated after the Call returns, each under its own call.
  auto sheet = Wrap(added);
  Activate(sheet);
  return sheet;
}

// Pending writes are flushed first, so they count as changes.
bool CalcBook::Saved() const {
  dvp::faults::Check("Workbook.Saved");
  link_->FlushWrites();
  return link_->Call("Workbook.Saved", [&] { return !Reference<css::util::XModifiable>(doc_, UNO_QUERY_THROW)->isModified(); });
}

// Stores to the document's current location; pending writes are flushed first so they are
// included.
void CalcBook::Save() {
  dvp::faults::Check("Workbook.Save");
  link_->FlushWrites();
  link_->Call("Workbook.Save", [&] { Reference<css::frame::XStorable>(doc_, UNO_QUERY_THROW)->store(); });
}

// Always saves in the Excel 2007 XML filter, whatever extension the path has. A relative path
// fails the URL conversion and gives an error.
void CalcBook::SaveAs(const std::string& path) {
  dvp::faults::Check("Workbook.SaveAs");
  link_->FlushWrites();
  link_->Call("Workbook.SaveAs", [&] {
    rtl::OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(FromUtf8(path), url) != osl::FileBase::E_None)
      throw dvp::PlatformError("Cannot save as '" + path + "': not an absolute path");
    css::beans::PropertyValue filter;
    filter.Name = "FilterName";
    filter.Value <<= rtl::OUString("Calc MS Excel 2007 XML");
    Reference<css::frame::XStorable>(doc_, UNO_QUERY_THROW)->storeAsURL(url, Sequence<css::beans::PropertyValue>(&filter, 1));
  });
}

}  // namespace dvcalc::detail
