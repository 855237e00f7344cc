// SPDX-License-Identifier: GPL-3.0-or-later
// The host's windowed commands from a shell: without a display they say what to use instead;
// install adds the desktop entry where the per-user folder rules put it, uninstall removes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "read_file.h"
#include "run_command.h"

namespace {

namespace fs = std::filesystem;

class HostWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("DV_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    host = fs::path(bin) / "host" / "dorvane-rori";
    root = fs::temp_directory_path() / ("dv-hostwin-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // The host with `env` (VAR=value ...) in place of the caller's display and folders.
  dvtest::CommandResult Host(const std::string& env, const std::string& args) {
    return dvtest::RunCommand("cd '" + root.string() +
                              "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DORVANE_HOME "
                              "-u XDG_DATA_HOME HOME='" + (root / "user").string() + "' " + env + " '" +
                              host.string() + "' " + args + " 2>&1 </dev/null");
  }

  static std::string Read(const fs::path& p) { return dvtest::ReadFile(p); }

  fs::path host, root;
};

TEST_F(HostWindows, WithoutADisplayTheWindowedCommandsNameTheOtherWays) {
  std::ofstream(root / "book.csv") << "ID,X,Y,Z\nP1,1,2,3\n";
  for (const char* args : {"run book.csv", "run", "gui"}) {
    auto r = Host("", args);
    EXPECT_EQ(r.status, 2) << args << "\n" << r.out;
    EXPECT_NE(r.out.find("--script"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("dorvane-rori export"), std::string::npos) << r.out;
  }
}

TEST_F(HostWindows, InstallAddsTheDesktopEntryAndUninstallRemovesIt) {
  struct Case {
    std::string env;
    fs::path entry, icon;
  } cases[] = {
      // A per-user folder of its own keeps everything, the entry too.
      {"DORVANE_HOME='" + (root / "home").string() + "'", root / "home/applications/dorvane-rori.desktop",
       root / "home/dorvane-rori.png"},
      {"XDG_DATA_HOME='" + (root / "xdg").string() + "'", root / "xdg/applications/dorvane-rori.desktop",
       root / "xdg/dorvane-rori/dorvane-rori.png"},
      {"", root / "user/.local/share/applications/dorvane-rori.desktop",
       root / "user/.local/share/dorvane-rori/dorvane-rori.png"},
  };
  for (const Case& c : cases) {
    auto r = Host(c.env, "install");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("desktop entry: " + c.entry.string()), std::string::npos) << r.out;
    const std::string entry = Read(c.entry);
    EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nName=Dorvane Rori\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=" + c.icon.string() + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find(host.string() + "\" gui\n"), std::string::npos) << entry;
    // The icon is a PNG picture.
    EXPECT_EQ(Read(c.icon).substr(1, 3), "PNG");

    r = Host(c.env, "uninstall --yes");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Removed the desktop entry " + c.entry.string()), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(c.entry));
    EXPECT_FALSE(fs::exists(c.icon));
  }
  // Nothing went to the user's own applications folder while a per-user folder was named.
  EXPECT_FALSE(fs::exists(root / "user/.local/share/applications/dorvane-rori.desktop"));
}

}  // namespace
