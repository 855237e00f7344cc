// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed run: the spreadsheet window with the workbook (or a running Calc), the
// command-bar menu that the installer registered, and the add-in's RunProcess called from it as
// the spreadsheet's menu calls it. The drawing of the run is kept in the drawing window
// (windowed_drawing.h).
#include "run_windowed.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <any>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include "calc_front.h"
#include "calc_session.h"
#include "com_loader.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/objects.h"
#include "dvp/registry.h"
#include "dvp/ui.h"
#include "dvq/app_range_source.h"
#include "dvq/logo.h"
#include "dvq/qt_view.h"
#include "dvq/sheet_window.h"
#include "import_notes.h"
#include "import_report.h"
#include "point_numbers.h"
#include "session.h"
#include "spreadsheet_host.h"
#include "surface_report.h"
#include "windowed_drawing.h"

namespace host {

namespace {

constexpr const char* kTitle = "Dorvane Rori";

void Tell(const std::string& text, int icon) { dvp::ui::MsgBox(text, dvp::ui::vbOKOnly | icon, kTitle); }

// The layer colour a run of the add-in starts with: its saved setting (yellow when none is).
std::optional<std::int32_t> SavedLayerColor() {
  using namespace dvp::reg;
  constexpr std::int32_t kYellow = 65535;
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane\\Options", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return kYellow;
  DWORD type = 0, size = 64;
  BYTE data[64] = {};
  std::optional<std::int32_t> color = kYellow;
  if (RegQueryValueExA(key, "LayerColor", nullptr, &type, data, &size) == ERROR_SUCCESS) {
    if (type == REG_DWORD && size == 4) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = (v << 8) | data[i];
      color = static_cast<std::int32_t>(v);
    } else if (type == REG_SZ) {
      color = static_cast<std::int32_t>(std::strtol(reinterpret_cast<const char*>(data), nullptr, 10));
    }
  }
  RegCloseKey(key);
  return color;
}

// The add-in's RunProcess, called as the spreadsheet's menu calls it; an error that leaves it
// is shown as the automation client shows it. Afterwards the drawing an export drew is kept.
void RunAddin(WindowedDrawing& drawing, ImportNotes& notes) {
  std::ostringstream err;
  std::shared_ptr<dvp::Dispatch> dorvane = CreateAddin("run", err);
  if (!dorvane) {
    Tell(err.str(), dvp::ui::vbCritical);
    return;
  }
  if (!notes.HasReport()) notes.SetReport(ImportReportSource());
  std::ostringstream out;
  bool ok = false;
  try {
    ok = CallMethod(*dorvane, "RunProcess", out);
  } catch (const std::exception& e) {
    out << "Run-time error: " << e.what();
  }
  dorvane.reset();
  if (!ok) {
    std::string text = out.str();
    if (text.rfind("[error] ", 0) == 0) text.erase(0, 8);
    Tell(text, dvp::ui::vbCritical);
  }
  drawing.AfterRun();
}

void SetUpApplication() {
  QApplication::setApplicationName(QString::fromLatin1(kTitle));
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(dvq::Logo(64))));
}

// A workbook's folder and name without extension, when it has a file of its own.
QString BookFolder(const std::shared_ptr<dvp::xl::Workbook>& book) {
  if (!book) return {};
  const QFileInfo file(QString::fromStdString(book->FullName()));
  return file.isAbsolute() && file.absoluteDir().exists() ? file.absolutePath() : QString();
}
QString BookStem(const std::shared_ptr<dvp::xl::Workbook>& book) {
  if (BookFolder(book).isEmpty()) return {};
  return QFileInfo(QString::fromStdString(book->FullName())).completeBaseName();
}

// The run over a running Calc: the add-in's windows stand over the window of the document the
// run started on (transient for Calc's frame window), and the range prompt follows the selection
// in that document. The document stays open in Calc with its changes; the drawing window stays
// until it is closed (asking about unsaved changes first).
int RunOverCalc(const WindowedRun& run, QApplication& app) {
  CalcFront front(dvp::fs::UserRoot().string() + "\n" + *run.calcPipe);
  if (front.AskOpenRun()) {
    std::cout << "Dorvane Rori is already open over this Calc: its window was brought to the front\n";
    return 0;
  }
  Session session;
  CalcDetach calc;
  calc.app = AttachCalc(*run.calcPipe, dvp::fs::UserRoot(), true, "run", std::cout, std::cerr);
  std::shared_ptr<dvp::xl::Workbook> book;   // the document the add-in works on now
  auto view = std::make_shared<dvq::QtView>();
  // The add-in's windows stand over the window of the document in front.
  auto keepToFront = [&] {
    if (!calc.app) return;
    try {
      calc.app->KeepTo(nullptr);
      book = calc.app->ActiveWorkbook();
      calc.app->KeepTo(book);
      const auto w = book ? calc.app->WindowOf(book) : dvcalc::CalcApplication::DocumentWindow{};
      view->SetOwnerWindow(w.handle, QRect(w.x, w.y, w.width, w.height));
    } catch (const dvp::PlatformError& e) {
      std::cerr << "dorvane-rori run: " << e.description() << "\n";
    }
  };
  keepToFront();
  view->SetDefaultFolder([&book] { return BookFolder(book).toStdString(); });
  WindowedDrawing drawing([&book] {
                            const QString folder = BookFolder(book);
                            return folder.isEmpty() ? DocumentsFolder() : folder;
                          },
                          [&book] { return BookStem(book); },
                          [](const QString& text) { std::cout << text.toStdString() << std::endl; }, true);
  drawing.SetSurfaceReport(TakeSurfaceReport);
  session.previousView = dvp::ui::SetView(std::make_shared<RunView>(view, drawing));
  session.viewSet = true;
  std::unique_ptr<dvq::AppRangeSource> source;
  if (calc.app) {
    source = std::make_unique<dvq::AppRangeSource>(calc.app);
    view->SetRangeSource(source.get());
  }
  view->ShowColorOn("hovColor", SavedLayerColor);
  ImportNotes notes(*view, [&view](const QString& text) {
    view->ShowNote(text);
    for (const QString& line : text.split(QLatin1Char('\n'))) std::cout << "[import] " << line.toStdString() << "\n";
  });
  drawing.Register(run.drawing);
  // Another pick of the menu: the add-in's window comes to the front; when only the drawing
  // window is open (an export closed the main window), the main window opens again, over the
  // document in front now, and the exports go on into the same drawing.
  bool running = false;
  auto runAddin = [&] {
    running = true;
    RunAddin(drawing, notes);
    running = false;
  };
  front.Listen([&] {
    if (view->BringToFront() || running) return;
    QTimer::singleShot(0, &app, [&] {
      keepToFront();
      runAddin();
    });
  });
  runAddin();
  if (drawing.Window() && drawing.Window()->isVisible()) app.exec();
  view->SetRangeSource(nullptr);
  return 0;
}

}  // namespace

bool DisplayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

int RunWindowed(const WindowedRun& run) {
  static int argc = 1;
  static char name[] = "dorvane-rori";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  KeepPointInNumbers();
  SetUpApplication();
  if (run.calcPipe) return RunOverCalc(run, app);

  Session session;
  auto excel = StartSpreadsheet(dvp::fs::UserRoot());
  RegisterSpreadsheet(excel);
  auto view = std::make_shared<dvq::QtView>();
  dvq::SheetWindow window(excel, view.get());
  WindowedDrawing drawing([&window] { return QString::fromStdString(window.WorkbookFolder()); },
                          [&window] { return BookStem(window.Workbook()); },
                          [&window](const QString& text) { window.ShowStatus(text); }, false);
  drawing.SetSurfaceReport(TakeSurfaceReport);
  // The spreadsheet window is the program: closing it quits, after asking about the workbooks
  // and the drawing.
  window.SetCloseGuard([&drawing] { return drawing.ConfirmClose(); });
  session.previousView = dvp::ui::SetView(std::make_shared<RunView>(view, drawing));
  session.viewSet = true;
  view->ShowColorOn("hovColor", SavedLayerColor);
  ImportNotes notes(*view, [&window, &view](const QString& text) {
    window.ShowStatus(text);
    view->ShowNote(text);
  });
  drawing.Register(run.drawing);
  window.SetCommandBarControls(excel->MenuControls(1), [&](const std::string&) { RunAddin(drawing, notes); });
  window.show();
  // With a workbook, the add-in's main window opens over it, as picking the menu would.
  if (!run.workbook.empty() && window.OpenWorkbook(QString::fromStdString(run.workbook)))
    QTimer::singleShot(0, &window, [&window] { window.RunCommand(kProductMenu); });
  return QApplication::exec();
}

}  // namespace host
