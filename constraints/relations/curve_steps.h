// The steps over the curve list: planes tangent to arcs (pairs made, and the
// single tangencies in single_count), the centre planes of dimensions, and
// the count of arcs whose ends show the end pattern.
#pragma once

#include <cstdint>
#include <vector>

#include "constraints/curves/counted_refs.h"
#include "constraints/curves/curve_list.h"
#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

struct EntityRecord;
class ArcTangentSearch;

// How the planes-to-arcs step looks for what touches an arc: through an
// index of the records and planes by place (the load's way), or by walking
// every record and plane (what the index stands in for).
enum class ArcTangentWalk { Indexed, Full };

std::int32_t constrain_tangent_planes_to_arcs(const CurveList& curves, std::int32_t* single_count,
                                              ArcTangentWalk walk = ArcTangentWalk::Indexed);
// How the centre-planes step finds the outline planes cutting an arc: by
// their offset from its centre, or by asking every plane.
enum class CentrePlaneWalk { ByOffset, Full };
std::int32_t constrain_dimension_center_planes(CentrePlaneWalk walk = CentrePlaneWalk::ByOffset);
std::int32_t constrain_curve_ends_on_arcs(const CurveList& curves);

// 1 while the centre planes of dimensions are being constrained, else 0: the
// pair builder tags what it builds then with its own tag.
std::int32_t center_plane_step_active();

// The planes that touch one arc, positions from 1: the surfaces of linear
// dimensions whose extension lines touch it at their origins (flag 1), the
// planes of lines touching it, and any plane touching it (flag 0); when that
// gives one plane only, also the planes touching the other arcs on its
// cylinder. Each plane once.
struct ArcTangentCandidates {
    std::vector<ObjectRef> planes{ObjectRef{}};
    std::vector<std::int32_t> from_dimension{0};
    std::int32_t count() const { return static_cast<std::int32_t>(planes.size()) - 1; }
};
// With a search, the records and planes are found through its index.
void gather_arc_tangent_candidates(ObjectRef arc, ArcTangentCandidates& candidates, ArcTangentSearch* search = nullptr);
void add_arc_tangent_candidate(ArcTangentCandidates& candidates, ObjectRef plane, std::int32_t from_dimension);
// The entity record at the index added to the candidates when it touches the
// arc (a linear dimension's surfaces, a line's plane), then the gathering's
// loop gate passed: true when the gate stops the walk.
bool add_record_touching_arc(ArcTangentCandidates& candidates, ObjectRef arc, std::int32_t index);

// The records the gathering reads: linear dimensions (rotated, horizontal or
// vertical, aligned) and lines, construction lines and rays.
bool is_linear_dimension_record(const EntityRecord& r);
bool is_line_record(const EntityRecord& r);
// 1 when the dimension's first (which 1) or second (which 2) surface is
// tangent to the arc's circle and its extension-line origin lies on the
// circle. Saved values.
bool extension_tangent_at_origin(ObjectRef arc, const EntityRecord& r, int which);

// What the centre-planes step walks: the records of the linear dimensions
// and of the arcs and circles with both defining surfaces; the centre lines
// with their planes and the centre marks' planes; the outline lines with
// their planes. The UCS XY plane is never among the planes.
struct CentrePlaneLists {
    std::vector<std::int32_t> dimensions;
    std::vector<std::int32_t> arcs;
    CountedRefs centre_lines, centre_planes;
    CountedRefs outline_lines, outline_planes;
};
void gather_centre_plane_lists(CentrePlaneLists& lists);

// The planes touching one arc paired about its centre, and the dimension
// surfaces left unpaired made tangent to it on their own (counted in
// single_count). The number of pairs.
std::int32_t find_arc_tangent_planes(ObjectRef arc, std::int32_t* single_count, ArcTangentSearch* search = nullptr);

// The first PLANE of the counted list (positions 1..count) whose current
// value coincides with the plane within UP_LENGTH_TOL; null when none.
ObjectRef find_coinciding_plane(const PlaneValue& plane, std::int32_t count, const ObjectRef* planes);

// 1 when the member counts of the arc's centre, start and end point show
// the pattern the end-point step looks for, else 0.
std::int32_t count_arc_end_pattern(ObjectRef arc);

}  // namespace kv
