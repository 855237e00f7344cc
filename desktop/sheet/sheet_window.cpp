// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet window: grid, sheet tabs, name box, File and Help menus and the command-bar
// controls.
#include "dvp/ascii.h"
#include "dvq/sheet_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "dialogs/dialogs.h"
#include "dv/product.h"
#include "dvp/document_lock.h"
#include "dvp/error.h"
#include "dvp/product_files.h"
#include "dvq/selection_address.h"
#include "sheet/sheet_model.h"
#include "dvq/logo.h"

namespace dvq {

namespace {

// These are the default column width and the fixed row height, in pixels.
constexpr int kColumnWidth = 96;
constexpr int kRowHeight = 22;
constexpr const char* kTitle = "Dorvane Rori";

// A selection in sheet numbers, with the top-left corner first. The defaulted equality lets
// SelectionFromModel compare the grid's block with the sheet's.
struct Block {
  int row1 = 1, col1 = 1, row2 = 1, col2 = 1;   // sheet numbers from 1
  bool operator==(const Block&) const = default;
};

// A workbook is saved in place when its file is an .xlsx, or a .csv of one sheet.
bool SavesInPlace(const dvp::xl::Workbook& book) {
  // The extension is compared in lower case, so "DATA.XLSX" saves in place. A .csv holding two
  // sheets goes through SaveAs instead.
  const std::string ext = dvp::AsciiLower(QFileInfo(QString::fromStdString(book.FullName())).suffix().toStdString());
  return ext == "xlsx" || (ext == "csv" && book.SheetsCount() == 1);
}

}  // namespace

// The grid's selection as one block: the bounding box of what is selected, else the current cell.
static Block GridBlock(const QTableView& grid) {
  const QItemSelection sel = grid.selectionModel()->selection();
  // With nothing selected, for example after a model reset, the current cell stands as the block,
  // or A1 when there is no current cell.
  if (sel.isEmpty()) {
    const QModelIndex c = grid.currentIndex();
    const int r = c.isValid() ? c.row() + 1 : 1, k = c.isValid() ? c.column() + 1 : 1;
    return {r, k, r, k};
  }
  // The start values are widened by any range. Several ranges, such as a Ctrl-click on B2 and then
  // on D5, merge into their bounding box B2:D5.
  Block b{INT_MAX, INT_MAX, 0, 0};
  for (const QItemSelectionRange& r : sel) {
    b.row1 = std::min(b.row1, r.top() + 1);
    b.col1 = std::min(b.col1, r.left() + 1);
    b.row2 = std::max(b.row2, r.bottom() + 1);
    b.col2 = std::max(b.col2, r.right() + 1);
  }
  return b;
}

SheetWindow::SheetWindow(std::shared_ptr<dvp::xl::WorkbookApplication> app, QtView* view)
    : app_(std::move(app)), view_(view), model_(new SheetModel(this)) {
  setObjectName(QStringLiteral("SheetWindow"));
  setWindowIcon(QIcon(QPixmap::fromImage(Logo(64))));

  // Name box and the current cell's content above the grid.
  auto* top = new QWidget(this);
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(4, 4, 4, 2);
  nameBox_ = new QLineEdit(top);
  nameBox_->setObjectName(QStringLiteral("nameBox"));
  nameBox_->setFixedWidth(150);
  nameBox_->setToolTip(QStringLiteral("The selected cells; type an address and press Enter to go there"));
  cellText_ = new QLineEdit(top);
  cellText_->setObjectName(QStringLiteral("cellText"));
  cellText_->setReadOnly(true);
  topLayout->addWidget(nameBox_);
  topLayout->addWidget(cellText_, 1);
  // Enter in the name box goes to the typed address through GoTo.
  connect(nameBox_, &QLineEdit::returnPressed, this, [this] { GoTo(nameBox_->text()); });

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("grid"));
  grid_->setModel(model_);
  // ExtendedSelection allows Shift and Ctrl selections. A click on a header selects the whole
  // column or row, which BlockAddress writes as "B:D" or "2:5".
  grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  // AnyKeyPressed starts editing a cell as soon as the user types, as in a spreadsheet.
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  grid_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->verticalHeader()->setMinimumWidth(64);
  grid_->setWordWrap(false);
  // A selection change writes the selection into the workbook and feeds the range prompt. A move
  // of the current cell only updates the name box and the cell text.
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectionChanged(); });
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ShowCurrentCell(); });
  // User edits and CellsChanged both arrive here. UpdateTitle picks up the unsaved mark that an
  // edit leaves.
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
    ShowCurrentCell();
    UpdateTitle();
  });

  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("tabs"));
  tabs_->setShape(QTabBar::RoundedSouth);
  tabs_->setExpanding(false);
  tabs_->setDocumentMode(true);
  // Refresh sets quiet_ while it rebuilds the tabs, because removeTab, addTab and setCurrentIndex
  // all emit currentChanged. Without the check each of them would activate a sheet and re-enter
  // Refresh. The index is -1 while the bar is empty.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
    if (!quiet_ && i >= 0) ShowSheet(i);
  });

  auto* sheetPage = new QWidget(this);
  auto* sheetLayout = new QVBoxLayout(sheetPage);
  sheetLayout->setContentsMargins(0, 0, 0, 0);
  sheetLayout->setSpacing(0);
  sheetLayout->addWidget(top);
  sheetLayout->addWidget(grid_, 1);
  sheetLayout->addWidget(tabs_);

  auto* empty = new QLabel(QStringLiteral("No workbook is open.\n\nFile \u25B8 Open workbook\u2026 (Ctrl+O) opens a "
                                          "survey workbook (.xlsx or .csv)."),
                           this);
  empty->setObjectName(QStringLiteral("noWorkbook"));
  empty->setAlignment(Qt::AlignCenter);

  // Page 0 is the note that no workbook is open and page 1 is the sheet. Refresh and FreeArea rely
  // on these indexes.
  pages_ = new QStackedWidget(this);
  pages_->addWidget(empty);
  pages_->addWidget(sheetPage);
  setCentralWidget(pages_);

  status_ = new QLabel(QStringLiteral("Ready"), this);
  statusBar()->addWidget(status_, 1);

  BuildMenus();
  resize(960, 640);
  // The placement and folder callbacks capture this window, which is why the destructor clears
  // them again.
  if (view_) {
    view_->SetMainWindow(this);
    view_->SetRangeSource(this);
    view_->SetPlacement([this] { return FreeArea(); });
    view_->SetDefaultFolder([this] { return WorkbookFolder(); });
    connect(view_, &QtView::modelTouched, this, &SheetWindow::Refresh);
  }
  // The window shows a workbook the application already has open, or the empty page.
  Refresh();
}

SheetWindow::~SheetWindow() {
  // Everything that points back at this window is cleared, so the view calls none of it once the
  // window is gone.
  if (view_) {
    view_->SetPlacement(nullptr);
    view_->SetDefaultFolder(nullptr);
    view_->SetRangeSource(nullptr);
    view_->SetMainWindow(nullptr);
  }
}

void SheetWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QAction* open = file->addAction(QStringLiteral("&Open workbook\u2026"), this, [this] { OpenDialog(); });
  open->setShortcut(QKeySequence::Open);
  QAction* save = file->addAction(QStringLiteral("&Save"), this, [this] {
    // Save and Save as do nothing while no workbook is open.
    if (book_) Save(book_);
  });
  save->setShortcut(QKeySequence::Save);
  QAction* saveAs = file->addAction(QStringLiteral("Save &as\u2026"), this, [this] {
    if (book_) SaveAs(book_);
  });
  saveAs->setShortcut(QKeySequence::SaveAs);
  file->addSeparator();
  // Quit goes through close(), so closeEvent asks about unsaved work first.
  QAction* quit = file->addAction(QStringLiteral("&Quit"), this, [this] { close(); });
  quit->setObjectName(QStringLiteral("quit"));
  // Ctrl+Q where the desktop names no key for quitting.
  quit->setShortcut(QKeySequence(QKeySequence::Quit).isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q)
                                                                : QKeySequence(QKeySequence::Quit));

  // Help: the user guide in the system's browser, and the version with the licence.
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("helpMenu"));
  QAction* guide = help->addAction(QStringLiteral("&User guide"), this, [this] {
    try {
      dvp::product::OpenUserGuide();
    } catch (const dvp::PlatformError& e) {
      // A guide that cannot be opened is reported in a message box, not left as an escaped error.
      Error(e.description());
    }
  });
  guide->setObjectName(QStringLiteral("userGuide"));
  guide->setShortcut(QKeySequence::HelpContents);
  QAction* about = help->addAction(QStringLiteral("&About Dorvane Rori"), this, [this] {
    QMessageBox::about(this, QStringLiteral("About Dorvane Rori"),
                       QStringLiteral("<h3>%1 %2</h3><p>Survey point lists into CAD drawings (DXF).</p>"
                                      "<p>Licence: %3 (GNU General Public License, version 3 or any later "
                                      "version). There is no warranty.</p>")
                           .arg(QString::fromUtf8(dv::product::kName), QString::fromUtf8(dv::product::kVersion),
                                QString::fromUtf8(dv::product::kLicence)));
  });
  about->setObjectName(QStringLiteral("about"));
}

void SheetWindow::SetCommandBarControls(const std::vector<std::string>& captions,
                                        std::function<void(const std::string&)> handler) {
  // Calling this again replaces the controls rather than adding to them. The old actions are
  // parented to this window, so they are deleted here, not just taken off the bar.
  for (QAction* a : commandActions_) {
    menuBar()->removeAction(a);
    delete a;
  }
  commandActions_.clear();
  commandHandler_ = std::move(handler);
  for (const std::string& caption : captions) {
    auto* a = new QAction(QString::fromStdString(caption), this);
    a->setObjectName(QString::fromStdString(caption));
    // The caption is captured by value because the loop variable does not outlive the loop.
    connect(a, &QAction::triggered, this, [this, caption] { RunCommand(caption); });
    // Before the Help menu, which stays last.
    QMenu* help = menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    // With no Help menu found, inserting before null appends the control at the end of the bar.
    menuBar()->insertAction(help ? help->menuAction() : nullptr, a);
    commandActions_.push_back(a);
  }
}

void SheetWindow::RunCommand(const std::string& caption) {
  // A pick made while a call is already running is ignored, so the handler never runs inside
  // itself. With no handler set, nothing happens.
  if (!commandHandler_ || (view_ && view_->Busy())) return;
  if (view_) view_->SetBusy(true);
  status_->setText(QStringLiteral("Dorvane Rori is running\u2026"));
  try {
    commandHandler_(caption);
  } catch (const dvp::PlatformError& e) {
    Error(e.description());
  } catch (const std::exception& e) {
    Error(e.what());
  }
  // Busy is cleared and the window refreshed both after a normal return and after a caught error,
  // so the workbook changes the handler made are shown either way.
  if (view_) view_->SetBusy(false);
  status_->setText(QStringLiteral("Ready"));
  Refresh();
}

void SheetWindow::ShowStatus(const QString& text) { status_->setText(text); }

void SheetWindow::Error(const std::string& text) {
  // Errors carry the product's name as the message box title.
  MessageBox(this, text, dvp::ui::vbOKOnly | dvp::ui::vbExclamation, kTitle);
}

void SheetWindow::UpdateTitle() {
  if (!book_) {
    setWindowTitle(QString::fromLatin1(kTitle));
    return;
  }
  bool saved = true;
  // If asking whether the workbook is saved fails, the title shows no unsaved mark.
  try {
    saved = book_->Saved();
  } catch (const dvp::PlatformError&) {
  }
  // An unsaved workbook gives, for example, "survey.xlsx * — Dorvane Rori".
  setWindowTitle(QString::fromStdString(book_->Name()) + (saved ? QString() : QStringLiteral(" *")) +
                 QStringLiteral(" \u2014 ") + QString::fromLatin1(kTitle));
}

void SheetWindow::Refresh() {
  try {
    auto book = app_->ActiveWorkbook();
    // Switching to another workbook forgets the old tab names, so its tabs are rebuilt even when
    // the names happen to match.
    if (book != book_) {
      book_ = book;
      tabNames_.clear();
    }
    UpdateTitle();
    if (!book_) {
      pages_->setCurrentIndex(0);
      model_->SetSheet(nullptr);
      return;
    }
    // While the add-in writes with screen updating off, the window keeps what it shows.
    if (!app_->ScreenUpdating()) return;
    pages_->setCurrentIndex(1);
    std::vector<std::string> names;
    for (int i = 1; i <= book_->SheetsCount(); ++i) names.push_back(book_->SheetAt(i)->Name());
    auto active = book_->ActiveSheet();
    // quiet_ covers the tab rebuild and the model reset, so neither echoes back into ShowSheet or
    // SelectionChanged.
    quiet_ = true;
    // The tabs are rebuilt only when the sheets' names or their order change.
    if (names != tabNames_) {
      while (tabs_->count() > 0) tabs_->removeTab(0);
      for (const std::string& n : names) tabs_->addTab(QString::fromStdString(n));
      tabNames_ = names;
    }
    // Tabs count from 0 and sheets from 1.
    for (int i = 1; i <= book_->SheetsCount(); ++i)
      if (book_->SheetAt(i) == active) tabs_->setCurrentIndex(i - 1);
    model_->SetSheet(active);
    quiet_ = false;
    // SelectionFromModel sets quiet_ around its own grid changes.
    SelectionFromModel();
    // The repaint makes the view ask data() again for the visible cells, so values the add-in
    // wrote appear.
    grid_->viewport()->update();
    ShowCurrentCell();
  } catch (const dvp::PlatformError& e) {
    quiet_ = false;
    status_->setText(QString::fromStdString(e.description()));
  }
}

void SheetWindow::SelectionFromModel() {
  // This copies the sheet's own selection into the grid.
  auto sheet = model_->Sheet();
  if (!sheet) return;
  auto sel = sheet->Selection();
  if (!sel) return;
  const Block want{sel->FirstRow(), sel->FirstColumn(), sel->LastRow(), sel->LastColumn()};
  // The grid is left alone when it already shows that block. The check for an empty selection
  // matters because GridBlock falls back to the current cell, so a grid with only a current cell
  // still gets a real selection.
  if (GridBlock(*grid_) == want && !grid_->selectionModel()->selection().isEmpty()) return;
  // quiet_ keeps SelectionChanged from writing the same selection back into the sheet.
  quiet_ = true;
  SelectBlock(want.row1, want.col1, want.row2, want.col2);
  quiet_ = false;
}

void SheetWindow::SelectBlock(int row1, int col1, int row2, int col2) {
  const QModelIndex first = model_->index(row1 - 1, col1 - 1);
  const QModelIndex last = model_->index(row2 - 1, col2 - 1);
  // A corner outside the sheet, such as row 0 or beyond kMaxRows, gives an invalid index, and
  // nothing changes.
  if (!first.isValid() || !last.isValid()) return;
  // NoUpdate moves the current cell to the first corner without touching the selection, which the
  // next line replaces as a whole.
  grid_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  grid_->selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
  grid_->scrollTo(first);
}

void SheetWindow::ShowSheet(int tab) {
  // The tab index counts from 0. Refresh runs even when activating the sheet failed, so the tabs
  // return to the sheet that is really active.
  if (!book_ || tab < 0 || tab >= book_->SheetsCount()) return;
  try {
    book_->Activate(book_->SheetAt(tab + 1));
  } catch (const dvp::PlatformError& e) {
    Error(e.description());
  }
  Refresh();
  // While the user is picking, a change of sheet sends the new address at once. It names the sheet
  // when that differs from the sheet the pick began on.
  if (picked_) picked_(SelectionAddress());
}

void SheetWindow::SelectionChanged() {
  // Selections that Refresh or SelectionFromModel make are not written back into the workbook.
  if (quiet_) return;
  auto sheet = model_->Sheet();
  if (!sheet) return;
  const Block b = GridBlock(*grid_);
  try {
    sheet->Select(dvp::xl::Range(sheet, b.row1, b.col1, b.row2, b.col2));
  } catch (const dvp::PlatformError&) {
  }
  // The name box shows the block without a sheet name.
  nameBox_->setText(QString::fromStdString(BlockAddress(b.row1, b.col1, b.row2, b.col2)));
  if (picked_) picked_(SelectionAddress());
}

void SheetWindow::ShowCurrentCell() {
  const Block b = GridBlock(*grid_);
  nameBox_->setText(QString::fromStdString(BlockAddress(b.row1, b.col1, b.row2, b.col2)));
  const QModelIndex c = grid_->currentIndex();
  // EditRole gives the same text as the cell shows, so the cell-text box matches the grid.
  cellText_->setText(c.isValid() ? model_->data(c, Qt::EditRole).toString() : QString());
}

void SheetWindow::GoTo(const QString& address) {
  auto sheet = model_->Sheet();
  if (!sheet) return;
  std::optional<dvp::xl::Range> r;
  try {
    // Only the active sheet parses the text. A parse error and a text that is no address both lead
    // to the same message.
    r = sheet->ParseAddress(address.trimmed().toStdString());
  } catch (const dvp::PlatformError&) {
  }
  if (!r) {
    Error(QStringLiteral("\"%1\" is no address on this sheet.").arg(address).toStdString());
    return;
  }
  // This selection change is not under quiet_, so SelectionChanged writes it into the sheet and
  // passes it to a range prompt that is up.
  SelectBlock(r->FirstRow(), r->FirstColumn(), r->LastRow(), r->LastColumn());
  grid_->setFocus();
}

std::string SheetWindow::SelectionAddress() const {
  auto sheet = model_->Sheet();
  // The block is taken from the grid, not from the sheet, so the address is what the user sees
  // selected.
  const Block b = GridBlock(*grid_);
  std::string name;
  // The sheet's name is added only while picking and only on a sheet other than pickSheet_, giving
  // "Sheet2!B:D". If the name cannot be read, the address stays unqualified.
  if (picked_ && sheet && pickSheet_ && sheet != pickSheet_) {
    try {
      name = sheet->Name();
    } catch (const dvp::PlatformError&) {
    }
  }
  return BlockAddress(b.row1, b.col1, b.row2, b.col2, name);
}

bool SheetWindow::IsReference(const std::string& text) const {
  // Any sheet of the shown workbook may match. No workbook, or an error from it, counts as no
  // reference, whereas AppRangeSource lets the text through on an error.
  if (!book_) return false;
  try {
    for (int i = 1; i <= book_->SheetsCount(); ++i)
      if (book_->SheetAt(i)->ParseAddress(text)) return true;
  } catch (const dvp::PlatformError&) {
  }
  return false;
}

void SheetWindow::BeginPick(std::function<void(const std::string&)> changed) {
  // Refresh runs first so that model_->Sheet() is the active sheet the pick starts from.
  Refresh();
  pickSheet_ = model_->Sheet();
  picked_ = std::move(changed);
  status_->setText(QStringLiteral("Select the cells or columns in the sheet, then press OK in the prompt"));
}

void SheetWindow::EndPick() {
  picked_ = nullptr;
  pickSheet_.reset();
  // When a call of the add-in is still running, which is the case when the prompt was opened by
  // it, the status goes back to the running text.
  status_->setText(view_ && view_->Busy() ? QStringLiteral("Dorvane Rori is running\u2026") : QStringLiteral("Ready"));
}

bool SheetWindow::OpenWorkbook(const QString& path) {
  try {
    // What the file is as it is read: a save writes over it only while nobody else has.
    const dvp::fs::FileStamp stamp = dvp::fs::StampOf(path.toStdString());
    app_->OpenWorkbook(path.toStdString());
    // The stamp is keyed by FullName, the same key Save looks it up by.
    if (auto book = app_->ActiveWorkbook()) stamps_[book->FullName()] = stamp;
  } catch (const dvp::PlatformError& e) {
    Error(e.description());
    return false;
  } catch (const std::exception& e) {
    Error("Cannot open " + path.toStdString() + ": " + e.what());
    return false;
  }
  Refresh();
  return true;
}

void SheetWindow::OpenDialog() {
  // The dialog starts in the folder of the shown workbook. With none it gets an empty folder and
  // Qt's default applies.
  const QString folder = book_ ? QFileInfo(QString::fromStdString(book_->FullName())).absolutePath() : QString();
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open workbook"), folder,
                                                    QStringLiteral("Workbooks (*.xlsx *.csv);;All files (*)"),
                                                    nullptr, QFileDialog::DontUseNativeDialog);
  if (!path.isEmpty()) OpenWorkbook(path);
}

bool SheetWindow::Save(const std::shared_ptr<dvp::xl::Workbook>& book) {
  // Files that cannot be saved in place go to Save as, and so does a workbook that was never
  // saved, whose name has no extension.
  if (!SavesInPlace(*book)) return SaveAs(book);
  const std::string file = book->FullName();
  try {
    // Not over a workbook another run of the product has open, nor over what another program
    // or run wrote after this window read it: the user's changes then go elsewhere with Save as.
    auto lock = dvp::fs::DocumentLock::Take(file, "the workbook");
    // A file with no stamp, one this window never read, is written without the check.
    if (auto it = stamps_.find(file); it != stamps_.end() && it->second != dvp::fs::StampOf(file))
      throw dvp::PlatformError("Cannot save the workbook '" + file +
                                   "': it was changed by another program or run after it was opened here; "
                                   "save your changes under another name with Save as",
                               dvp::errnum::kPermissionDenied);
    book->Save();
    // The stamp is renewed, so the next Save does not take this window's own write for someone
    // else's.
    stamps_[file] = dvp::fs::StampOf(file);
  } catch (const dvp::PlatformError& e) {
    Error(e.description());
    return false;
  }
  status_->setText(QStringLiteral("Saved ") + QString::fromStdString(book->FullName()));
  UpdateTitle();
  return true;
}

bool SheetWindow::SaveAs(const std::shared_ptr<dvp::xl::Workbook>& book) {
  // A .csv keeps one sheet: a workbook of more sheets goes to an .xlsx beside it.
  QFileInfo source(QString::fromStdString(book->FullName()));
  // For example, "/data/pts.csv" proposes "/data/pts.xlsx".
  const QString proposal = source.absolutePath() + QLatin1Char('/') + source.completeBaseName() + QStringLiteral(".xlsx");
  QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save workbook as"), proposal,
                                              QStringLiteral("Workbook (*.xlsx);;Comma-separated values (*.csv)"),
                                              nullptr, QFileDialog::DontUseNativeDialog);
  if (path.isEmpty()) return false;
  // A name typed without an extension becomes an .xlsx: "points" gives "points.xlsx".
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
  try {
    auto lock = dvp::fs::DocumentLock::Take(path.toStdString(), "the workbook");
    book->SaveAs(path.toStdString());
    // After SaveAs, FullName is the new path, so the stamp is kept under the file just written.
    stamps_[book->FullName()] = dvp::fs::StampOf(book->FullName());
  } catch (const dvp::PlatformError& e) {
    Error(e.description());
    return false;
  }
  status_->setText(QStringLiteral("Saved ") + path);
  UpdateTitle();
  return true;
}

bool SheetWindow::ConfirmClose() {
  // Each unsaved workbook is asked about in turn. Cancel, or a save that fails, stops at once,
  // while No moves on to the next. The close guard is asked only after every workbook has passed.
  for (int i = 1; i <= app_->WorkbooksCount(); ++i) {
    auto book = app_->WorkbookAt(i);
    if (book->Saved()) continue;
    const int answer = MessageBox(this, "Do you want to save the changes you made to '" + book->Name() + "'?",
                                  dvp::ui::vbYesNoCancel | dvp::ui::vbExclamation, kTitle);
    if (answer == dvp::ui::vbCancel) return false;
    if (answer == dvp::ui::vbYes && !Save(book)) return false;
  }
  return !closeGuard_ || closeGuard_();
}

QRect SheetWindow::FreeArea() const {
  // A hidden window gives an empty area.
  if (!isVisible()) return {};
  QWidget* port = grid_->viewport();
  const QRect shown(port->mapToGlobal(QPoint(0, 0)), port->size());
  // With no workbook shown, the whole visible grid is free.
  if (!book_ || pages_->currentIndex() == 0) return shown;
  int last = 0;
  try {
    if (auto sheet = model_->Sheet()) last = sheet->LastUsedColumn();
  } catch (const dvp::PlatformError&) {
  }
  // A sheet with no used column leaves the whole grid free.
  if (last <= 0) return shown;
  QHeaderView* header = grid_->horizontalHeader();
  // Columns scrolled out of sight on the left leave the whole grid free.
  const int right = std::max(0, header->sectionViewportPosition(last - 1) + header->sectionSize(last - 1));
  // When the data reaches the right edge the area is empty, and the view falls back to placing the
  // form over the main window's right side.
  if (right >= port->width()) return {};
  return QRect(shown.left() + right, shown.top(), shown.width() - right, shown.height());
}

std::string SheetWindow::WorkbookFolder() const {
  if (!book_) return {};
  // A workbook not saved yet has only a name ("Book1"), no folder of its own.
  const QFileInfo file(QString::fromStdString(book_->FullName()));
  // A bare name or a folder that no longer exists gives no folder.
  if (!file.isAbsolute() || !file.absoluteDir().exists()) return {};
  return file.absolutePath().toStdString();
}

void SheetWindow::closeEvent(QCloseEvent* event) {
  // While the add-in runs the window stays; afterwards unsaved changes are asked about first.
  if ((view_ && view_->Busy()) || !ConfirmClose()) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace dvq
