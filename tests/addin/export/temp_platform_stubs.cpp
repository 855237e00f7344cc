// TEMPORARY: minimal stand-ins for platform and add-in pieces that other branches deliver
// (the point table and the main window).
// Removed once those land on main.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/MainMod.h"
#include "data/PointTable.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/forms.h"
#include "dvp/objects.h"
#include "dvp/ui.h"

namespace dv {
void UnloadMainForm() {}
std::vector<PointRecord> Points(1); std::int32_t PointCount = 0; std::optional<dvp::xl::Range> DataArea; std::string InputFileName;
void ClearPointTable() { Points.assign(1, {}); PointCount = 0; DataArea.reset(); }
}  // namespace dv
