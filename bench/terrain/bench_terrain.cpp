// SPDX-License-Identifier: GPL-3.0-or-later
// The ground surface of a survey of 30000 points (the bundled survey's terrain, millimetre
// coordinates in projected metres): the TIN, contours every 0.5 m, figures and volumes, the
// LandXML document and elevation look-ups, each the median of several runs in CPU time (the
// machine is shared, so wall time is printed too but says less); the peak memory of a process
// that builds the TIN and contours beside one that only makes the points; and scipy's Delaunay
// (qhull) and matplotlib's tricontour on the same points and levels, run side by side.
// Usage: bench_terrain [POINTS=30000] [RUNS=11]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "dvt/contours.h"
#include "dvt/figures.h"
#include "dvt/landxml.h"
#include "dvt/surface.h"
#include "bench_timing.h"

namespace {

using dvbench::Clock;
using dvbench::Median;

struct Survey {
  std::vector<double> x, y, z;
  std::vector<std::string> ids, descriptions;
};

// The terrain of samples/make_survey.py: a hill, a valley, a slope and a ripple over a
// 900 m x 700 m site, points on a jittered grid, rounded to millimetres.
Survey MakeSurvey(int count) {
  Survey s;
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> jitter(-0.35, 0.35), noise(-0.05, 0.05);
  const double width = 900, height = 700;
  const int cols = std::max(2, static_cast<int>(std::lround(std::sqrt(count * width / height))));
  const int rows = (count + cols - 1) / cols;
  const double dx = width / cols, dy = height / rows;
  auto mm = [](double v) { return std::round(v * 1000) / 1000; };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols && static_cast<int>(s.x.size()) < count; ++c) {
      const double x = (c + 0.5 + jitter(rng)) * dx, y = (r + 0.5 + jitter(rng)) * dy;
      const double hill = 38.0 * std::exp(-((x - 520) * (x - 520) + (y - 410) * (y - 410)) / (2 * 190.0 * 190.0));
      const double valley = -12.0 * std::exp(-((y - 0.35 * x - 80) * (y - 0.35 * x - 80)) / (2 * 45.0 * 45.0));
      const double z = 212.0 + hill + valley + 0.018 * x + 0.009 * y + 0.8 * std::sin(x / 37.0) * std::cos(y / 53.0) +
                       noise(rng);
      s.x.push_back(mm(482150.0 + x));
      s.y.push_back(mm(5411320.0 + y));
      s.z.push_back(mm(z));
      s.ids.push_back(std::to_string(s.x.size()));
      s.ids.back().insert(0, 1, 'P');
      s.descriptions.push_back(s.x.size() % 9 == 0 ? "spot height" : "");
    }
  return s;
}

double CpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Times {
  std::vector<double> cpu, wall;
  void Add(const std::function<void()>& f) {
    const double c0 = CpuMs();
    const auto w0 = Clock::now();
    f();
    wall.push_back(dvbench::Ms(w0, Clock::now()));
    cpu.push_back(CpuMs() - c0);
  }
};

// Peak resident memory (MB) of a fresh process of this program in `mode` ("points": make the
// survey only; "surface": make it and build the TIN and contours).
double PeakMb(const char* mode, int count) {
  std::string cmd = std::filesystem::read_symlink("/proc/self/exe");
  cmd += " --peak ";
  cmd += mode;
  cmd += ' ';
  cmd += std::to_string(count);
  double kb = 0;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    if (std::fscanf(p, "%lf", &kb) != 1) kb = 0;
    ::pclose(p);
  }
  return kb / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--peak") {
    const Survey s = MakeSurvey(std::atoi(argv[3]));
    if (std::string(argv[2]) == "surface") {
      const dvt::Surface sf = dvt::Surface::Build({s.x, s.y, s.z});
      const dvt::ContourSet set = dvt::TraceContours(sf, {0.5, 5});
      if (set.contours.empty()) return 1;
    }
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    std::printf("%ld\n", u.ru_maxrss);
    return 0;
  }
  const int count = argc > 1 ? std::atoi(argv[1]) : 30000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
  const double interval = 0.5;
  const Survey s = MakeSurvey(count);
  const dvt::PointArrays points{s.x, s.y, s.z};

  Times tin, contour, figures, landxml;
  std::size_t levels = 0, lines = 0, triangles = 0, vertices = 0;
  for (int r = 0; r < runs; ++r) {
    std::optional<dvt::Surface> surface;
    dvt::ContourSet set;
    tin.Add([&] { surface.emplace(dvt::Surface::Build(points)); });
    contour.Add([&] { set = dvt::TraceContours(*surface, {interval, 5}); });
    figures.Add([&] {
      dvt::ComputeFigures(*surface);
      dvt::ComputeVolumes(*surface, 230);
    });
    landxml.Add([&] { dvt::WriteLandXml(*surface, s.ids, s.descriptions, {}); });
    levels = set.level_count;
    lines = set.contours.size();
    triangles = surface->triangles().size();
    for (const auto& c : set.contours) vertices += r == 0 ? c.points.size() : 0;
  }

  // Elevation under the pointer: positions spread over the site.
  const dvt::Surface surface = dvt::Surface::Build(points);
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> ux(482150, 483050), uy(5411320, 5412020);
  const int queries = 200000;
  std::vector<std::pair<double, double>> at(queries);
  for (auto& p : at) p = {ux(rng), uy(rng)};
  double sink = 0;
  Times query;
  query.Add([&] {
    for (const auto& p : at) sink += surface.ElevationAt(p.first, p.second).value_or(0);
  });
  const double base_mb = PeakMb("points", count), tin_mb = PeakMb("surface", count);

  // The peers on the same points.
  std::string file = std::filesystem::temp_directory_path() / "bench-terrain-points-";
  file += std::to_string(::getpid());
  {
    std::ofstream out(file);
    out.precision(17);
    for (int i = 0; i < count; ++i) out << s.x[i] << ' ' << s.y[i] << ' ' << s.z[i] << '\n';
  }
  double peer_tin = 0, peer_contours = 0;
  std::string cmd = "/usr/bin/python3 '" DV_SOURCE_DIR "/bench/terrain/peers.py' ";
  cmd += file;
  cmd += ' ';
  cmd += std::to_string(interval);
  cmd += ' ';
  cmd += std::to_string(std::max(3, runs / 2));
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char name[32];
    double ms;
    while (std::fscanf(p, "%31s %lf", name, &ms) == 2) (std::string(name) == "delaunay" ? peer_tin : peer_contours) = ms;
    ::pclose(p);
  }
  std::remove(file.c_str());

  std::printf("ground surface of %d survey points, contours every %.1f m: %zu levels, %zu lines (%zu vertices), "
              "%zu triangles; medians of %d runs, CPU time (wall time)\n",
              count, interval, levels, lines, vertices, triangles, runs);
  auto row = [](const char* name, const Times& t) {
    std::printf("  %-18s %8.2f ms (%7.2f)", name, Median(t.cpu), Median(t.wall));
  };
  row("TIN", tin);
  if (peer_tin > 0) std::printf("   scipy Delaunay (qhull) %8.2f ms   ratio %.2f", peer_tin, Median(tin.cpu) / peer_tin);
  std::printf("\n");
  row("contours", contour);
  if (peer_contours > 0)
    std::printf("   matplotlib tricontour  %8.2f ms   ratio %.2f", peer_contours, Median(contour.cpu) / peer_contours);
  std::printf("\n  %-18s %8.2f ms (%7.2f)   target: under 100 ms\n", "TIN + contours", Median(tin.cpu) + Median(contour.cpu),
              Median(tin.wall) + Median(contour.wall));
  row("figures + volumes", figures);
  std::printf("\n");
  row("LandXML document", landxml);
  std::printf("\n  %-18s %8.3f us each (%d positions spread over the site)\n", "elevation look-up",
              query.cpu[0] * 1000 / queries, queries);
  std::printf("  peak memory        %8.1f MB with TIN and contours, %.1f MB holding the points only (%.1f MB more)\n",
              tin_mb, base_mb, tin_mb - base_mb);
  return sink == 12345.678 ? 1 : 0;
}
