// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of every kind of entity the drawing window draws, on small drawings made by ezdxf
// (entity_cases.py, run once for the suite): each drawing is read and drawn zoomed to its
// extents, and the picture must hold its case's colours at the places the case names (and not
// at the places where nothing may be drawn).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "drawing/dxf_scene.h"
#include "drawing/render.h"
#include "drawing/renderer.h"
#include "drawing/view_state.h"
#include "qt_app.h"
#include "run_command.h"

namespace dvq::drawing {
namespace {

namespace fs = std::filesystem;

const QSize kPicture(400, 300);

class EntityPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("dv-entity-pictures-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    const fs::path script = fs::path(std::getenv("DV_SOURCE_DIR")) / "tests/desktop/drawing/entity_cases.py";
    made_ = dvtest::RunCommand("/usr/bin/python3 '" + script.string() + "' '" + folder_.string() + "' 2>&1");
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  void SetUp() override {
    dvtest::QtApp();
    ASSERT_EQ(made_.status, 0) << made_.out;
    QFile f(QString::fromStdString((folder_ / "cases.json").string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    cases_ = QJsonDocument::fromJson(f.readAll()).array();
    ASSERT_FALSE(cases_.isEmpty());
  }

  static fs::path folder_;
  static dvtest::CommandResult made_;
  QJsonArray cases_;
};

fs::path EntityPictures::folder_;
dvtest::CommandResult EntityPictures::made_;

// True when a pixel within `radius` of (x, y) is `rgb`, or anything but the background for "ink".
bool Shows(const QImage& im, QPointF at, const QString& rgb, int radius) {
  const QRgb background = kBackground.rgb();
  const QRgb want = 0xFF000000u | rgb.toUInt(nullptr, 16);
  const int cx = static_cast<int>(std::floor(at.x())), cy = static_cast<int>(std::floor(at.y()));
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int x = cx + dx, y = cy + dy;
      if (x < 0 || y < 0 || x >= im.width() || y >= im.height()) continue;
      const QRgb p = im.pixel(x, y);
      if (rgb == "ink" ? p != background : p == want) return true;
    }
  return false;
}

TEST_F(EntityPictures, EveryCaseShowsWhatCadShows) {
  for (const auto& c : cases_) {
    const QJsonObject k = c.toObject();
    const std::string name = k["name"].toString().toStdString();
    SCOPED_TRACE(name);
    const Scene scene = LoadScene(folder_ / (name + ".dxf"));
    EXPECT_EQ(scene.note.find("not shown"), std::string::npos) << scene.note;
    // One picture per zoom and lineweight setting the probes ask for.
    std::map<std::pair<double, bool>, QImage> pictures;
    for (const auto& p : k["probes"].toArray()) {
      const QJsonObject probe = p.toObject();
      const double zoom = probe["zoom"].toDouble(1);
      const bool lineweights = probe["lineweights"].toBool(false);
      auto& im = pictures[{zoom, lineweights}];
      if (im.isNull()) im = RenderScene(scene, kPicture, zoom, lineweights);
      const QSizeF size(kPicture);
      const ViewState view =
          ViewState::Fit(scene.extents, size).ZoomedAbout(QPointF(size.width() / 2, size.height() / 2), size, zoom);
      const QPointF at = view.ToScreen({probe["x"].toDouble(), probe["y"].toDouble()}, size) +
                         QPointF(probe["dx"].toDouble(), probe["dy"].toDouble());
      EXPECT_EQ(Shows(im, at, probe["rgb"].toString(), probe["radius"].toInt()), probe["on"].toBool())
          << probe["what"].toString().toStdString() << " at (" << probe["x"].toDouble() << ", "
          << probe["y"].toDouble() << "), pixel " << at.x() << ", " << at.y();
    }
    if (k["fills_view"].toBool()) {   // zoom to extents fills the picture with the drawing
      const QImage im = RenderScene(scene, kPicture);
      int x0 = im.width(), y0 = im.height(), x1 = -1, y1 = -1;
      for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
          if (im.pixel(x, y) != kBackground.rgb()) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      EXPECT_GT(std::max(double(x1 - x0) / im.width(), double(y1 - y0) / im.height()), 0.85)
          << "drawn from " << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
    if (k.contains("extent")) {   // the drawing's true extent, not a circle's or a box's around it
      const QJsonArray e = k["extent"].toArray();
      const double tol = 1e-6 * std::max(1.0, std::fabs(e[2].toDouble()));
      EXPECT_NEAR(scene.extents.x0, e[0].toDouble(), tol);
      EXPECT_NEAR(scene.extents.y0, e[1].toDouble(), tol);
      EXPECT_NEAR(scene.extents.x1, e[2].toDouble(), tol);
      EXPECT_NEAR(scene.extents.y1, e[3].toDouble(), tol);
    }
  }
}

}  // namespace
}  // namespace dvq::drawing
