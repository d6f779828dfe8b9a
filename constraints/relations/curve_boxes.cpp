#include "constraints/relations/curve_boxes.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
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

}  // namespace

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

void CurveBoxes::build(double margin) {
    built_count_ = entity_count();
    boxes_.assign(static_cast<std::size_t>(built_count_) + 1, Box{});
    boxed_.assign(static_cast<std::size_t>(built_count_) + 1, false);
    cells_.clear();
    always_.clear();
    Bounds all;
    std::int64_t boxed = 0;
    for (std::int32_t i = 1; i <= built_count_; ++i) {
        const EntityRecord* r = entity_record(i);
        if (r == nullptr || !(is_line_kind(r->kind) || is_arc_kind(r->kind))) continue;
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
            always_.push_back(i);
            continue;
        }
        for (std::int64_t cx = x0; cx <= x1; ++cx)
            for (std::int64_t cy = y0; cy <= y1; ++cy) cells_.emplace_back(cell_key(cx, cy), i);
    }
    std::sort(cells_.begin(), cells_.end());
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
            if (p.x >= b.lo_x && p.x <= b.hi_x && p.y >= b.lo_y && p.y <= b.hi_y) out.push_back(it->second);
        }
    }
    for (std::int32_t i = built_count_ + 1; i <= last_index; ++i) out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace kv
