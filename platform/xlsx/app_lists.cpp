// SPDX-License-Identifier: GPL-3.0-or-later
// addins.txt and menus.txt: one entry a line, two fields separated by a tab, '#' comments.
#include "xlsx/app_lists.h"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "dvp/error.h"
#include "xlsx/file_replace.h"

namespace dvp::xl {

namespace {

// Each name begins with "/" because it is appended straight to the folder.
const char* kAddInsFile = "/addins.txt";
const char* kMenusFile = "/menus.txt";

// Lines split at their first tab; blank lines and comments skipped.
std::vector<std::pair<std::string, std::string>> LoadPairs(const std::string& path) {
  struct stat st {};
  std::vector<std::pair<std::string, std::string>> out;
  // A file that stat cannot find gives an empty list instead of reaching ReadWholeFile.
  if (::stat(path.c_str(), &st) != 0) return out;
  std::istringstream in(ReadWholeFile(path));
  std::string line;
  while (std::getline(in, line)) {
    // The CR of a CR LF ending is dropped, so both line endings read alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    // The split is at the first tab only, so the second field may hold tabs of its own.
    out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return out;
}

void SaveText(const std::string& path, const std::string& text) {
  // ReplaceFile hands over a temporary path; the text is written there with the final path passed
  // along.
  ReplaceFile(path, [&](const std::string& temp) {
    WriteWholeFile(temp, text, path);
  });
}

}  // namespace

std::vector<AddInEntry> LoadAddIns(const std::string& folder) {
  std::vector<AddInEntry> list;
  // Only the exact word "installed" marks an add-in as installed; "Installed" or any other word
  // reads as available.
  for (auto& [state, name] : LoadPairs(folder + kAddInsFile)) list.push_back({name, state == "installed"});
  return list;
}

void SaveAddIns(const std::string& folder, const std::vector<AddInEntry>& list) {
  std::string text = "# Add-ins of the spreadsheet application: installed or available, a tab, the name\n";
  for (const auto& a : list) text += std::string(a.installed ? "installed" : "available") + "\t" + a.name + "\n";
  SaveText(folder + kAddInsFile, text);
}

std::vector<MenuEntry> LoadMenus(const std::string& folder) {
  std::vector<MenuEntry> list;
  for (auto& [bar, caption] : LoadPairs(folder + kMenusFile)) {
    // atoi gives 0 for a field with no leading digits, so such lines, like bars below 1, are
    // dropped; "3x" reads as 3.
    int n = std::atoi(bar.c_str());
    if (n >= 1) list.push_back({n, caption});
  }
  return list;
}

void SaveMenus(const std::string& folder, const std::vector<MenuEntry>& list) {
  std::string text = "# Command-bar controls of the spreadsheet application: the command bar's number, a tab, the caption\n";
  // The bar number is written first, the field order LoadMenus reads back.
  for (const auto& m : list) text += std::to_string(m.commandBar) + "\t" + m.caption + "\n";
  SaveText(folder + kMenusFile, text);
}

}  // namespace dvp::xl
