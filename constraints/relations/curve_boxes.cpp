#include "constraints/relations/curve_boxes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/vectors.h"
#include "model/entity_table.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// A box wider than this many cells is answered by every query rather than
// filling the grid.
constexpr std::int64_t kWidestBox = 64;

bool is_line_kind(EntityKind k) {
    return k == EntityKind::LINE || k == EntityKind::X_LINE || k == EntityKind::RAY_LINE;
}
bool is_arc_kind(EntityKind k) { return k == EntityKind::ARC || k == EntityKind::CIRCLE; }

bool finite(double v) { return std::isfinite(v); }

struct Bounds {
    double lo_x = HUGE_VAL, lo_y = HUGE_VAL, hi_x = -HUGE_VAL, hi_y = -HUGE_VAL;
    void add(double x, double y) {
        lo_x = std::min(lo_x, x);
        lo_y = std::min(lo_y, y);
        hi_x = std::max(hi_x, x);
        hi_y = std::max(hi_y, y);
    }
    void add(Vec3 p) { add(p.x, p.y); }
    bool ok() const { return finite(lo_x) && finite(lo_y) && finite(hi_x) && finite(hi_y); }
};

// The box of a curve's stored value, read as the end walk reads it.
Bounds curve_bounds(const EntityRecord& r) {
    Bounds b;
    ObjectRef key = r.object;
    if (is_line_kind(r.kind)) {
        LineValue segment{};
        get_line(&key, &segment);
        b.add(segment.point);
        b.add(segment.point.x + segment.direction.x, segment.point.y + segment.direction.y);
    } else {
        ArcRecord arc{};
        get_arc(&key, &arc);
        const double r_max = std::max(std::fabs(arc.radius1), std::fabs(arc.radius2));
        b.add(arc.centre.x - r_max, arc.centre.y - r_max);
        b.add(arc.centre.x + r_max, arc.centre.y + r_max);
        b.add(arc.start);
        b.add(arc.mid);
        b.add(arc.end);
    }
    return b;
}

using Ring = CurveRing;

std::optional<Ring> arc_ring(const EntityRecord& r, double grow) {
    if (!is_arc_kind(r.kind)) return std::nullopt;
    ObjectRef key = r.object;
    ArcRecord arc{};
    get_arc(&key, &arc);
    const double r1 = std::fabs(arc.radius1), r2 = std::fabs(arc.radius2);
    const Vec3 a = vec_sub(arc.ref0, arc.centre), b = vec_sub(arc.ref90, arc.centre);
    const double la = vec_length(a), lb = vec_length(b);
    if (!(r1 > 0.0) || !(r2 > 0.0) || !(la > 0.0) || !(lb > 0.0) || !finite(r1) || !finite(r2) || !finite(la) ||
        !finite(lb) || !finite(arc.centre.x) || !finite(arc.centre.y))
        return std::nullopt;
    // A point of the ellipse is c + r1 cos t a/|a| + r2 sin t b/|b|: its
    // distance from the centre lies between these, less what its height
    // takes from the XY plane.
    const double cosine = std::fabs((a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb));
    const double heights = std::fabs(a.z) / la + std::fabs(b.z) / lb;
    const double big = std::max(r1, r2), small = std::min(r1, r2);
    const double slack = 1e-9 * (1.0 + std::fabs(arc.centre.x) + std::fabs(arc.centre.y) + big);
    Ring ring;
    ring.cx = arc.centre.x;
    ring.cy = arc.centre.y;
    ring.outer = big * std::sqrt(1.0 + cosine) + grow + slack;
    ring.inner = small * std::sqrt(std::max(0.0, 1.0 - cosine)) - big * heights - grow - slack;
    ring.points = {arc.start, arc.mid, arc.end};
    return ring;
}

}  // namespace

bool CurveRing::holds(const Vec3& p, double grow) const {
    const double d = std::hypot(p.x - cx, p.y - cy);
    if (d >= inner && d <= outer) return true;
    for (const Vec3& q : points)
        if (std::hypot(p.x - q.x, p.y - q.y) <= grow) return true;
    return false;
}

std::int64_t CurveBoxes::cell_of(double v, double origin) const {
    const double c = std::floor((v - origin) / cell_);
    // Far points fall in the cells beyond the edges; the grid never reaches
    // them.
    if (!(c > -2.0)) return -2;
    if (c > 4.0e9) return static_cast<std::int64_t>(4.0e9);
    return static_cast<std::int64_t>(c);
}

std::int64_t CurveBoxes::cell_key(std::int64_t cx, std::int64_t cy) const {
    return (cx + 2) * (std::int64_t{1} << 33) + (cy + 2);
}

void CurveBoxes::build(double margin, std::span<const Vec3> known, LongLineMatch match) {
    built_count_ = entity_count();
    boxes_.assign(static_cast<std::size_t>(built_count_) + 1, Box{});
    boxed_.assign(static_cast<std::size_t>(built_count_) + 1, false);
    rings_.clear();
    margin_ = margin;
    cells_.clear();
    always_.clear();
    long_curves_.clear();
    known_.clear();
    known_lines_.clear();
    Bounds all;
    std::int64_t boxed = 0;
    for (std::int32_t i = 1; i <= built_count_; ++i) {
        const EntityRecord* r = entity_record(i);
        if (r == nullptr || !(is_line_kind(entity_kind(i)) || is_arc_kind(entity_kind(i)))) continue;
        const Bounds b = curve_bounds(*r);
        if (!b.ok()) {
            always_.push_back(i);
            continue;
        }
        boxes_[i] = Box{b.lo_x - margin, b.lo_y - margin, b.hi_x + margin, b.hi_y + margin};
        boxed_[i] = true;
        all.add(boxes_[i].lo_x, boxes_[i].lo_y);
        all.add(boxes_[i].hi_x, boxes_[i].hi_y);
        ++boxed;
    }
    if (boxed == 0) return;
    // About one cell per curve over the drawing's extent (a row of cells
    // when the curves lie along one axis).
    const double w = all.hi_x - all.lo_x;
    const double h = all.hi_y - all.lo_y;
    const double n = static_cast<double>(boxed);
    cell_ = std::max({std::sqrt(w * h / n), std::max(w, h) / n, margin, 1e-12});
    origin_x_ = all.lo_x;
    origin_y_ = all.lo_y;
    for (std::int32_t i = 1; i <= built_count_; ++i) {
        if (!boxed_[i]) continue;
        const Box& b = boxes_[i];
        const std::int64_t x0 = cell_of(b.lo_x, origin_x_), x1 = cell_of(b.hi_x, origin_x_);
        const std::int64_t y0 = cell_of(b.lo_y, origin_y_), y1 = cell_of(b.hi_y, origin_y_);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kWidestBox) {
            if (is_line_kind(entity_kind(i)) || arc_ring(*entity_record(i), 0.0).has_value()) {
                long_curves_.push_back(i);
            } else {
                always_.push_back(i);
            }
            continue;
        }
        // An end lies on an arc only within the arc's ring: the many arcs
        // whose boxes overlap (arcs about one centre) are told apart by it.
        if (const std::optional<Ring> ring = arc_ring(*entity_record(i), margin)) {
            boxes_[i].ring = static_cast<std::int32_t>(rings_.size());
            rings_.push_back(*ring);
        }
        for (std::int64_t cx = x0; cx <= x1; ++cx)
            for (std::int64_t cy = y0; cy <= y1; ++cy) cells_.emplace_back(cell_key(cx, cy), i);
    }
    std::sort(cells_.begin(), cells_.end());
    if (!long_curves_.empty()) match_long_curves(known, margin, match);
}

namespace {

bool xyz_less(const Vec3& a, const Vec3& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

// The part of the segment from a to b inside the box, as the range [t0, t1]
// of its parameter; false when the segment misses the box.
bool clip_to_box(double ax, double ay, double dx, double dy, const Bounds& box, double& t0, double& t1) {
    t0 = 0.0;
    t1 = 1.0;
    const auto clip = [&](double p, double q) {
        // The side p t <= q of one edge.
        if (p == 0.0) return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
        return t0 <= t1;
    };
    return clip(-dx, ax - box.lo_x) && clip(dx, box.hi_x - ax) && clip(-dy, ay - box.lo_y) && clip(dy, box.hi_y - ay);
}

// The distance in XY from the point to the segment from u to v.
double piece_distance(const Vec3& p, double ux, double uy, double vx, double vy) {
    const double wx = vx - ux, wy = vy - uy;
    const double length2 = wx * wx + wy * wy;
    double t = length2 > 0.0 ? ((p.x - ux) * wx + (p.y - uy) * wy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (ux + wx * t), p.y - (uy + wy * t));
}

// The known points in a dense grid of about one point per cell.
class EndPointGrid {
public:
    EndPointGrid(const std::vector<Vec3>& points, const Bounds& bounds, double margin) : points_(points) {
        lo_x_ = bounds.lo_x;
        lo_y_ = bounds.lo_y;
        hi_x_ = bounds.hi_x;
        hi_y_ = bounds.hi_y;
        const double w = bounds.hi_x - bounds.lo_x;
        const double h = bounds.hi_y - bounds.lo_y;
        const double n = static_cast<double>(points.size());
        cell_ = std::max({std::sqrt(w * h / n), std::max(w, h) / n, margin, 1e-12});
        nx_ = static_cast<std::int64_t>(std::floor(w / cell_)) + 1;
        ny_ = static_cast<std::int64_t>(std::floor(h / cell_)) + 1;
        first_.assign(static_cast<std::size_t>(nx_ * ny_) + 1, 0);
        for (const Vec3& p : points) ++first_[static_cast<std::size_t>(cell(p.x, p.y)) + 1];
        for (std::size_t c = 1; c < first_.size(); ++c) first_[c] += first_[c - 1];
        order_.resize(points.size());
        std::vector<std::size_t> next(first_.begin(), first_.end() - 1);
        for (std::size_t k = 0; k < points.size(); ++k)
            order_[next[static_cast<std::size_t>(cell(points[k].x, points[k].y))]++] = k;
    }

    double cell_size() const { return cell_; }
    const Vec3& point(std::size_t at) const { return points_[at]; }

    // Every point inside the box, by its index among the points.
    template <typename Visit>
    void inside(const Bounds& box, Visit&& visit) const {
        if (!(box.hi_x >= lo_x_ && box.hi_y >= lo_y_ && box.lo_x <= hi_x_ && box.lo_y <= hi_y_)) return;
        const std::int64_t x0 = column(box.lo_x, lo_x_, nx_), x1 = column(box.hi_x, lo_x_, nx_);
        const std::int64_t y0 = column(box.lo_y, lo_y_, ny_), y1 = column(box.hi_y, lo_y_, ny_);
        for (std::int64_t cy = y0; cy <= y1; ++cy)
            for (std::int64_t cx = x0; cx <= x1; ++cx) {
                const std::size_t c = static_cast<std::size_t>(cy * nx_ + cx);
                for (std::size_t at = first_[c]; at < first_[c + 1]; ++at) {
                    const Vec3& p = points_[order_[at]];
                    if (p.x >= box.lo_x && p.x <= box.hi_x && p.y >= box.lo_y && p.y <= box.hi_y) visit(order_[at]);
                }
            }
    }

private:
    std::int64_t column(double v, double lo, std::int64_t count) const {
        const double c = std::floor((v - lo) / cell_);
        if (!(c > 0.0)) return 0;
        if (c >= static_cast<double>(count - 1)) return count - 1;
        return static_cast<std::int64_t>(c);
    }
    std::int64_t cell(double x, double y) const { return column(y, lo_y_, ny_) * nx_ + column(x, lo_x_, nx_); }

    const std::vector<Vec3>& points_;
    double lo_x_ = 0.0, lo_y_ = 0.0, hi_x_ = 0.0, hi_y_ = 0.0, cell_ = 1.0;
    std::int64_t nx_ = 1, ny_ = 1;
    std::vector<std::size_t> first_;  // per cell, where its points start in order_
    std::vector<std::size_t> order_;  // point indices by cell
};

// How many pieces match_ring walks a ring in.
double ring_pieces(const Ring& ring, double cell) {
    const double middle = std::max(0.0, 0.5 * (ring.inner + ring.outer));
    return std::clamp(std::ceil(2.0 * 3.14159265358979323846 * middle / cell), 8.0, 1.0e7);
}

// The known points the ring holds: the ring is walked in pieces about a
// cell long, each piece's box grown to hold its part of the ring, and the
// points near the arc's stored points are looked at too.
template <typename Take>
void match_ring(const Ring& ring, double margin, const EndPointGrid& grid, Take&& take) {
    const double middle = std::max(0.0, 0.5 * (ring.inner + ring.outer));
    const double half = 0.5 * (ring.outer - std::max(0.0, ring.inner));
    const double turn = 2.0 * 3.14159265358979323846;
    const double pieces = ring_pieces(ring, grid.cell_size());
    const double step = turn / pieces;
    // How far a piece of the circle bulges from its chord.
    const double bulge = middle * (1.0 - std::cos(0.5 * step));
    const double grow = half + bulge + 1e-9 * (1.0 + middle);
    const auto visit = [&](const Bounds& box) {
        grid.inside(box, [&](std::size_t at) {
            if (ring.holds(grid.point(at), margin)) take(at);
        });
    };
    const auto count = static_cast<std::int64_t>(pieces);
    for (std::int64_t k = 0; k < count; ++k) {
        const double a0 = step * static_cast<double>(k), a1 = step * static_cast<double>(k + 1);
        Bounds piece;
        piece.add(ring.cx + middle * std::cos(a0), ring.cy + middle * std::sin(a0));
        piece.add(ring.cx + middle * std::cos(a1), ring.cy + middle * std::sin(a1));
        visit(Bounds{piece.lo_x - grow, piece.lo_y - grow, piece.hi_x + grow, piece.hi_y + grow});
    }
    for (const Vec3& q : ring.points) visit(Bounds{q.x - margin, q.y - margin, q.x + margin, q.y + margin});
}

// The known points by their distance from one centre, for the rings about
// it: a ring takes the points whose distance lies within it, and those
// near its stored points, which are what match_ring takes. It is made for
// a centre once walking its rings has cost as much as making it, so that
// many rings about one centre (concentric arcs) cost a search each, and a
// centre of few rings costs no more than the walk. Centres that differ by
// rounding (arcs about one point whose centres were computed apart) share
// one list, made about the first of them: a ring about a centre c that lies
// e from it finds its points among those whose distance from the first
// lies within the ring widened by e, and keeps those whose own distance
// from c lies within the ring, the test the list of c itself would make.
class CentreDistances {
public:
    explicit CentreDistances(double near) : near_(near > 0.0 ? near : 1e-9) {}

    template <typename Take>
    bool match(const Ring& ring, double margin, const EndPointGrid& grid, const std::vector<Vec3>& points,
               Take&& take) {
        // A ring reaching inside its centre is walked only as far as its
        // pieces reach: it is left to the walk.
        if (!(ring.inner >= 0.0)) return false;
        const double kx = std::floor(ring.cx / near_);
        const double ky = std::floor(ring.cy / near_);
        if (!std::isfinite(kx) || !std::isfinite(ky)) return false;
        Centre& centre = centres_[{kx, ky}];
        if (centre.by_distance.empty() && centre.walked < static_cast<double>(points.size())) {
            centre.walked += ring_pieces(ring, grid.cell_size());
            return false;
        }
        if (centre.by_distance.empty()) {
            centre.x = ring.cx;
            centre.y = ring.cy;
            centre.by_distance.reserve(points.size());
            for (std::size_t at = 0; at < points.size(); ++at)
                centre.by_distance.emplace_back(std::hypot(points[at].x - centre.x, points[at].y - centre.y), at);
            std::sort(centre.by_distance.begin(), centre.by_distance.end());
        }
        const auto& list = centre.by_distance;
        if (ring.cx == centre.x && ring.cy == centre.y) {
            auto p = std::lower_bound(list.begin(), list.end(), std::make_pair(ring.inner, std::size_t{0}));
            for (; p != list.end() && p->first <= ring.outer; ++p) take(p->second);
        } else {
            const double offset = std::hypot(ring.cx - centre.x, ring.cy - centre.y);
            const double slack = offset + 1e-9 * (1.0 + ring.outer + offset);
            auto p = std::lower_bound(list.begin(), list.end(), std::make_pair(ring.inner - slack, std::size_t{0}));
            for (; p != list.end() && p->first <= ring.outer + slack; ++p) {
                const Vec3& q = points[p->second];
                const double d = std::hypot(q.x - ring.cx, q.y - ring.cy);
                if (d >= ring.inner && d <= ring.outer) take(p->second);
            }
        }
        for (const Vec3& q : ring.points) {
            grid.inside(Bounds{q.x - margin, q.y - margin, q.x + margin, q.y + margin}, [&](std::size_t at) {
                if (ring.holds(grid.point(at), margin)) take(at);
            });
        }
        return true;
    }

private:
    struct Centre {
        double walked = 0.0;      // pieces walked of its rings so far
        double x = 0.0, y = 0.0;  // the centre the list was made about
        std::vector<std::pair<double, std::size_t>> by_distance;
    };
    double near_;
    std::map<std::pair<double, double>, Centre> centres_;
};

}  // namespace

namespace {

// A long line cut into pieces about a grid cell long; a known point belongs
// to the line when it lies within `grow` of a piece, inside the piece's box
// grown by as much.
class SteppedLine {
public:
    SteppedLine(const LineValue& segment, double t0, double t1, double cell, double margin)
        : ax_(segment.point.x),
          ay_(segment.point.y),
          dx_(segment.direction.x),
          dy_(segment.direction.y),
          t0_(t0),
          t1_(t1) {
        const double length = (t1 - t0) * std::hypot(dx_, dy_);
        pieces_ = std::max(1.0, std::ceil(length / cell));
        count_ = static_cast<std::int64_t>(pieces_);
        // The margin, and a little more for the rounding of the cut.
        grow_ = margin + 1e-9 * (1.0 + std::fabs(ax_) + std::fabs(ay_) + std::fabs(dx_) + std::fabs(dy_));
    }

    std::int64_t count() const { return count_; }
    double grow() const { return grow_; }

    struct Piece {
        double ux = 0.0, uy = 0.0, vx = 0.0, vy = 0.0;
        Bounds box;
    };
    Piece piece(std::int64_t k) const {
        const double s0 = t0_ + (t1_ - t0_) * static_cast<double>(k) / pieces_;
        const double s1 = k + 1 == count_ ? t1_ : t0_ + (t1_ - t0_) * static_cast<double>(k + 1) / pieces_;
        Piece p{ax_ + dx_ * s0, ay_ + dy_ * s0, ax_ + dx_ * s1, ay_ + dy_ * s1, {}};
        Bounds b;
        b.add(p.ux, p.uy);
        b.add(p.vx, p.vy);
        p.box = Bounds{b.lo_x - grow_, b.lo_y - grow_, b.hi_x + grow_, b.hi_y + grow_};
        return p;
    }
    bool piece_holds(const Piece& piece, const Vec3& q) const {
        const Bounds& b = piece.box;
        return q.x >= b.lo_x && q.x <= b.hi_x && q.y >= b.lo_y && q.y <= b.hi_y &&
               piece_distance(q, piece.ux, piece.uy, piece.vx, piece.vy) <= grow_;
    }

    // Whether some piece holds the point. Only the pieces about the point's
    // foot on the line can: a point within `grow` of a piece has its foot
    // within `grow` of the piece's span along the line.
    bool holds(const Vec3& q) const {
        std::int64_t first = 0, last = count_ - 1;
        const double length2 = dx_ * dx_ + dy_ * dy_;
        const double span = t1_ - t0_;
        if (count_ > 4 && length2 > 0.0 && span > 0.0) {
            const double foot = ((q.x - ax_) * dx_ + (q.y - ay_) * dy_) / length2;
            const double at = (foot - t0_) / span * pieces_;
            const double slack = grow_ / (std::sqrt(length2) * span) * pieces_;
            if (std::isfinite(at) && std::isfinite(slack)) {
                const double lo = std::floor(at - slack) - 2.0, hi = std::floor(at + slack) + 2.0;
                if (hi < 0.0 || lo > static_cast<double>(count_ - 1)) return false;
                first = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::max(lo, 0.0)));
                last = std::min<std::int64_t>(count_ - 1,
                                              static_cast<std::int64_t>(std::min(hi, static_cast<double>(count_))));
            }
        }
        for (std::int64_t k = first; k <= last; ++k)
            if (piece_holds(piece(k), q)) return true;
        return false;
    }

    // The whole cut part of the line.
    Piece whole() const { return Piece{ax_ + dx_ * t0_, ay_ + dy_ * t0_, ax_ + dx_ * t1_, ay_ + dy_ * t1_, {}}; }

private:
    double ax_, ay_, dx_, dy_, t0_, t1_;
    double pieces_ = 1.0, grow_ = 0.0;
    std::int64_t count_ = 1;
};

// The known points in a tree of boxes (halved along the longer side at the
// median), so that a line finds the points near it by the boxes it passes
// close by, however many empty cells it crosses.
class PointTree {
public:
    explicit PointTree(const std::vector<Vec3>& points) : points_(points), order_(points.size()) {
        for (std::size_t k = 0; k < order_.size(); ++k) order_[k] = k;
        if (!order_.empty()) split(0, order_.size());
    }

    // Every point whose box, grown by `reach`, the segment from u to v
    // meets (every point within `reach` of it among them), in no set order.
    template <typename Visit>
    void near_segment(double ux, double uy, double vx, double vy, double reach, Visit&& visit) const {
        if (nodes_.empty()) return;
        std::vector<std::int32_t> stack{0};
        while (!stack.empty()) {
            const Node& node = nodes_[static_cast<std::size_t>(stack.back())];
            stack.pop_back();
            const Bounds& b = node.box;
            const Bounds grown{b.lo_x - reach, b.lo_y - reach, b.hi_x + reach, b.hi_y + reach};
            double t0 = 0.0, t1 = 1.0;
            if (!clip_to_box(ux, uy, vx - ux, vy - uy, grown, t0, t1)) continue;
            if (node.left >= 0) {
                stack.push_back(node.left);
                stack.push_back(node.right);
                continue;
            }
            for (std::size_t at = node.begin; at < node.end; ++at) visit(order_[at]);
        }
    }

private:
    static constexpr std::size_t kLeafSize = 8;
    struct Node {
        Bounds box;
        std::size_t begin = 0, end = 0;
        std::int32_t left = -1, right = -1;
    };

    std::int32_t split(std::size_t begin, std::size_t end) {
        const auto at = static_cast<std::int32_t>(nodes_.size());
        nodes_.emplace_back();
        Node node;
        node.begin = begin;
        node.end = end;
        for (std::size_t k = begin; k < end; ++k) node.box.add(points_[order_[k]]);
        const bool along_x = node.box.hi_x - node.box.lo_x >= node.box.hi_y - node.box.lo_y;
        if (end - begin > kLeafSize) {
            const std::size_t mid = begin + (end - begin) / 2;
            const auto first = order_.begin();
            std::nth_element(first + static_cast<std::ptrdiff_t>(begin), first + static_cast<std::ptrdiff_t>(mid),
                             first + static_cast<std::ptrdiff_t>(end), [&](std::size_t a, std::size_t b) {
                                 return along_x ? points_[a].x < points_[b].x : points_[a].y < points_[b].y;
                             });
            node.left = split(begin, mid);
            node.right = split(mid, end);
        }
        nodes_[static_cast<std::size_t>(at)] = node;
        return at;
    }

    const std::vector<Vec3>& points_;
    std::vector<std::size_t> order_;
    std::vector<Node> nodes_;
};

}  // namespace

void CurveBoxes::match_long_curves(std::span<const Vec3> known, double margin, LongLineMatch match) {
    for (const Vec3& p : known)
        if (finite(p.x) && finite(p.y)) known_.push_back(p);
    std::sort(known_.begin(), known_.end(), xyz_less);
    known_.erase(std::unique(known_.begin(), known_.end(),
                             [](const Vec3& a, const Vec3& b) { return !xyz_less(a, b) && !xyz_less(b, a); }),
                 known_.end());
    known_lines_.assign(known_.size(), {});
    if (known_.empty()) return;
    Bounds bounds;
    for (const Vec3& p : known_) bounds.add(p);
    const EndPointGrid grid(known_, bounds, margin);
    std::optional<PointTree> tree;
    if (match == LongLineMatch::by_tree) tree.emplace(known_);
    // A segment point within the margin of a known point lies inside the
    // known points' bounds grown by the margin: only that part is cut.
    const Bounds reach{bounds.lo_x - margin, bounds.lo_y - margin, bounds.hi_x + margin, bounds.hi_y + margin};
    const auto take = [&](std::size_t at, std::int32_t i) {
        std::vector<std::int32_t>& curves = known_lines_[at];
        if (curves.empty() || curves.back() != i) curves.push_back(i);
    };
    std::vector<std::size_t> found;
    CentreDistances centres(margin);
    for (const std::int32_t i : long_curves_) {
        if (const std::optional<Ring> ring = arc_ring(*entity_record(i), margin)) {
            const auto take_i = [&](std::size_t at) { take(at, i); };
            if (match == LongLineMatch::by_tree && centres.match(*ring, margin, grid, known_, take_i)) continue;
            match_ring(*ring, margin, grid, take_i);
            continue;
        }
        ObjectRef key = entity_record(i)->object;
        LineValue segment{};
        get_line(&key, &segment);
        double t0 = 0.0, t1 = 1.0;
        if (!clip_to_box(segment.point.x, segment.point.y, segment.direction.x, segment.direction.y, reach, t0, t1))
            continue;
        const SteppedLine line(segment, t0, t1, grid.cell_size(), margin);
        if (tree) {
            // Every point a piece holds lies within `grow` of the whole cut
            // part, give or take the rounding of the cut: the tree is asked
            // with room to spare and each point found is tried on the pieces
            // about it, in the points' order as the steps take them.
            const SteppedLine::Piece whole = line.whole();
            const double scale = 1.0 + std::fabs(segment.point.x) + std::fabs(segment.point.y) +
                                 std::fabs(segment.direction.x) + std::fabs(segment.direction.y);
            const double room = line.grow() * (1.0 + 1e-6) + 1e-6 * scale;
            found.clear();
            tree->near_segment(whole.ux, whole.uy, whole.vx, whole.vy, room,
                               [&](std::size_t at) { found.push_back(at); });
            std::sort(found.begin(), found.end());
            for (const std::size_t at : found)
                if (line.holds(known_[at])) take(at, i);
            continue;
        }
        for (std::int64_t k = 0; k < line.count(); ++k) {
            const SteppedLine::Piece piece = line.piece(k);
            grid.inside(piece.box, [&](std::size_t at) {
                if (piece_distance(known_[at], piece.ux, piece.uy, piece.vx, piece.vy) <= line.grow()) take(at, i);
            });
        }
    }
}

const std::vector<std::int32_t>* CurveBoxes::long_curves_near(const Vec3& p) const {
    const auto it = std::lower_bound(known_.begin(), known_.end(), p, xyz_less);
    if (it == known_.end() || xyz_less(p, *it)) return nullptr;
    return &known_lines_[static_cast<std::size_t>(it - known_.begin())];
}

std::vector<std::int32_t> CurveBoxes::near(std::span<const Vec3> points, std::int32_t last_index) const {
    std::vector<std::int32_t> out(always_);
    for (const Vec3& p : points) {
        if (!finite(p.x) || !finite(p.y)) {
            // No box can answer for such a point: every curve is asked.
            out.clear();
            for (std::int32_t i = 1; i <= last_index; ++i) out.push_back(i);
            return out;
        }
        const std::int64_t key = cell_key(cell_of(p.x, origin_x_), cell_of(p.y, origin_y_));
        auto it = std::lower_bound(cells_.begin(), cells_.end(), std::make_pair(key, std::int32_t{0}));
        for (; it != cells_.end() && it->first == key; ++it) {
            const Box& b = boxes_[it->second];
            if (!(p.x >= b.lo_x && p.x <= b.hi_x && p.y >= b.lo_y && p.y <= b.hi_y)) continue;
            if (b.ring >= 0 && !rings_[static_cast<std::size_t>(b.ring)].holds(p, margin_)) continue;
            out.push_back(it->second);
        }
        if (long_curves_.empty()) continue;
        const std::vector<std::int32_t>* lines = long_curves_near(p);
        if (lines == nullptr) lines = &long_curves_;
        out.insert(out.end(), lines->begin(), lines->end());
    }
    for (std::int32_t i = built_count_ + 1; i <= last_index; ++i) out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace kv
