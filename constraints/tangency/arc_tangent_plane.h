// An arc kept tangent to a plane: the line follows the arc's radius, or the
// arc's centre follows the line, whichever the dimensions leave free. With
// the tests the builders use to choose.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/refs/object_ref.h"

namespace kv {

// The code names the calling place and is not read. The result of the
// builder that ran; above 0 when a relation was made.
std::int32_t constrain_arc_tangent_to_plane(std::int32_t code, ObjectRef arc, ObjectRef plane);
std::int32_t tie_centre_to_tangent_plane(std::int32_t code, ObjectRef cylinder, ObjectRef plane);

// Puts the point where the arc touches the plane on both.
void pin_tangent_point(ObjectRef arc, ObjectRef plane);

// 1 when one of the point's member planes has a value item tied to a
// drawing entity.
std::int32_t centre_has_dimensioned_plane(ObjectRef point);

// 1 when a linear dimension measures from the point across planes parallel
// to the plane, or a member plane of the point is parallel to it.
std::int32_t point_dimensioned_across(ObjectRef point, ObjectRef plane);

// The linear dimensions of the entity table by their first point, taken
// when made. While one lives, point_dimensioned_across reads only the
// records of the point's dimensions (and those added to the table later),
// in table order, and passes its gate over the others as the walk over the
// whole table passes it. A step that makes many tangencies keeps one for
// its length; the records' first points do not change while it runs.
class DimensionsByPoint {
public:
    DimensionsByPoint();
    ~DimensionsByPoint();
    DimensionsByPoint(const DimensionsByPoint&) = delete;
    DimensionsByPoint& operator=(const DimensionsByPoint&) = delete;

    // The records to test for the point, ascending.
    std::vector<std::int32_t> records_of(ObjectRef point) const;

private:
    std::int32_t records_ = 0;
    std::unordered_map<std::uint64_t, std::vector<std::int32_t>> by_point_;
    DimensionsByPoint* outer_ = nullptr;
};

// The plane's value item in value; the same item in on_q when the plane's
// base is q, else null. The base, or null when the plane has no item.
ObjectRef plane_offset_value_on(ObjectRef p, ObjectRef q, ObjectRef* value, ObjectRef* on_q);

}  // namespace kv
