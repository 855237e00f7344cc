// SPDX-License-Identifier: GPL-3.0-or-later
// Removal of the product: the spreadsheet menu and add-in workbook, the registry keys and the
// files in the installation folder, each step written to "Dorvane-uninstall.log".
#include "dvp/ascii.h"
#include "uninstall/UninstallMod.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <string>

#include "core/MainMod.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/run_folder.h"
#include "dvp/objects.h"
#include "dvp/registry.h"
#include "dvp/spreadsheet.h"
#include "dvp/ui.h"
#include "export/Statement.h"
#include "uninstall/UninstallLog.h"

namespace dv {

namespace {

constexpr const char* kLogName = "Dorvane-uninstall.log";
constexpr const char* kMenuCaption = "&Dorvane Rori";
constexpr const char* kAddInName = "DORVANE2004P.XLA";

// The error state of a stretch that skips failing statements: the last error since it was
// cleared, written to the log as the status of the next line.
class ErrorState {
 public:
  template <class F>
  void Run(F&& statement) {
    std::string e = TryStatement(std::forward<F>(statement));
    if (!e.empty()) last_ = e;
  }
  std::string Status() const { return last_.empty() ? "OK" : last_; }
  void Clear() { last_.clear(); }

 private:
  std::string last_;
};

// The spreadsheet's menu and add-in workbook; opens the log in the application's folder.
void DorvaneMenus(UninstallLog& log) {
  std::shared_ptr<dvp::xl::Application> app;
  try {
    app = dvp::GetActiveObject<dvp::xl::Application>("Excel.Application");
  } catch (const dvp::PlatformError& e) {
    dvp::ui::MsgBox("Error in DorvaneMenus: " + e.description(), dvp::ui::vbExclamation, "Dorvane");
    return;
  } catch (const std::exception& e) {
    dvp::ui::MsgBox(std::string("Error in DorvaneMenus: ") + e.what(), dvp::ui::vbExclamation, "Dorvane");
    return;
  }
  ErrorState err;
  std::string path;
  err.Run([&] { path = app->Path(); });
  err.Run([&] {
    // The application's folder is a Windows path on the system's own spreadsheet and a native
    // one on ours; the file name is joined the way the folder is written.
    const bool windows = path.find('\\') != std::string::npos || (path.size() > 1 && path[1] == ':');
    if (!log.Open(path + (windows ? "\\" : "/") + kLogName)) throw dvp::PlatformError("Path/File access error", 75);
  });
  log.Write("Excel path " + path, err.Status());
  err.Clear();

  err.Run([&] { app->DeleteMenuControl(1, kMenuCaption); });
  log.Write("Menu deleted", err.Status());
  err.Clear();

  int position = 0;
  err.Run([&] {
    int count = app->AddInsCount();
    for (int i = 1; i <= count; ++i) {
      if (dvp::AsciiUpper(app->AddInName(i)).find(kAddInName) != std::string::npos) {
        position = i;
        break;
      }
    }
  });
  log.Write("add-in found at position", std::to_string(position));
  if (position > 0) err.Run([&] { app->SetAddInInstalled(position, false); });
  log.Write("add-in deleted", err.Status());
  err.Clear();
}

void DeleteKey(UninstallLog& log, dvp::reg::HKEY root, const char* parent, const char* subKey,
               const std::string& text) {
  dvp::reg::HKEY key = 0;
  dvp::reg::LONG opened = dvp::reg::RegOpenKeyExA(root, parent, 0, 0x3F, &key);
  dvp::reg::LONG ret = dvp::reg::RegDeleteKeyA(key, subKey);
  if (opened == dvp::reg::ERROR_SUCCESS) dvp::reg::RegCloseKey(key);
  log.Write(text, ret == dvp::reg::ERROR_SUCCESS ? "OK" : "failed: lRet= " + std::to_string(ret));
}

void RegistryStep(UninstallLog& log) {
  DeleteKey(log, dvp::reg::HKEY_LOCAL_MACHINE, "Software\\Tarnwell", "Dorvane",
            "deleted Dorvane key at HKEY_LOCAL_MACHINE");
  DeleteKey(log, dvp::reg::HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane", "Options",
            "deleted Options key at HKEY_CURRENT_USER");
  DeleteKey(log, dvp::reg::HKEY_CURRENT_USER, "Software\\Tarnwell", "Dorvane",
            "deleted Dorvane key at HKEY_CURRENT_USER");
}

void FileStep(UninstallLog& log) {
  static const char* const files[] = {"starter2004p.xls", "dorvane2004p.xla", "dorvane.chm",
                                      "dorvane.exe",      "datadvn",          "resdvn",
                                      "cygwin1.dll",      "temp.dwg",         "temp.bak"};
  for (const char* name : files) {
    ErrorState err;
    err.Run([&] { dvp::fs::DeleteFile(InstallFolder + "\\" + name); });
    log.Write(std::string("deleted ") + name, err.Status());
  }
  // The folders the triangulation runs exchanged their files in go too (the log keeps its lines:
  // these folders are the product's own working space, not installed files).
  ErrorState err;
  err.Run([&] { dvp::fs::RunFolder::RemoveIdle(InstallFolder); });
}

}  // namespace

std::int32_t Uninstall() {
  InstallFolder = QueryInstallFolder();
  int answer = dvp::ui::MsgBox("Dorvane will be removed from your system. Proceed?",
                               dvp::ui::vbYesNoCancel | dvp::ui::vbDefaultButton3, "Uninstall Dorvane");
  if (answer != dvp::ui::vbYes) return 1;
  // Without the spreadsheet application (or a writable log) the registry and file steps still
  // run; they then leave no log.
  UninstallLog log;
  DorvaneMenus(log);
  RegistryStep(log);
  FileStep(log);
  log.Close();
  return 0;
}

}  // namespace dv
