// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop entry and its icon: written whole by install, removed by uninstall.
#include "desktop_entry.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/product_files.h"
#include "dvq/logo.h"
#include "install_steps.h"

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr const char* kEntryName = "dorvane-rori.desktop";
constexpr const char* kIconName = "dorvane-rori.png";
constexpr int kIconSize = 64;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

fs::path ApplicationsFolder() {
  if (!Env("DORVANE_HOME").empty()) return fs::path(Env("DORVANE_HOME")) / "applications";
  if (!Env("XDG_DATA_HOME").empty()) return fs::path(Env("XDG_DATA_HOME")) / "applications";
  return fs::path(Env("HOME")) / ".local" / "share" / "applications";
}

// An Exec argument, quoted as desktop entries quote them.
std::string Quoted(const std::string& arg) {
  std::string q = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// Written to a temporary file beside the target, then renamed over it.
void WriteWhole(const fs::path& target, const std::string& content) {
  std::string name = ".";
  name += target.filename().string();
  name += ".tmp";
  const fs::path tmp = target.parent_path() / name;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) throw dvp::PlatformError("Cannot write " + tmp.string());
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    throw dvp::PlatformError("Cannot write " + target.string() + ": " + ec.message());
  }
}

RegisterInstallStep reg("desktop entry", [](const InstallContext& c) {
  // An installed program has its entry in the system's applications menu already; one in the
  // user's folder would stand in its place, and stay behind pointing nowhere once the package is
  // removed. With a per-user folder of its own ($DORVANE_HOME) the entry names that folder.
  const fs::path system = dvp::product::FilePath(dvp::product::File::DesktopEntry);
  std::error_code ec;
  if (Env("DORVANE_HOME").empty() && !system.empty() && fs::is_regular_file(system, ec)) {
    const fs::path own = ApplicationsFolder() / kEntryName;
    if (fs::remove(own, ec)) c.out << "desktop entry: removed " << own.string() << ", which hid the system's\n";
    fs::remove(c.root / kIconName, ec);
    c.out << "desktop entry: " << system.string() << " (installed with the program)\n";
    return;
  }
  const fs::path icon = c.root / kIconName;
  std::string tmpName = ".";
  tmpName += kIconName;
  tmpName += ".tmp";
  const fs::path iconTmp = c.root / tmpName;
  if (!dvq::Logo(kIconSize).save(QString::fromStdString(iconTmp.string()), "PNG"))
    throw dvp::PlatformError("Cannot write the icon " + iconTmp.string());
  fs::rename(iconTmp, icon, ec);
  if (ec) throw dvp::PlatformError("Cannot write the icon " + icon.string() + ": " + ec.message());

  // The entry starts the windows on this per-user folder.
  std::string exec = Quoted(c.hostProgram.string()) + " gui";
  if (!Env("DORVANE_HOME").empty()) {
    std::string withHome = "env ";
    withHome += Quoted("DORVANE_HOME=" + c.root.string());
    withHome += ' ';
    exec = withHome + exec;
  }
  std::ostringstream entry;
  entry << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Version=1.0\n"
        << "Name=Dorvane Rori\n"
        << "GenericName=Survey points to CAD\n"
        << "Comment=Bring survey point lists from a workbook into a CAD drawing\n"
        << "Exec=" << exec << "\n"
        << "Icon=" << icon.string() << "\n"
        << "Terminal=false\n"
        << "Categories=Graphics;Science;Engineering;\n"
        << "Keywords=survey;points;DXF;CAD;triangulation;TIN;\n"
        << "StartupNotify=true\n";
  const fs::path folder = ApplicationsFolder();
  fs::create_directories(folder, ec);
  if (ec) throw dvp::PlatformError("Cannot create " + folder.string() + ": " + ec.message());
  WriteWhole(folder / kEntryName, entry.str());
  c.out << "desktop entry: " << (folder / kEntryName).string() << " (icon " << icon.string() << ")\n";
});

}  // namespace

fs::path DesktopEntryPath() { return ApplicationsFolder() / kEntryName; }

void RemoveDesktopEntry(std::ostream& out) {
  std::error_code ec;
  const fs::path entry = DesktopEntryPath();
  if (fs::remove(entry, ec)) out << "Removed the desktop entry " << entry.string() << "\n";
  const fs::path root = dvp::fs::UserRoot();
  fs::remove(root / kIconName, ec);
}

}  // namespace host
