// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run of the add-in's main window for the harnesses that drive it with a script: a registry in
// memory with the product's keys, a spreadsheet application whose new workbook holds a small
// survey (IDs in A, X Y Z in B:D, descriptions in E), and a scripted view. Everything is made
// afresh for each input, so no run sees what an earlier one left behind. Programs cannot be
// started (the help viewer, the engine), files cannot be saved, and `answer file` lines are pointed
// at files of the harness's own, so a script never reaches the rest of the machine.
#include <any>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/MainMod.h"
#include "core/Process.h"
#include "core/registry_tree.h"
#include "data/PointTable.h"
#include "data/frmMain.h"
#include "dvp/ascii.h"
#include "dvp/faults.h"
#include "dvp/objects.h"
#include "dvp/registry.h"
#include "dvp/ui.h"
#include "dvp/workbook_app.h"
#include "fuzz_support.h"
#include "ui/scripted_view_impl.h"

namespace dvfuzz {

namespace reg = dvp::reg;

// The registry roots as trees in memory (the file store syncs each change to disk).
class MemoryRegistry : public reg::Backend {
 public:
  reg::LONG OpenKey(reg::HKEY root, const std::string& path, reg::DWORD, reg::HKEY* result) override {
    const std::string p = reg::detail::NormalizeKeyPath(path);
    if (!roots_[root].Find(p)) return reg::ERROR_FILE_NOT_FOUND;
    return Open(root, p, result);
  }
  reg::LONG CreateKey(reg::HKEY root, const std::string& path, reg::HKEY* result) override {
    const std::string p = reg::detail::NormalizeKeyPath(path);
    roots_[root].Create(p);
    return Open(root, p, result);
  }
  reg::LONG QueryValue(reg::HKEY key, const std::string& name, reg::DWORD* type, reg::BYTE* data,
                       reg::DWORD* cbData) override {
    reg::detail::KeyData* k = Key(key);
    if (!k) return reg::ERROR_INVALID_HANDLE;
    const reg::detail::ValueData* v = k->Find(name);
    if (!v) return reg::ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    const auto n = static_cast<reg::DWORD>(v->data.size());
    if (data && cbData && *cbData < n) {
      *cbData = n;
      return reg::ERROR_MORE_DATA;
    }
    if (data) std::copy(v->data.begin(), v->data.end(), data);
    if (cbData) *cbData = n;
    return reg::ERROR_SUCCESS;
  }
  reg::LONG SetValue(reg::HKEY key, const std::string& name, reg::DWORD type, const reg::BYTE* data,
                     reg::DWORD cbData) override {
    reg::detail::KeyData* k = Key(key);
    if (!k) return reg::ERROR_INVALID_HANDLE;
    reg::detail::ValueData* v = k->Find(name);
    if (!v) v = &k->values.emplace_back(reg::detail::ValueData{name, reg::REG_NONE, {}});
    v->type = type;
    v->data.assign(data, data + cbData);
    return reg::ERROR_SUCCESS;
  }
  reg::LONG DeleteValue(reg::HKEY key, const std::string& name) override {
    reg::detail::KeyData* k = Key(key);
    if (!k) return reg::ERROR_INVALID_HANDLE;
    const reg::detail::ValueData* v = k->Find(name);
    if (!v) return reg::ERROR_FILE_NOT_FOUND;
    k->values.erase(k->values.begin() + (v - k->values.data()));
    return reg::ERROR_SUCCESS;
  }
  reg::LONG DeleteKey(reg::HKEY key, const std::string& sub) override {
    auto h = open_.find(key);
    const reg::HKEY root = h != open_.end() ? h->second.first : key;
    const std::string path = reg::detail::JoinKeyPath(h != open_.end() ? h->second.second : "", sub);
    reg::detail::Tree& t = roots_[root];
    if (path.empty() || t.HasChildren(path)) return reg::ERROR_ACCESS_DENIED;
    return t.keys.erase(reg::detail::Fold(path)) ? reg::ERROR_SUCCESS : reg::ERROR_FILE_NOT_FOUND;
  }
  reg::LONG CloseKey(reg::HKEY key) override {
    return open_.erase(key) ? reg::ERROR_SUCCESS : reg::ERROR_INVALID_HANDLE;
  }

 private:
  reg::LONG Open(reg::HKEY root, const std::string& path, reg::HKEY* result) {
    *result = next_++;
    open_[*result] = {root, path};
    return reg::ERROR_SUCCESS;
  }
  reg::detail::KeyData* Key(reg::HKEY key) {
    auto h = open_.find(key);
    return h == open_.end() ? nullptr : roots_[h->second.first].Find(h->second.second);
  }
  std::map<reg::HKEY, reg::detail::Tree> roots_;
  std::map<reg::HKEY, std::pair<reg::HKEY, std::string>> open_;
  reg::HKEY next_ = 0x1000;
};

// Point files an `answer file` line may be pointed at: a good one, a damaged one, and (unless
// the caller has made sure its file exists) a missing one.
inline std::string PointFileFor(const std::string& answer, bool mayBeMissing = true) {
  static const std::string good = PutFile("pts.txt",
                                          "ID X Y Z Description\r\n"
                                          "P1 100.5 200.25 12 kerb\r\n"
                                          "P2 101 201 13\r\n"
                                          "P3 103 199.5 12.5 manhole cover north side\r\n"
                                          "P4 99 202 14\r\n");
  static const std::string bad = PutFile("bad.prn", "P1,1,2,3\nP2\t1\t2\t3\n\xEF\xBB\xBF" "P3 1 2\n");
  static const std::string missing = (Scratch() / "missing.txt").string();
  const std::string* files[] = {&good, &bad, &missing};
  return *files[std::hash<std::string>{}(answer) % (mayBeMissing ? 3 : 2)];
}

// The script lines of an input: one a line, `answer file` lines pointed at the files above.
inline std::vector<std::string> ScriptLines(std::string_view text) {
  namespace script = dvp::ui::script;
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    const auto words = script::Words(line);
    if (words.size() >= 3 && dvp::AsciiLower(words[0]) == "answer" && dvp::AsciiLower(words[1]) == "file" &&
        dvp::AsciiLower(script::Trim(script::AfterWords(line, 2))) != "cancel")
      line = "answer file " + PointFileFor(line);
    lines.push_back(line);
  }
  return lines;
}

struct RunResult {
  std::string shown;   // what the user saw
  int scriptErrors = 0;
};

// Runs the main window over a fresh survey workbook with the user's actions.
inline RunResult RunMainWindow(const std::vector<std::string>& lines) {
  reg::SetBackend(std::make_shared<MemoryRegistry>());
  reg::HKEY k = 0;
  for (const char* key : {dv::kOptionsKey, dv::kProductKey}) {
    reg::RegCreateKeyExA(reg::HKEY_CURRENT_USER, key, &k);
    reg::RegCloseKey(k);
  }
  dvp::faults::ClearAll();
  dvp::faults::Arm("Shell", "File not found", 1, true);
  // "Save LandXML..." of the Surface dialog answers with a file of the harness's own: it must
  // not be replaced, so every save fails (as on a full disk) and leaves it as it was.
  dvp::faults::Arm("Files.Save", "Disk full", 1, true);
  static const std::string folder = (Scratch() / "excel").string();
  auto excel = std::make_shared<dvp::xl::WorkbookApplication>(folder);
  auto sheet = excel->NewWorkbook()->ActiveSheet();
  const char* heads[] = {"ID", "X", "Y", "Z", "Description"};
  for (int c = 1; c <= 5; ++c) sheet->SetCellValue(1, c, dvp::Value(heads[c - 1]));
  for (int i = 1; i <= 6; ++i) {
    std::string id = "P", description = "pt ";   // not "P" + to_string: g++ 12 warns wrongly
    id += std::to_string(i);
    description += std::to_string(i);
    sheet->SetCellValue(i + 1, 1, dvp::Value(id));
    sheet->SetCellValue(i + 1, 2, dvp::Value(1000.0 + i * (i % 3)));
    sheet->SetCellValue(i + 1, 3, dvp::Value(2000.0 + i / 2.0));
    sheet->SetCellValue(i + 1, 4, dvp::Value(10.0 + i / 4.0));
    sheet->SetCellValue(i + 1, 5, dvp::Value(description));
  }
  dvp::RegisterActiveObject("Excel.Application", std::any(std::shared_ptr<dvp::xl::Application>(excel)));
  dv::ClearPointTable();
  dv::ReleaseMainForm();
  dv::InputFileName.clear();

  std::ostringstream out;
  auto view = std::make_shared<dvp::ui::ScriptedView>(out, lines);
  dvp::ui::SetView(view);
  dv::Process();
  RunResult r{out.str(), view->Errors()};

  dvp::ui::SetView(nullptr);
  dvp::RevokeActiveObject("Excel.Application");
  dv::ClearPointTable();
  dv::ReleaseMainForm();
  dv::ExcelApp.reset();
  dvp::faults::ClearAll();
  reg::SetBackend(nullptr);
  return r;
}

}  // namespace dvfuzz
