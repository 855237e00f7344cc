// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori view: shows a drawing in the drawing window, or writes its picture without a
// display (--png), or opens the window, zooms to the drawing's extents and saves what the
// window shows (--screenshot), for the README's pictures.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "point_numbers.h"
#include "drawing/drawing_canvas.h"
#include "drawing/drawing_window.h"
#include "drawing/dxf_scene.h"
#include "drawing/render.h"
#include "dvp/error.h"

namespace {

namespace fs = std::filesystem;

// Exit status for a usage error: a bad option, a missing drawing, or no display when neither --png
// nor --screenshot gives a way to work without one.
constexpr int kUsageError = 2;

// What Parse makes of the command line. At most one of png and screenshot is set. A zoom of 1
// means nothing is done after zooming to the extents.
struct ViewOptions {
  std::string drawing, png, screenshot;
  QSize size{1280, 800};
  double zoom = 1;
  bool lineweights = false;
  bool hill_shading = true;
};

// Leaves `size` unchanged when it fails. The trailing %c catches text after the height:
// "1920x1080" makes 3 conversions and passes, while "1920x1080px" makes 4 and "1920x" makes 2, so
// both fail.
bool ParseSize(const std::string& text, QSize& size) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return false;
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  size = QSize(w, h);
  return true;
}

// Kept static so the same vector serves the parser and Help.
const std::vector<host::OptionSpec>& Options() {
  static const std::vector<host::OptionSpec> options{
      {"--png", "OUT.png", "write the picture of the drawing to OUT.png, without a display"},
      {"--screenshot", "OUT.png",
       "open the real window (on the offscreen platform when there is no display), zoom to the extents and "
       "save what it shows"},
      {"--size", "WxH", "the picture's size in pixels, 1 to 16384 each (default 1280x800)"},
      {"--zoom", "F", "zoom by F about the middle after zooming to the drawing's extents"},
      {"--lineweights", "", "draw lines in their lineweights, as the window's View, Show lineweights does"},
      {"--no-hillshade", "", "shade a terrain surface by elevation only, without hill shading (View, Hill shading)"},
  };
  return options;
}

// Parse reuses synopsis[0] in its "which drawing?" message.
const host::CommandHelp& Help() {
  static const host::CommandHelp help{
      {"DRAWING.dxf [--png OUT.png | --screenshot OUT.png] [--size WxH] [--zoom F] [--lineweights] [--no-hillshade]"},
      "show a drawing in the drawing window, or write its picture",
      "Shows a drawing as the CAD program shows it after an export: a plan view zoomed to the drawing's "
      "extents, with points in the drawing's point style, texts, lines, polylines, meshes and block references "
      "in their colours, a terrain surface shaded by elevation. The wheel zooms, dragging pans, Home zooms to the extents, the layer list hides and "
      "shows layers. A missing or damaged drawing stops with exit status 1 and the reason; without a display "
      "and without --png or --screenshot the exit status is 2.",
      {{"DRAWING.dxf", "the drawing to show"}},
      Options(),
      {"dorvane-rori view site.dxf --png site.png --size 1920x1080"}};
  return help;
}

// Options are applied in the order given, so a repeated --size or --zoom keeps its last value.
// Each failure prints its reason on stderr and gives false, which Run turns into kUsageError.
bool Parse(const std::vector<std::string>& args, ViewOptions& o) {
  host::ParsedArgs parsed;
  if (!host::ParseCommandArgs("view", args, Options(), parsed)) return false;
  for (const auto& [a, v] : parsed.options) {
    if (a == "--png" || a == "--screenshot") {
      (a == "--png" ? o.png : o.screenshot) = v;
    } else if (a == "--size") {
      if (!ParseSize(v, o.size)) {
        std::cerr << "dorvane-rori view: --size wants WIDTHxHEIGHT (1 to 16384 each), not '" << v << "'\n";
        return false;
      }
    } else if (a == "--zoom") {
      // The text must be consumed whole: "4x" stops early and is rejected. The negated range test
      // also rejects NaN, since every comparison with NaN is false, and it rejects infinity
      // through the upper bound.
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.zoom);
      if (ec != std::errc() || end != v.data() + v.size() || !(o.zoom >= 1e-6 && o.zoom <= 1e6)) {
        std::cerr << "dorvane-rori view: --zoom wants a factor such as 4 or 0.5, not '" << v << "'\n";
        return false;
      }
    } else if (a == "--lineweights") {
      o.lineweights = true;
    } else if (a == "--no-hillshade") {
      o.hill_shading = false;
    }
  }
  // Only one drawing is taken; the second operand is the one named in the error.
  if (parsed.operands.size() > 1) {
    std::cerr << "dorvane-rori view: unexpected argument '" << parsed.operands[1] << "' (one drawing only)"
              << host::HelpHint("view") << "\n";
    return false;
  }
  if (!parsed.operands.empty()) o.drawing = parsed.operands[0];
  if (o.drawing.empty()) {
    std::cerr << "dorvane-rori view: which drawing? usage: dorvane-rori view " << Help().synopsis[0]
              << host::HelpHint("view") << "\n";
    return false;
  }
  // Checked after every option has been read, so the order of --png and --screenshot does not
  // matter.
  if (!o.png.empty() && !o.screenshot.empty()) {
    std::cerr << "dorvane-rori view: --png and --screenshot exclude each other\n";
    return false;
  }
  return true;
}

// Empty variables count as unset. A non-empty QT_QPA_PLATFORM counts as a display whatever
// platform it names.
bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;   // the user chose a platform (offscreen, xcb, ...)
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// Qt's start-up chatter on the offscreen platform says nothing to the user.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // Debug and info messages are dropped, along with two known start-up lines; warnings and worse
  // still reach stderr.
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (message.startsWith("This plugin does not support") || message.startsWith("QStandardPaths:")) return;
  std::cerr << message.toStdString() << "\n";
}

// There are three paths: --png renders without any window; no output option opens the window and
// returns the event loop's status; --screenshot opens the window, zooms and saves.
int Run(const std::vector<std::string>& args) {
  ViewOptions o;
  if (!Parse(args, o)) return kUsageError;
  // Installed before any application object exists, so Qt's start-up messages already pass through
  // it.
  qInstallMessageHandler(QuietMessages);
  // Static because a Qt application object keeps references to argc and argv, which must stay
  // valid for its whole lifetime.
  static int argc = 1;
  static char name[] = "dorvane-rori";
  static char* argv[] = {name, nullptr};

  if (!o.png.empty()) {
    // The platform is chosen when the application object is constructed, so it is set before that
    // happens.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);   // a picture needs no display
    QGuiApplication app(argc, argv);
    host::KeepPointInNumbers();
    dvq::drawing::WriteDrawingPng(o.drawing, o.png, o.size, o.zoom, o.lineweights, o.hill_shading);
    std::cout << "Picture: " << fs::absolute(o.png).string() << " (" << o.size.width() << "x" << o.size.height()
              << ")\n";
    return 0;
  }

  // Read first: a missing or damaged drawing is reported without opening any window.
  auto scene = std::make_shared<const dvq::drawing::Scene>(dvq::drawing::LoadScene(o.drawing));
  // The scene is already loaded at this point, so a bad drawing fails before the display check.
  // Without a display only a screenshot can go on, on the offscreen platform.
  if (!HasDisplay()) {
    if (o.screenshot.empty()) {
      std::cerr << "dorvane-rori view: no display to open the drawing window on; use --png OUT.png for a "
                   "picture of the drawing\n";
      return kUsageError;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // A widget application, unlike the --png path, because DrawingWindow is a widget.
  QApplication app(argc, argv);
  host::KeepPointInNumbers();
  QApplication::setApplicationName("Dorvane Rori");
  dvq::drawing::DrawingWindow window(scene, QString::fromStdString(fs::path(o.drawing).filename().string()));
  if (o.lineweights)   // the View menu's toggle, so that the menu shows it on
    if (auto* toggle = window.findChild<QAction*>("showLineweights")) toggle->setChecked(true);
  // Hill shading is on by default, so only turning it off needs the View menu's action. Nothing
  // happens when no action of that name exists.
  if (!o.hill_shading)
    if (auto* toggle = window.findChild<QAction*>("hillShading")) toggle->setChecked(false);
  if (o.screenshot.empty()) {
    window.show();
    return app.exec();
  }
  // The window takes the requested size and handles its pending events before the zoom. Zooming to
  // the extents comes before the --zoom factor, which matches that option's help.
  window.resize(o.size);
  window.show();
  QApplication::processEvents();
  window.canvas()->ZoomExtents();
  if (o.zoom != 1) window.canvas()->ZoomBy(o.zoom);
  // The second round of events lets the full drawing reach the window before grab copies it.
  window.canvas()->DrawInFull();
  QApplication::processEvents();
  if (!window.grab().save(QString::fromStdString(o.screenshot), "PNG"))
    throw dvp::PlatformError(o.screenshot + ": cannot write the picture", dvp::errnum::kPathNotFound);
  std::cout << "Screenshot: " << fs::absolute(o.screenshot).string() << "\n";
  return 0;
}

// A static object, so the command is registered before main dispatches.
host::RegisterCommand reg({"view", Help(), Run});

}  // namespace
