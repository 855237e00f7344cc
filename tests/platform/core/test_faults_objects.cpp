// SPDX-License-Identifier: GPL-3.0-or-later
// Fault injection and the running-object table.
#include <gtest/gtest.h>

#include "dvp/error.h"
#include "dvp/faults.h"
#include "dvp/objects.h"

namespace {

// Counts how many of `calls` checks of `member` throw a PlatformError; the tests use it to tell a
// fault that fires once from one that keeps firing.
int CallsThatFail(const char* member, int calls) {
  int failed = 0;
  for (int i = 0; i < calls; ++i) {
    try {
      dvp::faults::Check(member);
    } catch (const dvp::PlatformError&) {
      ++failed;
    }
  }
  return failed;
}

TEST(Faults, FireOnTheNthCallOnceOrForEver) {
  // With a count of 3, the first two checks of this member pass and the third throws. The check of
  // another member in between does not move the count.
  dvp::faults::Arm("Range.Value", "Type mismatch", 3);
  EXPECT_NO_THROW(dvp::faults::Check("Range.Value"));
  EXPECT_NO_THROW(dvp::faults::Check("Range.Value"));
  EXPECT_NO_THROW(dvp::faults::Check("Other.Member"));
  try {
    dvp::faults::Check("Range.Value");
    FAIL() << "the third call should fail";
  } catch (const dvp::PlatformError& e) {
    EXPECT_EQ(e.description(), "Type mismatch");
    // The description picks the number: "Type mismatch" gives kTypeMismatch, while a description
    // it does not know gives kAutomation, as the next test shows.
    EXPECT_EQ(e.number(), dvp::errnum::kTypeMismatch);
  }
  EXPECT_EQ(CallsThatFail("Range.Value", 5), 0) << "a one-shot fault fires once";

  // Sticky with a count of 2: of six calls, call 1 passes and calls 2 to 6 fail, giving 5.
  // ClearAll then removes even a sticky fault.
  dvp::faults::Arm("Files.Delete", "Permission denied", 2, /*sticky=*/true);
  EXPECT_EQ(CallsThatFail("Files.Delete", 6), 5);
  dvp::faults::ClearAll();
  EXPECT_EQ(CallsThatFail("Files.Delete", 3), 0);
}

TEST(Faults, UnknownDescriptionsAreAutomationErrors) {
  // Armed without a count, this fault fires on the very first check.
  dvp::faults::Arm("Document.Save", "The drawing is locked");
  try {
    dvp::faults::Check("Document.Save");
    FAIL();
  } catch (const dvp::PlatformError& e) {
    EXPECT_EQ(e.number(), dvp::errnum::kAutomation);
  }
}

struct Spreadsheet {
  int id;
};
struct Drawing {};

TEST(Objects, RunningObjectsAreFoundByTheirIdentifierUntilRevoked) {
  EXPECT_THROW(dvp::GetActiveObject<Spreadsheet>("Excel.Application"), dvp::PlatformError);
  auto app = std::make_shared<Spreadsheet>(Spreadsheet{7});
  dvp::RegisterActiveObject("Excel.Application", app);
  // The lookup returns the registered shared_ptr itself, so the comparison is by pointer.
  EXPECT_EQ(dvp::GetActiveObject<Spreadsheet>("Excel.Application"), app);
  try {
    dvp::GetActiveObject<Drawing>("Excel.Application");   // registered as another type
    FAIL();
  } catch (const dvp::PlatformError& e) {
    EXPECT_EQ(e.description(), "ActiveX component can't create object");
    EXPECT_EQ(e.number(), 429);
  }
  dvp::RevokeActiveObject("Excel.Application");
  // Once revoked, FindActiveObject reports the identifier as an empty optional rather than
  // throwing.
  EXPECT_FALSE(dvp::FindActiveObject("Excel.Application").has_value());
}

TEST(Objects, FactoriesCreateANewObjectPerCall) {
  int made = 0;
  // Each CreateObject call runs the factory again, so two calls give two distinct objects and
  // `made` reaches 2.
  dvp::RegisterClassFactory("AutoCAD.Application", [&]() -> std::any {
    ++made;
    return std::make_shared<Drawing>();
  });
  auto a = dvp::CreateObject<Drawing>("AutoCAD.Application");
  auto b = dvp::CreateObject<Drawing>("AutoCAD.Application");
  EXPECT_NE(a, b);
  EXPECT_EQ(made, 2);
  dvp::RevokeClassFactory("AutoCAD.Application");
  EXPECT_THROW(dvp::CreateObject<Drawing>("AutoCAD.Application"), dvp::PlatformError);
  EXPECT_THROW(dvp::CreateAnyObject("Nobody.Knows"), dvp::PlatformError);
}

}  // namespace
