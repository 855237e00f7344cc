// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing window on a big drawing: 10000 survey points with ID and elevation labels and
// descriptions, and every face of their triangulation, exported by the product itself. Prints the
// time to read the drawing, the median frame time of the window while the user pans and zooms
// (offscreen), the median time of a full redraw of the same views, and the wall and CPU time of
// `dorvane-rori view --png` on it.
// Usage: bench_drawing [POINTS=10000] [WIDTHxHEIGHT=1280x800]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "drawing/drawing_canvas.h"
#include "drawing/drawing_window.h"
#include "drawing/dxf_scene.h"
#include "drawing/renderer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double ChildrenCpuMs() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Summary {
  double median = 0, p90 = 0, max = 0;
};

Summary Summarize(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return {};
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 9 / 10)], v.back()};
}

void Print(const char* what, const Summary& s, bool frames = false) {
  std::printf("%-50s median %7.2f ms  p90 %7.2f ms  max %7.2f ms", what, s.median, s.p90, s.max);
  if (frames && s.median > 0) std::printf("  (%.0f frames/s at the median)", 1000 / s.median);
  std::printf("\n");
}

int Shell(const std::string& cmd) {
  int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int points = argc > 1 ? std::atoi(argv[1]) : 10000;
  int width = 1280, height = 800;
  if (argc > 2) std::sscanf(argv[2], "%dx%d", &width, &height);

  const fs::path root = fs::temp_directory_path() / ("dv-bench-drawing-" + std::to_string(::getpid()));
  fs::create_directories(root);
  const std::string host = DV_HOST, env = "DORVANE_HOME='" + (root / "home").string() + "' ";
  const fs::path book = root / "survey.xlsx", drawing = root / "survey.dxf", png = root / "survey.png";
  std::cout << "making the drawing: " << points << " points, labels, all faces ...\n";
  if (Shell("/usr/bin/python3 '" DV_SOURCE_DIR "/samples/make_survey.py' '" + book.string() + "' " +
            std::to_string(points) + " > /dev/null") != 0 ||
      Shell(env + "'" + host + "' install > /dev/null") != 0 ||
      Shell(env + "'" + host + "' export '" + book.string() + "' --drawing '" + drawing.string() +
            "' --range B:D --tin all --labels ids,z,desc --layers --color FFFF00 --style 2 --size 1.5 "
            "--displacement 1 > '" + (root / "export.log").string() + "' 2>&1") != 0) {
    std::cerr << "cannot make the drawing (see " << root << ")\n";
    return 1;
  }
  std::printf("drawing: %s, %.1f MB\n", drawing.c_str(), static_cast<double>(fs::file_size(drawing)) / 1e6);

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);

  // Reading.
  std::vector<double> reads;
  std::shared_ptr<const dvq::drawing::Scene> scene;
  for (int i = 0; i < 3; ++i) {
    auto t0 = Clock::now();
    scene = std::make_shared<const dvq::drawing::Scene>(dvq::drawing::LoadScene(drawing));
    reads.push_back(Ms(t0, Clock::now()));
  }
  std::printf("scene: %zu points, %zu line segments, %zu texts, %zu layers\n", scene->point_count,
              scene->segment_count, scene->text_count, scene->layers.size());
  Print("read the drawing", Summarize(reads));

  // The window, driven as a user drives it: a drag across the view, then wheel zooms in and out
  // about points of the view. Each step is painted at once (repaint), as a frame.
  dvq::drawing::DrawingWindow window(scene, "survey.dxf");
  window.resize(width + 260, height + 90);
  window.show();
  QApplication::processEvents();
  dvq::drawing::DrawingCanvas* canvas = window.canvas();
  canvas->ZoomExtents();
  canvas->repaint();
  std::printf("canvas %dx%d, first full drawing %.2f ms (%zu lines, %zu texts)\n", canvas->width(), canvas->height(),
              canvas->LastRenderMs(), canvas->LastRenderStats().lines, canvas->LastRenderStats().texts);

  std::vector<dvq::drawing::ViewState> views;
  std::vector<double> pan, zoom;
  // One frame: the step painted at once, then the events that came in meanwhile (timers).
  auto frame = [&](std::vector<double>& out) {
    auto t0 = Clock::now();
    canvas->repaint();
    out.push_back(Ms(t0, Clock::now()));
    views.push_back(canvas->view());
    QApplication::processEvents();
  };
  const QPointF centre(canvas->width() / 2.0, canvas->height() / 2.0);
  for (int zoomed = 0; zoomed < 3; ++zoomed) {   // pans at extents, 4x and 16x
    QMouseEvent press(QEvent::MouseButtonPress, centre, canvas->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    for (int i = 1; i <= 60; ++i) {
      QPointF at = centre + QPointF(4.0 * i, 2.5 * i * (i % 2 ? 1 : -1) / 4);
      QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(canvas, &move);
      frame(pan);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, centre, canvas->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
    canvas->ZoomBy(4 * (zoomed + 1));
    canvas->repaint();
  }
  canvas->ZoomExtents();
  canvas->repaint();
  for (int i = 0; i < 120; ++i) {   // 40 notches in, then out again, about moving pointer positions
    const QPointF at(canvas->width() * (0.3 + 0.004 * i), canvas->height() * (0.6 - 0.002 * i));
    QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, i < 60 ? 60 : -60), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    frame(zoom);
  }
  Print("window frame while panning (cache may stand in)", Summarize(pan), true);
  Print("window frame while zooming (cache may stand in)", Summarize(zoom), true);

  // The same views drawn in full every time.
  std::vector<double> full;
  std::vector<char> shown(scene->layers.size(), 1);
  QImage image(canvas->size(), QImage::Format_RGB32);
  dvq::drawing::Renderer renderer;
  for (const auto& v : views) {
    auto t0 = Clock::now();
    QPainter p(&image);
    renderer.Render(p, image.size(), *scene, v, shown);
    p.end();
    full.push_back(Ms(t0, Clock::now()));
  }
  Print("full redraw of the same views", Summarize(full), true);

  // The headless picture, as a script runs it.
  std::vector<double> wall, cpu;
  for (int i = 0; i < 5; ++i) {
    double c0 = ChildrenCpuMs();
    auto t0 = Clock::now();
    if (Shell("'" + host + "' view '" + drawing.string() + "' --png '" + png.string() + "' > /dev/null") != 0) {
      std::cerr << "view --png failed\n";
      return 1;
    }
    wall.push_back(Ms(t0, Clock::now()));
    cpu.push_back(ChildrenCpuMs() - c0);
  }
  Print("dorvane-rori view --png 1280x800 (wall)", Summarize(wall));
  Print("dorvane-rori view --png 1280x800 (CPU)", Summarize(cpu));
  fs::remove_all(root);
  return 0;
}
