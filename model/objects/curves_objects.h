// CURVES objects: the rigid geometry of a block insert, one member list of
// lines, arcs and fitted curves anchored to a point and possibly turned by an
// angle plane. A change that moves the anchor or turns the plane recomputes
// every member from the saved shape: moved by the anchor's displacement,
// then turned about the chain's axis by the change of the angle.
#pragma once

#include <cstdint>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/curve_record.h"
#include "model/curve_members.h"
#include "model/refs/object_ref.h"

namespace kv {

inline constexpr std::int32_t CURVES_ANCHORED = -2136;

ObjectRef create_curves(std::int32_t model);
int define_curves_anchor(ObjectRef chain, ObjectRef anchor);

// Members added while a block is read; each widens the chain's extents.
// Lines of no length and arcs of no radius add nothing.
void curves_add_line(ObjectRef chain, const LineValue& line);
void curves_add_arc(ObjectRef chain, const ArcRecord& arc);
// A copy of a curve with at least two fit points; the caller keeps its own.
void curves_copy_members(ObjectRef chain, const CurveRecord& curve);

std::int32_t curves_member_count(ObjectRef chain);
// Both evaluate the chain first. The type is MEMBER_EMPTY when there is no
// such member; the value goes into the output of its type (a spline as a
// copy the caller frees), the others untouched.
ModelType curves_member_type(ObjectRef chain, std::int32_t i);
ModelType curves_member_curve(ObjectRef chain, std::int32_t i, Vec3* point, LineValue* line, ArcRecord* arc,
                              CurveRecord* spline);
// A copy the caller frees (free_curve_member).
CurveMember saved_curves_member(ObjectRef chain, std::int32_t i);

// Member 1 of any object: for a chain or a chain's member, its anchor.
ObjectRef first_parent(ObjectRef object);
// Current minus saved position of the anchor point; zero for another anchor.
Vec3 curves_translation(ObjectRef chain);
// The axis the chain turns about and the angle in degrees; the all-zero
// plane and angle 0 when the chain does not turn.
PlaneValue curves_frame(ObjectRef chain, double* angle);

void evaluate_curves_construction(ObjectRef chain);

void install_curves_objects();

}  // namespace kv
