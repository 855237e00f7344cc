// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The value of one DXF tag, as text. A value read from a file views the file's bytes, which its
// TagFile keeps alive (no allocation per tag: a drawing of millions of tags costs little more
// than its file); a value the program sets owns its copy. Either way it reads like a
// std::string_view.
#include <compare>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace dvp::dxf {

class TagValue {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  TagValue() noexcept = default;
  TagValue(std::string_view text) { Assign(text); }   // NOLINT: a copy, implicitly
  TagValue(const char* text) : TagValue(std::string_view(text)) {}
  TagValue(const std::string& text) : TagValue(std::string_view(text)) {}
  // A value that views `text` without copying it: `text` must outlive the value and its copies.
  static TagValue View(std::string_view text) noexcept {
    TagValue v;
    v.data_ = text.data();
    v.size_ = static_cast<std::uint32_t>(text.size());
    return v;
  }

  TagValue(const TagValue& other) {
    if (other.owned_) {
      Assign(other.view());
    } else {
      data_ = other.data_;
      size_ = other.size_;
    }
  }
  TagValue(TagValue&& other) noexcept : data_(other.data_), size_(other.size_), owned_(other.owned_) {
    other.Forget();
  }
  TagValue& operator=(const TagValue& other) {
    if (this != &other) {
      TagValue copy(other);
      Swap(copy);
    }
    return *this;
  }
  TagValue& operator=(TagValue&& other) noexcept {
    TagValue moved(std::move(other));
    Swap(moved);
    return *this;
  }
  ~TagValue() { Free(); }

  operator std::string_view() const noexcept { return {data_, size_}; }   // NOLINT
  std::string_view view() const noexcept { return {data_, size_}; }
  std::string str() const { return std::string(data_, size_); }

  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t length() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  char operator[](std::size_t i) const noexcept { return data_[i]; }
  char front() const noexcept { return data_[0]; }
  char back() const noexcept { return data_[size_ - 1]; }
  const char* begin() const noexcept { return data_; }
  const char* end() const noexcept { return data_ + size_; }
  std::string_view substr(std::size_t pos, std::size_t n = npos) const { return view().substr(pos, n); }
  std::size_t find(std::string_view s, std::size_t pos = 0) const noexcept { return view().find(s, pos); }
  std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
  bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
  bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
  void clear() noexcept {
    Free();
    Forget();
  }

  friend bool operator==(const TagValue& a, const TagValue& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const TagValue& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const TagValue& a, const char* b) noexcept { return a.view() == b; }
  friend bool operator==(const TagValue& a, const std::string& b) noexcept { return a.view() == b; }
  friend std::strong_ordering operator<=>(const TagValue& a, const TagValue& b) noexcept {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const TagValue& a, std::string_view b) noexcept {
    return a.view() <=> b;
  }
  friend std::string operator+(std::string a, const TagValue& b) { return a.append(b.data_, b.size_); }
  friend std::string operator+(const char* a, const TagValue& b) { return std::string(a).append(b.data_, b.size_); }
  friend std::string operator+(const TagValue& a, std::string_view b) { return a.str().append(b); }
  friend std::ostream& operator<<(std::ostream& out, const TagValue& v) { return out << v.view(); }

 private:
  void Assign(std::string_view text);   // an owned copy of `text`
  void Free() noexcept {
    if (owned_) delete[] data_;
  }
  void Forget() noexcept {
    data_ = "";
    size_ = 0;
    owned_ = false;
  }
  void Swap(TagValue& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(owned_, o.owned_);
  }

  const char* data_ = "";   // never null
  std::uint32_t size_ = 0;
  bool owned_ = false;      // data_ was allocated by Assign
};

}  // namespace dvp::dxf
