// The builders the curves-tangent walk hands its pairs to: two touching arcs
// made tangent (the follower's centre held on a cylinder concentric with the
// leader), an arc and a line handed on with their roles exchanged, curves
// meeting end to end given shared end points, and the helpers they choose
// by. Curves of a recognised flange or pulley are left alone. None of them
// walks the curve list: each works on the pair it is given.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// For an ARC its cylinder; for a LINE its first defining member, or its
// second when the first is the UCS XY plane; null otherwise.
ObjectRef curve_surface(ObjectRef curve);

// The bounding plane of the line that touches the arc, or null.
ObjectRef touching_line_plane(ObjectRef line, ObjectRef arc);

// A further test of the line-arc builder that never holds: 0.
std::int32_t no_extra_relation(ObjectRef line, ObjectRef arc);

// Where two curves (LINEs or ARCs) share one defining surface, each end of
// one lying on the other (saved geometry) is attached to both curves' other
// surfaces. Nothing when they share none.
void attach_meeting_ends(ObjectRef c1, ObjectRef c2);

// An arc and a line, handed to the line-arc builder with the roles
// exchanged; 0 when a curve carries the feature mark.
std::int32_t arc_line_pair(ObjectRef arc, ObjectRef line);

// Two arcs: 1 when a tangency relation was made, else 0.
std::int32_t arc_arc_pair(ObjectRef a, ObjectRef b);

// Which arc leads: 0 nothing to do, 1 b leads and a follows, 2 a leads and
// b follows, 3 only the meeting ends are to be attached.
std::int32_t choose_leading_arc(ObjectRef a, ObjectRef b);

// The follower's centre kept at the tangent distance from the leader's axis
// (a new concentric cylinder), or, when that cylinder exists already, one
// radius item made the tangent value of the other two. 1 when a relation
// was made.
std::int32_t constrain_arcs_tangent(ObjectRef leader, ObjectRef follower);

// When the point lies on the arc's circle now, it is detached and put on
// both cylinders. The code is not read.
void attach_end_on_both_arcs(std::int32_t code, ObjectRef point, ObjectRef arc, ObjectRef cylinder_1,
                             ObjectRef cylinder_2);

// The second and third defining surfaces of the arc's centre point; null
// when the centre is not a meeting point of surfaces.
void centre_point_surfaces(ObjectRef arc, ObjectRef* second, ObjectRef* third);

// The value item behind the object (a PLANE's offset or angle item, a
// CYLINDER's radius item, a value item itself): fixed is 1 when it has a
// construction or a tag, drawn is 1 when it belongs to a drawing entity.
void value_fixed_and_drawn(ObjectRef object, std::int32_t* fixed, std::int32_t* drawn);

}  // namespace kv
