// TEMPORARY: minimal stand-ins for platform and add-in pieces that other branches deliver
// (running objects, files and processes, settings and point table).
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

namespace dvp {
static std::map<std::string, std::any>& Rot() { static std::map<std::string, std::any> m; return m; }
static std::map<std::string, Factory>& Factories() { static std::map<std::string, Factory> m; return m; }
void RegisterActiveObject(const std::string& id, std::any o) { Rot()[id] = std::move(o); }
void RevokeActiveObject(const std::string& id) { Rot().erase(id); }
std::any FindActiveObject(const std::string& id) { auto it = Rot().find(id); return it == Rot().end() ? std::any() : it->second; }
void RegisterClassFactory(const std::string& id, Factory f) { Factories()[id] = std::move(f); }
void RevokeClassFactory(const std::string& id) { Factories().erase(id); }
std::any CreateAnyObject(const std::string& id) {
  auto it = Factories().find(id);
  if (it == Factories().end()) throw PlatformError("ActiveX component can't create object", errnum::kCannotCreateObject);
  return it->second();
}
}  // namespace dvp

namespace dvp::fs {
std::filesystem::path UserRoot() { const char* h = std::getenv("DORVANE_HOME"); if (!h) throw PlatformError("no root"); return h; }
std::filesystem::path NativePath(const std::string& path) {
  if (path.size() > 2 && path[1] == ':') {
    std::string rest = path.substr(3), low;
    for (char c : rest) low.push_back(c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return UserRoot() / (std::string("drive_") + static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])))) / low;
  }
  return path;
}
bool FileExists(const std::string& p) { return std::filesystem::is_regular_file(NativePath(p)); }
void DeleteFile(const std::string& p) { if (!std::filesystem::remove(NativePath(p))) throw PlatformError("File not found", 53); }
void WriteTextFile(const std::string& p, const std::string& c) { std::ofstream o(NativePath(p), std::ios::binary); if (!o) throw PlatformError("Path not found", 76); o << c; }
std::string ReadTextFile(const std::string& p) { std::ifstream i(NativePath(p), std::ios::binary); if (!i) throw PlatformError("File not found", 53); std::stringstream s; s << i.rdbuf(); return s.str(); }
void SetCurrentDirectory(const std::string& p) { std::filesystem::current_path(NativePath(p)); }
std::string CurrentDirectory() { return std::filesystem::current_path().string(); }
ProcessId Shell(const std::string& cmd, WindowStyle) {
  std::string prog = "./" + cmd;
  if (access(prog.c_str(), X_OK) != 0) throw PlatformError("File not found", 53);
  pid_t pid = fork();
  if (pid == 0) { int fd = open("/dev/null", O_WRONLY); dup2(fd, 1); dup2(fd, 2); execl(prog.c_str(), prog.c_str(), nullptr); _exit(127); }
  return pid;
}
bool IsRunning(ProcessId pid) { int st; return waitpid(static_cast<pid_t>(pid), &st, WNOHANG) == 0; }
void Terminate(ProcessId pid) { kill(static_cast<pid_t>(pid), SIGKILL); int st; waitpid(static_cast<pid_t>(pid), &st, 0); }
}  // namespace dvp::fs

namespace dv {
bool AddNewLayer = true; std::string Delaunay = "001"; std::int32_t LayerColor = 65535;
std::int16_t PDMode = 0, PDSurround = 0; std::string PDSize = "1.0", TxtInsert = "1.0", TxtOption = "0000";
std::int16_t NumDecimals = 2; std::string AutoScale = "1.00"; bool Connect = false;
std::string InstallFolder; std::shared_ptr<dvp::xl::Application> ExcelApp;
int UnloadMainFormCalls = 0;
void UnloadMainForm() { ++UnloadMainFormCalls; }
std::string QueryInstallFolder() { return kDefaultInstallFolder; }
std::vector<PointRecord> Points(1); std::int32_t PointCount = 0; std::optional<dvp::xl::Range> DataArea; std::string InputFileName;
void ClearPointTable() { Points.assign(1, {}); PointCount = 0; DataArea.reset(); }
}  // namespace dv
