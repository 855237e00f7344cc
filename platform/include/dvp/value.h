// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cell or registry value: empty, number, text or Boolean (the variant the services hand over).
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dvp {

class Value {
 public:
  enum class Kind { Empty, Number, Text, Boolean };

  Value() = default;
  Value(double d) : v_(d) {}                       // NOLINT: implicit by design
  Value(int i) : v_(static_cast<double>(i)) {}     // NOLINT
  Value(long i) : v_(static_cast<double>(i)) {}    // NOLINT
  Value(bool b) : v_(b) {}                         // NOLINT
  Value(std::string s) : v_(std::move(s)) {}       // NOLINT
  Value(const char* s) : v_(std::string(s)) {}     // NOLINT

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isEmpty() const { return kind() == Kind::Empty; }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isText() const { return kind() == Kind::Text; }
  bool isBoolean() const { return kind() == Kind::Boolean; }

  double number() const { return std::get<double>(v_); }   // precondition: isNumber()
  const std::string& text() const { return std::get<std::string>(v_); }  // precondition: isText()
  bool boolean() const { return std::get<bool>(v_); }      // precondition: isBoolean()

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, double, std::string, bool> v_;
};

}  // namespace dvp

namespace dvp {

// Text of a value as the spreadsheet's automation converts it: numbers in their shortest form
// with at most 15 significant digits and "." as decimal separator (exponent form "1E+20" only
// where the magnitude needs it), Booleans as "True"/"False", empty as "".
std::string ToText(const Value& v);

// Number of a value: numbers as they are, Booleans as -1/0, empty as 0, text only when the
// whole text is a number; anything else throws PlatformError("Type mismatch").
double ToDouble(const Value& v);

// The finite number that the whole of `text` writes in decimal ("2.5", "+7", "-1e3", ".5"),
// with a point whatever the process's locale; nullopt for anything else (blanks, "1,5", "inf",
// hexadecimal, a number out of a double's range).
std::optional<double> ParseDecimal(std::string_view text);

// Shortest decimal text of a double with at most 15 significant digits (see ToText).
std::string FormatNumber(double v);

}  // namespace dvp
