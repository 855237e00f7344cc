// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One headless Calc for a whole test program (or benchmark): a private profile in a temporary
// folder, a pipe name of its own, started on first use and stopped by its process id when the
// program ends (and killed by the system should the program die first).
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "dvcalc/calc_app.h"
#include "dvcalc/soffice.h"
#include "dvp/error.h"

namespace dvtest {

class LiveCalc {
 public:
  static LiveCalc& Get() {
    static LiveCalc calc;
    return calc;
  }
  // Empty when Calc answers on Pipe(); otherwise why it could not be started.
  const std::string& Error() const { return error_; }
  const std::string& Pipe() const { return pipe_; }
  pid_t Pid() const { return pid_; }
  const std::filesystem::path& Folder() const { return dir_; }
  // A new connection (an application of our own over the same Calc).
  std::shared_ptr<dvcalc::CalcApplication> Connect() const {
    return dvcalc::CalcApplication::Connect(pipe_, (dir_ / "excel").string());
  }
  // Starts another Calc in place of one a test stopped.
  void Restart() {
    dvcalc::StopCalc(pid_);
    Start();
  }
  ~LiveCalc() {
    dvcalc::StopCalc(pid_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  LiveCalc() {
    pipe_ = "dv-test-" + std::to_string(::getpid());
    dir_ = std::filesystem::temp_directory_path() / pipe_;
    std::filesystem::create_directories(dir_ / "excel");
    Start();
  }
  void Start() {
    pid_ = 0;
    error_.clear();
    try {
      pid_ = dvcalc::StartCalc({pipe_, (dir_ / "profile").string(), true, true});
    } catch (const dvp::PlatformError& e) {
      error_ = "Calc could not be started for this test (scripts/setup.sh installs libreoffice-calc-nogui): " +
               e.description();
    }
  }
  std::string pipe_, error_;
  pid_t pid_ = 0;
  std::filesystem::path dir_;
};

}  // namespace dvtest

// Fails the test, saying why, when there is no Calc to test against.
#define DV_REQUIRE_CALC() \
  ASSERT_TRUE(::dvtest::LiveCalc::Get().Error().empty()) << ::dvtest::LiveCalc::Get().Error()
