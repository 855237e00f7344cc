// SPDX-License-Identifier: GPL-3.0-or-later
// The registry calls over the per-user text files: result codes, value types, the file form,
// and what two processes or a crash do to the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "dvp/faults.h"
#include "dvp/registry.h"
#include "read_file.h"
#include "scratch_home.h"

namespace {
namespace stdfs = std::filesystem;
using namespace dvp::reg;

// The rights mask these tests ask for when they mean to change a key. Keys marked read-only refuse
// it, while KEY_READ and KEY_QUERY_VALUE still open them.
constexpr DWORD kRights = 0x3F;

class Registry : public ScratchHome {
 protected:
  // Opens or makes the key, records a test failure if that fails, and returns whatever handle the
  // call left, 0 when it set none.
  HKEY Create(HKEY root, const char* path) {
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyExA(root, path, &key), ERROR_SUCCESS) << path;
    return key;
  }
  void Set(HKEY key, const char* name, DWORD type, const std::vector<BYTE>& data) {
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
  // Appends the terminating NUL, so "1.0" becomes 4 bytes, the same size a query later reports for
  // it.
  static std::vector<BYTE> Text(const std::string& s) {
    std::vector<BYTE> v(s.begin(), s.end());
    v.push_back(0);
    return v;
  }
  // Reads a value through a fresh open; code, type and data.
  LONG Get(HKEY root, const char* path, const char* name, DWORD* type, std::vector<BYTE>* data) {
    HKEY key = 0;
    LONG rc = RegOpenKeyExA(root, path, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) return rc;
    // The first query passes no buffer and only learns the size; the second fills a buffer of
    // exactly that size.
    DWORD size = 0;
    rc = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
      data->assign(size, 0);
      rc = RegQueryValueExA(key, name, nullptr, nullptr, data->data(), &size);
    }
    RegCloseKey(key);
    return rc;
  }
  // Each root lives in its own text file, registry/<root name>.reg, under the user root.
  stdfs::path File(const char* root) { return home() / "registry" / (std::string(root) + ".reg"); }
  std::string Content(const char* root) { return dvtest::ReadFile(File(root)); }
  // Replaces the file by a copy of itself, so that the next call has to read it again.
  void Reread(const char* root) {
    std::string text = Content(root);
    stdfs::path tmp = File(root).string() + ".copy";
    std::ofstream(tmp) << text;
    stdfs::rename(tmp, File(root));
  }
};

TEST_F(Registry, ResultCodesOfOpenQueryDeleteAndClose) {
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane\\Options"));
  HKEY locked = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
  Set(locked, "ProgramFilesDir", REG_SZ, Text("C:\\Program Files"));
  RegCloseKey(locked);
  // Marking this key read-only also covers its subkey CurrentVersion, as the cases below show, but
  // not its parent one level up.
  ASSERT_EQ(RegSetKeyReadOnly(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows", true), ERROR_SUCCESS);

  struct Case {
    HKEY root;
    const char* path;
    DWORD sam;
    LONG expected;
  } cases[] = {
      {HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane\\Options", kRights, ERROR_SUCCESS},
      {HKEY_CURRENT_USER, "software\\TARNWELL\\dorvane\\options", kRights, ERROR_SUCCESS},
      {HKEY_CURRENT_USER, "Software\\Tarnwell\\Nothing", kRights, ERROR_FILE_NOT_FOUND},
      {HKEY_LOCAL_MACHINE, "Software\\Tarnwell\\Dorvane\\Options", kRights, ERROR_FILE_NOT_FOUND},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", kRights, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", KEY_READ, ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows", KEY_QUERY_VALUE, ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft", kRights, ERROR_SUCCESS},
      {0x1234, "Software", KEY_READ, ERROR_INVALID_HANDLE},
  };
  // Key paths match without regard to case, and the two roots are separate trees. A handle that is
  // no root, such as 0x1234, gives ERROR_INVALID_HANDLE.
  for (const auto& c : cases) {
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyExA(c.root, c.path, 0, c.sam, &key), c.expected) << c.path;
    if (key) RegCloseKey(key);
  }

  HKEY readOnly = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                          KEY_READ, &readOnly), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  // Value names match without regard to case. The size 17 is the 16 characters of "C:\\Program
  // Files" plus the NUL.
  EXPECT_EQ(RegQueryValueExA(readOnly, "programfilesdir", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 17u);
  EXPECT_EQ(RegQueryValueExA(readOnly, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  BYTE b = 1;
  // A handle opened with KEY_READ is refused a write.
  EXPECT_EQ(RegSetValueExA(readOnly, "x", 0, REG_BINARY, &b, 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(readOnly, "ProgramFilesDir", nullptr, &type, nullptr, &size),
            ERROR_INVALID_HANDLE) << "a closed handle is invalid";
  // Closing a second time fails like any other use of a closed handle.
  EXPECT_EQ(RegCloseKey(readOnly), ERROR_INVALID_HANDLE);

  HKEY parent = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tarnwell", 0, kRights, &parent), ERROR_SUCCESS);
  // A key that has a subkey cannot be deleted. Deleting the subkey first, by a relative path
  // through the parent handle, lets the key go, and a third delete finds nothing.
  EXPECT_EQ(RegDeleteKeyA(parent, "Dorvane"), ERROR_ACCESS_DENIED) << "it still has Options";
  EXPECT_EQ(RegDeleteKeyA(parent, "Dorvane\\Options"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(parent, "Dorvane"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(parent, "Dorvane"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(0, "Dorvane"), ERROR_INVALID_HANDLE) << "after a failed open";
  RegCloseKey(parent);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
            ERROR_ACCESS_DENIED) << "read-only keys cannot be deleted";
}

// Every value must come back with the type and the exact bytes it was written with. No NUL is
// added to "NoNul", an empty REG_SZ stays empty, a 2-byte REG_DWORD stays 2 bytes, the numeric
// types 7 and 0x2a are kept as they are, and the empty name holds the default value.
TEST_F(Registry, EveryTypeIsStoredAndReportedAsWritten) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {"PDSize", REG_SZ, Text("1.0")},
      {"Path \"quoted\" \\ back", REG_SZ, Text("c:\\a \"b\"")},
      {"Empty", REG_SZ, {}},
      {"NoNul", REG_SZ, {'a', 'b'}},
      {"Lines", REG_SZ, Text("one\ntwo")},
      {"Umlaut", REG_SZ, Text("Z\xC3\xBCrich")},
      {"Expand", REG_EXPAND_SZ, Text("%ProgramFiles%\\Dorvane")},
      {"Multi", 7, {'a', 0, 'b', 0, 0}},
      {"LayerColor", REG_DWORD, {0xff, 0xff, 0, 0}},
      {"Negative", REG_DWORD, {0xff, 0xff, 0xff, 0xff}},
      {"ShortDword", REG_DWORD, {1, 2}},
      {"Binary", REG_BINARY, std::vector<BYTE>(100, 0xab)},
      {"Odd type", 0x2a, {1, 2, 3}},
      {"", REG_SZ, Text("default value")},
  };
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Types");
  for (const auto& c : cases) Set(key, c.name, c.type, c.data);
  RegCloseKey(key);

  // The first pass reads what the process already holds. The second forces the file to be parsed
  // again, so the text form has to carry every case without loss.
  for (bool fromFile : {false, true}) {
    if (fromFile) Reread("HKEY_CURRENT_USER");
    for (const auto& c : cases) {
      DWORD type = 0;
      std::vector<BYTE> data;
      ASSERT_EQ(Get(HKEY_CURRENT_USER, "Software\\Types", c.name, &type, &data), ERROR_SUCCESS) << c.name;
      EXPECT_EQ(type, c.type) << c.name;
      EXPECT_EQ(data, c.data) << c.name << (fromFile ? " (read back from the file)" : "");
    }
  }

  HKEY k = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Types", 0, KEY_READ, &k), ERROR_SUCCESS);
  BYTE small[2];
  DWORD size = sizeof small;
  // Given a 2-byte buffer for the 4 bytes of "1.0" plus NUL, the query fails with ERROR_MORE_DATA
  // and sets size to the 4 it needs.
  EXPECT_EQ(RegQueryValueExA(k, "PDSize", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u) << "the size needed";
  RegCloseKey(k);
}

TEST_F(Registry, TheFileIsReadableTextAndHandWrittenFilesAreRead) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane\\Options");
  Set(key, "PDSize", REG_SZ, Text("1.0"));
  Set(key, "NumDecimals", REG_DWORD, {10, 0, 0, 0});
  RegCloseKey(key);
  // Marking the key read-only shows up in the file as a ";access=read" line right after the key's
  // section header.
  RegSetKeyReadOnly(HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane\\Options", true);
  std::string text = Content("HKEY_CURRENT_USER");
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u) << text;
  // Strings are quoted and a DWORD is written as eight hex digits, so 10 becomes 0000000a. The
  // values appear in the order they were set, not sorted by name.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Tarnwell\\Dorvane\\Options]\n;access=read\n"
                      "\"PDSize\"=\"1.0\"\n\"NumDecimals\"=dword:0000000a\n"),
            std::string::npos) << text;

  // A hand-written file with CRLF endings, a blank line, a ';' comment and a hex(2) value
  // continued onto an indented line by a trailing backslash must still be read. The value has 22
  // bytes on its first line and 8 on the next, 30 in all, and "@" names the default value.
  std::ofstream(File("HKEY_LOCAL_MACHINE"))
      << "Windows Registry Editor Version 5.00\r\n\r\n"
         "; written by hand\r\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Wrapped]\r\n"
         "\"Long\"=hex(2):25,00,50,00,72,00,6f,00,67,00,72,00,61,00,6d,00,46,00,69,00,6c,00,\\\r\n"
         "  65,00,73,00,25,00,00,00\r\n"
         "@=\"default\"\r\n";
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_EQ(Get(HKEY_LOCAL_MACHINE, "software\\wrapped", "Long", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_EXPAND_SZ);
  EXPECT_EQ(data.size(), 30u);
  ASSERT_EQ(Get(HKEY_LOCAL_MACHINE, "Software\\Wrapped", nullptr, &type, &data), ERROR_SUCCESS);
  // A null name reads the default value, whose data includes its NUL: 7 characters plus 1 make 8
  // bytes.
  EXPECT_EQ(std::string(data.begin(), data.end()), std::string("default", 8));
}

TEST_F(Registry, ADamagedFileIsReportedAndNeverWrittenOver) {
  stdfs::create_directories(home() / "registry");
  // The value dword:zz cannot be parsed, so the whole file counts as damaged.
  const std::string damaged = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=dword:zz\n";
  std::ofstream(File("HKEY_CURRENT_USER")) << damaged;
  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "B", &key), ERROR_REGISTRY_CORRUPT);
  // Opening and creating both refuse with ERROR_REGISTRY_CORRUPT, and the damaged file is left
  // byte for byte as it was.
  EXPECT_EQ(Content("HKEY_CURRENT_USER"), damaged);
}

// A change the file cannot take is refused, and the reason (with the file) can be asked for; a
// call that succeeds, or fails on a key rather than on the file, says nothing of the file.
TEST_F(Registry, AChangeTheFileCannotTakeSaysWhy) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Tarnwell");
  const std::vector<BYTE> one = Text("1");
  // The armed Files.Save fault makes the save fail with this description. RegSetValueExA then
  // returns ERROR_REGISTRY_IO_FAILED, and RegFileFailure hands back the same text.
  dvp::faults::Arm("Files.Save", "Cannot save '" + File("HKEY_CURRENT_USER").string() + "': No space left on device");
  EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_SZ, one.data(), 2), ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(RegFileFailure(), "Cannot save '" + File("HKEY_CURRENT_USER").string() + "': No space left on device");
  EXPECT_EQ(Content("HKEY_CURRENT_USER").find("\"x\""), std::string::npos) << "the file kept what it held";
  HKEY missing = 0;
  // A missing key is not a file failure, so RegFileFailure is empty again after this call.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nope", 0, kRights, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegFileFailure(), "");
  dvp::faults::ClearAll();
  EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_SZ, one.data(), 2), ERROR_SUCCESS);
  EXPECT_EQ(RegFileFailure(), "");

  // The folder the file lies in cannot be made: a file stands in its place.
  RegCloseKey(key);
  stdfs::remove_all(home() / "registry");
  // A plain file named registry blocks the folder, so creating a key fails and RegFileFailure
  // names the folder it could not create.
  std::ofstream(home() / "registry") << "not a folder";
  EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Other", &key), ERROR_SUCCESS);
  EXPECT_EQ(RegFileFailure().rfind("Cannot create the folder '" + (home() / "registry").string() + "': ", 0), 0u)
      << RegFileFailure();
}

// Child process: sets `count` values (or one value over and over) and ends without any test
// machinery of its own.
std::string ValueName(int process, int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "p%d_%d", process, i);
  return buf;
}

// Forks, runs `body` in the child and then ends the child with _exit, so it never returns into the
// test runner; the parent gets the pid.
template <class F>
pid_t Child(F body) {
  pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  return pid;
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNoUpdate) {
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Shared"));
  // Each child sets its own perProcess values: 30 when DV_SANITIZED is set and 80 otherwise. All 2
  // × perProcess names must be present afterwards, so neither child's save may drop values the
  // other has already saved.
  const int perProcess = std::getenv("DV_SANITIZED") ? 30 : 80;
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    children.push_back(Child([&, p] {
      HKEY key = 0;
      // Exit code 2 marks a failed open and 3 a failed set; the parent expects 0 from both
      // children.
      if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, kRights, &key) != 0) _exit(2);
      for (int i = 0; i < perProcess; ++i) {
        std::string name = ValueName(p, i);
        BYTE data[4] = {static_cast<BYTE>(i), 0, 0, 0};
        if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, data, 4) != 0) _exit(3);
      }
      _exit(0);
    }));
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < perProcess; ++i) {
      std::string name = ValueName(p, i);
      DWORD type = 0;
      std::vector<BYTE> data;
      EXPECT_EQ(Get(HKEY_CURRENT_USER, "Software\\Shared", name.c_str(), &type, &data), ERROR_SUCCESS)
          << name << " was lost";
    }
}

TEST_F(Registry, AProcessKilledWhileWritingLeavesACompleteFile) {
  RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Crash"));
  const std::size_t kSize = 16384;
  for (int round = 0; round < 3; ++round) {
    pid_t pid = Child([&] {
      HKEY key = 0;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Crash", 0, kRights, &key) != 0) _exit(2);
      // The child rewrites Block without end, each time with all 16384 bytes equal to n cast to a
      // byte, until it is killed.
      for (unsigned n = 1;; ++n) {
        // One value whose bytes are all equal: a torn write would show a mix or a short value.
        std::vector<BYTE> data(kSize, static_cast<BYTE>(n));
        RegSetValueExA(key, "Block", 0, REG_BINARY, data.data(), kSize);
      }
    });
    // Killing after 60, 105 and 150 ms lets the three rounds stop the writer at different moments.
    std::this_thread::sleep_for(std::chrono::milliseconds(60 + 45 * round));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    DWORD type = 0;
    std::vector<BYTE> data;
    // Whichever save the kill cut off, Block must read back at its full 16384 bytes, all equal, so
    // one whole value survives.
    ASSERT_EQ(Get(HKEY_CURRENT_USER, "Software\\Crash", "Block", &type, &data), ERROR_SUCCESS)
        << "round " << round;
    ASSERT_EQ(data.size(), kSize);
    EXPECT_EQ(std::count(data.begin(), data.end(), data[0]), static_cast<long>(kSize));
    // The next writer still gets the lock and its change through.
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Crash", 0, kRights, &key), ERROR_SUCCESS);
    BYTE one[4] = {1, 0, 0, 0};
    EXPECT_EQ(RegSetValueExA(key, "After", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // A save's temporary files carry ".saving-" in their names, and none may remain after the last
  // round.
  int leftovers = 0;
  for (const auto& e : stdfs::directory_iterator(home() / "registry"))
    if (e.path().filename().string().find(".saving-") != std::string::npos) ++leftovers;
  EXPECT_EQ(leftovers, 0) << "temporary files of killed writers are cleared by the next write";
}

}  // namespace
