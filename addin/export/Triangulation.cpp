// The triangulation run: exchange files, the program, the result and the polyface mesh.
#include "export/Triangulation.h"

#include <charconv>
#include <thread>

#include "core/Conversions.h"
#include "core/MainMod.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/ui.h"
#include "export/Statement.h"
#include "export/frmMessage.h"

namespace dv {

std::chrono::milliseconds EngineTimeLimit = std::chrono::minutes(10);
std::chrono::milliseconds IdleTimeLimit = std::chrono::minutes(10);

namespace {

// Waits for the marker of the started program. False when the program could not be started,
// ended without writing the marker, or ran past the time limit (it is then ended).
bool WaitForMarker(bool started, dvp::fs::ProcessId pid, const std::string& marker) {
  auto deadline = std::chrono::steady_clock::now() + EngineTimeLimit;
  for (;;) {
    bool exists = false;
    TryStatement([&] { exists = dvp::fs::FileExists(marker); });
    if (exists) return true;
    if (!started) return false;
    bool running = false;
    TryStatement([&] { running = dvp::fs::IsRunning(pid); });
    if (!running) {
      // The marker may have appeared just before the program ended.
      TryStatement([&] { exists = dvp::fs::FileExists(marker); });
      return exists;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      TryStatement([&] { dvp::fs::Terminate(pid); });
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

}  // namespace

void RunTriangulation(const std::shared_ptr<dvp::cad::Application>& app, const Coordinates& points) {
  const std::string finished = InstallFolder + "\\finished";
  const std::string datadvn = InstallFolder + "\\datadvn";
  const std::string resdvn = InstallFolder + "\\resdvn";
  frmMessage& form = MessageForm();

  // File phase: a failing statement is skipped and the next one runs.
  TryStatement([&] { dvp::fs::DeleteFile(finished); });
  TryStatement([&] { dvp::fs::DeleteFile(datadvn); });
  TryStatement([&] { dvp::fs::DeleteFile(resdvn); });
  TryStatement([] { dvp::ui::DoEvents(); });

  TryStatement([&] { form.SetStep("Writing data for Delaunay triangulation ..."); });
  TryStatement([&] { form.StartProgress(); });
  const int faceOption = FaceOption(Delaunay);
  std::string input = ExchangeHeader(points.size(), faceOption);
  input.reserve(points.size() * 48 + 16);
  const float count = static_cast<float>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    input += ExchangePointLine(points[i]);
    TryStatement([&] { form.ProgressBar1.SetValue(100.0f * static_cast<float>(i + 1) / count); });
  }
  TryStatement([&] { dvp::fs::WriteTextFile(datadvn, input); });
  input.clear();
  input.shrink_to_fit();
  TryStatement([&] { form.EndProgress(); });
  TryStatement([] { dvp::ui::DoEvents(); });

  TryStatement([&] { form.SetStep("Calculating triangulation ..."); });
  TryStatement([&] { dvp::fs::SetCurrentDirectory(InstallFolder); });
  dvp::fs::ProcessId pid = 0;
  bool started = TryStatement([&] { pid = dvp::fs::Shell("dorvane.exe", dvp::fs::WindowStyle::Hidden); }).empty();
  TryStatement([] { dvp::ui::DoEvents(); });

  ResultSummary summary;
  std::string result;
  if (WaitForMarker(started, pid, finished)) {
    TryStatement([&] { result = dvp::fs::ReadTextFile(resdvn); });
    summary = SummarizeResult(result);
  }
  TryStatement([&] { dvp::fs::DeleteFile(finished); });
  TryStatement([&] { dvp::fs::DeleteFile(datadvn); });

  if (summary.lines <= 1) {
    TryStatement([&] { dvp::fs::DeleteFile(resdvn); });
    dvp::ui::MsgBox(TriangulationFailureText(summary.errorCode), dvp::ui::vbInformation, "Dorvane");
    return;
  }
  Triangles = ReadTriangles(result, summary.lines);
  result.clear();
  result.shrink_to_fit();
  TryStatement([&] { dvp::fs::DeleteFile(resdvn); });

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
