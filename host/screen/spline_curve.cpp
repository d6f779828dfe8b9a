// De Boor's algorithm in homogeneous coordinates, one parameter at a time.
#include "host/screen/spline_curve.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// A control point in homogeneous form. Inside de_boor p holds the point already multiplied by w,
// so one linear blend serves plain and rational curves alike; in the ctrl array that
// sample_bspline fills, p is still the plain point.
struct Weighted {
    Vec3 p;
    double w = 1.0;
};

constexpr std::size_t kMaxSamples = 20000;

// The last test needs a non-empty range between knots[degree] and knots[points], the stretch where
// the curve is defined. Four points of degree 3 need 8 knots, and knots[3] must be below knots[4].
// Writing the comparison as !(a >= b) also turns NaN away.
bool knots_fit(const std::vector<double>& knots, std::size_t points, int degree) {
    if (knots.size() != points + static_cast<std::size_t>(degree) + 1) return false;
    for (std::size_t i = 1; i < knots.size(); ++i) {
        if (!(knots[i] >= knots[i - 1]) || !std::isfinite(knots[i])) return false;
    }
    return knots[static_cast<std::size_t>(degree)] < knots[points];
}

// Repeating the end knots degree + 1 times makes the curve start at the first control point and
// end at the last. Five points of degree 3 give 0,0,0,0,1,2,2,2,2: nine knots, as knots_fit asks.
std::vector<double> clamped_uniform(std::size_t points, int degree) {
    std::vector<double> k;
    const std::size_t inner = points - static_cast<std::size_t>(degree);  // spans
    for (int i = 0; i <= degree; ++i) k.push_back(0.0);
    for (std::size_t i = 1; i < inner; ++i) k.push_back(static_cast<double>(i));
    for (int i = 0; i <= degree; ++i) k.push_back(static_cast<double>(inner));
    return k;
}

// Needs p <= span < ctrl.size(), as the point depends on ctrl[span - p] to ctrl[span] alone.
Vec3 de_boor(int p, const std::vector<double>& knots, const std::vector<Weighted>& ctrl, std::size_t span, double t) {
    std::vector<Weighted> d(static_cast<std::size_t>(p) + 1);
    for (int j = 0; j <= p; ++j) {
        const Weighted& c = ctrl[span - static_cast<std::size_t>(p) + static_cast<std::size_t>(j)];
        d[static_cast<std::size_t>(j)] = {c.p * c.w, c.w};
    }
    for (int r = 1; r <= p; ++r) {
        // Runs downwards because d is overwritten in place: d[j - 1] must still hold the previous
        // round's value when d[j] is blended from it.
        for (int j = p; j >= r; --j) {
            const std::size_t i = span - static_cast<std::size_t>(p) + static_cast<std::size_t>(j);
            const double denom = knots[i + static_cast<std::size_t>(p) + 1 - static_cast<std::size_t>(r)] - knots[i];
            const double a = denom > 0 ? (t - knots[i]) / denom : 0.0;
            auto& dj = d[static_cast<std::size_t>(j)];
            const auto& dl = d[static_cast<std::size_t>(j) - 1];
            dj.p = dl.p * (1 - a) + dj.p * a;
            dj.w = dl.w * (1 - a) + dj.w * a;
        }
    }
    const Weighted& out = d[static_cast<std::size_t>(p)];
    return out.w != 0.0 ? out.p * (1.0 / out.w) : out.p;
}

}  // namespace

std::vector<Vec3> sample_bspline(int degree, std::vector<double> knots, const std::vector<Vec3>& control,
                                 const std::vector<double>& weights, int per_span) {
    const std::size_t n = control.size();
    if (n < 2) return control;
    // Must follow the size check, since clamp needs its upper bound to be at least 1. Knots are
    // then tested against the clamped degree, so a vector sized for a higher degree is replaced.
    degree = std::clamp(degree, 1, static_cast<int>(n) - 1);
    if (!knots_fit(knots, n, degree)) knots = clamped_uniform(n, degree);
    std::vector<Weighted> ctrl(n);
    // Weights count all together or not at all: one zero, negative or non-finite weight makes the
    // whole curve non-rational.
    const bool weighted = weights.size() == n && std::all_of(weights.begin(), weights.end(),
                                                             [](double w) { return w > 0 && std::isfinite(w); });
    for (std::size_t i = 0; i < n; ++i) ctrl[i] = {control[i], weighted ? weights[i] : 1.0};

    const auto p = static_cast<std::size_t>(degree);
    const std::size_t spans = n - p;
    // Shares the sample limit among the spans: 5000 spans allow 4 steps each. At least one step
    // remains, so more than kMaxSamples spans still exceed the limit.
    per_span = std::max(1, std::min(per_span, static_cast<int>(kMaxSamples / std::max<std::size_t>(1, spans))));
    std::vector<Vec3> out;
    for (std::size_t span = p; span < n; ++span) {
        const double t0 = knots[span], t1 = knots[span + 1];
        if (!(t1 > t0)) continue;  // a repeated knot: an empty span
        const int steps = per_span;
        // After the first sampled span, s = 0 would repeat the point that ended the one before.
        // Two spans of 16 steps give 33 points.
        for (int s = out.empty() ? 0 : 1; s <= steps; ++s) {
            const double t = t0 + (t1 - t0) * s / steps;
            out.push_back(de_boor(degree, knots, ctrl, span, std::min(t, t1)));
        }
    }
    if (out.empty()) return control;
    return out;
}

}  // namespace host
