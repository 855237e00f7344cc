// SPDX-License-Identifier: GPL-3.0-or-later
// The product's own files, found from where this library lies.
#include "dvp/product_files.h"

#include <dlfcn.h>

#include <cstdlib>
#include <vector>

#include "dv/product.h"
#include "dvp/error.h"
#include "dvp/files.h"

namespace dvp::product {

namespace stdfs = std::filesystem;

namespace {

// The folder of this library's own file.
stdfs::path OwnFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname) return {};
  std::error_code ec;
  // Both calls report errors only through ec, so a path that cannot be made absolute or resolved
  // gives an empty or partial folder instead of an exception.
  stdfs::path file = stdfs::weakly_canonical(stdfs::absolute(info.dli_fname, ec), ec);
  return file.parent_path();
}

struct Layout {
  stdfs::path prefix;   // an installation: its prefix
  stdfs::path build;    // else the build tree
};

const Layout& Where() {
  // The layout is worked out once per process, on first use, and static initialisation makes that
  // safe across threads; later moves of the library are not seen.
  static const Layout layout = [] {
    const stdfs::path folder = OwnFolder();
    Layout l;
    // An installation keeps this library in <prefix>/lib/dorvane-rori.
    const stdfs::path tail(dv::product::kPrivateLibDir);
    // The components of kPrivateLibDir are matched from the last one backwards against the
    // folder's tail. For example, if it holds lib and dorvane-rori and the folder is
    // /usr/lib/dorvane-rori, both match and up ends at /usr.
    const std::vector<stdfs::path> parts(tail.begin(), tail.end());
    stdfs::path up = folder;
    bool installed = !folder.empty();
    for (auto it = parts.rbegin(); installed && it != parts.rend(); ++it) {
      installed = up.filename() == *it;
      up = up.parent_path();
    }
    if (installed) l.prefix = up;
    else l.build = folder.parent_path();   // <build>/platform
    return l;
  }();
  return layout;
}

stdfs::path Env(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable and an empty one both give the empty path, so setting a variable to "" does
  // not override the default.
  return v && *v ? stdfs::path(v) : stdfs::path();
}

}  // namespace

stdfs::path InstallPrefix() { return Where().prefix; }

stdfs::path FilePath(File file) {
  const Layout& l = Where();
  // Only a non-empty prefix marks an installation. In a build tree lib is just the relative
  // kPrivateLibDir and is never used.
  const bool installed = !l.prefix.empty();
  const stdfs::path lib = l.prefix / dv::product::kPrivateLibDir;
  switch (file) {
    case File::Engine:
      // Each override is returned as given, without checking that the file exists.
      if (auto env = Env("DORVANE_ENGINE"); !env.empty()) return env;
      return installed ? lib / "dorvane" : l.build / "engine" / "dorvane";
    case File::AddinLibrary:
      if (auto env = Env("DORVANE_ADDIN"); !env.empty()) return env;
      return installed ? lib / "Dorvane2004P.so" : l.build / "addin" / "Dorvane2004P.so";
    case File::CalcExtension:
      if (auto env = Env("DORVANE_CALC_EXTENSION"); !env.empty()) return env;
      return installed ? l.prefix / dv::product::kDataDir / "dorvane-rori.oxt"
                       : l.build / "calc" / "dorvane-rori.oxt";
    case File::UserGuide:
      if (auto env = Env("DORVANE_GUIDE"); !env.empty()) return env;
      return installed ? l.prefix / dv::product::kDocDir / "guide" / "index.html"
                       : l.build / "docs" / "guide" / "index.html";
    case File::DesktopEntry:
      // The desktop entry has no override and no build-tree place, so a build tree gets the empty
      // path.
      return installed ? l.prefix / "share" / "applications" / "dorvane-rori.desktop" : stdfs::path();
  }
  return {};
}

void OpenUserGuide() {
  const stdfs::path guide = FilePath(File::UserGuide);
  std::error_code ec;
  // The error_code form turns a missing or unreadable path into false instead of an exception.
  if (!stdfs::is_regular_file(guide, ec))
    throw PlatformError("The user guide is not installed: " + guide.string() + " was not found",
                        errnum::kFileNotFound);
  // The command line quotes the path as the launcher splits it: blanks stay in one argument.
  std::string quoted;
  // Only double quotes get a backslash before them; every other character is copied unchanged.
  for (char c : guide.string()) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  try {
    fs::Shell("xdg-open \"" + quoted + "\"", fs::WindowStyle::NormalFocus);
  } catch (const PlatformError& e) {
    // The error number of the failed launch is kept; only the message gains the guide path.
    throw PlatformError("No program to show the user guide " + guide.string() +
                            " could be started (xdg-open, of the package xdg-utils: " + e.description() +
                            ")",
                        e.number());
  }
}

}  // namespace dvp::product
