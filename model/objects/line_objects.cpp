// LINE objects. A drawn segment runs between two model points and carries
// the whole chord as its direction, so point + direction is its second end;
// lines where planes meet carry a unit direction. Planes that no longer meet
// leave the line where it was; a drawn segment whose ends cross over, so
// that it would turn round through zero length, is refused (warning 4).
#include "model/objects/line_objects.h"

#include <array>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "model/evaluation.h"
#include "model/extents.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// A segment whose chord points against its saved chord has turned over: its
// ends passed each other. Shrinking to zero length is allowed (the final
// write erases such a line); going past it is not.
bool turned_over(ObjectRef self, const LineValue& now) {
    LineValue was;
    ObjectRef key = self;
    if (get_saved_line(&key, &was) != 1) return false;
    const double tol = geometry_tolerances().lo_length;
    if (vec_length(was.direction) <= tol || vec_length(now.direction) <= tol) return false;
    return vec_dot(was.direction, now.direction) < 0.0;
}

LineValue line_through_two_points(ObjectRef self) {
    const Vec3 a = eval_point(get_member(1, self));
    const Vec3 b = eval_point(get_member(2, self));
    const LineValue line = segment_from_two_points(a, b);
    if (turned_over(self, line) && record_warning(WARN_LINE_TURNED_OVER, self, vec_length(line.direction)) == 1) {
        return stored_line(self);
    }
    return line;
}

// Parallel planes have no meeting line: the meeting point would be a
// direction posing as a point, so the line keeps its stored value.
bool planes_meet(const PlaneValue& a, const PlaneValue& b) {
    return vec_length(vec_cross(a.direction, b.direction)) > 0.0;
}

LineValue line_on_two_planes(ObjectRef self) {
    const PlaneValue a = eval_plane(get_member(1, self));
    const PlaneValue b = eval_plane(get_member(2, self));
    const LineValue was = stored_line(self);
    // Kept rather than a zero direction through the world origin: the line
    // stays where the drawing has it and follows again once the planes meet.
    if (!planes_meet(a, b)) return was;
    const LineValue meet = plane_intersection_line(a, b);
    // The line's point slides along the new line rather than jumping to the
    // foot of the world origin.
    return make_axis(line_point_at_parameter(meet, line_parameter_of_point(meet, was.point)), meet.direction);
}

LineValue line_through_point_along_planes(ObjectRef self) {
    const Vec3 p = eval_point(get_member(1, self));
    const PlaneValue a = eval_plane(get_member(2, self));
    const PlaneValue b = eval_plane(get_member(3, self));
    // The point still follows; a zero direction would turn the line into a
    // point, so the stored direction stays until the planes meet again.
    if (!planes_meet(a, b)) return make_axis(p, stored_line(self).direction);
    return make_axis(p, plane_intersection_line(a, b).direction);
}

LineValue line_of_chain(ObjectRef self) {
    eval_curves(get_member(1, self));
    return stored_line(self);
}

struct LineConstruction {
    std::int32_t code;
    LineValue (*build)(ObjectRef self);
};

constexpr std::array<LineConstruction, 4> kLineConstructions{{
    {LINE_TWO_POINTS, line_through_two_points},
    {LINE_TWO_PLANES, line_on_two_planes},
    {LINE_POINT_TWO_PLANES, line_through_point_along_planes},
    {LINE_ON_CURVES, line_of_chain},
}};

}  // namespace

ObjectRef create_line(std::int32_t model, LineValue value) {
    ObjectRef ref = register_new_object(model, ModelType::LINE);
    add_line(&ref, &value);
    widen_extents_by_segment(ref, value.point, value.direction);
    return ref;
}

void define_two_point_line(ObjectRef line, ObjectRef point1, ObjectRef point2) {
    define_construction(line, LINE_TWO_POINTS, {point1, point2});
}

void define_two_plane_line(ObjectRef line, ObjectRef plane1, ObjectRef plane2) {
    define_construction(line, LINE_TWO_PLANES, {plane1, plane2});
}

void define_point_two_plane_line(ObjectRef line, ObjectRef point, ObjectRef plane1, ObjectRef plane2) {
    define_construction(line, LINE_POINT_TWO_PLANES, {point, plane1, plane2});
}

LineValue evaluate_line_construction(ObjectRef line) {
    const std::int32_t code = object_construction(line);
    for (const LineConstruction& c : kLineConstructions) {
        if (c.code == code) return c.build(line);
    }
    return stored_line(line);
}

void install_line_objects() { evaluators().line = evaluate_line_construction; }

}  // namespace kv
