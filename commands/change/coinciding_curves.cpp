#include "commands/change/coinciding_curves.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "commands/changes/changed_entities.h"
#include "drawing/redundant/redundant_geometry.h"
#include "foundation/geometry/box_grid.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "model/entity_table.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"

namespace kv {
namespace {

double length_tol() { return geometry_tolerances().up_length; }

bool same_point(Vec3 a, Vec3 b) { return points_equal_tol(a, b, length_tol()) != 0; }

bool on_line(Vec3 p, const LineValue& l) { return point_on_segment_tol(p, l.point, l.direction, length_tol()) != 0; }

bool on_arc(Vec3 p, const ArcRecord& a) { return point_on_arc_tol(p, a, length_tol()) != 0; }

// An end of one curve on the other and not at one of the other's ends: the
// first goes on from there along the second.
template <class Curve, class On>
bool end_inside(Vec3 end, const Curve& other, Vec3 other_start, Vec3 other_end, On on) {
    return on(end, other) && !same_point(end, other_start) && !same_point(end, other_end);
}

// One curve's value as this change left it, or as it was loaded.
struct CurveValue {
    bool is_line = false;
    LineValue line{};
    ArcRecord arc{};
};

bool is_curve_kind(EntityKind kind) {
    return kind == EntityKind::LINE || kind == EntityKind::ARC || kind == EntityKind::CIRCLE;
}

std::optional<CurveValue> curve_value(std::int32_t index, bool saved) {
    const EntityRecord* r = entity_record(index);
    if (r == nullptr || !is_curve_kind(r->kind) || r->object.serial == 0) return std::nullopt;
    ObjectRef object = r->object;
    CurveValue v;
    v.is_line = r->kind == EntityKind::LINE;
    const int got = v.is_line ? (saved ? get_saved_line(&object, &v.line) : get_line(&object, &v.line))
                              : (saved ? get_saved_arc(&object, &v.arc) : get_arc(&object, &v.arc));
    if (got == 0) return std::nullopt;
    return v;
}

bool coincide(const CurveValue& a, const CurveValue& b) {
    if (a.is_line != b.is_line) return false;
    return a.is_line ? lines_coincide(a.line, b.line) : arcs_coincide(a.arc, b.arc);
}

bool same(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool same_value(const CurveValue& a, const CurveValue& b) {
    if (a.is_line) return same(a.line.point, b.line.point) && same(a.line.direction, b.line.direction);
    return same(a.arc.centre, b.arc.centre) && a.arc.radius1 == b.arc.radius1 && same(a.arc.start, b.arc.start) &&
           same(a.arc.end, b.arc.end);
}

// The box a curve is filed under, grown by the length tolerance: lines by
// their segment, arcs and circles by centre and radius (x, y and radius),
// so that curves of one circle share cells and concentric ones do not.
struct Box {
    Vec3 lo, hi;
};
Box box_of(const CurveValue& v) {
    const double t = 2.0 * length_tol();
    if (v.is_line) {
        const Vec3 a = v.line.point;
        const Vec3 b = vec_add(a, v.line.direction);
        return {{std::min(a.x, b.x) - t, std::min(a.y, b.y) - t, std::min(a.z, b.z) - t},
                {std::max(a.x, b.x) + t, std::max(a.y, b.y) + t, std::max(a.z, b.z) + t}};
    }
    const Vec3 c = v.arc.centre;
    return {{c.x - t, c.y - t, v.arc.radius1 - t}, {c.x + t, c.y + t, v.arc.radius1 + t}};
}

// Lines and arcs filed apart, each on a grid of its own.
class CurveGrid {
public:
    CurveGrid(double line_cell, double arc_cell) : lines_(line_cell), arcs_(arc_cell) {}

    void add(std::int32_t index, const CurveValue& v) {
        const Box b = box_of(v);
        (v.is_line ? lines_ : arcs_).insert(index, b.lo, b.hi);
    }
    std::vector<std::int32_t> near(const CurveValue& v) const {
        const Box b = box_of(v);
        return (v.is_line ? lines_ : arcs_).near(0, b.lo, b.hi);
    }

private:
    BoxGrid lines_;
    BoxGrid arcs_;
};

double arc_cell() { return std::max(8.0 * length_tol(), 1e-9); }

// The curves of the drawing by their loaded geometry, filed at the first
// check of a value change and kept from one value change to the next while
// the saved values of lines and arcs stand: entities added since are filed
// on their own, and any change to the saved values, or an entity table that
// shrank, files every curve again.
struct LoadedCurves {
    std::optional<CurveGrid> grid;
    std::uint64_t line_revision = 0;
    std::uint64_t arc_revision = 0;
    std::int32_t filed_count = 0;  // entities 1..filed_count are filed
};
LoadedCurves& loaded_curves() {
    static LoadedCurves state;
    return state;
}

bool filed_values_stand(const LoadedCurves& state) {
    const ValueTables& tables = value_tables();
    return state.grid && state.line_revision == tables.lines.saved_revision() &&
           state.arc_revision == tables.arcs.saved_revision() && state.filed_count <= entity_count();
}

const CurveGrid& loaded_grid() {
    LoadedCurves& state = loaded_curves();
    std::optional<CurveGrid>& grid = state.grid;
    if (filed_values_stand(state)) {
        for (std::int32_t i = state.filed_count + 1; i <= entity_count(); ++i)
            if (const std::optional<CurveValue> v = curve_value(i, true)) grid->add(i, *v);
        state.filed_count = entity_count();
        return *grid;
    }
    double total = 0.0;
    std::int32_t lines = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const std::optional<CurveValue> v = curve_value(i, true);
        if (!v || !v->is_line) continue;
        const double length = vec_length(v->line.direction);
        if (!std::isfinite(length)) continue;
        total += length;
        ++lines;
    }
    const double mean = lines > 0 ? total / lines : 1.0;
    grid.emplace(std::max(mean, 8.0 * length_tol()), arc_cell());
    for (std::int32_t i = 1; i <= entity_count(); ++i)
        if (const std::optional<CurveValue> v = curve_value(i, true)) grid->add(i, *v);
    state.line_revision = value_tables().lines.saved_revision();
    state.arc_revision = value_tables().arcs.saved_revision();
    state.filed_count = entity_count();
    return *grid;
}

struct Moved {
    std::int32_t index = 0;
    CurveValue now, loaded;
};

// The curves of the change list whose geometry differs from the loaded one.
std::vector<Moved> moved_curves() {
    std::vector<Moved> out;
    std::vector<std::int32_t> indices;
    const ChangedEntityState& state = changed_entity_state();
    if (state.all_entities_changed == 1) {
        for (std::int32_t i = 1; i <= entity_count(); ++i) indices.push_back(i);
    } else {
        indices = state.entities;
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (const std::int32_t i : indices) {
        const std::optional<CurveValue> now = curve_value(i, false);
        const std::optional<CurveValue> loaded = curve_value(i, true);
        if (!now || !loaded || same_value(*now, *loaded)) continue;
        out.push_back({i, *now, *loaded});
    }
    return out;
}

}  // namespace

bool lines_coincide(const LineValue& a, const LineValue& b) {
    const double t = length_tol();
    if (!(vec_length(a.direction) > t) || !(vec_length(b.direction) > t)) return false;
    if (directions_parallel(a.direction, b.direction, geometry_tolerances().angle_sine) == 0) return false;
    const Vec3 a0 = a.point, a1 = vec_add(a.point, a.direction);
    const Vec3 b0 = b.point, b1 = vec_add(b.point, b.direction);
    const Vec3 a_mid = vec_add(a0, vec_scale(a.direction, 0.5));
    const Vec3 b_mid = vec_add(b0, vec_scale(b.direction, 0.5));
    if (on_line(a_mid, b) || on_line(b_mid, a)) return true;
    return end_inside(a0, b, b0, b1, on_line) || end_inside(a1, b, b0, b1, on_line) ||
           end_inside(b0, a, a0, a1, on_line) || end_inside(b1, a, a0, a1, on_line);
}

bool arcs_coincide(const ArcRecord& a, const ArcRecord& b) {
    const double t = length_tol();
    if (!(a.radius1 > t) || !(b.radius1 > t) || same_circle(a, b) == 0) return false;
    if (arc_is_full_circle(a) || arc_is_full_circle(b)) return true;
    if (on_arc(a.mid, b) || on_arc(b.mid, a)) return true;
    return end_inside(a.start, b, b.start, b.end, on_arc) || end_inside(a.end, b, b.start, b.end, on_arc) ||
           end_inside(b.start, a, a.start, a.end, on_arc) || end_inside(b.end, a, a.start, a.end, on_arc);
}

CoincidingCurves find_coinciding_curves() {
    const std::vector<Moved> moved = moved_curves();
    if (moved.empty()) return {};
    const CurveGrid& loaded = loaded_grid();
    // The moved curve of an entity index (`moved` is in index order).
    const auto moved_at = [&moved](std::int32_t index) -> const Moved* {
        const auto it = std::lower_bound(moved.begin(), moved.end(), index,
                                         [](const Moved& m, std::int32_t i) { return m.index < i; });
        return it != moved.end() && it->index == index ? &*it : nullptr;
    };
    double total = 0.0;
    for (const Moved& m : moved)
        if (m.now.is_line && std::isfinite(vec_length(m.now.line.direction))) total += vec_length(m.now.line.direction);
    CurveGrid now(std::max(total / static_cast<double>(moved.size()), 8.0 * length_tol()), arc_cell());
    for (const Moved& m : moved) now.add(m.index, m.now);

    for (const Moved& m : moved) {
        // Curves that stay, where they were loaded.
        for (const std::int32_t o : loaded.near(m.now)) {
            if (o == m.index || moved_at(o) != nullptr) continue;
            const std::optional<CurveValue> there = curve_value(o, true);
            if (there && coincide(m.now, *there) && !coincide(m.loaded, *there)) return {m.index, o};
        }
        // Curves that moved too, where they went.
        for (const std::int32_t o : now.near(m.now)) {
            const Moved* other = moved_at(o);
            if (o == m.index || other == nullptr) continue;
            if (coincide(m.now, other->now) && !coincide(m.loaded, other->loaded)) return {m.index, o};
        }
    }
    return {};
}

int warn_of_coinciding_curves() {
    const CoincidingCurves found = find_coinciding_curves();
    if (found.moved == 0) return 0;
    record_warning(WARN_CURVES_COINCIDE, entity_record(found.moved)->object, 0.0);
    return 1;
}

void release_coinciding_curves() { loaded_curves() = LoadedCurves{}; }

}  // namespace kv
