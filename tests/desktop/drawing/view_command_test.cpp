// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori view from the command line: a picture of the bundled sample's drawing without a
// display, the screenshot of the real window, and the refusals (missing or damaged drawing,
// no display, bad arguments) with their exit codes and reasons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QSet>
#include <filesystem>
#include <fstream>
#include <string>

#include "run_command.h"

namespace {

namespace fs = std::filesystem;

class ViewCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("dv-view-command-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The bundled sample exported as the main job does it: points, labels and the surface.
    auto r = Host("install");
    ASSERT_EQ(r.status, 0) << r.out;
    r = Host("export '" + (fs::path(std::getenv("DV_SOURCE_DIR")) / "samples" / "survey.xlsx").string() +
             "' --drawing '" + (root_ / "survey.dxf").string() +
             "' --range B:D --tin all --labels ids,z,desc --layers --color FFFF00 --style 2 --size 1.5 --displacement 1");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  static dvtest::CommandResult Host(const std::string& args, const std::string& env = "") {
    // Sanitized builds: leaks inside fontconfig are not the program's.
    const std::string lsan =
        "LSAN_OPTIONS=suppressions='" + (fs::path(std::getenv("DV_SOURCE_DIR")) / "tests/desktop/drawing/lsan.supp").string() + "'";
    return dvtest::RunCommand("cd '" + root_.string() + "' && " + env + " " + lsan + " DORVANE_HOME='" + (root_ / "home").string() +
                              "' '" + (fs::path(std::getenv("DV_BINARY_DIR")) / "host" / "dorvane-rori").string() +
                              "' " + args + " < /dev/null 2>&1");
  }

  static fs::path root_;
};

fs::path ViewCommand::root_;

// Pixels that are neither the background nor black, and the number of distinct colours.
void Inspect(const QImage& im, int& ink, int& colours) {
  QSet<QRgb> seen;
  ink = 0;
  const QRgb background = im.pixel(0, 0);
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) {
      QRgb p = im.pixel(x, y);
      seen.insert(p);
      ink += p != background;
    }
  colours = static_cast<int>(seen.size());
}

TEST_F(ViewCommand, PngOfTheBundledSampleWithoutADisplay) {
  const fs::path png = root_ / "survey.png";
  auto r = Host("view survey.dxf --png survey.png --size 640x480", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("survey.png"), std::string::npos) << r.out;
  QImage im(QString::fromStdString(png.string()));
  ASSERT_FALSE(im.isNull());
  EXPECT_EQ(im.size(), QSize(640, 480));
  int ink = 0, colours = 0;
  Inspect(im, ink, colours);
  EXPECT_GT(ink, 640 * 480 / 10) << "the surface covers much of the picture";
  EXPECT_GE(colours, 2);
  // The yellow layers of the export are there.
  bool yellow = false;
  for (int y = 0; y < im.height() && !yellow; ++y)
    for (int x = 0; x < im.width() && !yellow; ++x) yellow = im.pixel(x, y) == 0xFFFFFF00;
  EXPECT_TRUE(yellow);
}

TEST_F(ViewCommand, ScreenshotOfTheRealWindow) {
  auto r = Host("view survey.dxf --screenshot window.png --size 1000x700", "QT_QPA_PLATFORM=offscreen");
  ASSERT_EQ(r.status, 0) << r.out;
  QImage im(QString::fromStdString((root_ / "window.png").string()));
  ASSERT_FALSE(im.isNull()) << r.out;
  EXPECT_EQ(im.size() / im.devicePixelRatio(), QSize(1000, 700));
}

TEST_F(ViewCommand, LineweightsOnRequest) {
  // One line of 2.11 mm: a pixel wide in the picture unless lineweights are asked for.
  {
    std::ofstream(root_ / "heavy.dxf")
        << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 62\n1\n370\n211\n 10\n0\n 20\n0\n 11\n100\n 21\n0\n"
           "  0\nLINE\n  8\n0\n 10\n0\n 20\n-50\n 11\n0\n 21\n50\n  0\nENDSEC\n  0\nEOF\n";
  }
  auto red_rows = [&](const std::string& extra) {
    auto r = Host("view heavy.dxf --png heavy.png --size 200x200" + extra);
    EXPECT_EQ(r.status, 0) << r.out;
    QImage im(QString::fromStdString((root_ / "heavy.png").string()));
    int rows = 0;
    for (int y = 0; y < im.height(); ++y) rows += im.pixel(150, y) == 0xFFFF0000;
    return rows;
  };
  EXPECT_EQ(red_rows(""), 1);
  EXPECT_GE(red_rows(" --lineweights"), 7);   // 2.11 mm at 96 pixels an inch
}

TEST_F(ViewCommand, TerrainSurfaceShadedWithOrWithoutHillShading) {
  // The bundled sample as a terrain surface with contours, then pictures with and without hill
  // shading: the same pixels shaded, in more shades with it.
  auto r = Host("export '" + (fs::path(std::getenv("DV_SOURCE_DIR")) / "samples" / "survey.xlsx").string() +
                "' --drawing terrain.dxf --range B:D --tin terrain --contours 1:5 --max-edge 40 --labels none");
  ASSERT_EQ(r.status, 0) << r.out;
  int inks[2], colours[2];
  for (int k = 0; k < 2; ++k) {
    r = Host(std::string("view terrain.dxf --png terrain.png --size 400x300") + (k ? " --no-hillshade" : ""));
    ASSERT_EQ(r.status, 0) << r.out;
    Inspect(QImage(QString::fromStdString((root_ / "terrain.png").string())), inks[k], colours[k]);
  }
  EXPECT_GT(inks[0], 400 * 300 / 2);   // the site fills most of the picture
  EXPECT_NEAR(inks[0], inks[1], 400);
  EXPECT_GT(colours[0], colours[1]);
}

TEST_F(ViewCommand, RefusalsSayWhy) {
  { std::ofstream(root_ / "damaged.dxf") << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n"; }
  { std::ofstream(root_ / "letters.dxf") << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n2A\n 10\nx\n  0\nENDSEC\n  0\nEOF\n"; }
  const std::string no_display = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
  struct Case {
    std::string args, env;
    int status;
    std::string says;
  } cases[] = {
      {"view missing.dxf", "", 1, "missing.dxf: there is no such file or folder"},
      {"view missing.dxf --png out.png", "", 1, "missing.dxf: there is no such file or folder"},
      {"view damaged.dxf --png out.png", "", 1, "damaged.dxf: Invalid DXF file: missing value at line 8"},
      {"view letters.dxf", no_display, 1, "LINE (handle 2A): group 10 is not a number: 'x'"},
      {"view survey.dxf", no_display, 2, "--png"},
      {"view", "", 2, "which drawing"},
      {"view survey.dxf --size 0x10 --png x.png", "", 2, "WIDTHxHEIGHT"},
      {"view survey.dxf --png a.png --screenshot b.png", "", 2, "exclude"},
      {"view survey.dxf --png " + (root_ / "no" / "such" / "folder.png").string(), "", 1, "cannot write"},
  };
  for (const auto& c : cases) {
    auto r = Host(c.args, c.env);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
  EXPECT_FALSE(fs::exists(root_ / "out.png"));
}

}  // namespace
