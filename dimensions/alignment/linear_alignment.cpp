// Alignment of linear dimensions: rows of dimensions that share one
// dimension line get one common base plane and their distance from it, so
// that the write-back keeps the row a row.
#include "dimensions/alignment/linear_alignment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "dimensions/linear/bottom_planes.h"
#include "dimensions/styles/dimension_variables.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_chains.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// One gate serves all loops of the alignment, so a break seen in an inner loop is asked for again
// by the loops around it.
constexpr SiteId kGate = 3405;

// Accepts 0 and 1, alone or with 128 added; a value with any other bit set is not linear here.
bool linear_type(std::int32_t t) { return t == 0 || t == 1 || t == 128 || t == 129; }
bool is_type(ObjectRef ref, ModelType type) { return object_type(ref) == type; }

// A linear dimension with a value item: only these stand in rows.
bool row_candidate(const EntityRecord& r) {
    // The kind is tested first, so the dimension fields are read only from dimension records.
    return r.kind == EntityKind::DIMENSION && linear_type(r.dimension().dimension_type) &&
           is_type(r.object, ModelType::DIMENSION);
}

// No tolerance is used and the sense counts: lengths are normalized away, but +Z and -Z are
// different.
bool exactly_equal(Vec3 a, Vec3 b) {
    const Vec3 u = vec_normalize(a);
    const Vec3 v = vec_normalize(b);
    return u.x == v.x && u.y == v.y && u.z == v.z;
}

double distance_from(Vec3 p, const PlaneValue& plane) { return signed_plane_distance(p, plane.point, plane.direction); }

}  // namespace

// Only the direction of the line is used. The first matching member wins, and plane is left as it
// was when the result is 0.
int point_plane_with_normal(const Axis& line, ObjectRef point, ObjectRef* plane) {
    if (!is_type(point, ModelType::POINT)) return 0;
    const std::int32_t n = member_count(point);
    for (std::int32_t i = 1; i <= n; ++i) {
        const ObjectRef m = get_member_ref(i, point);
        if (is_type(m, ModelType::PLANE) && exactly_equal(eval_plane(m).direction, line.direction)) {
            *plane = m;
            return 1;
        }
    }
    return 0;
}

// A plane placed by a distance from a point is replaced by the parent of that point's member plane
// with the same normal. When a condition fails, the given plane comes back, so the caller can use
// the result without a test.
ObjectRef refine_bottom_plane(int /*which*/, std::int32_t /*index*/, ObjectRef plane) {
    const ObjectRef item = plane_dimension_value(plane);
    if (!is_type(item, ModelType::DIMENSION) || get_dimension_value_tag(item) != 0) return plane;
    if (object_construction(item) != VALUE_POINT_PLANE) return plane;
    const ObjectRef point = get_member_ref(2, item);
    ObjectRef member{};
    if (point_plane_with_normal(eval_plane(plane), point, &member) != 1) return plane;
    return follow_plane_chain(CHAIN_PARENT, member);
}

void pick_group_bottom(int which, std::int32_t index, Vec3 reference, GroupBase* best) {
    const EntityRecord& r = *entity_record(index);
    ObjectRef x = which == 1 ? r.dimension().bottom_plane_1 : r.dimension().bottom_plane_2;
    const ObjectRef pt = which == 1 ? r.dimension().point_1 : r.dimension().point_2;
    // Only the direction matters below: that of the recorded bottom plane, or of the extension
    // line when there is no plane.
    Axis line = is_type(x, ModelType::PLANE) ? eval_plane(x) : extension_line(which, index);
    if (is_type(pt, ModelType::POINT)) {
        ObjectRef found{};
        if (point_plane_with_normal(line, pt, &found) == 1) {
            x = found;
        } else {
            ObjectRef s[3]{};
            point_surfaces(pt, &s[0], &s[1], &s[2]);
            for (const ObjectRef& surface : s) {
                // Only the first cylinder among the surfaces is tried; the break ends the search
                // even when its centre has no plane with this normal.
                if (!is_type(surface, ModelType::CYLINDER)) continue;
                const ObjectRef centre = cylinder_centre_point(surface);
                if (point_plane_with_normal(line, centre, &found) == 1) x = follow_plane_chain(CHAIN_PARENT, found);
                break;
            }
        }
        // The second try uses the extension line's own direction, which may differ from the bottom
        // plane's. A match here overrides what was found above.
        line = extension_line(which, index);
        if (point_plane_with_normal(line, pt, &found) == 1) x = found;
    }
    if (is_type(x, ModelType::PLANE)) x = refine_bottom_plane(which, index, x);
    if (!is_type(x, ModelType::PLANE)) return;
    const double e = distance_from(reference, eval_plane(x));
    // The smallest distance wins whatever its sign, and a tie keeps the earlier plane. After 12, a
    // distance of -8 replaces it, and a later 8 does not. The sign is kept in the offset.
    if (best->plane.serial != 0 && std::fabs(e) >= std::fabs(best->offset)) return;
    best->plane = x;
    best->point = pt;
    best->offset = e;
}

void align_dimension_group(const std::vector<std::int32_t>& members) {
    if (members.empty()) return;
    GroupBase best;
    // All distances are measured from the first member's first point, so the whole row gets one
    // offset. That record must have a point block, which align_linear_dimensions_with checks
    // before it starts a row.
    const Vec3 reference = entity_record(members.front())->point_block[0];
    for (const std::int32_t m : members) {
        if (check_loop_break(kGate) != 0) return;
        pick_group_bottom(1, m, reference, &best);
        pick_group_bottom(2, m, reference, &best);
    }
    // Writing waits until every member has been searched, because the last one may still supply
    // the nearest plane. A break during the search therefore leaves the row unwritten.
    for (const std::int32_t m : members) {
        if (check_loop_break(kGate) != 0) return;
        DimensionFields& d = entity_record(m)->dimension();
        d.align_offset = best.offset;
        d.align_plane = best.plane;
    }
    if (is_type(best.point, ModelType::POINT) && best.plane.serial != 0 && find_member(best.point, best.plane) == 0)
        reorder_plane_dependency(best.plane, best.point);
}

namespace {

// Row starts sharing one dimension-line direction are this many or more:
// their members are then found through the candidates sorted by their place
// along it; a direction of fewer starts is walked record by record.
constexpr std::size_t kIndexedDirection = 16;

using DirectionKey = std::array<double, 3>;

// Directions are compared exactly. Starts whose normals differ in the last digit are counted
// apart, which can only send them to the full walk, not change their rows.
DirectionKey key_of(Vec3 n) { return {n.x, n.y, n.z}; }

// The row candidates that have a point block, by their place along the
// dimension-line directions of the row starts.
class RowIndex {
public:
    RowIndex() {
        const std::int32_t count = entity_count();
        std::map<DirectionKey, std::size_t> starts;
        for (std::int32_t i = 1; i <= count; ++i) {
            const EntityRecord& r = *entity_record(i);
            if (!row_candidate(r) || r.point_block == nullptr) continue;
            candidates_.push_back(i);
            const Vec3 p = r.point_block[0];
            const double far = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
            // An infinite coordinate is kept out of the reach, as it would make every search
            // window infinite.
            if (std::isfinite(far)) reach_ = std::max(reach_, far);
            // Every candidate counts as a possible start, since the rows are not yet known.
            ++starts[key_of(extension_line(1, i).direction)];
        }
        for (const auto& [key, n] : starts) {
            // Only an empty list is entered here; near fills it when the direction is first asked
            // for.
            if (n >= kIndexedDirection) sorted_[key];
        }
    }

    // The later candidates whose first point lies within the tolerance of
    // the plane (point, normal n), in table order, plus some beyond it; or
    // false when the direction is not indexed.
    bool near(std::int32_t after, Vec3 point, Vec3 n, double tolerance, std::vector<std::int32_t>* out) {
        const auto found = sorted_.find(key_of(n));
        if (found == sorted_.end()) return false;
        std::vector<std::pair<double, std::int32_t>>& places = found->second;
        if (places.empty()) {
            // A place that is not finite is at no finite distance: never in a row.
            for (const std::int32_t c : candidates_) {
                const double place = vec_dot(entity_record(c)->point_block[0], n);
                if (std::isfinite(place)) places.emplace_back(place, c);
            }
            std::sort(places.begin(), places.end());
        }
        // A window wider than the tolerance by more than any rounding of
        // the distance, which is then tested exactly.
        const double scale = 3.0 * (reach_ + std::fabs(point.x) + std::fabs(point.y) + std::fabs(point.z)) *
                             (std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z));
        // With a reach of 1000, a point at (100, 0, 0), a normal along X and a tolerance of 0.06,
        // the scale is 3300 and the window about 0.0600033.
        const double window = std::max(tolerance, 0.0) + 1e-9 * (scale + 1.0);
        const double at = vec_dot(point, n);
        out->clear();
        // Record numbers start at 1, so the 0 sorts before every record at the same place and none
        // on the lower edge is missed.
        for (auto it = std::lower_bound(places.begin(), places.end(), std::make_pair(at - window, 0));
             it != places.end() && it->first <= at + window; ++it) {
            if (it->second > after) out->push_back(it->second);
        }
        // Places come sorted along the direction; table order is restored so that rows form, and
        // ties between planes fall, as in the full walk.
        std::sort(out->begin(), out->end());
        return true;
    }

private:
    // Candidates are listed without regard to the visited marks, so near can return records that
    // already stand in a row; the caller tests for that.
    std::vector<std::int32_t> candidates_;
    double reach_ = 0.0;
    std::map<DirectionKey, std::vector<std::pair<double, std::int32_t>>> sorted_;
};

}  // namespace

void align_linear_dimensions() { align_linear_dimensions_with(RowSearch::Indexed); }

void align_linear_dimensions_with(RowSearch search) {
    // The visited marks are shared by all objects. Here they mean that a dimension already has its
    // row, so they are cleared before use and again at the end.
    set_all_visited(0);
    if (check_loop_break(kGate) != 0) return;
    const double sine = geometry_tolerances().angle_sine;
    const std::int32_t count = entity_count();
    std::optional<RowIndex> index;
    if (search == RowSearch::Indexed) index.emplace();
    std::vector<std::int32_t> later;
    for (std::int32_t i = 1; i <= count; ++i) {
        const EntityRecord& first = *entity_record(i);
        if (!row_candidate(first) || first.point_block == nullptr || is_object_visited(first.object) == 1) continue;
        std::vector<std::int32_t> row{i};
        set_object_visited(first.object, 1);
        const PlaneValue pa = eval_plane(first.surface_1);
        const PlaneValue line_plane{first.point_block[0], extension_line(1, i).direction};
        const double arrow = dimension_dimasz(i);
        const double scale = dimension_dimscale(i);
        // A third of the scaled arrow size: an arrow of 0.18 at scale 2 gives 0.12. The length
        // tolerance is the floor when either is zero.
        const double tolerance =
            std::max(std::fabs(scale * arrow) * 0.3333333333333333, geometry_tolerances().lo_length);
        if (!index || !index->near(i, line_plane.point, line_plane.direction, tolerance, &later)) {
            // near leaves the list untouched when it returns false, so the records of the previous
            // start must be dropped here.
            later.clear();
            for (std::int32_t j = i + 1; j <= count; ++j) later.push_back(j);
        }
        for (const std::int32_t j : later) {
            const EntityRecord& r = *entity_record(j);
            // Each record is compared with the row's start, not with the last member, so the
            // tolerance does not add up. With 0.12 allowed, places 0, 0.1 and 0.2 give a row of
            // two, and the third starts its own. These exact tests also drop the extra records
            // that near returns.
            if (row_candidate(r) && r.point_block != nullptr && dimension_dimasz(j) == arrow &&
                dimension_dimscale(j) == scale && is_object_visited(r.object) == 0 &&
                directions_parallel(eval_plane(r.surface_1).direction, pa.direction, sine) == 1 &&
                std::fabs(distance_from(r.point_block[0], line_plane)) <= tolerance) {
                row.push_back(j);
                // Marked at once, so that a later record with the same object cannot join again.
                set_object_visited(r.object, 1);
            }
            if (check_loop_break(kGate) != 0) break;
        }
        align_dimension_group(row);
        // Leaves the loop instead of returning, so that the visited marks are still cleared below.
        if (check_loop_break(kGate) != 0) break;
    }
    set_all_visited(0);
}

}  // namespace kv
