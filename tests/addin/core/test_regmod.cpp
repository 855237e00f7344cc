// SPDX-License-Identifier: GPL-3.0-or-later
// QueryValue and SetValue: every result code and error text, and what reaches the registry.
#include <gtest/gtest.h>

#include "core/RegModMIn.h"
#include "scratch_registry.h"

namespace {
using namespace dvp::reg;
using dv::QueryValue;
using dv::SetValue;

// The key that the fixture creates, so QueryValue and SetValue have somewhere to work.
constexpr const char* kOptions = "Software\\Tarnwell\\Dorvane\\Options";

class RegMod : public ScratchRegistry {
 protected:
  // The key is created after the base SetUp has set the root, because SetValue never creates a key
  // (see 717).
  void SetUp() override {
    ScratchRegistry::SetUp();
    CreateKey(HKEY_CURRENT_USER, kOptions);
  }
};

TEST_F(RegMod, ValuesRoundTripAsTextOrNumber) {
  // Starting from "stale" shows that a success clears the error text.
  std::string err = "stale";
  EXPECT_EQ(SetValue(kOptions, HKEY_CURRENT_USER, "PDSize", "1.0", REG_SZ, err), 0);
  EXPECT_EQ(err, "");
  auto raw = Raw(HKEY_CURRENT_USER, kOptions, "PDSize");
  EXPECT_EQ(raw.first, REG_SZ);
  EXPECT_EQ(raw.second, (std::vector<BYTE>{'1', '.', '0', 0})) << "four characters and a NUL";

  EXPECT_EQ(SetValue(kOptions, HKEY_CURRENT_USER, "LayerColor", 65535, REG_DWORD, err), 0);
  // A negative number reads back as -7, so REG_DWORD values are treated as signed 32-bit.
  EXPECT_EQ(SetValue(kOptions, HKEY_CURRENT_USER, "Neg", -7, REG_DWORD, err), 0);
  // UTF-8 bytes pass through unchanged in both directions.
  EXPECT_EQ(SetValue(kOptions, HKEY_CURRENT_USER, "Place", "Z\xC3\xBCrich", REG_SZ, err), 0);

  struct Case {
    const char* name;
    dvp::Value expected;
    // Types are reported as the registry's codes: 1 for REG_SZ, 4 for REG_DWORD.
    std::int32_t type;
  } cases[] = {{"PDSize", "1.0", 1}, {"LayerColor", 65535, 4}, {"Neg", -7, 4},
               {"Place", "Z\xC3\xBCrich", 1}};
  for (const auto& c : cases) {
    dvp::Value v;
    std::int32_t type = 0;
    err = "stale";
    EXPECT_EQ(QueryValue(kOptions, HKEY_CURRENT_USER, c.name, v, type, err), 0) << c.name;
    EXPECT_EQ(v, c.expected) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(err, "") << c.name;
  }
}

TEST_F(RegMod, FailuresGiveResultOneAndTheErrorText) {
  // REG_EXPAND_SZ is not supported by QueryValue. Its type, 2, is still reported.
  PutText(HKEY_CURRENT_USER, kOptions, "Expand", "%TEMP%", REG_EXPAND_SZ);
  CreateKey(HKEY_CURRENT_USER, "Software\\Locked");
  PutText(HKEY_CURRENT_USER, "Software\\Locked", "V", "x");
  // With the key read-only, the open fails with 5, because QueryValue asks for more than read
  // rights.
  RegSetKeyReadOnly(HKEY_CURRENT_USER, "Software\\Locked", true);

  struct Case {
    const char* key;
    const char* name;
    const char* text;
    std::int32_t type;   // reported type (unchanged 99 when no type was learnt)
  } cases[] = {
      {"Software\\Tarnwell\\Nothing", "PDSize", "Error calling RegOpenKeyEx: 2", 99},
      {"Software\\Locked", "V", "Error calling RegOpenKeyEx: 5", 99},
      {kOptions, "Missing", "Error calling ReqQueryValueExNULL: 2", 99},
      {kOptions, "Expand", "Error in QueryValue: unsupported data type", 2},
  };
  for (const auto& c : cases) {
    // None of these failures touches the value, and only the unsupported type reports a type.
    dvp::Value v = "untouched";
    std::int32_t type = 99;
    std::string err;
    EXPECT_EQ(QueryValue(c.key, HKEY_CURRENT_USER, c.name, v, type, err), 1) << c.name;
    EXPECT_EQ(err, c.text);
    EXPECT_EQ(v, dvp::Value("untouched")) << c.text;
    EXPECT_EQ(type, c.type) << c.text;
  }

  std::string err;
  // Writing to a missing key fails at the open and leaves no key behind.
  EXPECT_EQ(SetValue("Software\\Tarnwell\\Nothing", HKEY_CURRENT_USER, "PDSize", "1", REG_SZ, err), 1);
  EXPECT_EQ(err, "Error calling RegOpenKeyEx: 2");
  HKEY probe = 0;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tarnwell\\Nothing", 0, KEY_READ, &probe), 2)
      << "the key is never created";
}

// A type other than text or number is accepted as a success, with err cleared, but nothing is
// stored.
TEST_F(RegMod, OtherTypesWriteNothingAndSucceed) {
  std::string err = "stale";
  EXPECT_EQ(SetValue(kOptions, HKEY_CURRENT_USER, "Blob", "data", REG_BINARY, err), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kOptions, "Blob").first, 0u) << "nothing was written";
}

TEST_F(RegMod, AnEmptyTextValueReadsAsEmptyText) {
  // With no bytes there is no NUL to strip, and the value still reads as empty text.
  Put(HKEY_CURRENT_USER, kOptions, "Bare", REG_SZ, {});   // no data at all, not even a NUL
  dvp::Value v = "x";
  std::int32_t type = 0;
  std::string err;
  EXPECT_EQ(QueryValue(kOptions, HKEY_CURRENT_USER, "Bare", v, type, err), 0);
  EXPECT_EQ(v, dvp::Value(""));
}

// Each value is converted to a 32-bit number before the key is written. Text fails as a type
// mismatch, 3e10 fails as an overflow, and in neither case is a value stored.
TEST_F(RegMod, ANumberThatIsNoLongFailsBeforeWriting) {
  std::string err;
  EXPECT_EQ(SetValue(kOptions, HKEY_CURRENT_USER, "N", "abc", REG_DWORD, err), 1);
  EXPECT_EQ(err, "Error in SetValue: Type mismatch");
  EXPECT_EQ(SetValue(kOptions, HKEY_CURRENT_USER, "N", 3e10, REG_DWORD, err), 1);
  EXPECT_EQ(err, "Error in SetValue: Overflow");
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kOptions, "N").first, 0u);
}

// A store that records the calls and fails chosen ones with a chosen code.
class FailingStore : public Backend {
 public:
  // `failSet` is returned by every SetValue. A nonzero `failSecondQuery` fails only the query that
  // fetches the data, while the size query still succeeds.
  LONG failSet = 0, failSecondQuery = 0;
  // The type every query reports.
  DWORD reportType = REG_SZ;
  std::vector<DWORD> openMasks;
  int closes = 0, queries = 0;

  LONG OpenKey(HKEY, const std::string&, DWORD sam, HKEY* result) override {
    openMasks.push_back(sam);
    *result = 77;
    return 0;
  }
  LONG CreateKey(HKEY, const std::string&, HKEY*) override { return 5; }
  LONG QueryValue(HKEY, const std::string&, DWORD* type, BYTE* data, DWORD* cb) override {
    ++queries;
    if (type) *type = reportType;
    // A query without a buffer reports 4 bytes. One with a buffer fills `*cb` bytes with 'a'.
    if (!data) {
      *cb = 4;
      return 0;
    }
    if (failSecondQuery) return failSecondQuery;
    for (DWORD i = 0; i < *cb; ++i) data[i] = 'a';
    return 0;
  }
  LONG SetValue(HKEY, const std::string&, DWORD, const BYTE*, DWORD) override { return failSet; }
  LONG DeleteValue(HKEY, const std::string&) override { return 5; }
  LONG DeleteKey(HKEY, const std::string&) override { return 5; }
  LONG CloseKey(HKEY) override {
    ++closes;
    return 0;
  }
};

// SetBackend routes the dvp::reg calls to `store` until it is reset.
TEST_F(RegMod, FailedReadsAndWritesOfAnOpenKey) {
  auto store = std::make_shared<FailingStore>();
  SetBackend(store);
  std::string err;
  dvp::Value v = "untouched";
  std::int32_t type = 0;

  store->failSet = 1021;
  EXPECT_EQ(SetValue(kOptions, HKEY_CURRENT_USER, "PDSize", "1.0", REG_SZ, err), 1);
  // The message tells the text write from the number write.
  EXPECT_EQ(err, "Error calling RegSetValueExString: 1021");
  EXPECT_EQ(SetValue(kOptions, HKEY_CURRENT_USER, "PDMode", 3, REG_DWORD, err), 1);
  EXPECT_EQ(err, "Error calling RegSetValueExLong: 1021");

  store->failSecondQuery = 234;
  EXPECT_EQ(QueryValue(kOptions, HKEY_CURRENT_USER, "PDSize", v, type, err), 1);
  EXPECT_EQ(err, "Error calling ReqQueryValueExString");
  // A failed data query empties the value, unlike an open failure, which leaves it untouched.
  EXPECT_TRUE(v.isEmpty());
  store->reportType = REG_DWORD;
  v = "untouched";
  EXPECT_EQ(QueryValue(kOptions, HKEY_CURRENT_USER, "PDMode", v, type, err), 1);
  EXPECT_EQ(err, "Error calling ReqQueryValueExLong");
  EXPECT_TRUE(v.isEmpty());

  store->failSecondQuery = 0;
  store->reportType = REG_SZ;
  EXPECT_EQ(QueryValue(kOptions, HKEY_CURRENT_USER, "PDSize", v, type, err), 0);
  // The 4 bytes "aaaa" read as "aaa": the last byte is taken as the terminating NUL and dropped.
  EXPECT_EQ(v, dvp::Value("aaa")) << "the size counts the terminating NUL";
  // The backend is reset here, so later tests use the scratch registry again.
  SetBackend(nullptr);

  // Every open asks for mask 0x3F, reads included, which is why the read-only key at 690 cannot be
  // read.
  for (DWORD mask : store->openMasks) EXPECT_EQ(mask, 0x3Fu);
  EXPECT_EQ(store->closes, static_cast<int>(store->openMasks.size())) << "every key is closed";
}

}  // namespace
