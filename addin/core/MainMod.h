// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Module-wide state of the add-in: the settings kept in the registry, the installation
// folder, the running spreadsheet application, and the load/save of the settings. It lives as
// long as the library stays loaded, so it survives from one run of the main window to the next.
#include <cstdint>
#include <memory>
#include <string>

#include "dvp/spreadsheet.h"

namespace dv {

// Settings, in the order in which they are loaded and saved (registry value names).
extern bool AddNewLayer;          // default true
extern std::string Delaunay;      // "100" all faces, "010" boundary faces, "001" no 3-D faces
extern std::int32_t LayerColor;   // red + 256*green + 65536*blue, default 65535
extern std::int16_t PDMode;       // 0..4
extern std::int16_t PDSurround;   // 0..3
extern std::string PDSize;        // as typed, default "1.0"
extern std::string TxtInsert;     // as typed, default "1.0"
extern std::string TxtOption;     // label flags, default "0000"
extern std::int16_t NumDecimals;  // default 2
extern std::string AutoScale;     // as typed, default "1.00"
extern bool Connect;              // default false

// The terrain surface's settings, kept beside the eleven under the same key. They are written
// by SaveSurfaceOptions, when one of them changes, so that every save of the eleven stays what it
// always was. The terrain choice is stored apart from Delaunay, which stays "001" while it is
// made: a version that knows only the three face modes reads "disable 3D" and draws no faces,
// and any "100" or "010" that such a version writes wins over the terrain choice.
extern bool TerrainSurface;          // the terrain surface is chosen (default false)
extern std::string MaxEdge;          // maximum plan edge of a triangle as typed; "" none
extern std::string BreaklineCodes;   // descriptions that make breaklines, comma separated; "" none
extern std::string ContourInterval;  // as typed; "" no contours
extern std::int16_t MajorEvery;      // every n-th contour level is major, default 5
extern std::string Datum;            // elevation of the datum plane as typed; "" no volumes
extern std::string LandXmlFile;      // LandXML file each terrain export writes; "" none
extern std::string TinFaces;         // "polyface" (default) or "3dface"

inline constexpr const char* kFacesPolyface = "polyface";
inline constexpr const char* kFaces3DFace = "3dface";

// The terrain surface is what the export draws: chosen, and Delaunay exactly "001".
bool TerrainChosen();

extern std::string InstallFolder;   // Windows path without trailing separator
extern std::shared_ptr<dvp::xl::Application> ExcelApp;

inline constexpr const char* kOptionsKey = "Software\\Tarnwell\\Dorvane\\Options";
inline constexpr const char* kProductKey = "Software\\Tarnwell\\Dorvane";
inline constexpr const char* kWindowsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char* kDefaultInstallFolder = "c:\\program files\\Dorvane";

void LoadOptions();                // the eleven settings, then LoadSurfaceOptions
void SaveOptions();                // the eleven settings
void LoadSurfaceOptions();
void SaveSurfaceOptions();
// The installation folder as LoadOptions determines it (also used by the uninstall).
std::string QueryInstallFolder();

// The main window: unloads it when it is open (the export closes it once its checks passed).
void UnloadMainForm();

}  // namespace dv
