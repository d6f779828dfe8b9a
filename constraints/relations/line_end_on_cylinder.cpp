#include "constraints/relations/line_end_on_cylinder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"

namespace kv {

namespace {

constexpr SiteId kLineGate = 3698;

// A corner of three planes that also lies on a cylinder.
bool is_corner_on_cylinder(ObjectRef point) {
    if (object_construction(point) != POINT_SURFACES || member_count(point) < 4) return false;
    for (std::int32_t i = 1; i <= 3; ++i)
        if (object_type(get_member(i, point)) != ModelType::PLANE) return false;
    return object_type(get_member(4, point)) == ModelType::CYLINDER;
}

std::vector<ObjectRef> corners_on_cylinders() {
    std::vector<ObjectRef> corners;
    std::int32_t cursor = 0;
    ObjectRef point;
    while (next_object_of_type(ModelType::POINT, &cursor, &point) == 1)
        if (is_corner_on_cylinder(point)) corners.push_back(point);
    return corners;
}

bool corner_on_plane(ObjectRef corner, ObjectRef end, const PlaneValue& plane) {
    if (find_member(corner, end) != 0) return false;
    return std::fabs(signed_plane_distance(stored_point(corner), plane.point, plane.direction)) <=
           geometry_tolerances().up_length;
}

// The corners by the planes they may lie on. A plane square to the drawing
// is a line in it: the corners near such a plane are those whose offset
// along its normal is near the plane's. Per normal met more than once, the
// corners' offsets along it are kept sorted, and a plane asks only the
// corners in its offset window, in the order of the corner list. Other
// planes, and a normal met the first time, ask every corner.
class CornerOffsets {
public:
    explicit CornerOffsets(const std::vector<ObjectRef>& corners) : corners_(corners) {
        for (const ObjectRef c : corners_) {
            const Vec3 p = stored_point(c);
            positions_.push_back(p);
            scale_ = std::max({scale_, std::fabs(p.x), std::fabs(p.y)});
        }
    }

    // The positions in the corner list of the corners that may lie on the
    // plane, ascending.
    std::vector<std::int32_t> candidates(const PlaneValue& plane) {
        Vec3 n = plane.direction;
        const bool square = n.z == 0.0 && std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(scale_) &&
                            std::isfinite(plane.point.x) && std::isfinite(plane.point.y);
        if (!square || !(std::fabs(n.x) > 0.0 || std::fabs(n.y) > 0.0)) return every();
        // The distance of a plane whose normal has a component of one reads
        // that coordinate alone.
        if (std::fabs(n.x) == 1.0)
            n = make_vec(1, 0, 0);
        else if (std::fabs(n.y) == 1.0)
            n = make_vec(0, 1, 0);
        if (n.x < 0.0 || (n.x == 0.0 && n.y < 0.0)) n = make_vec(-n.x, -n.y, 0);
        Group& group = groups_[{n.x, n.y}];
        if (++group.asked == 1) return every();
        if (group.sorted.empty()) {
            for (std::size_t i = 0; i < positions_.size(); ++i)
                group.sorted.emplace_back(offset(n, positions_[i]), static_cast<std::int32_t>(i));
            std::sort(group.sorted.begin(), group.sorted.end());
        }
        const double length = std::hypot(n.x, n.y);
        const double at = offset(n, plane.point);
        const double reach = std::max(geometry_tolerances().up_length, kDotSnap) * std::max(1.0, 1.0 / length) +
                             1e-9 * length * (1.0 + scale_ + std::fabs(plane.point.x) + std::fabs(plane.point.y));
        auto it =
            std::lower_bound(group.sorted.begin(), group.sorted.end(), std::make_pair(at - reach, std::int32_t{-1}));
        std::vector<std::int32_t> out;
        for (; it != group.sorted.end() && it->first <= at + reach; ++it) out.push_back(it->second);
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    struct Group {
        std::int32_t asked = 0;
        std::vector<std::pair<double, std::int32_t>> sorted;
    };
    static double offset(Vec3 n, Vec3 p) { return n.x * p.x + n.y * p.y; }
    std::vector<std::int32_t> every() const {
        std::vector<std::int32_t> out(corners_.size());
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int32_t>(i);
        return out;
    }

    const std::vector<ObjectRef>& corners_;
    std::vector<Vec3> positions_;
    double scale_ = 0.0;
    std::map<std::pair<double, double>, Group> groups_;
};

// The line's free end plane made to pass through the first corner it holds:
// 1 when it was. Without an offset index every corner is asked.
int tie_to_first_corner(ObjectRef line, const std::vector<ObjectRef>& corners, CornerOffsets* offsets) {
    ObjectRef end, other;
    get_end_members(line, &end, &other);
    if (object_type(end) != ModelType::PLANE || is_origin_plane(end) != 0 || is_object_defined(end) != 0) return 0;
    const PlaneValue plane = stored_plane(end);
    if (offsets == nullptr) {
        for (const ObjectRef corner : corners) {
            if (!corner_on_plane(corner, end, plane)) continue;
            define_plane_through_point(end, corner);
            return 1;
        }
        return 0;
    }
    for (const std::int32_t i : offsets->candidates(plane)) {
        const ObjectRef corner = corners[static_cast<std::size_t>(i)];
        if (!corner_on_plane(corner, end, plane)) continue;
        define_plane_through_point(end, corner);
        return 1;
    }
    return 0;
}

}  // namespace

std::int32_t constrain_line_end_on_cylinder(CornerSearch search) {
    const std::vector<ObjectRef> corners = corners_on_cylinders();
    if (corners.empty()) return 0;
    CornerOffsets offsets(corners);
    CornerOffsets* index = search == CornerSearch::ByOffset ? &offsets : nullptr;
    std::int32_t count = 0;
    if (check_loop_break(kLineGate) != 0) return 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r != nullptr && r->kind == EntityKind::LINE) count += tie_to_first_corner(r->object, corners, index);
        if (check_loop_break(kLineGate) != 0) break;
    }
    return count;
}

}  // namespace kv
