// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/drawing_window.h"

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>
#include <cmath>

#include "drawing/drawing_canvas.h"
#include "drawing/dxf_scene.h"
#include "dvp/error.h"

namespace dvq::drawing {

namespace {

// A main window around a DrawingCanvas, with a layer list, a tool bar, menus and a status line.
// Open and FromText build a Scene, from a file with LoadScene or from DXF text with ReadScene, and
// pass it to the constructor. The constructor builds the widgets and calls SetScene, which is also
// how OpenFile swaps in another drawing; SetScene refills the layer list from the canvas's layer
// flags. Each layer item carries its layer index in Qt::UserRole, and checking it toggles
// visibility on the canvas. Pointer moves reach ShowPointer through the PointerMoved signal.
// ChooseFile goes through the open handler and Keep when a drawing is kept, and through OpenFile
// otherwise.
constexpr double kZoomStep = 1.5;

// A 14 px square of the layer colour; the 1 px grey outline at 0..13 stays inside the pixmap.
QIcon Swatch(std::uint32_t rgb) {
  QPixmap pm(14, 14);
  pm.fill(QColor::fromRgb(rgb));
  QPainter p(&pm);
  p.setPen(QColor(90, 90, 90));
  p.drawRect(0, 0, 13, 13);
  return QIcon(pm);
}

}  // namespace

std::unique_ptr<DrawingWindow> DrawingWindow::Open(const std::filesystem::path& file, QWidget* parent) {
  // Any exception from LoadScene leaves Open before a window is made.
  auto scene = std::make_shared<Scene>(LoadScene(file));
  return std::make_unique<DrawingWindow>(std::move(scene), QString::fromStdString(file.filename().string()), parent);
}

std::unique_ptr<DrawingWindow> DrawingWindow::FromText(std::string_view dxf_text, const QString& title,
                                                       QWidget* parent) {
  return std::make_unique<DrawingWindow>(std::make_shared<Scene>(ReadScene(dxf_text)), title, parent);
}

DrawingWindow::DrawingWindow(std::shared_ptr<const Scene> scene, const QString& title, QWidget* parent)
    : QMainWindow(parent) {
  // Created first because the layer list's handler and SetScene both use canvas_.
  canvas_ = new DrawingCanvas(this);
  setCentralWidget(canvas_);

  layers_ = new QListWidget;
  layers_->setObjectName("layers");
  auto* dock = new QDockWidget(tr("Layers"), this);
  dock->setObjectName("layerDock");
  // Only movable, so the title bar can neither close nor float it; the View menu's toggle still
  // hides it.
  dock->setFeatures(QDockWidget::DockWidgetMovable);
  dock->setWidget(layers_);
  addDockWidget(Qt::LeftDockWidgetArea, dock);
  connect(layers_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    canvas_->SetLayerShown(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
  });

  auto* open = new QAction(tr("&Open drawing..."), this);
  open->setObjectName("open");
  open->setShortcut(QKeySequence::Open);
  connect(open, &QAction::triggered, this, &DrawingWindow::ChooseFile);
  auto* close_action = new QAction(tr("&Close"), this);
  close_action->setShortcut(QKeySequence::Close);
  connect(close_action, &QAction::triggered, this, &QWidget::close);
  auto* extents = new QAction(tr("Zoom &extents"), this);
  extents->setObjectName("zoomExtents");
  extents->setShortcut(Qt::Key_Home);
  connect(extents, &QAction::triggered, canvas_, &DrawingCanvas::ZoomExtents);
  auto* zoom_in = new QAction(tr("Zoom &in"), this);
  zoom_in->setShortcut(QKeySequence::ZoomIn);
  // Zoom in and zoom out are reciprocal, so one of each returns to the same scale.
  connect(zoom_in, &QAction::triggered, this, [this] { canvas_->ZoomBy(kZoomStep); });
  auto* zoom_out = new QAction(tr("Zoom &out"), this);
  zoom_out->setShortcut(QKeySequence::ZoomOut);
  connect(zoom_out, &QAction::triggered, this, [this] { canvas_->ZoomBy(1 / kZoomStep); });

  QToolBar* tools = addToolBar(tr("View"));
  tools->setObjectName("viewTools");
  tools->setMovable(false);
  tools->addAction(extents);
  tools->addAction(zoom_in);
  tools->addAction(zoom_out);
  tools->addSeparator();
  tools->addAction(open);
  QMenu* file_menu = menuBar()->addMenu(tr("&File"));
  file_menu->addAction(open);
  // Its entries go between Open and Close.
  BuildFileActions(file_menu, tools);
  file_menu->addSeparator();
  file_menu->addAction(close_action);
  QMenu* view_menu = menuBar()->addMenu(tr("&View"));
  view_menu->addAction(extents);
  view_menu->addAction(zoom_in);
  view_menu->addAction(zoom_out);
  view_menu->addAction(dock->toggleViewAction());
  auto* lineweights = new QAction(tr("Show &lineweights"), this);
  lineweights->setObjectName("showLineweights");
  lineweights->setCheckable(true);
  connect(lineweights, &QAction::toggled, canvas_, &DrawingCanvas::SetLineweightsShown);
  view_menu->addSeparator();
  view_menu->addAction(lineweights);
  auto* hill_shading = new QAction(tr("&Hill shading"), this);
  hill_shading->setObjectName("hillShading");
  hill_shading->setCheckable(true);
  // Checked before the connect, so no toggled signal reaches the canvas here.
  hill_shading->setChecked(true);
  connect(hill_shading, &QAction::toggled, canvas_, &DrawingCanvas::SetHillShading);
  view_menu->addAction(hill_shading);

  coordinates_ = new QLabel;
  coordinates_->setMinimumWidth(280);
  summary_ = new QLabel;
  statusBar()->addWidget(coordinates_);
  statusBar()->addPermanentWidget(summary_);
  connect(canvas_, &DrawingCanvas::PointerMoved, this, &DrawingWindow::ShowPointer);

  resize(1100, 760);
  // Last, because it fills layers_, summary_ and coordinates_.
  SetScene(std::move(scene), title);
}

DrawingWindow::~DrawingWindow() = default;

void DrawingWindow::SetScene(std::shared_ptr<const Scene> scene, const QString& title) {
  scene_ = std::move(scene);
  canvas_->SetScene(scene_);
  setWindowTitle(tr("%1 - Dorvane Rori").arg(title));

  // Adding items and setting their check states would emit itemChanged and call SetLayerShown;
  // blocked until the function returns.
  QSignalBlocker block(layers_);
  layers_->clear();
  for (size_t i = 0; i < scene_->layers.size(); ++i) {
    const Layer& l = scene_->layers[i];
    auto* item = new QListWidgetItem(Swatch(l.rgb), QString::fromStdString(l.name), layers_);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(canvas_->LayerShown(static_cast<int>(i)) ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, static_cast<int>(i));
    // A frozen layer is described as frozen even when it is also off.
    QString state = l.frozen ? tr(", frozen") : l.off ? tr(", off") : QString();
    // Without a colour index the tip shows the RGB value as six hex digits, so 0xff8000 gives
    // "#ff8000".
    item->setToolTip(l.color_index > 0 ? tr("colour %1%2").arg(l.color_index).arg(state)
                                       : tr("colour #%1%2").arg(l.rgb, 6, 16, QChar('0')).arg(state));
  }
  QString summary = tr("%1 points, %2 lines, %3 arcs, %4 texts")
                        .arg(scene_->point_count)
                        .arg(scene_->segment_count)
                        .arg(scene_->arc_count)
                        .arg(scene_->text_count);
  summary_->setText(summary);
  summary_->setToolTip(QString::fromStdString(scene_->note));
  if (!scene_->note.empty()) statusBar()->showMessage(QString::fromStdString(scene_->note), 15000);
  // Clears coordinates left from the previous drawing.
  coordinates_->clear();
}

bool DrawingWindow::OpenFile(const QString& path) {
  try {
    // Read before SetScene, so a failure leaves the window showing what it had.
    auto scene = std::make_shared<Scene>(LoadScene(path.toStdString()));
    SetScene(std::move(scene), QFileInfo(path).fileName());
    return true;
  } catch (const dvp::PlatformError& e) {
    QMessageBox::warning(this, tr("Dorvane Rori"), tr("Cannot open the drawing.\n%1").arg(QString::fromStdString(e.description())));
    return false;
  }
}

void DrawingWindow::ChooseFile() {
  QString path = QFileDialog::getOpenFileName(this, tr("Open drawing"), StartFolder(), tr("Drawings (*.dxf);;All files (*)"),
                                              nullptr, QFileDialog::DontUseNativeDialog);
  if (path.isEmpty()) return;
  // Without a kept drawing or an open handler, the file is only shown.
  if (!kept_ || !open_) {
    OpenFile(path);
    return;
  }
  // The kept drawing gives way to the other one: its unsaved changes are asked about first.
  if (!ConfirmClose()) return;
  try {
    Keep(open_(path.toStdString()));
  } catch (const dvp::PlatformError& e) {
    QMessageBox::warning(this, tr("Dorvane Rori"), tr("Cannot open the drawing.\n%1").arg(QString::fromStdString(e.description())));
  }
}

QString DrawingWindow::coordinatesText() const { return coordinates_->text(); }

void DrawingWindow::ShowPointer(double x, double y) {
  // As many decimals as a pixel resolves at this zoom.
  int decimals = std::clamp(static_cast<int>(std::ceil(std::log10(std::max(canvas_->view().scale, 1e-12)))), 0, 6);
  QString text = tr("X %1   Y %2").arg(x, 0, 'f', decimals).arg(y, 0, 'f', decimals);
  // Z is added only when a shown surface lies under the pointer.
  if (const auto z = canvas_->GroundElevationAt(x, y)) text += tr("   Z %1 (surface)").arg(*z, 0, 'f', 3);
  coordinates_->setText(text);
}

void DrawingWindow::ShowSurfaceReport(const QStringList& figures, const QStringList& notes) {
  // Found by object name, so repeated reports reuse one label.
  auto* label = statusBar()->findChild<QLabel*>(QStringLiteral("surfaceFigures"));
  if (!label) {
    label = new QLabel;
    label->setObjectName(QStringLiteral("surfaceFigures"));
    statusBar()->addPermanentWidget(label);
  }
  const QString text = figures.join(QStringLiteral("; "));
  label->setText(text);
  // With no notes the tip is the figures alone.
  label->setToolTip(notes.isEmpty() ? text : text + QStringLiteral("\n") + notes.join(QStringLiteral("\n")));
}

}  // namespace dvq::drawing
