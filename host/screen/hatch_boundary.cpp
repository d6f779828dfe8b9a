// The boundary data sits between group 91 (number of paths) and group 75
// (hatch style); each path starts with group 92, its type flags (bit 2: a
// polyline path, otherwise a list of line, arc, ellipse and spline edges).
// Reading is positional and stops at the first tag that does not fit, so a
// malformed hatch gives the paths read before it.
#include "host/screen/hatch_boundary.h"

#include "host/geom/angles.h"
#include "host/screen/spline_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace host {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kArcSteps = 72;  // per full turn
// Counts read from the tags are clamped to 0 and this limit before they become unsigned, so a
// negative count reads as none instead of a huge number. The loops also stop at the first tag that
// does not fit, so a count is only an upper limit.
constexpr std::size_t kMaxCount = 100000;

// A forward-only cursor that refers to the tag list without copying it, so the list must outlive
// the reader. Reading a value moves on only when the group code matches; a missing group gives the
// fallback and leaves the position for the next read.
class Reader {
public:
    explicit Reader(const dxf::TagList& t) : tags_(t) {}
    bool at(int code) const { return i_ < tags_.size() && tags_[i_].code == code; }
    bool done() const { return i_ >= tags_.size(); }
    void skip() { ++i_; }
    double real(int code, double fallback = 0.0) {
        double v = fallback;
        if (at(code)) {
            // A matching tag is used up even when its value cannot be read or is not finite, so
            // the groups after it stay in step.
            if (!dxf::parse_double(tags_[i_].value, v) || !std::isfinite(v)) v = fallback;
            ++i_;
        }
        return v;
    }
    long integer(int code, long fallback = 0) {
        std::int64_t v = fallback;
        if (at(code)) {
            if (!dxf::parse_int(tags_[i_].value, v)) v = fallback;
            ++i_;
        }
        return static_cast<long>(v);
    }
    Vec3 point(int code) {
        const double x = real(code);
        // The y group is 10 above the x group, such as 10 with 20 or 11 with 21. The z stays 0
        // until hatch_boundary sets the elevation on the finished ring.
        const double y = real(code + 10);
        return {x, y, 0};
    }
    // Moves to the next tag with `code`, not past a tag with `stop`.
    bool seek(int code, int stop) {
        // Both outcomes leave the tag found, wanted or stop, unread, so the caller can still read
        // it or seek something else from there.
        while (i_ < tags_.size() && tags_[i_].code != code) {
            if (tags_[i_].code == stop) return false;
            ++i_;
        }
        return i_ < tags_.size();
    }

private:
    const dxf::TagList& tags_;
    std::size_t i_ = 0;
};

// Appends both end points, with angles in radians and `axis` of unit length. A clockwise edge from
// 0 to 90 degrees with radius 1 runs from (1, 0) to (0, -1), since only y along the minor
// direction changes sign.
void arc(std::vector<Vec3>& ring, const Vec3& c, double rx, double ry, const Vec3& axis, double a0, double a1,
         bool ccw) {
    // Clockwise edges store their angles mirrored in X: the sweep is read
    // counterclockwise and the points mirrored back.
    const double sweep = ccw_sweep(a0, a1);
    a0 = within_turn(a0);
    // Rounded up so that no chord spans more than 5 degrees: a sweep of 33 degrees gives 6.6, so 7
    // chords and 8 points.
    const int n = std::max(2, static_cast<int>(std::ceil(sweep / (2 * kPi) * kArcSteps)));
    const Vec3 minor{-axis.y, axis.x, 0};
    for (int k = 0; k <= n; ++k) {
        const double a = a0 + sweep * k / n;
        const double x = rx * std::cos(a), y = ry * std::sin(a) * (ccw ? 1 : -1);
        ring.push_back(c + axis * x + minor * y);
    }
}

// Appends each vertex followed by the inner points of the bulged side that leaves it. The last
// side wraps round to the first vertex, which is not repeated at the end of the ring.
void polyline_path(Reader& r, std::vector<Vec3>& ring) {
    const bool has_bulge = r.integer(72) != 0;
    r.integer(73);  // closed: a boundary always is
    const auto count = static_cast<std::size_t>(std::clamp(r.integer(93), 0L, static_cast<long>(kMaxCount)));
    std::vector<Vec3> v;
    std::vector<double> bulge;
    for (std::size_t k = 0; k < count && r.at(10); ++k) {
        v.push_back(r.point(10));
        // One bulge is stored per vertex, 0 for a straight side, so the index of a vertex also
        // fits its bulge below.
        bulge.push_back(has_bulge ? r.real(42) : 0.0);
    }
    for (std::size_t k = 0; k < v.size(); ++k) {
        const Vec3& a = v[k];
        const Vec3& b = v[(k + 1) % v.size()];
        ring.push_back(a);
        const double bu = bulge[k];
        // A straight side needs only its start vertex; going on would divide by a bulge of almost
        // zero.
        if (std::fabs(bu) < 1e-12) continue;
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        if (chord == 0) continue;
        // A bulge is the tangent of a quarter of the arc's angle, positive for counterclockwise: a
        // bulge of 1 gives a half turn.
        const double theta = 4 * std::atan(bu);
        // Signed distance from the chord's midpoint to the centre, positive to the left of the
        // direction a to b. From (0, 0) to (2, 0) with bulge 0.5 it is 0.75, so the centre is (1,
        // 0.75) and the radius 1.25.
        const double d = chord * (1 - bu * bu) / (4 * bu);
        const Vec3 c{(a.x + b.x) / 2 - d * (b.y - a.y) / chord, (a.y + b.y) / 2 + d * (b.x - a.x) / chord, 0};
        const double rad = std::hypot(a.x - c.x, a.y - c.y);
        const double a0 = std::atan2(a.y - c.y, a.x - c.x);
        const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(theta) / (2 * kPi) * kArcSteps)));
        // Only the points between the ends: a is already in the ring and b is added as the next
        // vertex, or is the first one.
        for (int s = 1; s < n; ++s) {
            const double ang = a0 + theta * s / n;
            ring.push_back({c.x + rad * std::cos(ang), c.y + rad * std::sin(ang), 0});
        }
    }
}

// Joins the points of all edges into one ring in the order read, without checking that neighbours
// meet. Points shared by two edges appear twice, which adds only a side of no length.
void edge_path(Reader& r, std::vector<Vec3>& ring) {
    const auto edges = static_cast<std::size_t>(std::clamp(r.integer(93), 0L, static_cast<long>(kMaxCount)));
    for (std::size_t e = 0; e < edges && r.at(72); ++e) {
        const long type = r.integer(72);
        if (type == 1) {
            const Vec3 a = r.point(10), b = r.point(11);
            ring.push_back(a);
            ring.push_back(b);
        } else if (type == 2) {
            const Vec3 c = r.point(10);
            const double rad = r.real(40);
            const double a0 = r.real(50) * kPi / 180, a1 = r.real(51) * kPi / 180;
            const bool ccw = r.integer(73, 1) != 0;
            arc(ring, c, rad, rad, {1, 0, 0}, a0, a1, ccw);
        } else if (type == 3) {
            // The second point is the major axis as a vector from the centre; its length is the
            // larger radius. With (3, 0) and ratio 0.5 the radii are 3 and 1.5.
            const Vec3 c = r.point(10), major = r.point(11);
            const double ratio = r.real(40, 1.0);
            const double a0 = r.real(50) * kPi / 180, a1 = r.real(51) * kPi / 180;
            const bool ccw = r.integer(73, 1) != 0;
            const double len = std::hypot(major.x, major.y);
            // An axis of no length has no direction and would divide by zero. The edge's groups
            // are already read by now, so the next edge still starts in the right place.
            if (len > 0) arc(ring, c, len, len * ratio, major * (1 / len), a0, a1, ccw);
        } else if (type == 4) {
            const int degree = static_cast<int>(r.integer(94, 3));
            const bool rational = r.integer(73) != 0;
            // The value is not used, but it has to be read past, or the counts after it would not
            // be found and would read as 0.
            r.integer(74);
            const auto nk = static_cast<std::size_t>(std::clamp(r.integer(95), 0L, static_cast<long>(kMaxCount)));
            const auto nc = static_cast<std::size_t>(std::clamp(r.integer(96), 0L, static_cast<long>(kMaxCount)));
            std::vector<double> knots;
            for (std::size_t k = 0; k < nk && r.at(40); ++k) knots.push_back(r.real(40));
            std::vector<Vec3> ctrl;
            std::vector<double> weights;
            for (std::size_t k = 0; k < nc && r.at(10); ++k) {
                ctrl.push_back(r.point(10));
                // Weights may follow each control point, taken here, or come in one run after the
                // last point, taken by the next loop. Both fill the list in point order.
                if (rational && r.at(42)) weights.push_back(r.real(42));
            }
            while (r.at(42)) weights.push_back(r.real(42));
            // Fit data and tangents that may follow are not needed for the curve.
            if (r.at(97)) {
                const auto nf = static_cast<std::size_t>(std::clamp(r.integer(97), 0L, static_cast<long>(kMaxCount)));
                for (std::size_t k = 0; k < nf && r.at(11); ++k) r.point(11);
            }
            if (r.at(12)) r.point(12);
            if (r.at(13)) r.point(13);
            const auto pts = sample_bspline(degree, std::move(knots), ctrl, weights);
            ring.insert(ring.end(), pts.begin(), pts.end());
        } else {
            // The length of an unknown edge type cannot be told, so the path ends with the points
            // so far and hatch_boundary skips on to the next path.
            return;
        }
    }
}

}  // namespace

// Reads the fill flag, the paths and then the pattern lines in one forward pass, so each stage
// relies on the one before having stopped in front of its groups. When a stage is not found, what
// was read so far is returned.
HatchBoundary hatch_boundary(const dxf::TagList& tags) {
    HatchBoundary out;
    double elevation = 0;
    // The first group 30 gives the elevation. It is looked up apart from the reader, whose
    // position must still be at the start for the fill flag.
    for (const auto& t : tags) {
        if (t.code == 30) {
            dxf::parse_double(t.value, elevation);
            break;
        }
    }
    Reader r(tags);
    if (!r.seek(70, 91)) return out;
    out.solid = r.integer(70) == 1;
    if (!r.seek(91, 75)) return out;
    const auto paths = static_cast<std::size_t>(std::clamp(r.integer(91), 0L, static_cast<long>(kMaxCount)));
    for (std::size_t p = 0; p < paths && r.at(92); ++p) {
        const long flags = r.integer(92);
        std::vector<Vec3> ring;
        if (flags & 2) {
            polyline_path(r, ring);
        } else {
            edge_path(r, ring);
        }
        // The objects the path came from.
        const auto sources = static_cast<std::size_t>(std::clamp(r.integer(97), 0L, static_cast<long>(kMaxCount)));
        for (std::size_t k = 0; k < sources && r.at(330); ++k) r.skip();
        for (Vec3& v : ring) v.z = elevation;
        // Rings of fewer than two points are dropped, so later code can count on a side in each
        // ring.
        if (ring.size() >= 2) out.rings.push_back(std::move(ring));
        // Unknown groups inside a path: move on to the next path.
        while (!r.done() && !r.at(92) && !r.at(75)) r.skip();
    }
    if (out.solid || !r.seek(78, 98)) return out;
    const auto families = static_cast<std::size_t>(std::clamp(r.integer(78), 0L, 64L));
    for (std::size_t f = 0; f < families && r.at(53); ++f) {
        PatternLine line;
        line.angle = r.real(53) * kPi / 180;
        line.base = {r.real(43), r.real(44), elevation};
        // The offset is taken as it stands, not turned by the line's angle, and has no z, so
        // shifted lines stay at the hatch's elevation.
        line.offset = {r.real(45), r.real(46), 0};
        const auto dashes = static_cast<std::size_t>(std::clamp(r.integer(79), 0L, 64L));
        for (std::size_t d = 0; d < dashes && r.at(49); ++d) line.dashes.push_back(r.real(49));
        out.pattern.push_back(std::move(line));
    }
    return out;
}

namespace {

// A family that would need more lines than this is left out as a whole, not thinned.
constexpr long kMaxLinesPerFamily = 4000;
// Line numbers and dash positions beyond these many steps from the pattern's
// base are not told apart in doubles.
constexpr double kMaxLineNumber = 1e15;
constexpr double kMaxDashPeriods = 1e12;
constexpr std::size_t kMaxStrokes = 200000;

// Appends the dashes of one inside stretch [t0, t1] of a pattern line whose
// dash sequence starts at parameter 0.
void dashed(const PatternLine& family, const Vec3& origin, const Vec3& dir, double t0, double t1,
            std::vector<std::pair<Vec3, Vec3>>& out) {
    double period = 0;
    for (double d : family.dashes) period += std::fabs(d);
    // Solid where the dashes are too many to draw, or too short to place so
    // far from the line's origin (a step of one period would no longer
    // change the position).
    if (family.dashes.empty() || !(period >= 1e-9) || !((t1 - t0) / period <= 10000) ||
        !(std::max(std::fabs(t0), std::fabs(t1)) / period <= kMaxDashPeriods)) {
        // The tests above are negated comparisons, so a period that is not a number also ends here
        // as a solid stroke.
        out.emplace_back(origin + dir * t0, origin + dir * t1);
        return;
    }
    // Starts at the whole period at or before t0, so dashes keep their phase from the line's
    // origin wherever the boundary cuts in. Dashes 2, -1 on the stretch 4 to 10 start at 3 and
    // give 4 to 5, 6 to 8 and 9 to 10.
    double start = std::floor(t0 / period) * period;
    for (; start < t1 && out.size() < kMaxStrokes; start += period) {
        double at = start;
        for (double d : family.dashes) {
            const double len = std::fabs(d);
            // Negative lengths are gaps that only move the position on; a length of 0 is a dot,
            // given as a stroke whose ends coincide.
            if (d >= 0) {
                const double a = std::max(at, t0), b = std::min(at + len, t1);
                if (b > a || (len == 0 && at >= t0 && at <= t1))
                    out.emplace_back(origin + dir * a, origin + dir * std::max(a, b));
            }
            at += len;
        }
    }
}

}  // namespace

std::vector<std::pair<Vec3, Vec3>> pattern_strokes(const HatchBoundary& hatch) {
    std::vector<std::pair<Vec3, Vec3>> out;
    for (const PatternLine& family : hatch.pattern) {
        const Vec3 dir{std::cos(family.angle), std::sin(family.angle), 0};
        const Vec3 normal{-dir.y, dir.x, 0};
        // Distance between neighbouring lines, measured across them; the part of the offset along
        // the line only shifts the dashes. It may be negative, and dividing by it with its sign
        // keeps the line numbers right.
        const double step = family.offset.dot(normal);
        if (std::fabs(step) < 1e-12 || !std::isfinite(step)) continue;
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (const auto& ring : hatch.rings) {
            for (const Vec3& p : ring) {
                const double k = (p - family.base).dot(normal) / step;
                lo = std::min(lo, k);
                hi = std::max(hi, k);
            }
        }
        // Without any ring points lo stays above hi and the family is skipped. The limits also
        // keep the conversions to whole line numbers within range.
        if (!(hi >= lo) || hi - lo > kMaxLinesPerFamily || std::fabs(lo) > kMaxLineNumber ||
            std::fabs(hi) > kMaxLineNumber)
            continue;
        for (long k = static_cast<long>(std::ceil(lo)); k <= static_cast<long>(std::floor(hi)); ++k) {
            // Line k passes through base + k * offset; its dashes start there.
            const Vec3 origin = family.base + family.offset * static_cast<double>(k);
            std::vector<double> cuts;
            for (const auto& ring : hatch.rings) {
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    const Vec3& a = ring[i];
                    const Vec3& b = ring[(i + 1) % ring.size()];
                    const double sa = (a - origin).dot(normal), sb = (b - origin).dot(normal);
                    // A corner exactly on the line counts with the negative side, so a crossing
                    // there is cut once, not twice, and a closed ring gives an even number of
                    // cuts. It also keeps sa - sb from being zero below.
                    if ((sa > 0) == (sb > 0)) continue;
                    const double ta = (a - origin).dot(dir), tb = (b - origin).dot(dir);
                    // Where the side meets the line, by its share of the way from a to b: sa 3, sb
                    // -1, ta 0 and tb 8 give 6.
                    cuts.push_back(ta + (tb - ta) * sa / (sa - sb));
                }
            }
            std::sort(cuts.begin(), cuts.end());
            // Sorted cuts of all rings pair up as entry and exit, the even-odd rule: cuts 1, 4, 6,
            // 9 draw 1 to 4 and 6 to 9, leaving a hole between 4 and 6.
            for (std::size_t i = 0; i + 1 < cuts.size(); i += 2) dashed(family, origin, dir, cuts[i], cuts[i + 1], out);
            if (out.size() >= kMaxStrokes) return out;
        }
    }
    return out;
}

}  // namespace host
