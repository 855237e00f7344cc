// The windowed run: the spreadsheet window with the workbook, the command-bar menu that the
// installer registered, and the add-in's RunProcess called from it as the spreadsheet's menu
// calls it. Drawings the exports changed are written back after each run of the add-in.
#include "run_windowed.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

#include <any>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "dvq/app_range_source.h"
#include "calc_session.h"
#include "com_loader.h"
#include "drawing/drawing_window.h"
#include "drawing_shown.h"
#include "dvp/drawing_app.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/objects.h"
#include "dvp/ui.h"
#include "dvq/logo.h"
#include "dvq/qt_view.h"
#include "dvq/sheet_window.h"
#include "session.h"
#include "spreadsheet_host.h"
#include "surface_report.h"

namespace host {

namespace {

constexpr const char* kTitle = "Dorvane Rori";

void Tell(const std::string& text, int icon) { dvp::ui::MsgBox(text, dvp::ui::vbOKOnly | icon, kTitle); }

// The drawing window opens here after every export of a windowed run: the export has shown the
// CAD application and zoomed to the drawing's extents, and `drawing` is what it shows. It is drawn
// from the drawing in memory, as it will be saved; one window shows the latest export.
QPointer<dvq::drawing::DrawingWindow>& DrawingWindowShown() {
  static QPointer<dvq::drawing::DrawingWindow> window;
  return window;
}

void ShowDrawingWindow(const std::shared_ptr<dvp::cad::Document>& drawing) {
  auto& window = DrawingWindowShown();
  const std::string text = dvp::cad::DrawingText(drawing);
  if (text.empty()) return;
  std::string name = drawing->FullName();
  name = name.empty() ? "New drawing" : std::filesystem::path(name).filename().string();
  try {
    auto shown = dvq::drawing::DrawingWindow::FromText(text, QString::fromStdString(name));
    if (window) window->close();
    window = shown.release();
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [] { delete DrawingWindowShown().data(); });
    window->resize(1100, 760);
    // The figures of a terrain surface the export just made, in the window's status line.
    const SurfaceReport report = TakeSurfaceReport();
    if (!report.figures.empty()) {
      QStringList figures, notes;
      for (const auto& f : report.figures) figures << QString::fromStdString(f);
      for (const auto& n : report.notes) notes << QString::fromStdString(n);
      window->ShowSurfaceReport(figures, notes);
    }
    window->show();
    window->raise();
  } catch (const dvp::PlatformError& e) {
    Tell("The drawing cannot be shown: " + e.description(), dvp::ui::vbExclamation);
  }
}

// The drawings of this run: the one opened with --drawing, and those of applications that an
// export started itself ("create a new application").
struct Drawings {
  std::shared_ptr<dvp::cad::Document> opened;
  std::vector<std::shared_ptr<dvp::cad::DrawingApplication>> started;
};

// Writes back what the add-in's run changed; a new drawing without a file is offered a file.
// `parent` is the window the file dialog opens over (may be null); `status` tells what was saved.
using StatusLine = std::function<void(const QString&)>;
void SaveDrawings(Drawings& d, QWidget* parent, const StatusLine& status) {
  try {
    if (d.opened && !d.opened->Saved()) {
      d.opened->Save();
      status(QStringLiteral("Saved the drawing ") + QString::fromStdString(d.opened->FullName()));
    }
  } catch (const dvp::PlatformError& e) {
    Tell("The drawing could not be saved: " + e.description(), dvp::ui::vbExclamation);
  }
  for (const auto& app : d.started) {
    auto doc = app->ActiveDocument();
    if (!doc || doc->Saved()) continue;
    const int answer = dvp::ui::MsgBox("The export drew into a new drawing. Save it as a DXF file?",
                                       dvp::ui::vbYesNo | dvp::ui::vbQuestion, kTitle);
    if (answer != dvp::ui::vbYes) continue;
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save the drawing as"), QString(),
                                                QStringLiteral("Drawing (*.dxf)"), nullptr,
                                                QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) continue;
    if (!path.endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive)) path += QStringLiteral(".dxf");
    try {
      doc->SaveAs(path.toStdString());
      status(QStringLiteral("Saved the drawing ") + path);
    } catch (const dvp::PlatformError& e) {
      Tell("The drawing could not be saved: " + e.description(), dvp::ui::vbExclamation);
    }
  }
  d.started.clear();
}

// The add-in's RunProcess, called as the spreadsheet's menu calls it; an error that leaves it
// is shown as the automation client shows it.
void RunAddin(Drawings& drawings, QWidget* parent, const StatusLine& status) {
  std::ostringstream err;
  std::shared_ptr<dvp::Dispatch> dorvane = CreateAddin("run", err);
  if (!dorvane) {
    Tell(err.str(), dvp::ui::vbCritical);
    return;
  }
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
  SaveDrawings(drawings, parent, status);
}

// The drawing the CAD application has open (--drawing), and the class factory for the
// applications an export starts itself; the drawing window opens after every export.
void RegisterDrawings(const WindowedRun& run, Drawings& drawings) {
  if (!run.drawing.empty()) {
    auto cad = std::make_shared<dvp::cad::DrawingApplication>();
    try {
      drawings.opened = cad->OpenDrawing(run.drawing);
    } catch (const dvp::PlatformError& e) {
      Tell(e.description() + "\r\n(the export will start a CAD application with a new drawing)", dvp::ui::vbExclamation);
      cad.reset();
    }
    if (cad)
      dvp::RegisterActiveObject(dvp::cad::kApplicationProgId, std::any(WatchedDrawing(cad, ShowDrawingWindow)));
  }
  dvp::RegisterClassFactory(dvp::cad::kApplicationClassId, [&drawings] {
    auto started = dvp::cad::CreateDrawingApplication();
    drawings.started.push_back(started);
    return std::any(WatchedDrawing(started, ShowDrawingWindow));
  });
}

void SetUpApplication() {
  QApplication::setApplicationName(QString::fromLatin1(kTitle));
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(dvq::Logo(64))));
}

// The run over a running Calc: the add-in's main window stands over the user's Calc window, as
// picking the menu there would show it, and its range prompt follows the selection in Calc. The
// document stays open in Calc with its changes; the drawing window stays until it is closed.
int RunOverCalc(const WindowedRun& run, QApplication& app) {
  Session session;
  CalcDetach calc;
  calc.app = AttachCalc(*run.calcPipe, dvp::fs::UserRoot(), true, "run", std::cout, std::cerr);
  auto view = std::make_shared<dvq::QtView>();
  session.previousView = dvp::ui::SetView(view);
  session.viewSet = true;
  std::unique_ptr<dvq::AppRangeSource> source;
  if (calc.app) {
    source = std::make_unique<dvq::AppRangeSource>(calc.app);
    view->SetRangeSource(source.get());
  }
  Drawings drawings;
  RegisterDrawings(run, drawings);
  RunAddin(drawings, nullptr, [](const QString& text) { std::cout << text.toStdString() << "\n"; });
  view->SetRangeSource(nullptr);
  if (DrawingWindowShown() && DrawingWindowShown()->isVisible()) return app.exec();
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
  SetUpApplication();
  if (run.calcPipe) return RunOverCalc(run, app);

  Session session;
  auto excel = StartSpreadsheet(dvp::fs::UserRoot());
  RegisterSpreadsheet(excel);
  auto view = std::make_shared<dvq::QtView>();
  session.previousView = dvp::ui::SetView(view);
  session.viewSet = true;

  dvq::SheetWindow window(excel, view.get());
  Drawings drawings;
  RegisterDrawings(run, drawings);
  const StatusLine status = [&window](const QString& text) { window.ShowStatus(text); };
  window.SetCommandBarControls(excel->MenuControls(1),
                               [&](const std::string&) { RunAddin(drawings, &window, status); });
  window.show();
  // With a workbook, the add-in's main window opens over it, as picking the menu would.
  if (!run.workbook.empty() && window.OpenWorkbook(QString::fromStdString(run.workbook)))
    QTimer::singleShot(0, &window, [&window] { window.RunCommand(kProductMenu); });
  return QApplication::exec();
}

}  // namespace host
