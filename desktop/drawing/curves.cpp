// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/curves.h"

#include <algorithm>
#include <cmath>

namespace dvq::drawing {

namespace {

// Chords stray at most this fraction of the curve's size from the curve: a pixel when the curve
// fills ten thousand pixels.
constexpr double kRelativeTolerance = 1e-4;
constexpr int kMaxDepth = 12;        // halvings of a parameter range
constexpr int kFirstPieces = 4;      // per knot span, so that no wiggle between samples is missed
constexpr int kMaxDegree = 25;

// Distance of `p` from the chord a-b.
double FromChord(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = Sub(b, a), ap = Sub(p, a);
  const double len2 = Dot(ab, ab);
  if (!(len2 > 0)) return Length(ap);
  const double t = std::clamp(Dot(ap, ab) / len2, 0.0, 1.0);
  return Length(Sub(ap, Mul(ab, t)));
}

double Size(const std::vector<Vec3>& pts) {
  if (pts.empty()) return 0;
  Vec3 lo = pts[0], hi = pts[0];
  for (const Vec3& p : pts) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return Length(Sub(hi, lo));
}

// Samples a curve `at(t)` adaptively between t0 and t1, appending the points after the first.
template <typename At>
void Refine(std::vector<Vec3>& out, const At& at, double t0, Vec3 p0, double t1, Vec3 p1, double tol, int depth,
            std::size_t max_points) {
  const double tm = (t0 + t1) / 2;
  const Vec3 pm = at(tm);
  if (depth >= kMaxDepth || out.size() >= max_points || FromChord(pm, p0, p1) <= tol) {
    out.push_back(p1);
    return;
  }
  Refine(out, at, t0, p0, tm, pm, tol, depth + 1, max_points);
  Refine(out, at, tm, pm, t1, p1, tol, depth + 1, max_points);
}

template <typename At>
void Sample(std::vector<Vec3>& out, const At& at, double t0, double t1, double tol, std::size_t max_points) {
  Vec3 prev = at(t0);
  if (out.empty()) out.push_back(prev);
  for (int k = 1; k <= kFirstPieces; ++k) {
    const double a = t0 + (t1 - t0) * (k - 1) / kFirstPieces, b = k == kFirstPieces ? t1 : t0 + (t1 - t0) * k / kFirstPieces;
    const Vec3 next = at(b);
    Refine(out, at, a, prev, b, next, tol, 0, max_points);
    prev = next;
  }
}

}  // namespace

void AppendArcPoints(std::vector<Vec3>& out, Vec3 centre, Vec3 u, Vec3 v, double t0, double t1, bool with_start) {
  // The chord of angle s strays r (1 - cos(s / 2)) from the circle.
  static const double step = 2 * std::acos(1 - kRelativeTolerance);
  const double sweep = t1 - t0;
  const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / step)), 1, 4096);
  for (int i = with_start ? 0 : 1; i <= n; ++i) {
    const double t = t0 + sweep * i / n;
    out.push_back(Add(centre, Add(Mul(u, std::cos(t)), Mul(v, std::sin(t)))));
  }
}

BulgeArc ArcOfBulge(Vec3 a, Vec3 c, double bulge) {
  // The centre lies on the chord's perpendicular bisector.
  const double dx = c.x - a.x, dy = c.y - a.y;
  const double k = (1 - bulge * bulge) / (4 * bulge);
  BulgeArc arc;
  arc.centre = {(a.x + c.x) / 2 - dy * k, (a.y + c.y) / 2 + dx * k, a.z};
  arc.radius = std::hypot(a.x - arc.centre.x, a.y - arc.centre.y);
  arc.start = std::atan2(a.y - arc.centre.y, a.x - arc.centre.x);
  arc.sweep = 4 * std::atan(bulge);
  return arc;
}

void AppendBulgePoints(std::vector<Vec3>& out, Vec3 a, Vec3 c, double bulge) {
  if (std::fabs(bulge) < 1e-12 || (c.x == a.x && c.y == a.y) || !std::isfinite(bulge)) {
    out.push_back(c);
    return;
  }
  const BulgeArc arc = ArcOfBulge(a, c, bulge);
  const double r = arc.radius;
  AppendArcPoints(out, arc.centre, {r, 0, 0}, {0, r, 0}, arc.start, arc.start + arc.sweep, false);
  out.back() = c;   // exactly the next vertex
}

std::vector<Vec3> SplinePoints(const Spline& s, std::size_t max_points) {
  const auto n = s.control.size();
  std::vector<Vec3> out;
  if (n < 2) return s.control;
  const int p = std::clamp(s.degree, 1, std::min(kMaxDegree, static_cast<int>(std::min<size_t>(n, 1000)) - 1));
  std::vector<double> knots = s.knots;
  bool ok = knots.size() == n + static_cast<size_t>(p) + 1;
  for (size_t i = 1; ok && i < knots.size(); ++i) ok = std::isfinite(knots[i]) && knots[i] >= knots[i - 1];
  if (ok) ok = knots[n] > knots[static_cast<size_t>(p)];
  if (!ok) {   // clamped uniform knots
    knots.assign(n + static_cast<size_t>(p) + 1, 0);
    for (size_t i = 0; i < knots.size(); ++i)
      knots[i] = static_cast<double>(std::clamp<long long>(static_cast<long long>(i) - p, 0, static_cast<long long>(n) - p));
  }
  std::vector<double> w(n, 1);
  if (s.weights.size() == n && std::all_of(s.weights.begin(), s.weights.end(), [](double x) { return x > 0 && std::isfinite(x); }))
    w = s.weights;

  std::vector<double> hx(static_cast<size_t>(p) + 1), hy(hx.size()), hz(hx.size()), hw(hx.size());
  size_t span = static_cast<size_t>(p);
  // de Boor's algorithm on homogeneous coordinates within the knot span `span`.
  auto at = [&](double u) {
    for (size_t j = 0; j <= static_cast<size_t>(p); ++j) {
      const size_t i = span - static_cast<size_t>(p) + j;
      hx[j] = s.control[i].x * w[i];
      hy[j] = s.control[i].y * w[i];
      hz[j] = s.control[i].z * w[i];
      hw[j] = w[i];
    }
    for (size_t r = 1; r <= static_cast<size_t>(p); ++r)
      for (size_t j = static_cast<size_t>(p); j >= r; --j) {
        const size_t i = span - static_cast<size_t>(p) + j;
        const double den = knots[i + static_cast<size_t>(p) + 1 - r] - knots[i];
        const double a = den > 0 ? (u - knots[i]) / den : 0;
        hx[j] = (1 - a) * hx[j - 1] + a * hx[j];
        hy[j] = (1 - a) * hy[j - 1] + a * hy[j];
        hz[j] = (1 - a) * hz[j - 1] + a * hz[j];
        hw[j] = (1 - a) * hw[j - 1] + a * hw[j];
      }
    const double k = hw[static_cast<size_t>(p)];
    return Vec3{hx[static_cast<size_t>(p)] / k, hy[static_cast<size_t>(p)] / k, hz[static_cast<size_t>(p)] / k};
  };
  if (p == 1 && w == std::vector<double>(n, 1)) return s.control;   // the control polygon itself
  const double tol = std::max(Size(s.control) * kRelativeTolerance, 1e-12);
  for (span = static_cast<size_t>(p); span < n; ++span) {
    if (!(knots[span + 1] > knots[span])) continue;
    Sample(out, at, knots[span], knots[span + 1], tol, max_points);
  }
  return out;
}

std::vector<Vec3> FitPointCurve(const std::vector<Vec3>& fit_in, Vec3 start_tangent, Vec3 end_tangent,
                                std::size_t max_points) {
  std::vector<Vec3> fit;
  for (const Vec3& p : fit_in)
    if (fit.empty() || Length(Sub(p, fit.back())) > 0) fit.push_back(p);
  const size_t n = fit.size();
  if (n < 2) return fit;
  // Chord-length parameters: the curve runs at about unit speed, so a unit tangent is its
  // derivative at an end.
  std::vector<double> h(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) h[i] = Length(Sub(fit[i + 1], fit[i]));
  auto delta = [&](size_t i) { return Mul(Sub(fit[i + 1], fit[i]), 1 / h[i]); };
  const bool start_given = Length(start_tangent) > 0, end_given = Length(end_tangent) > 0;

  // Derivatives D at the fit points from the tridiagonal system of a twice differentiable cubic
  // (de Boor): h[i] D[i-1] + 2 (h[i-1] + h[i]) D[i] + h[i-1] D[i+1] = 3 (h[i] d[i-1] + h[i-1] d[i]);
  // at a free end 2 D[0] + D[1] = 3 d[0] (no bending there), at a given one D = the unit tangent.
  std::vector<double> a(n, 0), b(n, 0), c(n, 0);
  std::vector<Vec3> r(n);
  if (start_given) {
    b[0] = 1;
    r[0] = Mul(start_tangent, 1 / Length(start_tangent));
  } else {
    b[0] = 2;
    c[0] = 1;
    r[0] = Mul(delta(0), 3);
  }
  for (size_t i = 1; i + 1 < n; ++i) {
    a[i] = h[i];
    b[i] = 2 * (h[i - 1] + h[i]);
    c[i] = h[i - 1];
    r[i] = Mul(Add(Mul(delta(i - 1), h[i]), Mul(delta(i), h[i - 1])), 3);
  }
  if (end_given) {
    b[n - 1] = 1;
    r[n - 1] = Mul(end_tangent, 1 / Length(end_tangent));
  } else {
    a[n - 1] = 1;
    b[n - 1] = 2;
    r[n - 1] = Mul(delta(n - 2), 3);
  }
  // Thomas algorithm: the matrix is diagonally dominant.
  for (size_t i = 1; i < n; ++i) {
    const double m = a[i] / b[i - 1];
    b[i] -= m * c[i - 1];
    r[i] = Sub(r[i], Mul(r[i - 1], m));
  }
  std::vector<Vec3> d(n);
  d[n - 1] = Mul(r[n - 1], 1 / b[n - 1]);
  for (size_t i = n - 1; i-- > 0;) d[i] = Mul(Sub(r[i], Mul(d[i + 1], c[i])), 1 / b[i]);

  std::vector<Vec3> out;
  const double tol = std::max(Size(fit) * kRelativeTolerance, 1e-12);
  for (size_t i = 0; i + 1 < n; ++i) {
    const Vec3 p0 = fit[i], p1 = fit[i + 1], m0 = Mul(d[i], h[i]), m1 = Mul(d[i + 1], h[i]);
    auto at = [&](double s) {   // cubic Hermite piece
      const double s2 = s * s, s3 = s2 * s;
      return Add(Add(Mul(p0, 2 * s3 - 3 * s2 + 1), Mul(m0, s3 - 2 * s2 + s)),
                 Add(Mul(p1, -2 * s3 + 3 * s2), Mul(m1, s3 - s2)));
    };
    Sample(out, at, 0, 1, tol, max_points);
    out.back() = p1;
  }
  return out;
}

}  // namespace dvq::drawing
