// SPDX-License-Identifier: GPL-3.0-or-later
// LoadOptions and SaveOptions: defaults, conversions of what is stored, the installation folder.
#include <gtest/gtest.h>

#include "core/MainMod.h"
#include "dvp/faults.h"
#include "dvp/ui.h"
#include "quiet_view.h"
#include "scratch_registry.h"

namespace {
using namespace dvp::reg;

// The per-user key that LoadOptions reads and SaveOptions writes.
constexpr const char* kOptions = "Software\\Tarnwell\\Dorvane\\Options";
// The machine-wide key whose ProgramFilesDir value sets InstallFolder.
constexpr const char* kWindows = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

class Options : public ScratchRegistry {
 protected:
  // A text that equals no default, so a setting still holding it after a load was never replaced.
  static inline const std::string kScrambled = "scrambled";
  // Settings that differ from every default, so that a load has visibly replaced them.
  static void Scramble() {
    dv::AddNewLayer = false;
    dv::Delaunay = kScrambled;
    dv::LayerColor = -5;
    dv::PDMode = 9;
    dv::PDSurround = 9;
    dv::PDSize = kScrambled;
    dv::TxtInsert = kScrambled;
    dv::TxtOption = kScrambled;
    dv::NumDecimals = 9;
    dv::AutoScale = kScrambled;
    dv::Connect = true;
    dv::InstallFolder = kScrambled;
  }
  // InstallFolder is left out because it comes from ProgramFilesDir and not from the Options key.
  // The tests check it on its own.
  static void ExpectDefaults() {
    EXPECT_TRUE(dv::AddNewLayer);
    EXPECT_EQ(dv::Delaunay, "001");
    EXPECT_EQ(dv::LayerColor, 65535);
    EXPECT_EQ(dv::PDMode, 0);
    EXPECT_EQ(dv::PDSurround, 0);
    EXPECT_EQ(dv::PDSize, "1.0");
    EXPECT_EQ(dv::TxtInsert, "1.0");
    EXPECT_EQ(dv::TxtOption, "0000");
    EXPECT_EQ(dv::NumDecimals, 2);
    EXPECT_EQ(dv::AutoScale, "1.00");
    EXPECT_FALSE(dv::Connect);
  }
};

// With an empty registry every setting falls back, and InstallFolder takes the built-in path.
TEST_F(Options, WithoutAnyKeysEverySettingTakesItsDefault) {
  Scramble();
  dv::LoadOptions();
  ExpectDefaults();
  EXPECT_EQ(dv::InstallFolder, "c:\\program files\\Dorvane");

  dv::SaveOptions();   // fails quietly: the add-in never creates the key
  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kOptions, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Options, SavedSettingsLoadBackWithTheirRegistryTypes) {
  // The key must exist beforehand, because SaveOptions writes only into a key that is already
  // there.
  CreateKey(HKEY_CURRENT_USER, kOptions);
  dv::AddNewLayer = false;
  dv::Delaunay = "100";
  // This is 33023: a colour packed into one number, which fits a REG_DWORD.
  dv::LayerColor = 255 + 256 * 128;
  dv::PDMode = 3;
  dv::PDSurround = 2;
  // This is not a number, yet it is saved and loaded back as the same text, because PDSize is kept
  // as text.
  dv::PDSize = "0,5 abc";
  dv::TxtInsert = "2";
  dv::TxtOption = "1010";
  dv::NumDecimals = 4;
  dv::AutoScale = "1000";
  dv::Connect = true;
  dv::SaveOptions();

  const std::pair<const char*, DWORD> types[] = {
      {"AddNewLayer", REG_DWORD}, {"Delaunay", REG_SZ},   {"LayerColor", REG_DWORD},
      {"PDMode", REG_DWORD},      {"PDSurround", REG_DWORD}, {"PDSize", REG_SZ},
      {"TxtInsert", REG_SZ},      {"TxtOption", REG_SZ},  {"NumDecimals", REG_DWORD},
      {"AutoScale", REG_SZ},      {"Connect", REG_DWORD}};
  // Flags and whole numbers are stored as REG_DWORD, and the text settings as REG_SZ.
  for (const auto& [name, type] : types) EXPECT_EQ(Raw(HKEY_CURRENT_USER, kOptions, name).first, type) << name;
  // True is stored as 1 and false as 0, in four little-endian bytes.
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kOptions, "Connect").second, (std::vector<BYTE>{1, 0, 0, 0}));
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kOptions, "AddNewLayer").second, (std::vector<BYTE>{0, 0, 0, 0}));

  Scramble();
  dv::LoadOptions();
  EXPECT_FALSE(dv::AddNewLayer);
  EXPECT_EQ(dv::Delaunay, "100");
  EXPECT_EQ(dv::LayerColor, 255 + 256 * 128);
  EXPECT_EQ(dv::PDMode, 3);
  EXPECT_EQ(dv::PDSurround, 2);
  EXPECT_EQ(dv::PDSize, "0,5 abc");
  EXPECT_EQ(dv::TxtInsert, "2");
  EXPECT_EQ(dv::TxtOption, "1010");
  EXPECT_EQ(dv::NumDecimals, 4);
  EXPECT_EQ(dv::AutoScale, "1000");
  EXPECT_TRUE(dv::Connect);
}

// One stored value and what the setting becomes.
struct Stored {
  const char* name;
  DWORD type;
  std::string text;   // for REG_SZ / REG_EXPAND_SZ
  // Used only when `type` is REG_DWORD. `text` is used for every other type.
  std::int32_t number;
};

// Each case stores one value and leaves the rest missing. The `holds` check then tells whether
// that setting converted or fell back. For example " 2.5 " for PDMode loads as 2, because the half
// rounds to the even number.
TEST_F(Options, StoredValuesConvertOrFallBackToTheDefault) {
  struct Case {
    Stored stored;
    std::function<bool()> holds;
    const char* what;
  } cases[] = {
      {{"AddNewLayer", REG_DWORD, "", 2}, [] { return !dv::AddNewLayer; }, "2 is false"},
      {{"AddNewLayer", REG_DWORD, "", 3}, [] { return dv::AddNewLayer; }, "3 is true"},
      {{"Connect", REG_DWORD, "", 1}, [] { return dv::Connect; }, "1 is true"},
      {{"Connect", REG_SZ, "3", 0}, [] { return dv::Connect; }, "numeric text 3 is true"},
      {{"AddNewLayer", REG_SZ, "abc", 0}, [] { return dv::AddNewLayer; }, "no number: default"},
      {{"Connect", REG_EXPAND_SZ, "1", 0}, [] { return !dv::Connect; }, "other type: default"},
      {{"PDMode", REG_SZ, "4", 0}, [] { return dv::PDMode == 4; }, "number as text"},
      {{"PDMode", REG_SZ, " 2.5 ", 0}, [] { return dv::PDMode == 2; }, "halves to even"},
      {{"PDMode", REG_SZ, "12abc", 0}, [] { return dv::PDMode == 0; }, "not wholly a number"},
      {{"PDMode", REG_DWORD, "", 40000}, [] { return dv::PDMode == 0; }, "beyond 16 bits"},
      {{"PDSurround", REG_DWORD, "", 7}, [] { return dv::PDSurround == 7; }, "loaded unchecked"},
      {{"NumDecimals", REG_DWORD, "", -32768}, [] { return dv::NumDecimals == -32768; }, "16-bit edge"},
      {{"NumDecimals", REG_DWORD, "", 70000}, [] { return dv::NumDecimals == 2; }, "beyond 16 bits"},
      {{"LayerColor", REG_DWORD, "", -1}, [] { return dv::LayerColor == -1; }, "any 32-bit number"},
      {{"LayerColor", REG_SZ, "9999999999", 0}, [] { return dv::LayerColor == 65535; }, "beyond 32 bits"},
      {{"PDSize", REG_SZ, "abc", 0}, [] { return dv::PDSize == "abc"; }, "text unchanged"},
      {{"PDSize", REG_DWORD, "", 5}, [] { return dv::PDSize == "5"; }, "number as its digits"},
      {{"Delaunay", REG_SZ, "000", 0}, [] { return dv::Delaunay == "000"; }, "not validated"},
      {{"TxtOption", REG_SZ, "", 0}, [] { return dv::TxtOption.empty(); }, "empty text"},
      {{"AutoScale", 7, "", 0}, [] { return dv::AutoScale == "1.00"; }, "multi-string: default"},
  };
  // TearDown followed by SetUp gives each case a new empty root. A value from the previous case
  // therefore cannot leak into this one.
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    CreateKey(HKEY_CURRENT_USER, kOptions);
    const Stored& s = c.stored;
    // REG_DWORD goes through PutNumber. Every other type, even the bare 7 used for a multi-string,
    // is stored as NUL-terminated text under that type.
    if (s.type == REG_DWORD) PutNumber(HKEY_CURRENT_USER, kOptions, s.name, s.number);
    else PutText(HKEY_CURRENT_USER, kOptions, s.name, s.text, s.type);
    // Scrambling after the value is stored makes a fallback to the default visible, even for
    // settings whose default is what the test expects.
    Scramble();
    dv::LoadOptions();
    EXPECT_TRUE(c.holds()) << s.name << ": " << c.what;
  }
}

// A registry whose file cannot be written (the disk full, its folder read-only) is told once a
// run, with the reason; the settings stay in memory for the run. A missing key stays quiet.
TEST_F(Options, SettingsTheRegistryCannotTakeAreToldOnceAndKeptInMemory) {
  // Records each message with its buttons and answers OK, so nothing waits for a user.
  struct Told : dvtest::QuietView {
    std::vector<std::pair<std::string, int>> messages;
    int MsgBox(const std::string& text, int buttons, const std::string&) override {
      messages.emplace_back(text, buttons);
      return dvp::ui::vbOK;
    }
  };
  auto told = std::make_shared<Told>();
  // SetView hands back the view it replaces. That view is put back at the end of the test.
  auto previous = dvp::ui::SetView(told);
  dv::LoadOptions();
  dv::SaveOptions();   // no Options key: the installation's choice, nothing to tell
  EXPECT_TRUE(told->messages.empty());

  CreateKey(HKEY_CURRENT_USER, kOptions);
  dv::LoadOptions();
  // The message names the user's registry file inside this test's root, as the reason a failed
  // save would carry.
  const std::string reason = "Cannot save '" + (home_ / "registry" / "HKEY_CURRENT_USER.reg").string() +
                             "': No space left on device";
  // Saving the registry file now fails with `reason`.
  dvp::faults::Arm("Files.Save", reason, 1, true);
  // Three failed saves in one run produce a single message.
  for (const char* typed : {"2", "25", "250"}) {
    dv::AutoScale = typed;
    dv::SaveOptions();
  }
  ASSERT_EQ(told->messages.size(), 1u);
  EXPECT_EQ(told->messages[0].first,
            "The settings could not be saved: " + reason + "\r\n(the changes apply to this run only)");
  EXPECT_EQ(told->messages[0].second, dvp::ui::vbExclamation);
  // The failed saves did not undo the value in memory. The last one typed is still in effect.
  EXPECT_EQ(dv::AutoScale, "250");

  dv::LoadOptions();   // the next run starts from what was saved, and is told again
  // Nothing reached the file, so the reload finds no AutoScale and takes the default.
  EXPECT_EQ(dv::AutoScale, "1.00");
  dv::ContourInterval = "0.5";   // the terrain surface's settings, saved on their own, are told too
  // The reload started a new run, so this save, from a different function, tells a second time.
  dv::SaveSurfaceOptions();
  EXPECT_EQ(told->messages.size(), 2u);
  dv::SaveOptions();
  // Within the same run a further failure stays quiet.
  EXPECT_EQ(told->messages.size(), 2u);
  dvp::faults::ClearAll();
  // Once the fault is cleared, the save adds no message.
  dv::SaveOptions();
  EXPECT_EQ(told->messages.size(), 2u);
  dvp::ui::SetView(previous);
}

// InstallFolder is ProgramFilesDir joined with "Dorvane" by one backslash, even when the value
// already ends in one. It keeps the built-in path when the value is missing or not REG_SZ,
// including REG_EXPAND_SZ, or when the key cannot be opened with write rights.
TEST_F(Options, TheInstallationFolderFollowsProgramFilesDir) {
  struct Case {
    std::function<void()> arrange;
    const char* expected;
  } cases[] = {
      {[] {}, "c:\\program files\\Dorvane"},
      {[] { PutText(HKEY_LOCAL_MACHINE, kWindows, "ProgramFilesDir", "D:\\Apps"); }, "D:\\Apps\\Dorvane"},
      {[] { PutText(HKEY_LOCAL_MACHINE, kWindows, "ProgramFilesDir", "C:\\Program Files\\"); },
       "C:\\Program Files\\Dorvane"},
      {[] { PutNumber(HKEY_LOCAL_MACHINE, kWindows, "ProgramFilesDir", 1); }, "c:\\program files\\Dorvane"},
      {[] { PutText(HKEY_LOCAL_MACHINE, kWindows, "ProgramFilesDir", "%SystemDrive%", REG_EXPAND_SZ); },
       "c:\\program files\\Dorvane"},
      {[] {   // the user may only read the key, and every open asks for write rights
         PutText(HKEY_LOCAL_MACHINE, kWindows, "ProgramFilesDir", "E:\\Programs");
         RegSetKeyReadOnly(HKEY_LOCAL_MACHINE, kWindows, true);
       },
       "c:\\program files\\Dorvane"},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    // The arrange step runs after SetUp, so its values land in this case's fresh root.
    c.arrange();
    dv::LoadOptions();
    EXPECT_EQ(dv::InstallFolder, c.expected);
    // The loaded setting and a direct query must agree in every case.
    EXPECT_EQ(dv::QueryInstallFolder(), c.expected);
  }
}

}  // namespace
