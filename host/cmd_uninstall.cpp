// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori uninstall: calls the add-in's StopDorvane, which asks for confirmation and removes
// the spreadsheet menu and add-in, the registry keys and the installed files, with its log.
#include <sys/stat.h>
#include <unistd.h>

#include <any>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "desktop_entry.h"
#include "calc_extension.h"
#include "spreadsheet_host.h"
#include "com_loader.h"
#include "commands.h"
#include "first_use.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/objects.h"
#include "dvp/ui.h"
#include "dvp/workbook_app.h"

namespace {

namespace fs = std::filesystem;


// The answer to the question: Yes with --yes; otherwise asked on the terminal, or Cancel (the
// question's default button) when there is no terminal to ask.
std::string Answer(bool yes) {
  if (yes) return "Yes";
  if (!::isatty(STDIN_FILENO)) return "Cancel";
  std::cout << "Dorvane will be removed from your system. Proceed? [y]es / [n]o / [C]ancel: " << std::flush;
  std::string line;
  if (!std::getline(std::cin, line) || line.empty()) return "Cancel";
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
  return c == 'y' ? "Yes" : c == 'n' ? "No" : "Cancel";
}

// What is at the log's path, to tell whether this uninstall wrote it: a log left by an earlier
// run (or a folder of that name) must not be shown as this run's.
struct FileState {
  bool regular = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtimeNs = 0;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {true, st.st_dev, st.st_ino, st.st_size,
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

bool LogWritten(const fs::path& log, const FileState& before) {
  const FileState after = StateOf(log);
  return after.regular && after.size > 0 && !(after == before);
}

std::string WhyNoLog(const fs::path& log) {
  std::error_code ec;
  if (fs::is_directory(log, ec)) return "is a folder";
  if (::access(log.parent_path().c_str(), W_OK | X_OK) != 0)
    return "cannot be created: the folder " + log.parent_path().string() + " cannot be written (" +
           std::strerror(errno) + ")";
  if (fs::exists(log, ec) && ::access(log.c_str(), W_OK) != 0)
    return "cannot be written (" + std::string(std::strerror(errno)) + ")";
  return "could not be opened for writing";
}

const std::vector<host::OptionSpec>& Options() {
  static const std::vector<host::OptionSpec> options{
      {"--yes", "", "answer Yes to the question (otherwise it is asked on the terminal, and Cancel without one)",
       false, "-y"},
  };
  return options;
}

int Uninstall(const std::vector<std::string>& args) {
  host::ParsedArgs parsed;
  if (!host::ParseOptionsOnly("uninstall", args, Options(), parsed)) return 2;
  const bool yes = !parsed.options.empty();
  const fs::path root = dvp::fs::ExistingUserRoot();
  auto excel = host::StartSpreadsheet(root);
  host::RegisterSpreadsheet(excel);
  struct Revoke {
    std::shared_ptr<dvp::ui::View> previous;
    ~Revoke() {
      dvp::RevokeActiveObject(host::kExcelProgId);
      dvp::ui::SetView(previous);
    }
  } revoke;

  std::shared_ptr<dvp::Dispatch> dorvane = host::CreateAddin("uninstall", std::cerr);
  if (!dorvane) return 1;
  auto view = std::make_shared<dvp::ui::ScriptedView>(
      std::cout, std::vector<std::string>{"answer message " + Answer(yes)});
  revoke.previous = dvp::ui::SetView(view);
  const fs::path log = fs::path(excel->Path()) / "Dorvane-uninstall.log";
  const FileState before = StateOf(log);
  dvp::Value result = dorvane->Invoke("StopDorvane", {});
  dorvane.reset();
  if (result.isNumber() && result.number() == 1) {
    std::cout << "Nothing was removed (not confirmed; 'dorvane-rori uninstall --yes' confirms).\n";
    return 1;
  }
  host::ForgetPrepared(root);   // a later use prepares the folder again
  host::RemoveDesktopEntry(std::cout);
  host::RemoveCalcExtension(root, std::cout);
  if (LogWritten(log, before)) {
    std::ifstream in(log, std::ios::binary);
    std::cout << "Log " << log.string() << ":\n" << in.rdbuf();
  } else {
    std::cout << "No log was written: " << log.string() << " " << WhyNoLog(log)
              << "; the steps ran without it.\n";
  }
  return 0;
}

const host::CommandHelp& Help() {
  static const host::CommandHelp help{
      {"[--yes]"},
      "remove the product for this user, with its log",
      "Calls the add-in's StopDorvane: after the question \"Dorvane will be removed from your system. "
      "Proceed?\" it removes the spreadsheet menu and the add-in workbook, the registry keys and the installed "
      "files of the installation folder, writing one line per step to Dorvane-uninstall.log, which the command "
      "prints; then the desktop entry and the Calc extension. The per-user folder itself, the program and its "
      "package stay. The exit status is 1 when the question was not answered Yes.",
      {},
      Options(),
      {"dorvane-rori uninstall --yes"}};
  return help;
}

host::RegisterCommand reg({"uninstall", Help(), Uninstall});

}  // namespace
