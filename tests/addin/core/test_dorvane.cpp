// SPDX-License-Identifier: GPL-3.0-or-later
// The automation class by late binding, and the library as an in-process server: registration,
// creation by programmatic identifier through the registry, unregistration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "com_loader.h"
#include "core/Dorvane.h"
#include "dvp/error.h"
#include "dvp/registry.h"
#include "dvp/ui.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;

// Besides a fresh root, each test gets a scripted view that records every dialog in `out`. Its one
// script line answers a message with No.
class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dvtest::FreshTestFolder("dv-dorvane-");
    ::setenv("DORVANE_HOME", root.c_str(), 1);
    view = std::make_shared<dvp::ui::ScriptedView>(out, std::vector<std::string>{"answer message No"});
    dvp::ui::SetView(view);
  }
  void TearDown() override {
    // The view is detached before the folder and the stream go away, so later tests do not report
    // into this fixture's `out`.
    dvp::ui::SetView(nullptr);
    fs::remove_all(root);
  }
  fs::path root;
  std::ostringstream out;
  std::shared_ptr<dvp::ui::ScriptedView> view;
};

using LateBinding = Scratch;

// "runprocess" in lower case still finds RunProcess, so names match whatever their case.
TEST_F(LateBinding, MethodsByNameAndUnknownNames) {
  dv::Dorvane d;
  // No spreadsheet application runs: the run says so and returns 0.
  EXPECT_EQ(d.Invoke("runprocess", {}), dvp::Value(0));
  // The recorded line shows the dialog's title, icon, text and the button that was pressed.
  EXPECT_NE(out.str().find("[message] Dorvane | exclamation | Error in Process: ActiveX component can't "
                           "create object -> OK"),
            std::string::npos)
      << out.str();
  try {
    d.Invoke("Export", {});
    FAIL() << "no error";
  } catch (const dvp::PlatformError& e) {
    EXPECT_EQ(e.number(), 438);
    EXPECT_EQ(e.description(), "Object doesn't support this property or method");
  }
  // A known name with the wrong number of arguments is also refused.
  EXPECT_THROW(d.Invoke("RunProcess", {dvp::Value(1)}), dvp::PlatformError);
}

TEST_F(LateBinding, StopDorvaneNotConfirmedReturnsOneQuietly) {
  dv::Dorvane d;
  // The scripted No declines the confirmation. The call returns 1 and no uninstall message
  // appears.
  EXPECT_EQ(d.Invoke("StopDorvane", {}), dvp::Value(1));
  EXPECT_EQ(out.str().find("Dorvane uninstalled"), std::string::npos) << out.str();
}

using Server = Scratch;

TEST_F(Server, RegistersCreatesAndUnregisters) {
  // The build must export DV_BINARY_DIR so that the shared library can be found.
  const char* bin = std::getenv("DV_BINARY_DIR");
  ASSERT_NE(bin, nullptr);
  const fs::path library = fs::path(bin) / "addin" / "Dorvane2004P.so";
  ASSERT_TRUE(fs::exists(library)) << library;

  // Before registration the programmatic identifier cannot be resolved to an object.
  EXPECT_THROW(host::CreateObject(dv::kProgId), dvp::PlatformError);
  host::RegisterServer(library);
  host::RegisterServer(library);   // again: harmless
  host::Registration r = host::FindRegistration(dv::kProgId);
  EXPECT_EQ(r.clsid, dv::kClsid);
  // The registration records the library's canonical path, not the path as it was given.
  EXPECT_EQ(fs::path(r.library), fs::canonical(library));

  std::string detail;
  auto object = host::CreateObject(dv::kProgId, &detail);
  ASSERT_TRUE(object) << detail;
  try {
    object->Invoke("Nothing", {});
    FAIL() << "no error";
  } catch (const dvp::PlatformError& e) {
    EXPECT_EQ(e.number(), 438);
  }
  // An object made through the registry behaves like the direct one: with no spreadsheet
  // application running, RunProcess returns 0.
  EXPECT_EQ(object->Invoke("RunProcess", {}), dvp::Value(0));

  host::UnregisterServer(library);
  try {
    host::CreateObject(dv::kProgId, &detail);
    FAIL() << "created after unregistration";
  } catch (const dvp::PlatformError& e) {
    // After unregistration creation fails with 429, the same error the run reports at 256.
    EXPECT_EQ(e.number(), 429);
    EXPECT_EQ(e.description(), "ActiveX component can't create object");
  }
  dvp::reg::HKEY k = 0;
  // The identifier's key sits under HKEY_CURRENT_USER's Software\Classes, so registration is per
  // user, and unregistration removes that key.
  EXPECT_EQ(dvp::reg::RegOpenKeyExA(dvp::reg::HKEY_CURRENT_USER, "Software\\Classes\\Dorvane2004P.Dorvane", 0,
                                    dvp::reg::KEY_READ, &k),
            dvp::reg::ERROR_FILE_NOT_FOUND);
}

}  // namespace
