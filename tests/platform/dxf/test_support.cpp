#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dxftest {

namespace fs = std::filesystem;

fs::path ScratchDir(const std::string& test_name) {
  const char* bin = std::getenv("DV_BINARY_DIR");
  fs::path base = bin ? fs::path(bin) / "test-scratch" / "dxf"
                      : fs::temp_directory_path() / ("dv-dxf-tests-" + std::to_string(::getuid()));
  fs::path dir = base / test_name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

static fs::path ProbeScript() {
  const char* src = std::getenv("DV_SOURCE_DIR");
  fs::path root = src ? fs::path(src) : fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
  return root / "tests" / "platform" / "dxf" / "ezdxf_probe.py";
}

std::string Probe(const std::string& args, int& status) {
  std::string cmd = "/usr/bin/python3 '" + ProbeScript().string() + "' " + args + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    status = -1;
    return "cannot start python";
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

bool HaveEzdxf() {
  static int have = -1;
  if (have < 0) have = std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0 ? 1 : 0;
  return have == 1;
}

bool Sanitized() {
  const char* s = std::getenv("DV_SANITIZED");
  return s && std::string(s) == "1";
}

}  // namespace dxftest
