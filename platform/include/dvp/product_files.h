// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the product's own files lie. They are found from the platform library's own file, so the
// program, the add-in library and the tests all agree: in an installation the library lies in
// <prefix>/lib/dorvane-rori beside the engine and the add-in library; in a build tree it lies in
// <build>/platform. No path of the build is kept in the program. Each file can also be named by
// an environment variable, which wins.
#include <filesystem>
#include <string>

namespace dvp::product {

enum class File {
  Engine,         // $DORVANE_ENGINE; <prefix>/lib/dorvane-rori/dorvane; <build>/engine/dorvane
  AddinLibrary,   // $DORVANE_ADDIN; <prefix>/lib/dorvane-rori/Dorvane2004P.so; <build>/addin/...
  CalcExtension,  // $DORVANE_CALC_EXTENSION; <prefix>/share/dorvane-rori/dorvane-rori.oxt;
                  // <build>/calc/dorvane-rori.oxt
  UserGuide,      // $DORVANE_GUIDE; <prefix>/share/doc/dorvane-rori/guide/index.html;
                  // <build>/docs/guide/index.html
  DesktopEntry,   // <prefix>/share/applications/dorvane-rori.desktop; none in a build tree
};

// The file's path (it may be missing); empty for a desktop entry of a build tree.
std::filesystem::path FilePath(File file);

// The installation's prefix (/usr for the Debian package), or empty when the files are those of
// a build tree.
std::filesystem::path InstallPrefix();

// Shows the user guide in the system's browser: "xdg-open GUIDE" through dvp::fs::Shell (so a
// test's launcher sees which file was to be opened). PlatformError that names the guide when it
// is not installed or when no program to show it was found.
void OpenUserGuide();

}  // namespace dvp::product
