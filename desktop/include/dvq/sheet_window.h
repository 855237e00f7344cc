// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spreadsheet window: the host's main window, standing where the spreadsheet application's
// window stands. The active workbook in a grid with sheet tabs, column letters and row numbers;
// a File menu (open, save, save as, quit with a question when there are unsaved changes); the
// command-bar controls that the product's installer registered (the "Dorvane Rori" menu), which
// call the host's handler; and the sheet that the range prompt picks from.
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvp/document_lock.h"
#include "dvp/workbook_app.h"
#include "dvq/qt_view.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QTableView;

namespace dvq {

class SheetModel;

class SheetWindow : public QMainWindow, public RangeSource {
  Q_OBJECT

 public:
  // `view` (may be null) is the view the add-in's forms are shown in; the window becomes its
  // main window and range source.
  SheetWindow(std::shared_ptr<dvp::xl::WorkbookApplication> app, QtView* view);
  ~SheetWindow() override;

  // Opens a workbook file and shows it; a file that cannot be read gives a message box with the
  // reader's reason, and the window keeps what it showed. True when the workbook opened.
  bool OpenWorkbook(const QString& path);
  // The command-bar controls (captions with "&" accelerators) shown in the menu bar; picking one
  // calls `handler` with its caption while the window waits (QtView::SetBusy).
  void SetCommandBarControls(const std::vector<std::string>& captions,
                             std::function<void(const std::string& caption)> handler);
  // Runs the command-bar control `caption` as a pick in the menu does.
  void RunCommand(const std::string& caption);
  // A line for the user in the status bar.
  void ShowStatus(const QString& text);

  // Selects a block of the active sheet (rows and columns from 1), as the user would.
  void SelectBlock(int row1, int col1, int row2, int col2);
  // Shows the sheet of that tab (0-based), as a click on the tab does.
  void ShowSheet(int tab);

  QTableView* Grid() const { return grid_; }
  QTabBar* Tabs() const { return tabs_; }
  std::shared_ptr<dvp::xl::Workbook> Workbook() const { return book_; }

  // RangeSource
  std::string SelectionAddress() const override;
  bool IsReference(const std::string& text) const override;
  void BeginPick(std::function<void(const std::string&)> changed) override;
  void EndPick() override;

  // Asks about unsaved changes of every open workbook (save, discard or cancel), then about other
  // unsaved work of the program (SetCloseGuard); false when the user cancelled or a save failed.
  bool ConfirmClose();
  // Asked when the window closes, after the workbooks: whether other work (the drawing) may go;
  // it asks the user itself.
  void SetCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }
  // The part of the screen right of the active sheet's data, inside the grid (global
  // coordinates); empty when the data reaches the grid's right edge.
  QRect FreeArea() const;
  // The folder of the active workbook's file; empty when it has none.
  std::string WorkbookFolder() const;

 public slots:
  // Shows the application's active workbook as the model has it now: sheets, the active sheet,
  // its selection, changed cells.
  void Refresh();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void OpenDialog();
  bool Save(const std::shared_ptr<dvp::xl::Workbook>& book);
  bool SaveAs(const std::shared_ptr<dvp::xl::Workbook>& book);
  void SelectionChanged();
  void SelectionFromModel();
  void ShowCurrentCell();
  void GoTo(const QString& address);
  void Error(const std::string& text);
  void UpdateTitle();

  std::shared_ptr<dvp::xl::WorkbookApplication> app_;
  QtView* view_;
  std::shared_ptr<dvp::xl::Workbook> book_;
  std::map<std::string, dvp::fs::FileStamp> stamps_;   // workbook files as this window read or saved them
  std::vector<std::string> tabNames_;
  SheetModel* model_;
  QStackedWidget* pages_;
  QTableView* grid_;
  QTabBar* tabs_;
  QLineEdit* nameBox_;
  QLineEdit* cellText_;
  QLabel* status_;
  std::vector<QAction*> commandActions_;
  std::function<void(const std::string&)> commandHandler_;
  std::function<void(const std::string&)> picked_;
  std::shared_ptr<dvp::xl::Worksheet> pickSheet_;
  bool quiet_ = false;   // the grid is being set from the model: no echo back to it
  std::function<bool()> closeGuard_;
};

}  // namespace dvq
