// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run of the add-in inside a test: a scratch per-user root with the Options key, a spreadsheet
// application with one new workbook registered as the running "Excel.Application", and a
// scripted view whose output the test reads. The registry calls are counted, so a test can see
// how often the settings were written.
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/MainMod.h"
#include "core/Process.h"
#include "data/PointTable.h"
#include "data/frmMain.h"
#include "dvp/ascii.h"
#include "dvp/faults.h"
#include "dvp/objects.h"
#include "dvp/registry.h"
#include "dvp/ui.h"
#include "dvp/workbook_app.h"

namespace dvtest {

namespace reg = dvp::reg;

// A registry in memory (the file store syncs every write to disk, too slow for many runs), which
// counts the calls and the values written.
class CountingBackend : public reg::Backend {
 public:
  // Incremented by every SetValue, before its handle is checked, so even a write through an
  // unknown handle counts; tests zero it and compare it against a baseline run.
  int writes = 0;
  // Only OpenKey, QueryValue and SetValue add to this; CreateKey, DeleteValue, DeleteKey and
  // CloseKey leave it unchanged.
  int calls = 0;

  // Succeeds only for a key that CreateKey made earlier, looked up as the lower-cased "root\path"
  // string; the access argument is ignored.
  reg::LONG OpenKey(reg::HKEY root, const std::string& path, reg::DWORD, reg::HKEY* result) override {
    ++calls;
    const std::string k = Key(root, path);
    if (!keys_.count(k)) return reg::ERROR_FILE_NOT_FOUND;
    return Handle(k, result);
  }
  // operator[] adds an empty value map only when the key is absent, so existing values survive;
  // parent keys are not created, because keys are stored as flat path strings.
  reg::LONG CreateKey(reg::HKEY root, const std::string& path, reg::HKEY* result) override {
    const std::string k = Key(root, path);
    keys_[k];
    return Handle(k, result);
  }
  // Value names match case-insensitively. A call with null data returns only the type and size,
  // which Stored uses to size its buffer before a second call.
  reg::LONG QueryValue(reg::HKEY key, const std::string& name, reg::DWORD* type, reg::BYTE* data,
                       reg::DWORD* cbData) override {
    ++calls;
    auto* values = Values(key);
    if (!values) return reg::ERROR_INVALID_HANDLE;
    auto it = values->find(dvp::AsciiLower(name));
    if (it == values->end()) return reg::ERROR_FILE_NOT_FOUND;
    if (type) *type = it->second.first;
    const auto& bytes = it->second.second;
    // A buffer that is too small gets the needed size back and ERROR_MORE_DATA, with nothing
    // copied.
    if (data && cbData && *cbData < bytes.size()) {
      *cbData = static_cast<reg::DWORD>(bytes.size());
      return reg::ERROR_MORE_DATA;
    }
    if (data) std::copy(bytes.begin(), bytes.end(), data);
    if (cbData) *cbData = static_cast<reg::DWORD>(bytes.size());
    return reg::ERROR_SUCCESS;
  }
  reg::LONG SetValue(reg::HKEY key, const std::string& name, reg::DWORD type, const reg::BYTE* data,
                     reg::DWORD cbData) override {
    ++calls;
    ++writes;
    auto* values = Values(key);
    if (!values) return reg::ERROR_INVALID_HANDLE;
    (*values)[dvp::AsciiLower(name)] = {type, std::vector<reg::BYTE>(data, data + cbData)};
    return reg::ERROR_SUCCESS;
  }
  reg::LONG DeleteValue(reg::HKEY key, const std::string& name) override {
    auto* values = Values(key);
    return values && values->erase(dvp::AsciiLower(name)) ? reg::ERROR_SUCCESS : reg::ERROR_FILE_NOT_FOUND;
  }
  // The base path comes from the open handle, or else from the raw root; only that exact path is
  // erased, so stored subkeys stay and handles to the erased key then fail in Values.
  reg::LONG DeleteKey(reg::HKEY key, const std::string& sub) override {
    auto h = handles_.find(key);
    std::string k = h != handles_.end() ? h->second : Key(key, "");
    if (!sub.empty()) {
      k += '\\';
      k += dvp::AsciiLower(sub);
    }
    return keys_.erase(k) ? reg::ERROR_SUCCESS : reg::ERROR_FILE_NOT_FOUND;
  }
  reg::LONG CloseKey(reg::HKEY key) override {
    return handles_.erase(key) ? reg::ERROR_SUCCESS : reg::ERROR_INVALID_HANDLE;
  }

 private:
  using ValueMap = std::map<std::string, std::pair<reg::DWORD, std::vector<reg::BYTE>>>;
  // Builds the map key from the numeric root and the lower-cased path, e.g. root 5 with "Soft\Opt"
  // gives "5\soft\opt".
  static std::string Key(reg::HKEY root, const std::string& path) {
    std::string k = std::to_string(root);
    if (!path.empty()) {
      k += '\\';
      k += dvp::AsciiLower(path);
    }
    return k;
  }
  // Each open or create hands out a new handle, even for a key that is already open; next_ only
  // grows, so handles are never reused.
  reg::LONG Handle(const std::string& k, reg::HKEY* result) {
    *result = next_++;
    handles_[*result] = k;
    return reg::ERROR_SUCCESS;
  }
  // Null when the handle was never issued or was closed, or when its key has been deleted.
  ValueMap* Values(reg::HKEY key) {
    auto h = handles_.find(key);
    if (h == handles_.end()) return nullptr;
    auto k = keys_.find(h->second);
    return k == keys_.end() ? nullptr : &k->second;
  }
  std::map<std::string, ValueMap> keys_;
  std::map<reg::HKEY, std::string> handles_;
  reg::HKEY next_ = 0x1000;
};

// The process id plus a per-process counter keep roots apart across parallel test processes and
// repeated calls; a leftover directory of the same name is removed first.
inline std::filesystem::path FreshRoot() {
  static std::atomic<int> n{0};
  auto root = std::filesystem::temp_directory_path() /
              ("dv-addin4-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  return root;
}

// The search starts at pos + 1, so "A\B\C" creates "A", then "A\B", then the whole path when find
// returns npos; each level must exist because the backend has no implicit parents. A failing
// ASSERT returns from this function only.
inline void CreateKey(reg::HKEY root, const std::string& path) {
  reg::HKEY k = 0;
  std::string sofar;
  for (std::size_t pos = 0; pos != std::string::npos;) {
    pos = path.find('\\', pos + 1);
    ASSERT_EQ(reg::RegCreateKeyExA(root, path.substr(0, pos).c_str(), &k), reg::ERROR_SUCCESS);
    reg::RegCloseKey(k);
  }
}

// A stored setting as text (REG_SZ text, REG_DWORD decimal); "<missing>" when absent.
inline std::string Stored(const std::string& name) {
  reg::HKEY k = 0;
  // Answers "<nokey>" when the Options key cannot be opened, as distinct from "<missing>" for an
  // absent value.
  if (reg::RegOpenKeyExA(reg::HKEY_CURRENT_USER, dv::kOptionsKey, 0, 0x3F, &k) != reg::ERROR_SUCCESS) return "<nokey>";
  reg::DWORD type = 0, size = 0;
  std::string out = "<missing>";
  // A first query with null data only learns the size; the second reads the bytes.
  if (reg::RegQueryValueExA(k, name.c_str(), nullptr, &type, nullptr, &size) == reg::ERROR_SUCCESS) {
    std::vector<reg::BYTE> buf(size);
    reg::RegQueryValueExA(k, name.c_str(), nullptr, &type, buf.data(), &size);
    if (type == reg::REG_DWORD) {
      std::int32_t v = 0;
      // A REG_DWORD is read as a signed 32-bit number, so StoreNumber("LayerColor", 255) reads
      // back "255".
      std::memcpy(&v, buf.data(), 4);
      out = std::to_string(v);
    } else {
      // Trailing NULs are dropped, so "2.5" stored as 4 bytes reads back as "2.5".
      out.assign(reinterpret_cast<const char*>(buf.data()), size);
      while (!out.empty() && out.back() == '\0') out.pop_back();
    }
  }
  reg::RegCloseKey(k);
  return out;
}

inline void StoreText(const std::string& name, const std::string& v) {
  reg::HKEY k = 0;
  reg::RegOpenKeyExA(reg::HKEY_CURRENT_USER, dv::kOptionsKey, 0, 0x3F, &k);
  reg::RegSetValueExA(k, name.c_str(), 0, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>(v.c_str()),
                      static_cast<reg::DWORD>(v.size() + 1));
  reg::RegCloseKey(k);
}

inline void StoreNumber(const std::string& name, std::int32_t v) {
  reg::HKEY k = 0;
  reg::RegOpenKeyExA(reg::HKEY_CURRENT_USER, dv::kOptionsKey, 0, 0x3F, &k);
  reg::RegSetValueExA(k, name.c_str(), 0, reg::REG_DWORD, reinterpret_cast<const reg::BYTE*>(&v), 4);
  reg::RegCloseKey(k);
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = FreshRoot();
    ::setenv("DORVANE_HOME", root.c_str(), 1);
    // The backend is installed before the Options key is created so the key lives in memory;
    // zeroing the counters after that leaves only the test's own calls.
    counter = std::make_shared<CountingBackend>();
    reg::SetBackend(counter);
    CreateKey(reg::HKEY_CURRENT_USER, dv::kOptionsKey);
    counter->writes = counter->calls = 0;
    excel = std::make_shared<dvp::xl::WorkbookApplication>((root / "excel").string());
    std::filesystem::create_directories(root / "excel");
    book = excel->NewWorkbook();
    sheet = book->ActiveSheet();
    // The std::any holds a shared_ptr of the base Application type, so any lookup must any_cast to
    // exactly that type.
    dvp::RegisterActiveObject("Excel.Application", std::any(std::shared_ptr<dvp::xl::Application>(excel)));
    // The add-in's state is global and outlives a test, so the points, the main form and the input
    // name are reset before each test.
    dv::ClearPointTable();
    dv::ReleaseMainForm();
    dv::InputFileName.clear();
  }
  // Faults and the registered object go first, then the globals; the backend is dropped before the
  // scratch root is deleted.
  void TearDown() override {
    dvp::faults::ClearAll();
    dvp::RevokeActiveObject("Excel.Application");
    dvp::ui::SetView(nullptr);
    dv::ClearPointTable();
    dv::ReleaseMainForm();
    dv::ExcelApp.reset();
    reg::SetBackend(nullptr);
    std::filesystem::remove_all(root);
  }

  // Runs the main window with the user's actions; returns what the user saw.
  std::string Run(const std::vector<std::string>& script) {
    std::ostringstream out;
    auto view = std::make_shared<dvp::ui::ScriptedView>(out, script);
    // The view is set only for this one Process call and unset afterwards, so no view outlives the
    // run.
    dvp::ui::SetView(view);
    dv::Process();
    scriptErrors = view->Errors();
    dvp::ui::SetView(nullptr);
    return out.str();
  }

  void Cell(int row, int col, const dvp::Value& v) { sheet->SetCellValue(row, col, v); }

  // Heading in row 1, then `rows` points from row 2: ID in A, X Y Z in B:D, description in E.
  void Survey(int rows) {
    const char* heads[] = {"ID", "X", "Y", "Z", "Description"};
    for (int c = 1; c <= 5; ++c) Cell(1, c, heads[c - 1]);
    // For row i, X = 1000 + i, Y = 2000 + i/2 and Z = 10 + i/4; with i = 250 that gives 1250, 2125
    // and 72.5.
    for (int i = 1; i <= rows; ++i) {
      std::string id = "P", description = "pt ";
      id += std::to_string(i);
      description += std::to_string(i);
      Cell(i + 1, 1, id);
      Cell(i + 1, 2, 1000.0 + i);
      Cell(i + 1, 3, 2000.0 + i / 2.0);
      Cell(i + 1, 4, 10.0 + i / 4.0);
      Cell(i + 1, 5, description);
    }
  }

  std::filesystem::path root;
  std::shared_ptr<CountingBackend> counter;
  std::shared_ptr<dvp::xl::WorkbookApplication> excel;
  std::shared_ptr<dvp::xl::Workbook> book;
  std::shared_ptr<dvp::xl::Worksheet> sheet;
  int scriptErrors = 0;
};

// Lines of `out` that start with `prefix`.
inline std::vector<std::string> Lines(const std::string& out, const std::string& prefix) {
  std::vector<std::string> r;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) r.push_back(l);
  return r;
}

// The listing line of one control in the output of the last "show" ("" when absent).
inline std::string Listed(const std::string& out, const std::string& control) {
  std::string found;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    std::istringstream w(l);
    std::string kind, name;
    w >> kind >> name;
    // The second word of each line is the control name; the last match wins, so the listing comes
    // from the latest "show".
    if (name == control) found = l;
  }
  return found;
}

}  // namespace dvtest
