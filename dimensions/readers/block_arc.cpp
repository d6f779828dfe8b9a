// An ARC of a dimension's block: the group walk and the record through the
// points at the start, middle and end angles.
#include "dimensions/readers/block_arc.h"

#include <cmath>
#include <optional>

#include "drawing/readers/entity_groups.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_access/coordinates.h"
#include "foundation/runtime/break_gates.h"

namespace kv {
namespace {

constexpr SiteId kArcGroupGate = 3171;
// The colour code of the circle shown for an arc of radius 0.
constexpr std::int32_t kZeroRadiusColour = -3;

struct BlockArcGroups {
    Vec3 centre{};
    double radius = 0.0;
    double start = 0.0;  // degrees
    double end = 360.0;  // degrees
    Vec3 extrusion{0.0, 0.0, 1.0};
};

// The point at the angle (degrees) of the circle about the centre in the
// extrusion's system.
Vec3 circle_point(const BlockArcGroups& arc, Vec3 x, Vec3 y, double degrees) {
    const double a = degrees * kRadiansPerDegree;
    return vec_add(arc.centre, vec_add(vec_scale(x, arc.radius * std::cos(a)), vec_scale(y, arc.radius * std::sin(a))));
}

ArcRecord arc_of(const BlockArcGroups& arc) {
    const Vec3 normal = vec_normalize(arc.extrusion);
    if (arc.radius == 0.0) {
        const ArcRecord marker = arc_from_circle(arc.centre, normal, 1.0);
        set_draw_colour(kZeroRadiusColour);
        draw_arc(marker);
        return marker;
    }
    if (arc.radius < 0.0) return arc_default();
    if (std::fabs(arc.start - arc.end) == 360.0) return arc_from_circle(arc.centre, normal, arc.radius);
    const double end = arc.start > arc.end ? arc.end + 360.0 : arc.end;
    const Vec3 x = arbitrary_x_axis(normal);
    const Vec3 y = vec_cross(normal, x);
    return arc_through_three_points(circle_point(arc, x, y, arc.start),
                                    circle_point(arc, x, y, (arc.start + end) / 2.0), circle_point(arc, x, y, end));
}

}  // namespace

ArcRecord read_block_arc(const ads_name entity, const resbuf* list, std::int32_t& colour) {
    colour = -1;
    BlockArcGroups arc;
    for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        switch (item->restype) {
            case 10:
                if (const auto p = group_point(*item)) arc.centre = entity_point_to_world(entity, *p).value_or(*p);
                break;
            case 40:
                if (const auto r = group_real(*item)) arc.radius = *r;
                break;
            case 50:
                if (const auto a = group_real(*item)) arc.start = *a * kDegreesPerRadian;
                break;
            case 51:
                if (const auto a = group_real(*item)) arc.end = *a * kDegreesPerRadian;
                break;
            case 62:
                if (const auto c = group_short(*item)) colour = *c;
                break;
            case 210:
                // A zero extrusion has no system: the world's stands.
                if (const auto n = group_point(*item); n && vec_length(*n) > 0.0) arc.extrusion = *n;
                break;
            default: break;
        }
        if (check_loop_break(kArcGroupGate)) break;
    }
    return arc_of(arc);
}

}  // namespace kv
