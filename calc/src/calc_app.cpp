// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet application over a running Calc: the active document, the range prompt over
// the user's selection, application settings, and the add-ins list and menu of its folder.
#include "dvcalc/calc_app.h"

#include <cstdlib>

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/deployment/DeploymentException.hpp>
#include <com/sun/star/deployment/ExtensionManager.hpp>
#include <com/sun/star/deployment/XPackage.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/sheet/XCalculatable.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/ucb/XCommandEnvironment.hpp>
#include <cppuhelper/implbase2.hxx>
#include <osl/file.hxx>

#include "dvp/ascii.h"
#include "dvp/faults.h"
#include "dvp/ui.h"
#include "dvp/workbook_app.h"
#include "document_window.h"
#include "model.h"
#include "selection.h"

namespace dvcalc {

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using detail::CalcBook;
using detail::FromUtf8;
using detail::ToUtf8;

// Reads the time-out in seconds from the environment and allows fractions, so "2.5" gives 2500 ms.
// An unset or empty variable, a non-number (atof gives 0) or a value of zero or below all give
// 30000 ms.
std::chrono::milliseconds DefaultCallTimeout() {
  const char* env = std::getenv("DORVANE_CALC_TIMEOUT");
  double seconds = env && *env ? std::atof(env) : 0;
  return std::chrono::milliseconds(seconds > 0 ? static_cast<long long>(seconds * 1000) : 30000);
}

// The state behind one connected application. The link is shared with every CalcBook it wraps, and
// the books cache makes one office document always map to the same CalcBook object.
struct CalcApplication::Impl {
  // Created empty; Connect fills in its bridge and time-out before the first call is made.
  std::shared_ptr<detail::Link> link = std::make_shared<detail::Link>();
  Reference<css::frame::XDesktop2> desktop;
  dvp::xl::WorkbookApplication lists;                 // Path, add-ins and menus
  mutable std::vector<std::shared_ptr<CalcBook>> books;
  mutable std::shared_ptr<CalcBook> recent;           // the last document seen active or loaded
  std::shared_ptr<CalcBook> kept;                     // the one document of a run (KeepTo)
  bool displayAlerts = true;
  bool screenUpdating = true;
  int calculation = dvp::xl::kCalculationAutomatic;
  Reference<css::frame::XModel> locked;               // the document whose views we stopped

  explicit Impl(const std::string& folder) : lists(folder) {}

  // Finds the CalcBook for a document, creating and caching one on first sight. UNO object
  // identity is the pointer of the XInterface obtained by query, so both sides are queried before
  // comparing. The search is linear over every book seen so far, closed ones included.
  std::shared_ptr<CalcBook> Wrap(const Reference<css::sheet::XSpreadsheetDocument>& doc) const {
    Reference<css::uno::XInterface> key(doc, UNO_QUERY);
    for (const auto& b : books)
      if (Reference<css::uno::XInterface>(b->Uno(), UNO_QUERY).get() == key.get()) return b;
    books.push_back(CalcBook::Create(link, doc));
    return books.back();
  }

  // Whether a document we know is still open (closing disposes it).
  static bool Open(const std::shared_ptr<CalcBook>& book) {
    // Only DisposedException counts as closed; any other exception thrown by getURL passes up to
    // the enclosing Call.
    try {
      Reference<css::frame::XModel>(book->Uno(), UNO_QUERY_THROW)->getURL();
      return true;
    } catch (const css::lang::DisposedException&) {
      return false;
    }
  }

  // The active document is chosen in this order: the kept document, the spreadsheet in front, the
  // last one seen if still open, then the last spreadsheet the desktop enumerates. Pending writes
  // are flushed before looking, so they land in the document they were meant for.
  std::shared_ptr<CalcBook> Active() const {
    ++link->generation;   // the user may have changed the documents since we last looked
    link->FlushWrites();
    return link->Call("Application.ActiveWorkbook", [&]() -> std::shared_ptr<CalcBook> {
      // Once a document is kept, a closed kept document gives null; there is no fallback to other
      // documents.
      if (kept) return Open(kept) ? kept : nullptr;
      Reference<css::sheet::XSpreadsheetDocument> front(desktop->getCurrentComponent(), UNO_QUERY);
      // A front component that is not a spreadsheet (for example a text document) queries to null
      // and falls through to the hidden-document search.
      if (front.is()) return recent = Wrap(front);
      // A hidden document is never in front: the one loaded or seen last, else any spreadsheet.
      if (recent && Open(recent)) return recent;
      recent.reset();
      Reference<css::container::XEnumeration> all = desktop->getComponents()->createEnumeration();
      while (all->hasMoreElements()) {
        Reference<css::sheet::XSpreadsheetDocument> doc(all->nextElement(), UNO_QUERY);
        // Every spreadsheet found is wrapped and cached, and each one overwrites recent, so the
        // one enumerated last is returned.
        if (doc.is()) recent = Wrap(doc);
      }
      return recent;
    });
  }
};

CalcApplication::CalcApplication(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The order matters: the bridge must exist before any Call. The desktop is created inside a Call
// so that a hanging office fails under the time-out instead of blocking.
std::shared_ptr<CalcApplication> CalcApplication::Connect(const std::string& pipe, const std::string& folder,
                                                          std::chrono::milliseconds timeout) {
  auto impl = std::make_unique<Impl>(folder);
  impl->link->bridge = detail::Bridge::Connect(pipe, timeout);
  impl->link->timeout = timeout;
  // The raw pointer stays valid because the destructor clears this callback before Impl is freed,
  // while the link may outlive Impl through the books handed out.
  impl->link->releaseApplication = [raw = impl.get()] {
    raw->desktop.clear();
    raw->locked.clear();
  };
  impl->desktop = impl->link->Call("Application", [&] { return css::frame::Desktop::create(impl->link->bridge->Office()); });
  return std::shared_ptr<CalcApplication>(new CalcApplication(std::move(impl)));
}

// The office is only called while the connection is alive. Errors from flushing or unlocking are
// swallowed so that the references below are always let go.
void CalcApplication::Disconnect() {
  // Whatever happened in the run, the user's document is not left frozen or half written.
  try {
    if (impl_->link->bridge->Alive()) {
      impl_->link->FlushWrites();
      if (impl_->locked.is()) impl_->link->Call("Application.ScreenUpdating", [&] { impl_->locked->unlockControllers(); });
    }
  } catch (const std::exception&) {
  }
  impl_->locked.clear();
  impl_->link->ReleaseAll();
}

// Does the same best-effort flush and unlock as Disconnect, then drops every office reference Impl
// holds.
CalcApplication::~CalcApplication() {
  try {
    if (impl_->link->bridge->Alive()) {
      impl_->link->FlushWrites();
      if (impl_->locked.is()) impl_->link->Call("Application.ScreenUpdating", [&] { impl_->locked->unlockControllers(); });
    }
  } catch (const std::exception&) {
  }
  // Books held by callers keep the link alive, so the callback that reaches into this Impl must be
  // removed first.
  impl_->link->releaseApplication = nullptr;
  impl_->locked.clear();
  impl_->kept.reset();
  impl_->recent.reset();
  impl_->books.clear();
  impl_->desktop.clear();
}

const std::string& CalcApplication::Pipe() const { return impl_->link->bridge->Pipe(); }
bool CalcApplication::Connected() const { return impl_->link->bridge->Alive(); }

// An empty path opens a new blank spreadsheet from the factory URL. A relative path fails the URL
// conversion and gives an error. The result becomes recent, so a hidden document is still found as
// the active one.
std::shared_ptr<dvp::xl::Workbook> CalcApplication::LoadDocument(const std::string& path, bool hidden, bool readOnly) {
  auto doc = impl_->link->Call("Workbooks.Open", [&] {
    rtl::OUString url = "private:factory/scalc";
    if (!path.empty() && osl::FileBase::getFileURLFromSystemPath(FromUtf8(path), url) != osl::FileBase::E_None)
      throw dvp::PlatformError("Cannot open '" + path + "': not an absolute path");
    css::beans::PropertyValue how[2];
    how[0].Name = "Hidden";
    how[0].Value <<= hidden;
    how[1].Name = "ReadOnly";
    how[1].Value <<= readOnly;
    Reference<css::frame::XComponentLoader> loader(impl_->desktop, UNO_QUERY_THROW);
    Reference<css::lang::XComponent> loaded =
        loader->loadComponentFromURL(url, "_blank", 0, Sequence<css::beans::PropertyValue>(how, 2));
    Reference<css::sheet::XSpreadsheetDocument> sheets(loaded, UNO_QUERY);
    if (!sheets.is()) {
      // A file that Calc opened as some other kind of document is closed again. Passing true hands
      // ownership to any listener that vetoes the close.
      if (Reference<css::util::XCloseable> c{loaded, UNO_QUERY}; c.is()) c->close(true);
      throw dvp::PlatformError("Calc could not open '" + path + "' as a spreadsheet", dvp::errnum::kFileNotFound);
    }
    return impl_->Wrap(sheets);
  });
  return impl_->recent = doc;
}

// Only books made by this application are accepted; anything else gives error 9. Forgetting recent
// keeps Active from preferring a document that is being closed.
void CalcApplication::CloseDocument(const std::shared_ptr<dvp::xl::Workbook>& book) {
  auto mine = std::dynamic_pointer_cast<CalcBook>(book);
  if (!mine) throw dvp::PlatformError("Subscript out of range", 9);
  if (impl_->recent == mine) impl_->recent.reset();
  impl_->link->Call("Workbook.Close", [&] { Reference<css::util::XCloseable>(mine->Uno(), UNO_QUERY_THROW)->close(true); });
}

// A null book clears the kept document and Active goes back to its normal search. A book from
// another application gives error 9.
void CalcApplication::KeepTo(const std::shared_ptr<dvp::xl::Workbook>& book) {
  auto mine = std::dynamic_pointer_cast<CalcBook>(book);
  if (book && !mine) throw dvp::PlatformError("Subscript out of range", 9);
  impl_->kept = mine;
  if (mine) impl_->recent = mine;
}

CalcApplication::DocumentWindow CalcApplication::WindowOf(const std::shared_ptr<dvp::xl::Workbook>& book) {
  dvp::faults::Check("Application.WindowOf");
  auto mine = std::dynamic_pointer_cast<CalcBook>(book);
  if (!mine) throw dvp::PlatformError("Subscript out of range", 9);
  return impl_->link->Call("Window.Handle", [&] { return detail::WindowOfView(mine->Controller()); });
}

// SelectedBlock gives a 0-based sheet index while SheetAt is 1-based, so sheet 0 maps to
// SheetAt(1). There is no result when no document is active or SelectedBlock yields nothing.
std::optional<std::string> CalcApplication::SelectionAddress() {
  auto book = impl_->Active();
  if (!book) return std::nullopt;
  auto cells = impl_->link->Call("Worksheet.Selection", [&] { return detail::SelectedBlock(book->Controller()); });
  if (!cells) return std::nullopt;
  auto sheet = book->SheetAt(cells->sheet + 1);
  return dvp::xl::Range(sheet, cells->row1, cells->col1, cells->row2, cells->col2).Address();
}

namespace {

// What unopkg answers for its user: yes to the office's question whether to install (or
// remove) the extension, and no progress to show.
class ApprovingEnvironment
    : public cppu::WeakImplHelper2<css::ucb::XCommandEnvironment, css::task::XInteractionHandler> {
 public:
  // The same object serves as both the command environment and its interaction handler.
  Reference<css::task::XInteractionHandler> SAL_CALL getInteractionHandler() override { return this; }
  Reference<css::ucb::XProgressHandler> SAL_CALL getProgressHandler() override { return nullptr; }
  // Picks the first continuation that approves. A request with no approve choice is left without
  // any selection.
  void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override {
    for (const auto& choice : request->getContinuations()) {
      Reference<css::task::XInteractionApprove> approve(choice, UNO_QUERY);
      if (approve.is()) {
        approve->select();
        return;
      }
    }
  }
};

}  // namespace

// The path conversion and the extension manager call both run under one time-out. A
// DeploymentException is turned into a PlatformError inside the lambda, and Call passes
// PlatformError through unchanged.
void CalcApplication::AddUserExtension(const std::string& packagePath) {
  impl_->link->Call("ExtensionManager.addExtension", [&] {
    rtl::OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(FromUtf8(packagePath), url) != osl::FileBase::E_None)
      throw dvp::PlatformError("Cannot add the extension '" + packagePath + "': not an absolute path");
    Reference<css::deployment::XExtensionManager> manager =
        css::deployment::ExtensionManager::get(impl_->link->bridge->Office());
    try {
      manager->addExtension(url, Sequence<css::beans::NamedValue>(), "user", manager->createAbortChannel(),
                            new ApprovingEnvironment);
    } catch (const css::deployment::DeploymentException& e) {
      // The office's reason is in the cause.
      std::string why = ToUtf8(e.Message);
      css::uno::Exception cause;
      // When the cause carries no exception, only the outer message is used.
      if (e.Cause >>= cause) why += ": " + ToUtf8(cause.Message);
      throw dvp::PlatformError("Calc did not add the extension '" + packagePath + "': " + why);
    }
  });
}

// Removes every extension in the user repository whose identifier equals the given one exactly, so
// duplicates all go. Packages without an identifier are skipped. Returns false when none matched.
bool CalcApplication::RemoveUserExtension(const std::string& identifier) {
  return impl_->link->Call("ExtensionManager.removeExtension", [&] {
    Reference<css::deployment::XExtensionManager> manager =
        css::deployment::ExtensionManager::get(impl_->link->bridge->Office());
    bool found = false;
    // Held in a Reference so the one environment object stays alive across the listing call and
    // every removal.
    Reference<css::ucb::XCommandEnvironment> environment(new ApprovingEnvironment);
    for (const auto& package : manager->getDeployedExtensions("user", manager->createAbortChannel(), environment)) {
      if (!package.is() || !package->getIdentifier().IsPresent ||
          ToUtf8(package->getIdentifier().Value) != identifier)
        continue;
      manager->removeExtension(package->getIdentifier().Value, package->getName(), "user",
                               manager->createAbortChannel(), environment);
      found = true;
    }
    return found;
  });
}

// Add-ins and menus live only in the local lists for the folder; the office is not called.
void CalcApplication::AddAddIn(const std::string& name, bool installed) { impl_->lists.AddAddIn(name, installed); }
void CalcApplication::AddMenuControl(int commandBar, const std::string& caption) {
  impl_->lists.AddMenuControl(commandBar, caption);
}

// Null when no document is active or the document has no sheets.
std::shared_ptr<dvp::xl::Worksheet> CalcApplication::ActiveSheet() const {
  dvp::faults::Check("Application.ActiveSheet");
  auto book = impl_->Active();
  return book ? book->ActiveSheet() : nullptr;
}

std::shared_ptr<dvp::xl::Workbook> CalcApplication::ActiveWorkbook() const {
  dvp::faults::Check("Application.ActiveWorkbook");
  return impl_->Active();
}

// The prompt runs outside any office call, so the user's time at it is not counted against the
// time-out.
std::optional<dvp::xl::Range> CalcApplication::InputBoxRange(const std::string& prompt, const std::string& title) {
  dvp::faults::Check("Application.InputBox");
  std::optional<std::string> answer = dvp::ui::CurrentView().InputRange(prompt, title);
  if (!answer) return std::nullopt;
  // The user may have worked in Calc while the prompt was up.
  auto book = impl_->Active();
  if (!book) return std::nullopt;
  std::string text = *answer;
  text.erase(0, text.find_first_not_of(" \t"));
  // Trims spaces and tabs, so " Selection\t" becomes "Selection". An all-blank answer becomes
  // empty because npos + 1 wraps to 0.
  text.erase(text.find_last_not_of(" \t") + 1);
  if (dvp::AsciiLower(text) == "selection") {
    auto cells = impl_->link->Call("Application.InputBox", [&] { return detail::SelectedBlock(book->Controller()); });
    if (!cells) return std::nullopt;
    return dvp::xl::Range(book->SheetAt(cells->sheet + 1), cells->row1, cells->col1, cells->row2, cells->col2);
  }
  auto active = book->ActiveSheet();
  if (!active) return std::nullopt;
  // The active sheet is tried first, then every sheet in order; the first sheet whose parser
  // accepts the text wins.
  if (auto r = active->ParseAddress(text)) return r;
  // An address on another sheet of the workbook ("Sheet2!B:D").
  for (int i = 1, n = book->SheetsCount(); i <= n; ++i)
    if (auto r = book->SheetAt(i)->ParseAddress(text)) return r;
  return std::nullopt;
}

// This flag is only stored and returned here; nothing in this file passes it to the office.
bool CalcApplication::DisplayAlerts() const {
  dvp::faults::Check("Application.DisplayAlerts");
  return impl_->displayAlerts;
}

void CalcApplication::SetDisplayAlerts(bool on) {
  dvp::faults::Check("Application.DisplayAlerts");
  impl_->displayAlerts = on;
}

bool CalcApplication::ScreenUpdating() const {
  dvp::faults::Check("Application.ScreenUpdating");
  return impl_->screenUpdating;
}

// Setting the current value again does nothing. When updating is turned back on, deferral stops
// first, so the flush writes now and later writes go straight through.
void CalcApplication::SetScreenUpdating(bool on) {
  dvp::faults::Check("Application.ScreenUpdating");
  if (on == impl_->screenUpdating) return;
  if (on) {
    impl_->link->deferWrites = false;
    impl_->screenUpdating = true;
    // The locked model is taken out of Impl before the unlock call, so a failed unlock does not
    // leave it for Disconnect to unlock a second time.
    Reference<css::frame::XModel> locked = std::move(impl_->locked);
    impl_->locked.clear();
    impl_->link->FlushWrites();
    if (locked.is()) impl_->link->Call("Application.ScreenUpdating", [&] { locked->unlockControllers(); });
    return;
  }
  // Only the active document's views are locked. If the lock call fails, Call throws before the
  // flag and deferral change. With no active document, updating is still marked off.
  if (auto book = impl_->Active()) {
    impl_->link->Call("Application.ScreenUpdating", [&] {
      Reference<css::frame::XModel> model(book->Uno(), UNO_QUERY_THROW);
      model->lockControllers();
      impl_->locked = model;
    });
  }
  impl_->screenUpdating = false;
  impl_->link->deferWrites = true;
}

int CalcApplication::Calculation() const {
  dvp::faults::Check("Application.Calculation");
  return impl_->calculation;
}

// Any mode other than the three accepted values gives error 1004. Pending writes are flushed first
// so they are computed under the old mode. Only the active document is switched: manual turns
// automatic calculation off, and either other value turns it on. The mode is stored even when no
// document is active.
void CalcApplication::SetCalculation(int mode) {
  dvp::faults::Check("Application.Calculation");
  if (mode != dvp::xl::kCalculationManual && mode != dvp::xl::kCalculationAutomatic && mode != 2)
    throw dvp::PlatformError("Unable to set the Calculation property of the Application class", 1004);
  impl_->link->FlushWrites();
  if (auto book = impl_->Active()) {
    impl_->link->Call("Application.Calculation", [&] {
      Reference<css::sheet::XCalculatable>(book->Uno(), UNO_QUERY_THROW)
          ->enableAutomaticCalculation(mode != dvp::xl::kCalculationManual);
    });
  }
  impl_->calculation = mode;
}

bool CalcApplication::IsNumber(const dvp::Value& v) const {
  dvp::faults::Check("WorksheetFunction.IsNumber");
  return v.isNumber();
}

// These delegate to the local lists for the folder; none of them calls the office.
std::string CalcApplication::Path() const { return impl_->lists.Path(); }
int CalcApplication::AddInsCount() const { return impl_->lists.AddInsCount(); }
std::string CalcApplication::AddInName(int index) const { return impl_->lists.AddInName(index); }
bool CalcApplication::AddInInstalled(int index) const { return impl_->lists.AddInInstalled(index); }
void CalcApplication::SetAddInInstalled(int index, bool installed) { impl_->lists.SetAddInInstalled(index, installed); }
void CalcApplication::DeleteMenuControl(int commandBar, const std::string& caption) {
  impl_->lists.DeleteMenuControl(commandBar, caption);
}

}  // namespace dvcalc
