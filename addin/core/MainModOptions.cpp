// SPDX-License-Identifier: GPL-3.0-or-later
// The add-in's settings: their in-memory values, and their load from and save to the registry
// key HKEY_CURRENT_USER\Software\Tarnwell\Dorvane\Options, one value per setting.
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

#include "core/Conversions.h"
#include "core/MainMod.h"
#include "core/RegModMIn.h"
#include "dvp/error.h"
#include "dvp/registry.h"
#include "dvp/ui.h"

namespace dv {

bool AddNewLayer = true;
std::string Delaunay = "001";
std::int32_t LayerColor = 65535;
std::int16_t PDMode = 0;
std::int16_t PDSurround = 0;
std::string PDSize = "1.0";
std::string TxtInsert = "1.0";
std::string TxtOption = "0000";
std::int16_t NumDecimals = 2;
std::string AutoScale = "1.00";
bool Connect = false;

bool TerrainSurface = false;
std::string MaxEdge;
std::string BreaklineCodes;
std::string ContourInterval;
std::int16_t MajorEvery = 5;
std::string Datum;
std::string LandXmlFile;
std::string TinFaces = kFacesPolyface;

bool TerrainChosen() { return TerrainSurface && Delaunay == "001"; }

std::string InstallFolder;
std::shared_ptr<dvp::xl::Application> ExcelApp;

namespace {

using dvp::reg::HKEY_CURRENT_USER;
using dvp::reg::HKEY_LOCAL_MACHINE;

// The stored value of one setting; nullopt when it cannot be read (key or value missing, a type
// other than REG_SZ or REG_DWORD).
std::optional<dvp::Value> Stored(const char* name) {
  dvp::Value value;
  std::int32_t type = 0;
  std::string errorText;
  if (QueryValue(kOptionsKey, HKEY_CURRENT_USER, name, value, type, errorText) != 0)
    return std::nullopt;
  return value;
}

// A stored number, or a text that is a number as a whole, rounded as integers are; nullopt when
// the value is no number or lies outside [lo, hi].
std::optional<std::int32_t> AsInteger(const dvp::Value& v, double lo, double hi) {
  double d = 0;
  try {
    d = dvp::ToDouble(v);
  } catch (const dvp::PlatformError&) {
    return std::nullopt;
  }
  double r = std::nearbyint(d);   // halves to the even number
  if (!(r >= lo && r <= hi)) return std::nullopt;
  return static_cast<std::int32_t>(r);
}

void LoadBoolean(const char* name, bool& setting, bool fallback) {
  auto v = Stored(name);
  auto n = v ? AsInteger(*v, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max())
             : std::nullopt;
  setting = n ? (*n & 1) != 0 : fallback;   // the lowest bit decides: 2 is false, 3 is true
}

template <class T>
void LoadInteger(const char* name, T& setting, T fallback) {
  auto v = Stored(name);
  auto n = v ? AsInteger(*v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max())
             : std::nullopt;
  setting = n ? static_cast<T>(*n) : fallback;
}

void LoadText(const char* name, std::string& setting, const char* fallback) {
  auto v = Stored(name);
  setting = v ? dvp::ToText(*v) : std::string(fallback);   // a stored number as its digits
}

// Whether the user was told in this run that the settings could not be saved.
bool g_saveFailureTold = false;

// Writes one value; a failed write does not keep the next value from being written. Returns why
// the registry's file could not take it ("" when it did, or when the key refused it: a missing
// or read-only key is the installation's choice, and the settings are then kept in memory only).
std::string Save(const char* name, const dvp::Value& value, dvp::reg::DWORD type) {
  std::string errorText;
  if (SetValue(kOptionsKey, HKEY_CURRENT_USER, name, value, static_cast<std::int32_t>(type), errorText) == 0)
    return {};
  return dvp::reg::RegFileFailure();
}

}  // namespace

std::string QueryInstallFolder() {
  dvp::Value value;
  std::int32_t type = 0;
  std::string errorText;
  if (QueryValue(kWindowsKey, HKEY_LOCAL_MACHINE, "ProgramFilesDir", value, type, errorText) != 0 ||
      !value.isText())
    return kDefaultInstallFolder;
  std::string folder = value.text();
  // "C:\Program Files\" and "C:\Program Files" give the same folder, never a doubled separator.
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder + "\\Dorvane";
}

void LoadOptions() {
  g_saveFailureTold = false;
  InstallFolder = QueryInstallFolder();
  LoadBoolean("AddNewLayer", AddNewLayer, true);
  LoadText("Delaunay", Delaunay, "001");
  LoadInteger<std::int32_t>("LayerColor", LayerColor, 65535);
  LoadInteger<std::int16_t>("PDMode", PDMode, 0);
  LoadInteger<std::int16_t>("PDSurround", PDSurround, 0);
  LoadText("PDSize", PDSize, "1.0");
  LoadText("TxtInsert", TxtInsert, "1.0");
  LoadText("TxtOption", TxtOption, "0000");
  LoadInteger<std::int16_t>("NumDecimals", NumDecimals, 2);
  LoadText("AutoScale", AutoScale, "1.00");
  LoadBoolean("Connect", Connect, false);
  LoadSurfaceOptions();
}

// Loading validates nothing here either: the export and the Surface dialog judge the texts.
void LoadSurfaceOptions() {
  LoadBoolean("TerrainSurface", TerrainSurface, false);
  LoadText("MaxEdge", MaxEdge, "");
  LoadText("BreaklineCodes", BreaklineCodes, "");
  LoadText("ContourInterval", ContourInterval, "");
  LoadInteger<std::int16_t>("MajorEvery", MajorEvery, 5);
  LoadText("Datum", Datum, "");
  LoadText("LandXmlFile", LandXmlFile, "");
  LoadText("TinFaces", TinFaces, kFacesPolyface);
}

namespace {

struct Setting {
  const char* name;
  dvp::Value value;
  dvp::reg::DWORD type;
};

// Writes the settings; a registry that cannot be written (its folder read-only, the disk full) is
// told once a run, not at every key typed, and the run goes on with the settings in memory.
void SaveSettings(std::initializer_list<Setting> settings) {
  std::string failure;
  for (const Setting& s : settings) {
    std::string why = Save(s.name, s.value, s.type);
    if (failure.empty()) failure = std::move(why);
  }
  if (!failure.empty() && !g_saveFailureTold) {
    g_saveFailureTold = true;
    dvp::ui::MsgBox("The settings could not be saved: " + failure + "\r\n(the changes apply to this run only)",
                    dvp::ui::vbExclamation, "Dorvane");
  }
}

}  // namespace

void SaveSurfaceOptions() {
  using dvp::reg::REG_DWORD;
  using dvp::reg::REG_SZ;
  SaveSettings({{"TerrainSurface", TerrainSurface ? 1 : 0, REG_DWORD},
                {"MaxEdge", MaxEdge, REG_SZ},
                {"BreaklineCodes", BreaklineCodes, REG_SZ},
                {"ContourInterval", ContourInterval, REG_SZ},
                {"MajorEvery", MajorEvery, REG_DWORD},
                {"Datum", Datum, REG_SZ},
                {"LandXmlFile", LandXmlFile, REG_SZ},
                {"TinFaces", TinFaces, REG_SZ}});
}

void SaveOptions() {
  using dvp::reg::REG_DWORD;
  using dvp::reg::REG_SZ;
  SaveSettings({{"AddNewLayer", AddNewLayer ? 1 : 0, REG_DWORD},
                {"Delaunay", Delaunay, REG_SZ},
                {"LayerColor", LayerColor, REG_DWORD},
                {"PDMode", PDMode, REG_DWORD},
                {"PDSurround", PDSurround, REG_DWORD},
                {"PDSize", PDSize, REG_SZ},
                {"TxtInsert", TxtInsert, REG_SZ},
                {"TxtOption", TxtOption, REG_SZ},
                {"NumDecimals", NumDecimals, REG_DWORD},
                {"AutoScale", AutoScale, REG_SZ},
                {"Connect", Connect ? 1 : 0, REG_DWORD}});
}

}  // namespace dv
