// Two-bolt flange outlines recognised and tied together. The number found.
#pragma once

#include <cstdint>

#include "constraints/curves/counted_refs.h"
#include "constraints/relations/gated_positions.h"
#include "model/refs/object_ref.h"

namespace kv {

// The triples are looked up by position and radius and the tangent planes
// by distance, unless told to walk every triple and every plane.
std::int32_t recognize_flange(CandidateWalk walk = CandidateWalk::Indexed);

// 1 when the centres of the cylinders a and b lie strictly on opposite
// sides of the plane. The code names the caller and is not read.
std::int32_t cylinders_on_opposite_sides(std::int32_t code, ObjectRef plane, ObjectRef a, ObjectRef b);

// What the feature recognisers start from, in entity-table order: the
// cylinders of the arcs and circles (with unmarked_only, only those that no
// recogniser has marked yet), the side planes of the lines that are not
// drawn as centre lines, and, when lines is given, those lines.
void gather_feature_candidates(bool unmarked_only, CountedRefs& cylinders, CountedRefs& planes, CountedRefs* lines);

// The next lug-hub-lug triple of the list from position start: three
// centres on one line, two equal lugs and a larger hub halfway between
// them. 1 and the positions (lug_a before lug_b in the list) when found.
std::int32_t find_flange_cylinders(std::int32_t start, std::int32_t count, const ObjectRef* cylinders,
                                   std::int32_t* lug_a, std::int32_t* lug_b, std::int32_t* hub);

// Two planes tangent to lug A and the hub and two tangent to lug B and the
// hub, each with both centres on one side (outer tangents): 1 and their
// positions, else 0 and all four 0.
std::int32_t find_flange_tangent_planes(std::int32_t count, const ObjectRef* planes, ObjectRef lug_a, ObjectRef lug_b,
                                        ObjectRef hub, std::int32_t* first_a, std::int32_t* first_b,
                                        std::int32_t* second_a, std::int32_t* second_b);

// Moves the end points of the lines lying in the plane that touch the lug
// or the hub onto that circle and the plane.
void attach_tangent_line_ends(std::int32_t count, const ObjectRef* lines, ObjectRef plane, ObjectRef lug,
                              ObjectRef hub);

}  // namespace kv
