// The points of an angular dimension for its writer, and the points of any
// dimension as the drawing holds them.
#include "dimensions/angular/angular_points.h"

#include <cmath>
#include <initializer_list>

#include "ads.h"
#include "dimensions/angular/angular_dimensions.h"
#include "dimensions/points/definition_points.h"
#include "drawing/write/write_state.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/host_layer/ads_tools.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kAngularSite = 107;
constexpr std::int32_t kReadSite = 3105;
constexpr std::int32_t kListSite = 85;

// Below this |cos| of the new angle the leg's new length is not computed
// through its tangent (90 and 270 degrees).
constexpr double kTinyCosine = 1e-9;

// The list holds types 0 to 6 and 70 (6 + 64), and each of them again with 128 added: 133 is 5 +
// 128 and 198 is 70 + 128.
bool known_type(std::int32_t t) {
    for (const std::int32_t k : {0, 1, 128, 129, 2, 130, 5, 133, 3, 131, 4, 132, 6, 70, 134, 198})
        if (t == k) return true;
    return false;
}

bool is_point(ObjectRef ref) { return object_type(ref) == ModelType::POINT; }

// The result lies at distance s from v on the ray through p, so p gives only the direction and its
// own distance from v is dropped.
Vec3 toward(Vec3 v, Vec3 p, double s) { return vec_add(v, vec_scale(vec_normalize(vec_sub(p, v)), s)); }

double cos_degrees(double a) { return std::cos(a * kRadiansPerDegree); }

// The points as the drawing holds them, put where the writer takes them.
int points_as_drawn(std::int32_t index, AngularPoints* out) {
    std::array<Vec3, 6> g{};  // groups 10, 11, 13, 14, 15, 16
    std::int32_t quadrant = 0;
    std::int32_t form = 0;
    const int result = angular_arc_geometry(index, &g, &quadrant, &form);
    out->quadrant = quadrant;
    out->form = form;
    out->text_point = g[1];
    out->p3 = g[4];
    // Group 12 has no slot, so index 2 is group 13. Group 10 changes its role with the form: it is
    // a leg point for form 2, where the arc point comes from group 16, and the arc point itself
    // otherwise.
    if (form == 2) {
        out->p4 = g[0];
        out->p0 = g[2];
        out->p5 = g[3];
        out->arc_point = g[5];
    } else {
        out->arc_point = g[0];
        out->p4 = g[2];
        out->p5 = g[3];
    }
    return result;
}

}  // namespace

// The stored points are carried along in steps that build on each other: shift to the new vertex,
// turn with the first surface, turn the second leg by the change in value, then adjust the arc
// radius. Leg points tied to model points are replaced last, and the arrowheads are put back on
// the arc. A return of 0 on this path leaves quadrant and form at 0.
int rebuild_angular_dimension_points(std::int32_t index, AngularPoints* out) {
    out->quadrant = 0;
    out->form = 0;
    if (keep_dimension_points() == 1) return points_as_drawn(index, out);
    if (entity_index_ok(kAngularSite, index) == 0) return 0;
    const EntityRecord& r = *entity_record(index);
    const DimensionFields& d = r.dimension();
    // The arc runs between the arrowheads: without them there is nothing to
    // turn (the dimension stands as read).
    if (r.point_lists.point_count_1 < 1 || r.point_lists.point_count_2 < 1) return 0;

    ObjectRef item = r.object;
    // Saved and current versions are read side by side because the points are moved by the
    // differences between them, not computed afresh.
    ValueRecord saved{};
    get_saved_dimension_value(&item, &saved);
    const ValueRecord current = eval_value(r.object);
    ObjectRef s1 = r.surface_1;
    PlaneValue saved_1{};
    get_saved_plane(&s1, &saved_1);
    const PlaneValue plane = eval_plane(r.dimension_plane);
    const Vec3 n = plane.direction;
    const PlaneValue current_1 = eval_plane(r.surface_1);
    const PlaneValue current_2 = eval_plane(r.surface_2);
    const Vec3 v = three_plane_intersection(current_1, current_2, plane);
    out->quadrant = d.arc_quadrant;

    Vec3 t = get_dimension_point(index, 8);
    Vec3 p3 = get_dimension_point(index, 3);
    Vec3 p4 = get_dimension_point(index, 4);
    Vec3 p0 = get_dimension_point(index, 0);
    Vec3 p5 = get_dimension_point(index, 5);
    Vec3 a = get_dimension_point(index, 6);
    const Vec3 o = get_dimension_point(index, 7);
    Vec3 h1 = get_dimension_point(index, 11);
    Vec3 h2 = get_dimension_point(index, 12);
    // The old radius has to be taken before any point moves, since both length rules below start
    // from it.
    const double radius = point_distance(a, o);

    // The leg whose point lies nearest an arrowhead.
    struct Pairing {
        double distance;
        std::int32_t code;
        ObjectRef point;
        Vec3 old;
    };
    // The pairs copy the leg points before they are moved, so `old` can still be measured from the
    // old vertex `o` later. On equal distances the earlier pair wins because the comparison is
    // strict.
    const Pairing pairs[] = {{point_distance(h1, p3), 3, d.point_1, p3},
                             {point_distance(h1, p4), 4, d.point_2, p4},
                             {point_distance(h2, p0), 0, d.point_3, p0},
                             {point_distance(h2, p5), 5, d.point_4, p5}};
    const Pairing* picked = &pairs[0];
    for (const Pairing& p : pairs)
        if (p.distance < picked->distance) picked = &p;

    const ArcRecord arc = arc_through_three_points(h1, a, h2);
    // These shares come from the untouched arc and keep the text and the arc point at the same
    // relative place: with a share of 0.5, a change of 20 degrees turns them by 10.
    const double text_share = arc_point_fraction(arc, t);
    const double arc_share = arc_point_fraction(arc, a);

    Vec3* const moving[] = {&p5, &t, &p4, &p3, &p0, &a, &h1, &h2};
    const Vec3 shift = vec_sub(v, o);
    // The shift has to precede the rotations, which all take the new vertex v as their centre.
    if (vec_length(shift) != 0.0)
        for (Vec3* p : moving) *p = vec_add(*p, shift);

    const double turn = signed_vector_angle(saved_1.direction, current_1.direction, n);
    if (turn != 0.0)
        for (Vec3* p : moving) *p = rotate_point_about_axis(*p, v, n, turn);

    double delta = current.value - saved.value;
    // The two sign flips can cancel. Going from 200 to 210 gives 10, which becomes -10 for the
    // saved value above 180, and 10 again when the current sign is negative.
    if (saved.value > 180.0) delta = -delta;
    if (current.sign < 0) delta = -delta;
    if (delta != 0.0) {
        // Only the second leg takes the full change; p3, p4 and h1 stay with the first surface.
        for (Vec3* p : {&p0, &p5, &h2}) *p = rotate_point_about_axis(*p, v, n, delta);
        a = rotate_point_about_axis(a, v, n, arc_share * delta);
        t = rotate_point_about_axis(t, v, n, text_share * delta);
    }

    const std::int32_t type = d.dimension_type;
    if (type != 5 && type != 133) {
        int rule = 0;
        // Rule 2 follows the bisector and rule 1 the second leg. When neither applies, s stays 0
        // and the arc keeps its radius.
        if (d.direction == 0) {
            rule = 2;
        } else if ((d.point_3.serial != 0 && picked->code == 0) || (d.point_4.serial != 0 && picked->code == 5)) {
            rule = 1;
        }
        const double d1 = point_distance(picked->old, o);
        const bool leg_point = is_point(picked->point);
        // A leg point that is a model point is measured from the new vertex at its current place;
        // any other keeps its old length.
        const double now = leg_point ? point_distance(eval_point(picked->point), v) : d1;
        double s = 0.0;
        if (rule == 2) {
            // Distance times the cosine of half the angle is the leg's projection on the bisector,
            // and the radius changes by as much as that projection. With radius 10, both lengths 8
            // and a change from 60 to 90 degrees: 10 - 6.93 + 5.66 = 8.73.
            s = radius - cos_degrees(saved.value / 2.0) * d1 + cos_degrees(current.value / 2.0) * now;
        } else if (rule == 1) {
            double length = now;
            if (!leg_point) {
                const double cosine = cos_degrees(current.value);
                const double c = cos_degrees(saved.value) * d1;
                // The root equals |c / cos(current)|, the leg length that keeps the projection on
                // the other leg. For d1 = 10 and a change from 60 to 45 degrees, c is 5 and the
                // length 7.07.
                length = std::fabs(cosine) < kTinyCosine
                             ? d1
                             : std::sqrt(c * c + std::pow(std::tan(current.value * kRadiansPerDegree) * c, 2.0));
            }
            s = radius - d1 + length;
        }
        if (s != 0.0) {
            a = toward(v, a, s);
            t = toward(v, t, s);
        }
    }

    // Model points override the turned positions, so this must follow all the rotations.
    if (is_point(d.point_1)) p3 = eval_point(d.point_1);
    if (is_point(d.point_2)) p4 = eval_point(d.point_2);
    if (is_point(d.point_3)) p0 = eval_point(d.point_3);
    if (is_point(d.point_4)) p5 = eval_point(d.point_4);

    // The arrowheads take the final distance of the arc point, which keeps all three on one circle
    // about v.
    const double r2 = point_distance(a, v);
    h1 = toward(v, h1, r2);
    h2 = toward(v, h2, r2);

    out->p3 = p3;
    out->p4 = p4;
    out->p0 = p0;
    out->p5 = p5;
    out->arc_point = a;
    out->text_point = t;
    out->vertex = v;
    out->arrowhead_1 = h1;
    out->arrowhead_2 = h2;
    out->form = type == 2 || type == 130 ? 2 : 5;
    return 1;
}

int read_dimension_points(std::int32_t index, std::array<Vec3, 7>* out) {
    if (entity_index_ok(kReadSite, index) == 0) return 0;
    resbuf* list = ADS_tools_entget(kListSite, 0, entity_record(index)->entity_name.words);
    if (list == nullptr) return 0;
    // The entity name as source and the short 0 as target make ads_trans convert from the entity's
    // own coordinate system to world coordinates.
    resbuf from{};
    from.restype = RTENAME;
    from.resval.rlname[0] = entity_record(index)->entity_name.words[0];
    from.resval.rlname[1] = entity_record(index)->entity_name.words[1];
    resbuf world{};
    world.restype = RTSHORT;
    world.resval.rint = 0;
    std::int32_t type = -1;
    int points = 0;
    // Reading stops at -3, where the extended data begins, so its groups cannot be taken for
    // points.
    for (const resbuf* rb = list; rb != nullptr && rb->restype != -3; rb = rb->rbnext) {
        const int code = rb->restype;
        if (code == 70) {
            type = rb->resval.rint;
            // A type outside the list is tried again without the 32 flag: 160 becomes 128.
            if (!known_type(type)) type -= 32;
        } else if (code >= 10 && code <= 16) {
            ads_point p{rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]};
            if (code == 11 || code == 12 || code == 16) ads_trans(rb->resval.rpoint, &from, &world, 0, p);
            (*out)[static_cast<std::size_t>(code - 10)] = Vec3{p[0], p[1], p[2]};
            ++points;
        }
    }
    ADS_tools_relrb(kListSite, &list);
    // The type starts at -1, which is not a known type, so an entity without group 70 gives 0.
    // Entries of `out` whose group is absent keep the caller's values.
    return known_type(type) && points > 0 ? 1 : 0;
}

}  // namespace kv
