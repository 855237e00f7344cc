// The add-in's settings: their in-memory values, and their load from and save to the registry
// key HKEY_CURRENT_USER\Software\Tarnwell\Dorvane\Options, one value per setting.
#include <cmath>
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

void SaveSurfaceOptions() {
  using dvp::reg::REG_DWORD;
  using dvp::reg::REG_SZ;
  Save("TerrainSurface", TerrainSurface ? 1 : 0, REG_DWORD);
  Save("MaxEdge", MaxEdge, REG_SZ);
  Save("BreaklineCodes", BreaklineCodes, REG_SZ);
  Save("ContourInterval", ContourInterval, REG_SZ);
  Save("MajorEvery", MajorEvery, REG_DWORD);
  Save("Datum", Datum, REG_SZ);
  Save("LandXmlFile", LandXmlFile, REG_SZ);
  Save("TinFaces", TinFaces, REG_SZ);
}

void SaveOptions() {
  using dvp::reg::REG_DWORD;
  using dvp::reg::REG_SZ;
  std::string failure;
  auto save = [&failure](const char* name, const dvp::Value& value, dvp::reg::DWORD type) {
    std::string why = Save(name, value, type);
    if (failure.empty()) failure = std::move(why);
  };
  save("AddNewLayer", AddNewLayer ? 1 : 0, REG_DWORD);
  save("Delaunay", Delaunay, REG_SZ);
  save("LayerColor", LayerColor, REG_DWORD);
  save("PDMode", PDMode, REG_DWORD);
  save("PDSurround", PDSurround, REG_DWORD);
  save("PDSize", PDSize, REG_SZ);
  save("TxtInsert", TxtInsert, REG_SZ);
  save("TxtOption", TxtOption, REG_SZ);
  save("NumDecimals", NumDecimals, REG_DWORD);
  save("AutoScale", AutoScale, REG_SZ);
  save("Connect", Connect ? 1 : 0, REG_DWORD);
  // A registry that cannot be written (its folder read-only, the disk full) is told once a run,
  // not at every key typed; the run goes on with the settings in memory.
  if (!failure.empty() && !g_saveFailureTold) {
    g_saveFailureTold = true;
    dvp::ui::MsgBox("The settings could not be saved: " + failure + "\r\n(the changes apply to this run only)",
                    dvp::ui::vbExclamation, "Dorvane");
  }
}

}  // namespace dv
