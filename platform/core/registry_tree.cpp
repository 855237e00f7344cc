// SPDX-License-Identifier: GPL-3.0-or-later
// Registry keys in memory and their text file form.
#include "core/registry_tree.h"
#include "dvp/ascii.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace dvp::reg::detail {

namespace {
// Serialize always writes this header; Parse also accepts REGEDIT4.
constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
// Written on the line after a section header to mark that key read-only. Parse skips every other
// line that starts with ';'.
constexpr const char* kReadOnlyMark = ";access=read";
}  // namespace

// Keys are stored by folded path and values compared by folded name. AsciiLower folds ASCII
// letters only, so other bytes must match exactly.
std::string Fold(const std::string& s) { return AsciiLower(s); }

ValueData* KeyData::Find(const std::string& name) {
  std::string want = Fold(name);
  for (auto& v : values)
    if (Fold(v.name) == want) return &v;
  return nullptr;
}

KeyData* Tree::Find(const std::string& path) {
  auto it = keys.find(Fold(path));
  if (it != keys.end()) return &it->second;
  // The root entry is added on demand, so this non-const Find can insert into keys and never
  // returns null for "".
  if (path.empty()) {   // the root always exists
    KeyData& root = keys[""];
    return &root;
  }
  return nullptr;
}

bool Tree::HasChildren(const std::string& path) const {
  std::string prefix = Fold(path);
  if (!prefix.empty()) prefix += '\\';
  // Children sort right after the prefix. For path "a" the prefix is "a\", and keys are scanned
  // while they start with it: "a\b" counts and the scan stops at the first key that does not
  // match. For the root the prefix is "", so any key other than the root entry counts.
  auto it = keys.lower_bound(prefix);
  if (it != keys.end() && it->first == prefix) ++it;   // cannot happen for a folded path
  for (; it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
    if (!it->first.empty()) return true;
  return false;
}

bool Tree::IsReadOnly(const std::string& path) const {
  std::string folded = Fold(path);
  // For "a\b\c" the walk checks "a\b\c", then "a\b", "a" and finally the root "". A read-only root
  // makes every key read-only.
  for (;;) {
    auto it = keys.find(folded);
    if (it != keys.end() && it->second.readOnly) return true;
    if (folded.empty()) return false;
    auto slash = folded.rfind('\\');
    folded = slash == std::string::npos ? std::string() : folded.substr(0, slash);
  }
}

// Every missing ancestor is created along the way. Create("A\B") on an empty tree adds "A" and
// "A\B". If "Foo" exists, Create("FOO\Bar") gives "Foo\Bar".
KeyData& Tree::Create(const std::string& path) {
  std::string built;
  KeyData* key = Find("");
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    std::string candidate = built.empty() ? component : built + "\\" + component;
    auto it = keys.find(Fold(candidate));
    if (it == keys.end()) {
      KeyData k;
      k.path = candidate;
      it = keys.emplace(Fold(candidate), std::move(k)).first;
    }
    key = &it->second;
    built = key->path;   // keep the case of an existing key
    start = end + 1;
  }
  return *key;
}

// Empty components are dropped: "\a\\b\" becomes "a\b". The loop runs while start is at most size,
// so the last component is still taken.
std::string NormalizeKeyPath(const std::string& path) {
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      if (!out.empty()) out += '\\';
      out.append(path, start, end - start);
    }
    start = end + 1;
  }
  return out;
}

// Only b is normalised; a is taken as already normal, as a handle's stored path is.
std::string JoinKeyPath(const std::string& a, const std::string& b) {
  std::string nb = NormalizeKeyPath(b);
  if (a.empty()) return nb;
  if (nb.empty()) return a;
  return a + "\\" + nb;
}

// ---- writing ----

namespace {

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    // This escaping of backslash and quote is exactly what ReadQuoted undoes.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Text that the quoted form carries exactly: one terminating NUL and no control characters.
bool IsPlainText(const std::vector<BYTE>& data) {
  // A REG_SZ without its final NUL, or with an inner NUL, newline or DEL, is written in hex form
  // instead, so reading it back gives the same bytes.
  if (data.empty() || data.back() != 0) return false;
  for (std::size_t i = 0; i + 1 < data.size(); ++i)
    if (data[i] < 0x20 || data[i] == 0x7f) return false;
  return true;
}

void WriteValue(std::ostringstream& out, const ValueData& v) {
  std::string line = v.name.empty() ? std::string("@") : Quote(v.name);
  line += "=";
  if (v.type == REG_SZ && IsPlainText(v.data)) {
    out << line << Quote(std::string(v.data.begin(), v.data.end() - 1)) << "\n";
    return;
  }
  if (v.type == REG_DWORD && v.data.size() == 4) {
    // The four bytes are read little-endian: {0x78,0x56,0x34,0x12} is written as dword:12345678.
    // Other lengths fall through to the hex form.
    unsigned d = static_cast<unsigned>(v.data[0]) | static_cast<unsigned>(v.data[1]) << 8 |
                 static_cast<unsigned>(v.data[2]) << 16 | static_cast<unsigned>(v.data[3]) << 24;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", d);
    out << line << "dword:" << buf << "\n";
    return;
  }
  if (v.type == REG_BINARY) {
    line += "hex:";
  } else {
    char buf[24];
    // Other types carry their number in hex, for example hex(7): for REG_MULTI_SZ.
    std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
    line += buf;
  }
  for (std::size_t i = 0; i < v.data.size(); ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(v.data[i]));
    line += buf;
    if (i + 1 < v.data.size()) {
      line += ",";
      // The line is broken after a comma once it passes 76 characters. The continuation starts
      // with two blanks, which Parse trims.
      if (line.size() > 76) {   // wrapped as the registry editor wraps long lists
        out << line << "\\\n";
        line = "  ";
      }
    }
  }
  // Empty data writes just the prefix, such as "hex:", which ReadHexBytes reads back as no bytes.
  out << line << "\n";
}

}  // namespace

std::string Serialize(const Tree& tree, const std::string& rootName) {
  std::ostringstream out;
  out << kHeader << "\n\n";
  for (const auto& [folded, key] : tree.keys) {
    // A root entry that carries nothing is skipped. Keys come out in folded-path order, so a
    // parent always comes before its children.
    if (key.path.empty() && key.values.empty() && !key.readOnly) continue;
    out << "[" << rootName << (key.path.empty() ? "" : "\\") << key.path << "]\n";
    if (key.readOnly) out << kReadOnlyMark << "\n";
    for (const auto& v : key.values) WriteValue(out, v);
    out << "\n";
  }
  return out.str();
}

// ---- reading ----

namespace {

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A quoted string at s[i] (which is '"'); i ends after the closing quote.
bool ReadQuoted(const std::string& s, std::size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  out.clear();
  while (i < s.size()) {
    char c = s[i++];
    if (c == '\\') {
      // A backslash at the very end leaves nothing to escape, so the string is not closed.
      if (i >= s.size()) return false;
      out += s[i++];
    } else if (c == '"') {
      return true;
    } else {
      out += c;
    }
  }
  return false;
}

bool ReadHexBytes(const std::string& s, std::vector<BYTE>& out) {
  out.clear();
  std::string t = Trim(s);
  if (t.empty()) return true;
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t comma = t.find(',', i);
    // Each item must be exactly two hex digits after trimming. "0a, ff" is accepted; "a" and
    // "0a,,ff" are refused.
    std::string item = Trim(t.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
    if (item.size() != 2 || !std::isxdigit(static_cast<unsigned char>(item[0])) ||
        !std::isxdigit(static_cast<unsigned char>(item[1])))
      return false;
    out.push_back(static_cast<BYTE>(std::stoul(item, nullptr, 16)));
    if (comma == std::string::npos) break;
    i = comma + 1;
    if (i >= t.size()) return false;   // a trailing comma without a byte
  }
  return true;
}

bool ParseValueLine(const std::string& line, ValueData& v) {
  std::size_t i = 0;
  // The line is never empty, because Parse skips blank lines. "@" stands for the unnamed default
  // value.
  if (line[0] == '@') {
    v.name.clear();
    i = 1;
  } else if (!ReadQuoted(line, i, v.name)) {
    return false;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i >= line.size() || line[i] != '=') return false;
  std::string rest = Trim(line.substr(i + 1));
  if (!rest.empty() && rest[0] == '"') {
    std::size_t j = 0;
    std::string text;
    // Only blanks may follow the closing quote. The NUL terminator is added back, so IsPlainText
    // accepts the value again when it is written.
    if (!ReadQuoted(rest, j, text) || !Trim(rest.substr(j)).empty()) return false;
    v.type = REG_SZ;
    v.data.assign(text.begin(), text.end());
    v.data.push_back(0);
    return true;
  }
  if (rest.rfind("dword:", 0) == 0) {
    std::string hex = rest.substr(6);
    // Exactly eight hex digits are required, so "dword:1" is refused.
    if (hex.size() != 8) return false;
    for (char c : hex)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    unsigned long d = std::stoul(hex, nullptr, 16);
    v.type = REG_DWORD;
    v.data = {static_cast<BYTE>(d), static_cast<BYTE>(d >> 8), static_cast<BYTE>(d >> 16),
              static_cast<BYTE>(d >> 24)};
    return true;
  }
  if (rest.rfind("hex:", 0) == 0) {
    v.type = REG_BINARY;
    return ReadHexBytes(rest.substr(4), v.data);
  }
  if (rest.rfind("hex(", 0) == 0) {
    std::size_t close = rest.find("):");
    // close == 4 means "hex():", with no type code. More than eight digits would not fit a DWORD.
    if (close == std::string::npos || close == 4) return false;
    std::string code = rest.substr(4, close - 4);
    for (char c : code)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    if (code.size() > 8) return false;
    v.type = static_cast<DWORD>(std::stoul(code, nullptr, 16));
    return ReadHexBytes(rest.substr(close + 2), v.data);
  }
  return false;
}

}  // namespace

std::optional<Tree> Parse(const std::string& text, const std::string& rootName) {
  // Logical lines: a line ending in '\' continues on the next one.
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    std::string raw, pending;
    bool continuing = false;
    while (std::getline(in, raw)) {
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      std::string piece = continuing ? Trim(raw) : raw;
      // Only a line ending in a backslash that also contains '=' and "hex" starts a continuation.
      // After that, any line ending in a backslash keeps adding to it.
      if (!piece.empty() && piece.back() == '\\' && piece.find('=') != std::string::npos &&
          piece.find("hex") != std::string::npos) {
        pending += piece.substr(0, piece.size() - 1);
        continuing = true;
        continue;
      }
      if (continuing && !piece.empty() && piece.back() == '\\') {
        pending += piece.substr(0, piece.size() - 1);
        continue;
      }
      lines.push_back(pending + piece);
      pending.clear();
      continuing = false;
    }
    // The text ended while a value was still continued.
    if (continuing) return std::nullopt;   // cut off in the middle of a value
  }

  Tree tree;
  KeyData* current = nullptr;
  bool sawHeader = false;
  for (std::string line : lines) {
    // A UTF-8 byte order mark is removed only before the header has been seen.
    if (!sawHeader && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    std::string t = Trim(line);
    if (t.empty()) continue;
    if (!sawHeader) {
      // The first non-blank line must be a header.
      if (t != kHeader && t != "REGEDIT4") return std::nullopt;
      sawHeader = true;
      continue;
    }
    if (t[0] == ';') {
      // A read-only mark before the first section has no key to apply to and is ignored.
      if (t == kReadOnlyMark && current) current->readOnly = true;
      continue;
    }
    if (t[0] == '[') {
      if (t.back() != ']') return std::nullopt;
      std::string full = t.substr(1, t.size() - 2);
      std::string path;
      // The root name matches regardless of case. With rootName HKEY_CURRENT_USER,
      // "[hkey_current_user\Software\\X]" gives the path "Software\X".
      if (Fold(full) == Fold(rootName)) {
        path.clear();
      } else if (Fold(full).compare(0, rootName.size() + 1, Fold(rootName) + "\\") == 0) {
        path = NormalizeKeyPath(full.substr(rootName.size() + 1));
      } else {
        return std::nullopt;   // a section of another root: not our file
      }
      // A section creates its missing ancestors, and a repeated section adds to the same key.
      current = path.empty() ? tree.Find("") : &tree.Create(path);
      continue;
    }
    if (!current) return std::nullopt;
    ValueData v;
    if (!ParseValueLine(t, v)) return std::nullopt;
    // When a name appears twice, the later line replaces the earlier value.
    if (ValueData* existing = current->Find(v.name)) *existing = std::move(v);
    else current->values.push_back(std::move(v));
  }
  // Text that is empty after trimming blanks, tabs and carriage returns parses as an empty tree.
  // Any other text without a header is refused.
  if (!sawHeader && !Trim(text).empty()) return std::nullopt;
  return tree;
}

}  // namespace dvp::reg::detail
