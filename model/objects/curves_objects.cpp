// CURVES objects and their one construction. Every evaluation starts from
// the saved members, so repeated evaluations with the same anchor position
// and angle give the same shape, and nothing accumulates.
#include "model/objects/curves_objects.h"

#include <cmath>

#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/vectors.h"
#include "model/curves_store.h"
#include "model/evaluation.h"
#include "model/extents.h"
#include "model/load_services.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// A zero direction means there is no axis; move_curves_chain looks at the angle, not at this
// plane, to decide whether to turn.
PlaneValue zero_plane() { return PlaneValue{vec_zero(), vec_zero()}; }

// The change of the angle item of an angle plane, negated for an item that
// measures the other way.
double angle_change(ObjectRef angle_plane) {
    // The difference is taken between secondary values whatever the display kind, and the saved
    // record's sign sets the direction: saved 30, now 45 and a negative sign give -15.
    ObjectRef item = plane_dimension_value(angle_plane);
    const ValueRecord now = eval_value(item);
    ValueRecord saved = default_value_record();
    get_saved_dimension_value(&item, &saved);
    const double change = now.secondary_value - saved.secondary_value;
    return saved.sign < 0 ? -change : change;
}

// Each point of the member's value through f.
template <class F>
void map_member_points(CurveMember* m, F f) {
    // Radii and other sizes are not recomputed, so f has to be a rigid motion.
    switch (m->type) {
        case MEMBER_POINT:
            if (m->point != nullptr) *m->point = f(*m->point);
            break;
        case MEMBER_LINE:
            if (m->line != nullptr) {
                // The direction holds the full length of the segment, so point plus direction is
                // its end. Both ends go through f and the line is rebuilt from them, because f may
                // include a translation, which must not be applied to a direction.
                const Vec3 start = f(m->line->point);
                const Vec3 end = f(vec_add(m->line->point, m->line->direction));
                *m->line = segment_from_two_points(start, end);
            }
            break;
        case MEMBER_ARC:
            if (ArcRecord* a = m->arc; a != nullptr) {
                for (Vec3* p : {&a->start, &a->mid, &a->end, &a->ref0, &a->ref90, &a->centre}) *p = f(*p);
            }
            break;
        case MEMBER_SPLINE:
            if (CurveRecord* c = m->spline; c != nullptr && c->fit_points != nullptr) {
                // last_index is inclusive, so 3 means four points; the capacity test keeps the
                // loop inside the array.
                for (std::int32_t i = 0; i <= c->last_index && i < c->capacity; ++i)
                    c->fit_points[i] = f(c->fit_points[i]);
            }
            break;
        default: break;
    }
}

// Rebuilds each member from its saved shape with the anchor's displacement and the change of
// angle. Setting the current shape from the saved one, instead of moving the current one further,
// is what keeps repeated passes from adding up.
void move_curves_chain(ObjectRef chain) {
    const std::int32_t n = curves_member_count(chain);
    double angle = 0.0;
    const PlaneValue frame = curves_frame(chain, &angle);
    const Vec3 t = curves_translation(chain);
    const double lo = active_tolerances().lo_length;
    // Displacement is compared with the length tolerance on each axis, but the angle with exactly
    // zero, so even a tiny turn is carried out.
    if (angle == 0.0 && std::fabs(t.x) <= lo && std::fabs(t.y) <= lo && std::fabs(t.z) <= lo) return;
    for (std::int32_t i = 1; i <= n; ++i) {
        CurveMember m = saved_curves_member(chain, i);
        if (angle != 0.0) {
            // The axis comes from current positions, so the translation has to come first. With an
            // anchor moved from (0,0,0) to (10,0,0) and a half turn about z through it, a saved
            // point (1,0,0) goes to (11,0,0) and then to (9,0,0).
            map_member_points(&m, [&](Vec3 p) {
                return rotate_point_about_axis(vec_add(p, t), frame.point, frame.direction, angle);
            });
        } else if (m.type == MEMBER_LINE && m.line != nullptr) {
            m.line->point = vec_add(m.line->point, t);  // a translation keeps the direction as it is
        } else {
            map_member_points(&m, [&](Vec3 p) { return vec_add(p, t); });
        }
        set_curves_member(chain, i, m);
        // The saved member is this loop's own copy and must be released on each pass, after it has
        // been written back.
        free_curve_member(&m);
    }
}

}  // namespace

// Evaluation moves the chain only once it has the CURVES_ANCHORED construction, which
// define_curves_anchor writes.
ObjectRef create_curves(std::int32_t model) {
    ObjectRef ref{model, next_serial(model), 0, 0, 0};
    register_object(&ref, make_name_record(ref, ModelType::CURVES));
    add_curves(&ref);
    return ref;
}

int define_curves_anchor(ObjectRef chain, ObjectRef anchor) {
    // Slot 0 is a placeholder, since parents count from 1. Only the anchor is written;
    // curves_frame can also use an angle plane in member 2, which is not set here.
    ObjectRef parents[2] = {ObjectRef{}, anchor};
    return set_object_definition(chain, CURVES_ANCHORED, 1, parents);
}

void curves_add_line(ObjectRef chain, const LineValue& line) {
    // Written as a negated comparison so that a length that is not a number is rejected too.
    if (!(vec_length(line.direction) > 0.0)) return;
    curves_append_line(&chain, &line);
    widen_extents_by_segment(chain, line.point, line.direction);
}

void curves_add_arc(ObjectRef chain, const ArcRecord& arc) {
    if (!(arc.radius1 > 0.0)) return;
    curves_append_arc(&chain, &arc);
    widen_extents_by_arc(chain, arc);
}

void curves_copy_members(ObjectRef chain, const CurveRecord& curve) {
    // A last_index of 0 means a single fit point, which makes no curve.
    if (curve.last_index <= 0) return;
    curves_append_spline(&chain, &curve);
    widen_extents_by_points(chain, curve);
}

std::int32_t curves_member_count(ObjectRef chain) { return curves_list_count(chain); }

ModelType curves_member_type(ObjectRef chain, std::int32_t i) {
    eval_curves(chain);
    CurveMember m = get_curves_member(chain, i);
    // The type is read out before the member is released.
    const ModelType type = m.type;
    free_curve_member(&m);
    return type;
}

ModelType curves_member_curve(ObjectRef chain, std::int32_t i, Vec3* point, LineValue* line, ArcRecord* arc,
                              CurveRecord* spline) {
    eval_curves(chain);
    CurveMember m = get_curves_member(chain, i);
    const ModelType type = m.type;
    if (type == MEMBER_POINT && m.point != nullptr && point != nullptr) *point = *m.point;
    if (type == MEMBER_LINE && m.line != nullptr && line != nullptr) *line = *m.line;
    if (type == MEMBER_ARC && m.arc != nullptr && arc != nullptr) *arc = *m.arc;
    // The spline needs its own arrays because the member's are released below; the other kinds are
    // copied by plain assignment. A null output is skipped, yet the type is still returned.
    if (type == MEMBER_SPLINE && m.spline != nullptr && spline != nullptr) *spline = curve_from_arrays(*m.spline);
    free_curve_member(&m);
    return type;
}

CurveMember saved_curves_member(ObjectRef chain, std::int32_t i) { return get_saved_curves_member(chain, i); }

ObjectRef first_parent(ObjectRef object) { return get_member(1, object); }

// A saved anchor at (2,0,0) that now evaluates to (5,1,0) gives (3,1,0). Without a saved position
// the origin stands in, and the result is the anchor's whole position.
Vec3 curves_translation(ObjectRef chain) {
    const ObjectRef anchor = first_parent(chain);
    if (object_type(anchor) != ModelType::POINT) return vec_zero();
    const Vec3 now = eval_point(anchor);
    return vec_sub(now, saved_point(anchor));
}

// Looks for one angle plane that turns the chain, first among the anchor's surfaces, then through
// the chain's second member or the surfaces' plane chains, and derives the axis from that plane's
// parents 3 and 4. The angle is zeroed first so that every early return reports no turn.
PlaneValue curves_frame(ObjectRef chain, double* angle) {
    *angle = 0.0;
    const ObjectRef anchor = first_parent(chain);
    if (object_type(anchor) != ModelType::POINT) return zero_plane();
    ObjectRef s[3];
    point_surfaces(anchor, &s[0], &s[1], &s[2]);
    int turned = 0;
    for (const ObjectRef& o : s) turned += is_angle_plane(o);
    if (turned == 0) {
        const ObjectRef second = get_member(2, chain);
        // The anchor's own surfaces do not turn, so the second member takes over and the other
        // slots are cleared.
        if (is_angle_plane(second) == 1) {
            s[0] = second;
            s[1] = s[2] = ObjectRef{};
        }
    } else if (turned == 1) {
        // One surface turns directly; the others may still depend on an angle plane further up
        // their chains. A surface is replaced only when its chain reaches one.
        for (ObjectRef& o : s) {
            if (object_type(o) != ModelType::PLANE) continue;
            const ObjectRef reached = follow_plane_chain(CHAIN_ANCHOR, o);
            if (is_angle_plane(reached) == 1) o = reached;
        }
    }
    ObjectRef r{};
    // The first angle plane in slot order wins, so one reached through slot 0 is used before a
    // direct one in slot 2.
    for (const ObjectRef& o : s) {
        if (is_angle_plane(o) == 1) {
            r = o;
            break;
        }
    }
    if (r.serial == 0) return zero_plane();
    const double change = angle_change(r);
    const ObjectRef p3 = get_member(3, r);
    const ObjectRef p4 = get_member(4, r);
    PlaneValue frame = zero_plane();
    // With a point and a plane, the axis passes through the point along the plane's normal.
    if (object_type(p3) == ModelType::POINT && object_type(p4) == ModelType::PLANE) {
        frame = make_plane(eval_point(p3), eval_plane(p4).direction);
    } else if (object_type(p3) == ModelType::PLANE && object_type(p4) == ModelType::PLANE) {
        // With two planes, the axis follows their line of intersection but passes through the
        // anchor: normals along x and y give an axis along z.
        frame = make_plane(eval_point(anchor), vec_cross(eval_plane(p3).direction, eval_plane(p4).direction));
    } else {
        // The angle is still 0 here, because the change is handed out only once an axis has been
        // found.
        return zero_plane();
    }
    *angle = change;
    return frame;
}

// A chain with another construction keeps its members as they are.
void evaluate_curves_construction(ObjectRef chain) {
    if (object_construction(chain) == CURVES_ANCHORED) move_curves_chain(chain);
}

// This has to run before evaluation through the curves hook can reach the code above.
void install_curves_objects() { evaluators().curves = evaluate_curves_construction; }

}  // namespace kv
