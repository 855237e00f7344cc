// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the product's logo as the desktop icon in the sizes of the icon theme:
// OUT/hicolor/NxN/apps/dorvane-rori.png. Run by the build for the package.
#include <QDir>
#include <QString>

#include <cstdio>

#include "dvq/logo.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dv-make-icons OUT\n");
    return 2;
  }
  for (int size : {48, 64, 128, 256}) {
    const QString folder = QString("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!QDir().mkpath(folder) || !dvq::Logo(size).save(folder + "/dorvane-rori.png", "PNG")) {
      std::fprintf(stderr, "dv-make-icons: cannot write %s/dorvane-rori.png\n", folder.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
