// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a drawing in binary DXF against its ASCII twin, in every reader of this build: the tags
// with the drawing's structure (what the export and the drawing window share), the export's
// opening of the drawing, the drawing window's scene and the listing the export prints at its end.
// With --ezdxf, ezdxf's reading of both files is timed as well, as a peer (once each: it is slow).
// Usage: bench_dxf_read [--ezdxf] [DRAWING.dxf] [RUNS=9]
// Without a drawing it makes the one an export of 10000 points with ID, elevation and description
// labels and all faces of their triangulation writes (as many faces: 130000, random ones).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "drawing/dxf_scene.h"
#include "dvp/drawing_contents.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_structure.h"
#include "dxf/dxf_tags.h"
#include "bench_timing.h"
#include "read_file.h"

namespace {

namespace fs = std::filesystem;
using dvbench::Median;
using dvbench::Ms;
using dvtest::ReadFile;

// The same tags in the other form, by this build's writer (binary with 2-byte group codes).
std::string InForm(const std::string& bytes, dvp::dxf::Form form) {
  auto tags = dvp::dxf::ParseTags(bytes);
  tags.form = form;
  tags.bom = false;
  tags.eol = "\r\n";
  for (auto& rec : tags.records)
    for (auto& t : rec) t.raw_code.clear();
  return dvp::dxf::SerializeTags(tags);
}

// Made in binary, whose 16-bit mesh counts the writer keeps in range; the ASCII twin is its text.
void MakeExportDrawing(const fs::path& file) {
  dvp::dxf::Drawing d =
      dvp::dxf::Drawing::FromText(InForm(dvp::dxf::Drawing::New().ToText(), dvp::dxf::Form::Binary));
  std::mt19937 rng(2026);
  std::uniform_real_distribution<double> xy(0, 1000), z(0, 50);
  std::vector<double> xyz;
  d.SetActiveLayer(d.AddLayer("Dorvane1"));
  for (int i = 0; i < 10000; ++i) {
    const double p[3] = {xy(rng), xy(rng), z(rng)};
    xyz.insert(xyz.end(), p, p + 3);
    d.AddPoint({p[0], p[1], p[2]});
  }
  d.SetActiveLayer(d.AddLayer("DvText1"));
  for (int i = 0; i < 10000; ++i) {
    const double* p = &xyz[3 * static_cast<size_t>(i)];
    char label[64];
    std::snprintf(label, sizeof label, "P%d  %.2f", i + 1, p[2]);
    d.AddText(label, {p[0] + 1, p[1] + 1, p[2]}, 1.5);
    std::snprintf(label, sizeof label, "point %d", i + 1);
    d.AddText(label, {p[0] + 1, p[1] - 1, p[2]}, 1.5);
  }
  std::uniform_int_distribution<int> vertex(1, 10000);
  std::vector<std::int16_t> faces;
  for (int f = 0; f < 130000; ++f) {
    const auto a = static_cast<std::int16_t>(vertex(rng)), b = static_cast<std::int16_t>(vertex(rng)),
               c = static_cast<std::int16_t>(vertex(rng));
    faces.insert(faces.end(), {a, b, c, c});
  }
  d.AddPolyfaceMesh(xyz, faces);
  d.SaveTo(file);
}

}  // namespace

int main(int argc, char** argv) {
  bool ezdxf = false;
  fs::path given;
  int runs = 9;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--ezdxf") ezdxf = true;
    else if (!a.empty() && std::isdigit(static_cast<unsigned char>(a[0])) && !fs::exists(a))
      runs = std::max(1, std::atoi(a.c_str()));
    else given = a;
  }
  const fs::path dir = fs::temp_directory_path() / ("dv-bench-dxf-read-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path ascii = given.empty() ? dir / "export.dxf" : given, binary = dir / "binary.dxf";
  if (given.empty()) {
    MakeExportDrawing(binary);
    std::ofstream(ascii, std::ios::binary) << InForm(ReadFile(binary), dvp::dxf::Form::Ascii);
  } else {
    std::ofstream(binary, std::ios::binary) << InForm(ReadFile(ascii), dvp::dxf::Form::Binary);
  }

  struct Reader {
    const char* name;
    std::function<void(const fs::path&)> read;
  } readers[] = {
      {"tags and structure", [](const fs::path& p) { (void)dvp::dxf::ReadDrawing(ReadFile(p)); }},
      {"the export opens the drawing", [](const fs::path& p) { (void)dvp::dxf::Drawing::Load(p); }},
      {"the drawing window's scene", [](const fs::path& p) { (void)dvq::drawing::LoadScene(p); }},
      {"the export's closing listing", [](const fs::path& p) { (void)dvp::cad::ReadDrawingContents(p); }},
  };
  std::printf("reading %s (%.1f MB) and its binary twin (%.1f MB), medians of %d alternating runs\n",
              given.empty() ? "an export's drawing" : given.c_str(), static_cast<double>(fs::file_size(ascii)) / 1e6,
              static_cast<double>(fs::file_size(binary)) / 1e6, runs);
  std::printf("  %-32s %10s %10s %16s\n", "", "ASCII ms", "binary ms", "binary / ASCII");
  for (const auto& r : readers) {
    std::vector<double> a, b;
    r.read(ascii);   // warm the page cache and the allocator
    for (int i = 0; i < runs; ++i) {
      a.push_back(Ms([&] { r.read(ascii); }));
      b.push_back(Ms([&] { r.read(binary); }));
    }
    std::printf("  %-32s %10.1f %10.1f %16.2f\n", r.name, Median(a), Median(b), Median(b) / Median(a));
  }
  if (ezdxf) {
    for (const auto& [name, file] : {std::pair{"ASCII", ascii}, std::pair{"binary", binary}}) {
      const std::string cmd = "/usr/bin/python3 -c \"import ezdxf,time; t=time.perf_counter(); ezdxf.readfile('" +
                              file.string() + "'); print('%.0f' % ((time.perf_counter()-t)*1000))\"";
      FILE* p = ::popen(cmd.c_str(), "r");
      char buf[64] = {0};
      if (p && std::fgets(buf, sizeof buf, p))
        std::printf("  ezdxf.readfile, %-16s %10s ms\n", name, std::string(buf, std::strlen(buf) - 1).c_str());
      if (p) ::pclose(p);
    }
  }
  std::printf("(wall-clock times grow when other work shares the machine's cores)\n");
  fs::remove_all(dir);
  return 0;
}
