// SPDX-License-Identifier: GPL-3.0-or-later
// Proxy graphics: the picture an application saves with its own entities so that programs that
// do not know them can still show them. It is a little-endian byte stream (hex text in groups
// 310, its length in group 92, or 160 from the 2010 format on): a header (total size, number of
// commands), then commands of a size (header included, a multiple of 4) and a type, each
// followed by its data, every value aligned to 4 bytes. Drawn here: circles and arcs (by centre
// or three points), polylines and polygons (filled when the fill is on), meshes and shells (their
// edges), texts, rays and construction lines, in the colours the stream sets and under the model
// transformations it pushes. Damaged or cut-off streams draw what came before the damage.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "drawing/entity_decoders.h"
#include "core/utf8.h"
#include "drawing/text_codes.h"

namespace dvq::drawing {

namespace {

enum Command : std::uint32_t {
  kCircle = 2, kCircle3P = 3, kArc = 4, kArc3P = 5, kPolyline = 6, kPolygon = 7, kMesh = 8, kShell = 9,
  kText = 10, kText2 = 11, kXLine = 12, kRay = 13, kColour = 14, kFill = 20, kTrueColour = 22,
  kPushMatrix = 29, kPushMatrix2 = 30, kPopMatrix = 31, kPolylineWithNormal = 32, kUnicodeText = 36,
  kUnicodeText2 = 38,
};

// Reads little-endian values from the data of one command; a read past its end fails and makes
// every later read fail too.
class Bytes {
 public:
  Bytes(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  std::size_t left() const { return ok_ ? size_ - at_ : 0; }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    Copy(&v, 4);
    return v;   // the machines this runs on are little-endian
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  double F64() {
    double v = 0;
    Copy(&v, 8);
    return std::isfinite(v) && std::fabs(v) < 1e18 ? v : (ok_ = false, 0.0);
  }
  Vec3 Point() {
    Vec3 p;
    p.x = F64();
    p.y = F64();
    p.z = F64();
    return p;
  }
  // A zero-terminated string of bytes (or of 16-bit units), padded to 4 bytes.
  std::string Narrow() {
    std::string s;
    while (ok_ && at_ < size_ && data_[at_] != 0) s += static_cast<char>(data_[at_++]);
    Skip(1);
    Align();
    return s;
  }
  std::u16string Wide() {
    std::u16string s;
    while (ok_ && at_ + 1 < size_ && (data_[at_] | data_[at_ + 1]) != 0) {
      s += static_cast<char16_t>(data_[at_] | data_[at_ + 1] << 8);
      at_ += 2;
    }
    Skip(2);
    Align();
    return s;
  }
  void Skip(std::size_t n) {
    if (!ok_ || size_ - at_ < n) ok_ = false;
    else at_ += n;
  }

 private:
  void Copy(void* out, std::size_t n) {
    if (!ok_ || size_ - at_ < n) {
      ok_ = false;
      return;
    }
    std::memcpy(out, data_ + at_, n);
    at_ += n;
  }
  void Align() {
    const std::size_t pad = (4 - at_ % 4) % 4;
    at_ = std::min(size_, at_ + pad);
  }
  const unsigned char* data_;
  std::size_t size_, at_ = 0;
  bool ok_ = true;
};

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    dvp::AppendUtf8(out, c);
  }
  return out;
}

// The circle through three points: centre, and the plane's axes u (towards `a`) and v; false
// when the points lie on one line.
bool Circumcircle(Vec3 a, Vec3 b, Vec3 c, Vec3& centre, Vec3& u, Vec3& v) {
  const Vec3 ab = Sub(b, a), ac = Sub(c, a), n = Cross(ab, ac);
  const double nn = Dot(n, n);
  if (!(nn > 1e-24)) return false;
  // centre = a + ((|ac|^2 (n x ab)) + (|ab|^2 (ac x n))) / (2 |n|^2)
  const Vec3 t1 = Cross(n, ab), t2 = Cross(ac, n);
  const double k1 = Dot(ac, ac) / (2 * nn), k2 = Dot(ab, ab) / (2 * nn);
  centre = {a.x + t1.x * k1 + t2.x * k2, a.y + t1.y * k1 + t2.y * k2, a.z + t1.z * k1 + t2.z * k2};
  u = Sub(a, centre);
  const Vec3 nu = Normalized(n);
  v = Cross(nu, u);
  return true;
}

// The graphics bytes of an entity: the 310 groups that follow its first group 92 or 160.
std::vector<unsigned char> GraphicsBytes(const Fields& f) {
  std::vector<unsigned char> bytes;
  for (const auto* tag = f.begin(); tag != f.end(); ++tag) {
    if ((tag->code != 92 && tag->code != 160) || tag + 1 == f.end() || (tag + 1)->code != 310) continue;
    long long size = 0;
    if (!dvp::dxf::ParseInt(tag->value, size) || size < 8) return bytes;
    for (++tag; tag != f.end() && tag->code == 310 && static_cast<long long>(bytes.size()) < size; ++tag) {
      const std::string_view hex = dvp::dxf::Trim(tag->value);
      for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        auto nibble = [](char ch) {
          return ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
        };
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return bytes;
        bytes.push_back(static_cast<unsigned char>(hi << 4 | lo));
      }
    }
    if (static_cast<long long>(bytes.size()) > size) bytes.resize(static_cast<size_t>(size));
    return bytes;
  }
  return bytes;
}

}  // namespace

bool DrawProxyGraphics(const Fields& f, const Context& ctx, EntityOutput& out) {
  const std::vector<unsigned char> bytes = GraphicsBytes(f);
  if (bytes.size() < 8) return false;
  const Style entity = out.StyleOf(f, ctx);
  Style style = entity;
  bool fill = false;
  std::vector<Affine> matrices{ctx.m};
  auto batch = [&]() -> Batch& { return out.BatchOf(style, ctx); };
  auto text = [&](Vec3 at, Vec3 normal, Vec3 direction, double height, double width, const std::string& utf8,
                  bool backwards, bool upside_down) {
    if (!(height > 0) || utf8.empty()) return;
    Text t;
    t.lines.push_back(PlainText(utf8));
    t.width_factor = width > 0 && width < 100 ? width : 1;
    if (backwards) t.width_factor = -t.width_factor;
    t.upside_down = upside_down;
    if (!out.Budget()) return;
    out.PlaceText(t, matrices.back() * TextPlane(normal, direction, at), {0, 0, 0}, 0, height);
    batch().texts.push_back(std::move(t));
  };
  bool drew = false;
  std::size_t at = 8;
  while (at + 8 <= bytes.size()) {
    Bytes head(bytes.data() + at, 8);
    const std::uint32_t size = head.U32(), type = head.U32();
    if (size < 8 || size > bytes.size() - at) break;
    Bytes d(bytes.data() + at + 8, size - 8);
    at += size;
    const Affine& m = matrices.back();
    switch (type) {
      case kCircle: {
        const Vec3 c = d.Point();
        const double r = d.F64();
        const Vec3 n = d.Point();
        if (!d.ok() || !(r > 0)) break;
        const Affine plane = Affine::Ocs(n);
        out.ArcOut(batch(), m, c, plane.Linear({r, 0, 0}), plane.Linear({0, r, 0}), 0, 2 * kPi);
        drew = true;
        break;
      }
      case kArc: {
        const Vec3 c = d.Point();
        const double r = d.F64();
        const Vec3 n = Normalized(d.Point()), start = d.Point();
        const double sweep = d.F64();
        if (!d.ok() || !(r > 0) || !(Length(start) > 0)) break;
        const Vec3 u0 = Normalized(start);
        const Vec3 u{u0.x * r, u0.y * r, u0.z * r}, v = Cross(n, u);
        out.ArcOut(batch(), m, c, u, v, std::min(0.0, sweep), std::max(0.0, sweep));
        drew = true;
        break;
      }
      case kCircle3P:
      case kArc3P: {
        const Vec3 a = d.Point(), b = d.Point(), e = d.Point();
        Vec3 c, u, v;
        if (!d.ok()) break;
        if (!Circumcircle(a, b, e, c, u, v)) {   // on one line: the points joined
          out.PolylineOut(batch(), m, {a, b, e}, false);
          drew = true;
          break;
        }
        double t1 = 2 * kPi;
        if (type == kArc3P) {   // from a through b to e: the sweep that passes b
          auto angle = [&](Vec3 p) {
            const Vec3 q = Sub(p, c);
            return std::fmod(std::atan2(Dot(q, v), Dot(q, u)) + 2 * kPi, 2 * kPi);
          };
          const double tb = angle(b), te = angle(e);
          t1 = tb <= te ? te : te - 2 * kPi;
          if (t1 < 0) {   // clockwise: the same arc from e back to a
            out.ArcOut(batch(), m, c, u, v, t1, 0);
            drew = true;
            break;
          }
        }
        out.ArcOut(batch(), m, c, u, v, 0, t1);
        drew = true;
        break;
      }
      case kPolyline:
      case kPolygon:
      case kPolylineWithNormal: {
        const std::uint32_t n = d.U32();
        if (!d.ok() || n > d.left() / 24) break;
        std::vector<Vec3> pts(n);
        for (auto& p : pts) p = d.Point();
        if (!d.ok()) break;
        if (fill && n >= 3) out.FillOut(batch(), m, {pts}, false);
        else out.PolylineOut(batch(), m, pts, type == kPolygon);
        fill = false;   // the fill applies to the next area only
        drew = true;
        break;
      }
      case kMesh: {
        const std::uint32_t rows = d.U32(), cols = d.U32();
        if (!d.ok() || rows == 0 || cols == 0 || rows > d.left() / 24 || cols > d.left() / 24 / rows) break;
        std::vector<Vec3> pts(static_cast<size_t>(rows) * cols);
        for (auto& p : pts) p = d.Point();
        if (!d.ok()) break;
        for (std::uint32_t i = 0; i < rows; ++i)
          for (std::uint32_t j = 0; j < cols; ++j) {
            const Vec3& p = pts[static_cast<size_t>(i) * cols + j];
            if (j + 1 < cols) out.Segment(batch(), m, p, pts[static_cast<size_t>(i) * cols + j + 1]);
            if (i + 1 < rows) out.Segment(batch(), m, p, pts[static_cast<size_t>(i + 1) * cols + j]);
          }
        drew = true;
        break;
      }
      case kShell: {
        const std::uint32_t nv = d.U32();
        if (!d.ok() || nv > d.left() / 24) break;
        std::vector<Vec3> pts(nv);
        for (auto& p : pts) p = d.Point();
        const std::uint32_t entries = d.U32();
        if (!d.ok() || entries > d.left() / 4) break;
        std::unordered_set<std::uint64_t> seen;
        std::vector<std::uint32_t> face;
        for (std::uint32_t read = 0; read < entries && d.ok();) {
          const std::int32_t count = d.I32();
          ++read;
          const std::uint32_t corners = static_cast<std::uint32_t>(count < 0 ? -static_cast<std::int64_t>(count) : count);
          face.clear();
          for (std::uint32_t k = 0; k < corners && read < entries && d.ok(); ++k, ++read) face.push_back(d.U32());
          for (size_t k = 0; k < face.size() && face.size() > 1; ++k) {
            const std::uint32_t a = face[k], b = face[(k + 1) % face.size()];
            if (a >= nv || b >= nv || a == b) continue;
            const std::uint64_t key = static_cast<std::uint64_t>(std::min(a, b)) << 32 | std::max(a, b);
            if (seen.insert(key).second) out.Segment(batch(), m, pts[a], pts[b]);
          }
        }
        drew = true;
        break;
      }
      case kText:
      case kUnicodeText: {
        const Vec3 p = d.Point(), n = d.Point(), dir = d.Point();
        const double height = d.F64(), width = d.F64();
        d.F64();   // oblique angle
        const std::string s = type == kText ? out.Decode(d.Narrow()) : Utf8(d.Wide());
        if (!d.ok()) break;
        text(p, n, dir, height, width, s, false, false);
        drew = true;
        break;
      }
      case kText2:
      case kUnicodeText2: {
        const Vec3 p = d.Point(), n = d.Point(), dir = d.Point();
        const std::string s = type == kText2 ? out.Decode(d.Narrow()) : Utf8(d.Wide());
        d.Skip(8);   // length and raw flag
        const double height = d.F64(), width = d.F64();
        d.F64();   // oblique
        d.F64();   // tracking
        const bool backwards = d.U32() != 0, upside_down = d.U32() != 0;
        if (!d.ok()) break;
        text(p, n, dir, height, width, s, backwards, upside_down);
        drew = true;
        break;
      }
      case kXLine:
      case kRay: {
        const Vec3 a = d.Point(), b = d.Point();
        if (!d.ok()) break;
        out.RayOut(batch(), m, a, Sub(b, a), type == kXLine);
        drew = true;
        break;
      }
      case kColour: {
        const std::uint32_t aci = d.U32();
        if (d.ok()) style = aci == 0 || aci > 256 ? entity : out.WithColour(entity, aci, ctx);
        break;
      }
      case kTrueColour: {
        const std::uint32_t raw = d.U32();
        if (d.ok()) style = (raw >> 24) == 0xC1 ? entity : out.WithRawColour(entity, raw, ctx);
        break;
      }
      case kFill: {
        const std::uint32_t on = d.U32();
        if (d.ok()) fill = on != 0;
        break;
      }
      case kPushMatrix: {
        Affine a;
        double v[16];
        for (double& x : v) x = d.F64();
        if (!d.ok() || matrices.size() > 256) break;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 4; ++j) a.m[i][j] = v[i * 4 + j];
        matrices.push_back(matrices.back() * a);
        break;
      }
      case kPushMatrix2:
        if (matrices.size() <= 256) matrices.push_back(matrices.back());   // layout unknown: keeps pops paired
        break;
      case kPopMatrix:
        if (matrices.size() > 1) matrices.pop_back();
        break;
      default:
        break;   // attributes and primitives the window does not draw
    }
  }
  return drew;
}

}  // namespace dvq::drawing
