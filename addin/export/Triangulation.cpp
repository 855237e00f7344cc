// SPDX-License-Identifier: GPL-3.0-or-later
// The triangulation run: a private exchange folder, the program, the result and the polyface mesh.
#include "export/Triangulation.h"

#include "core/MainMod.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/run_folder.h"
#include "dvp/ui.h"
#include "export/Statement.h"
#include "export/frmMessage.h"

namespace dv {

std::chrono::milliseconds IdleTimeLimit = std::chrono::minutes(10);
std::chrono::milliseconds EngineTimeBase = std::chrono::seconds(5);

std::chrono::milliseconds EngineTimeLimit(std::size_t points) {
  return EngineTimeBase + std::chrono::milliseconds(points);
}

namespace {

// How often the windows are kept alive while the program runs.
constexpr auto kEventsEvery = std::chrono::milliseconds(50);

enum class Ending { Ended, Cancelled, TimedOut };

// Waits for the started program to end. The windows are kept alive meanwhile, so that the
// progress window's Cancel can stop it; past the time limit it is stopped too. A stopped program
// is ended and reaped before this returns.
Ending WaitForProgram(dvp::fs::ProcessId pid, std::chrono::milliseconds limit, frmMessage& form) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bool ended = false;
    TryStatement([&] { ended = dvp::fs::WaitForExit(pid, kEventsEvery); });
    if (ended) return Ending::Ended;
    TryStatement([] { dvp::ui::DoEvents(); });
    Ending stop;
    if (form.CancelPressed()) stop = Ending::Cancelled;
    else if (std::chrono::steady_clock::now() >= deadline) stop = Ending::TimedOut;
    else continue;
    TryStatement([&] { dvp::fs::Terminate(pid); });
    return stop;
  }
}

// What a run of the program gave: the faces, or the message that says why there are none.
struct Outcome {
  std::vector<Triangle> triangles;
  std::string message;
  int icon = dvp::ui::vbInformation;
};

Outcome Failed(const std::string& why) { return {{}, TriangulationFailureText(why), dvp::ui::vbExclamation}; }

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// "15 s", "5.1 s", "0.3 s": whole seconds from ten on, tenths below.
std::string Seconds(std::chrono::milliseconds t) {
  const long long tenths = (t.count() + 50) / 100;
  if (tenths >= 100 || tenths % 10 == 0) return std::to_string((tenths + 5) / 10) + " s";
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

// The exchange with the program, in a folder this run holds alone: no other run can read or write
// these files, and nothing an earlier run left can be taken for this run's result. The folder is
// emptied and let go when this returns.
Outcome Exchange(const Coordinates& points, frmMessage& form) {
  std::unique_ptr<dvp::fs::RunFolder> folder;
  try {
    folder = std::make_unique<dvp::fs::RunFolder>(InstallFolder);
  } catch (const dvp::PlatformError& e) {
    return Failed(e.description());
  }
  const std::string datadvn = folder->Path() + "\\datadvn";
  const std::string resdvn = folder->Path() + "\\resdvn";
  const std::string finished = folder->Path() + "\\finished";

  TryStatement([&] { form.SetStep("Writing data for Delaunay triangulation ..."); });
  TryStatement([&] { form.StartProgress(); });
  std::string input = ExchangeHeader(points.size(), FaceOption(Delaunay));
  input.reserve(points.size() * 48 + 16);
  const float count = static_cast<float>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    input += ExchangePointLine(points[i]);
    TryStatement([&] { form.ProgressBar1.SetValue(100.0f * static_cast<float>(i + 1) / count); });
  }
  // Points cut short by a full disk would be read as other points: the run stops instead.
  if (std::string why = TryStatement([&] { dvp::fs::WriteTextFile(datadvn, input); }); !why.empty())
    return Failed("the points could not be written to " + Quoted(datadvn) + ": " + why);
  input.clear();
  input.shrink_to_fit();
  TryStatement([&] { form.EndProgress(); });
  TryStatement([] { dvp::ui::DoEvents(); });

  TryStatement([&] { form.SetStep("Calculating triangulation ..."); });
  // The program by its full path, started in the run's folder; this process keeps its own
  // current folder, against which the user's paths were given.
  const std::string program = InstallFolder + "\\dorvane.exe";
  dvp::fs::ProcessId pid = 0;
  if (std::string why = TryStatement([&] {
        pid = dvp::fs::ShellIn("\"" + program + "\"", folder->Path(), dvp::fs::WindowStyle::Hidden);
      });
      !why.empty())
    return Failed("the triangulation program " + Quoted(program) + " cannot be started: " + why);
  TryStatement([&] { form.ShowCancel(true); });
  const std::chrono::milliseconds limit = EngineTimeLimit(points.size());
  const Ending ending = WaitForProgram(pid, limit, form);
  TryStatement([&] { form.ShowCancel(false); });
  if (ending == Ending::Cancelled) return {{}, "Triangulation cancelled\r\n(no surface was drawn)"};
  if (ending == Ending::TimedOut)
    return Failed("the triangulation program took too long: it was stopped after " + Seconds(limit) + " for " +
                  std::to_string(points.size()) + " points");

  bool marked = false;
  TryStatement([&] { marked = dvp::fs::FileExists(finished); });
  if (!marked) return Failed("the triangulation program ended without its result");
  std::string result;
  if (std::string why = TryStatement([&] { result = dvp::fs::ReadTextFile(resdvn); }); !why.empty())
    return Failed("the result of the triangulation program cannot be read: " + why);
  const ResultSummary summary = SummarizeResult(result);
  if (summary.lines <= 1) {
    return {{}, TriangulationFailureText(summary.errorCode),
            ResultNotWritten(summary.errorCode) ? dvp::ui::vbExclamation : dvp::ui::vbInformation};
  }
  std::string problem;
  Outcome done{ReadTriangles(result, static_cast<std::int32_t>(points.size()), problem), ""};
  if (!problem.empty()) return Failed("the result of the triangulation program is damaged: " + problem);
  return done;
}

}  // namespace

void RunTriangulation(const std::shared_ptr<dvp::cad::Application>& app, const Coordinates& points) {
  frmMessage& form = MessageForm();
  Outcome outcome = Exchange(points, form);
  if (!outcome.message.empty()) {
    dvp::ui::MsgBox(outcome.message, outcome.icon, "Dorvane");
    return;
  }
  Triangles = std::move(outcome.triangles);

  // The mesh: errors from here on end the export.
  form.SetStep("Drawing facets ...");
  std::vector<double> vertices;
  vertices.reserve(points.size() * 3);
  for (const auto& p : points) vertices.insert(vertices.end(), p.begin(), p.end());
  std::vector<std::int16_t> faces;
  faces.reserve((Triangles.size() - 1) * 4);
  for (std::size_t t = 1; t < Triangles.size(); ++t) {
    const Triangle& tr = Triangles[t];
    faces.insert(faces.end(), {tr.v1, tr.v2, tr.v3, tr.v3});
  }
  auto doc = app->ActiveDocument();
  if (!doc) throw dvp::PlatformError("Object variable or With block variable not set", 91);
  auto mesh = doc->GetModelSpace()->AddPolyfaceMesh(vertices, faces);
  if (mesh) mesh->Update();
  ShrinkTriangles();
}

}  // namespace dv
