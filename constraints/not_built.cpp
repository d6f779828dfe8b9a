// The constraint layer's steps that are declared but not built yet: each does
// what the load needs of a step that is absent (nothing, or 0). The commit
// that builds a step deletes its line here; a line left behind defines the
// function twice and is caught by the layer check (tools/check_not_built.sh),
// since a static library may keep the stub without a word.
#include "constraints/curves/curve_steps.h"
#include "constraints/curves/curves_tangent.h"
#include "constraints/features/fillet.h"
#include "constraints/features/flange.h"
#include "constraints/features/pulley.h"
#include "constraints/features/slider_crank.h"
#include "constraints/origins/origin_angles.h"
#include "constraints/origins/toggle_values.h"
#include "constraints/relations/angle_tangent.h"
#include "constraints/relations/centre_plane.h"
#include "constraints/relations/curve_ends.h"
#include "constraints/relations/cylinder_pairs.h"
#include "constraints/relations/line_end_on_cylinder.h"
#include "constraints/relations/non_tangent.h"
#include "constraints/relations/tangent_plane_steps.h"
#include "constraints/tangency/arc_tangent_plane.h"

namespace kv {

// clang-format off
// constraints/curves/curve_steps.h
std::int32_t constrain_tangent_planes_to_arcs(const CurveList&, std::int32_t* single) { *single = 0; return 0; }  // planes tangent to arcs
std::int32_t constrain_dimension_center_planes() { return 0; }  // centre planes of dimensions
std::int32_t constrain_curve_ends_on_arcs(const CurveList&) { return 0; }  // the arc end pattern count
std::int32_t center_plane_step_active() { return 0; }  // the centre-planes step's flag
// constraints/curves/curves_tangent.h
std::int32_t constrain_curves_tangent(const CurveList&) { return 0; }  // curves tangent to curves
void reset_curve_pair_skips() {}  // its pair-skip counters
// constraints/features/fillet.h
std::int32_t recognize_fillet(const CurveList&) { return 0; }  // fillet recognition
// constraints/features/slider_crank.h
std::int32_t recognize_slider_crank() { return 0; }  // slider-crank recognition
// constraints/origins/origin_angles.h
void constrain_origins(std::int32_t) {}  // origin angles of oblique lines
std::int32_t define_point_angle_planes(std::int32_t, ObjectRef, ObjectRef, ObjectRef, ObjectRef, ObjectRef) { return 0; }  // angle planes about a point
// constraints/origins/toggle_values.h
std::int32_t constrain_toggle_pairs() { return 0; }  // toggle pairs
std::int32_t constrain_origin_angle_dimensions() { return 0; }  // two-point values
// constraints/relations/angle_tangent.h
std::int32_t constrain_dim_angle_tangent_to_circle() { return 0; }  // angle dimensions tangent to circles
// constraints/relations/centre_plane.h
std::int32_t constrain_center_plane(ObjectRef, ObjectRef, ObjectRef) { return 0; }  // centre planes
ObjectRef plane_offset_values(ObjectRef, ObjectRef, ObjectRef, ObjectRef* v, ObjectRef* q1, ObjectRef* q2) { *v = *q1 = *q2 = ObjectRef{}; return ObjectRef{}; }  // a plane's offset items
void tag_centre_value(ObjectRef, std::int32_t, std::int32_t) {}  // centre tags
// constraints/relations/curve_ends.h
void constrain_curve_ends(const CurveList&) {}  // curve-end incidences
// constraints/relations/cylinder_pairs.h
std::int32_t constrain_cylinder_pairs() { return 0; }  // cylinder pairs
// constraints/relations/line_end_on_cylinder.h
std::int32_t constrain_line_end_on_cylinder() { return 0; }  // line ends on cylinders
// constraints/relations/non_tangent.h
std::int32_t constrain_non_tangent() { return 0; }  // non-tangent constraints
std::int32_t pair_symmetric_planes(ObjectRef, std::int32_t, ObjectRef*) { return 0; }  // symmetric pairs
std::int32_t constrain_symmetric_planes(ObjectRef, ObjectRef, ObjectRef) { return 0; }  // one symmetric pair
// constraints/relations/tangent_plane_steps.h
std::int32_t constrain_tangent_planes_touching(std::int32_t) { return 0; }  // tangent planes touching their arcs
std::int32_t constrain_tangent_planes_to_cylinders(std::int32_t) { return 0; }  // tangent planes to cylinders
std::int32_t constrain_tangent_planes_not_touching() { return 0; }  // tangent planes not touching
// constraints/tangency/arc_tangent_plane.h
std::int32_t constrain_arc_tangent_to_plane(std::int32_t, ObjectRef, ObjectRef) { return 0; }  // arcs tangent to planes
std::int32_t tie_centre_to_tangent_plane(std::int32_t, ObjectRef, ObjectRef) { return 0; }  // centres on tangent planes
void pin_tangent_point(ObjectRef, ObjectRef) {}  // tangent points
std::int32_t centre_has_dimensioned_plane(ObjectRef) { return 0; }  // a centre's dimensioned plane
std::int32_t point_dimensioned_across(ObjectRef, ObjectRef) { return 0; }  // a point dimensioned across
ObjectRef plane_offset_value_on(ObjectRef, ObjectRef, ObjectRef* v, ObjectRef* q) { *v = *q = ObjectRef{}; return ObjectRef{}; }  // a plane's offset on another
// clang-format on

}  // namespace kv
