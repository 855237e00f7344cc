// SPDX-License-Identifier: GPL-3.0-or-later
// Two-colour rasters of the add-in's artwork turned into images, each made once.
#include "view/art_pixmaps.h"

#include <map>

#include "dialogs/Artwork.h"

namespace dvq {

namespace {

struct Entry {
  QImage image;
  QColor paper;
};

// Each name is built once and kept in a static map. A name that dv::art::Find does not know is
// cached too, as an entry with a null image and a default colour.
const Entry& Lookup(const std::string& name) {
  static std::map<std::string, Entry> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  Entry e;
  if (auto art = dv::art::Find(name)) {
    const QColor ink(QString::fromStdString(art->ink)), paper(QString::fromStdString(art->paper));
    e.paper = paper;
    e.image = QImage(art->width, art->height, QImage::Format_RGB32);
    for (int y = 0; y < art->height; ++y)
      for (int x = 0; x < art->width; ++x) {
        // Missing rows and rows shorter than the width count as paper; only '#' marks ink.
        const bool on = y < static_cast<int>(art->rows.size()) &&
                        x < static_cast<int>(art->rows[static_cast<std::size_t>(y)].size()) &&
                        art->rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
        e.image.setPixelColor(x, y, on ? ink : paper);
      }
  }
  // The returned reference stays valid across later insertions, because std::map never moves its
  // nodes.
  return cache.emplace(name, e).first->second;
}

}  // namespace

QImage ArtImage(const std::string& name) { return Lookup(name).image; }
QColor ArtPaper(const std::string& name) { return Lookup(name).paper; }

}  // namespace dvq

#include <QPainter>

#include "dvq/logo.h"

namespace dvq {

QImage Logo(int size) {
  const QImage art = ArtImage("logo");
  QImage out(size, size, QImage::Format_ARGB32);
  out.fill(ArtPaper("logo"));
  // Without artwork the square is only filled, which also keeps the divisions below from running
  // on a zero width or height.
  if (art.isNull()) return out;
  // An integer scale keeps the pixels square, and it is at least 1. For example, size 64 with
  // 20x16 art gives min(3,4)=3, so the art is drawn 60x48 at (2,8).
  const int scale = std::max(1, std::min(size / art.width(), size / art.height()));
  QPainter p(&out);
  p.drawImage(QRect((size - art.width() * scale) / 2, (size - art.height() * scale) / 2, art.width() * scale,
                    art.height() * scale),
              art);
  return out;
}

}  // namespace dvq
