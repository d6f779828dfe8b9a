#include "commands/loading/not_to_scale_marks.h"

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kArcSite = 409;
constexpr std::int32_t kLineSite = 408;

bool not_to_dim(const EntityRecord& r) { return (r.flags & ENTITY_NOT_TO_DIMENSION) != 0; }
bool is_set(ObjectRef ref) { return ref.serial > 0; }

bool differs(Vec3 a, Vec3 b) { return points_equal_tol(a, b, geometry_tolerances().lo_length) == 0; }

// An arc whose ends, or a circle or ellipse whose centre, moved away from
// the points read.
bool curve_moved(const EntityRecord& r) {
    if (r.point_block == nullptr) return false;
    const ArcRecord arc = eval_circle(r.object);
    if (r.kind == EntityKind::ARC) return differs(arc.start, r.point_block[2]) || differs(arc.end, r.point_block[3]);
    return differs(arc.centre, r.point_block[1]);
}

// A line whose defining points moved away from the ends read (or, for a
// record without them, from the points' saved positions).
bool line_moved(const EntityRecord& r) {
    ObjectRef a{};
    ObjectRef b{};
    if (line_defining_members(r.object, &a, &b) != 1 || !is_set(a) || !is_set(b)) return false;
    Vec3 end_a{};
    Vec3 end_b{};
    if (r.point_block != nullptr) {
        end_a = r.point_block[1];
        end_b = r.point_block[2];
    } else {
        get_saved_point(&a, &end_a);
        get_saved_point(&b, &end_b);
    }
    return differs(eval_point(a), end_a) || differs(eval_point(b), end_b);
}

}  // namespace

void clean_set_dimensions_not_to_dim() {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r == nullptr || not_to_dim(*r)) continue;
        switch (entity_kind(i)) {
            case EntityKind::ARC:
            case EntityKind::CIRCLE:
            case EntityKind::ELLIPSE:
                if (curve_moved(*r)) set_entity_not_to_dim(kArcSite, i, 1);
                break;
            case EntityKind::LINE:
            case EntityKind::X_LINE:
            case EntityKind::RAY_LINE:
                if (line_moved(*r)) set_entity_not_to_dim(kLineSite, i, 1);
                break;
            default: break;
        }
    }
}

}  // namespace kv
