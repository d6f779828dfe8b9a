// Lookups on dimension records that several steps share: the dimension a
// picked point or a text frame belongs to, the value record a dimension
// makes, the side of its text box, and the plane of a point with a normal.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"
#include "model/value_records.h"

namespace kv {

// The sub-code of a hit on a dimension's text box; a hit on a block line
// gives the line's position (from 0) instead. -1: no hit.
inline constexpr std::int32_t kHitTextBox = -4;
inline constexpr std::int32_t kNoHit = -1;

// The first dimension record, in table order, whose text box or block lines
// the point lands on, with the sub-code of the hit in *sub_code; 0 and -1
// when none (or the user broke off the walk).
std::int32_t find_dimension_at_point(Vec3 point, std::int32_t* sub_code);

// How near a point must come to a dimension to hit it: the height of its
// first text box (the length tolerance without one) times the draft scale;
// 0 when the draft scale is 0 (only exact hits count), and for a bad index.
double dimension_pick_tolerance(std::int32_t index);

// The index when the point lies within the tolerance of one of the record's
// block lines (*sub_code := the line's position, from 0), else 0.
std::int32_t point_on_dimension_lines(std::int32_t index, Vec3 point, double tolerance, std::int32_t* sub_code);

// The index when the point lies within the tolerance of an edge or a corner
// of the record's first text box (*sub_code := -4), else 0.
std::int32_t point_on_dimension_text_box(std::int32_t index, Vec3 point, double tolerance, std::int32_t* sub_code);

// The dimension a multiline text or tolerance frame record belongs to: the
// first dimension record, in table order, whose text frame overlaps the
// text's (*sub_code := -4), or one of whose block lines a corner of the
// text's frame lands on within the frame's margin (*sub_code := the line's
// position). 0 and -1 when none.
std::int32_t find_dimension_for_text(std::int32_t text_index, std::int32_t* sub_code);

// Files the dimension records' text frames and block lines by the cells of
// the plane they cover (on), or drops the files (off). While filed,
// find_dimension_for_text tests only the dimensions near the text's frame
// and passes the loop gates of the others as the walk over all records
// would; the answers are the same. The records and frames must not change
// while filed (a table that grew is walked in full).
void index_dimension_texts(bool on);

// Files the dimension records' first text boxes and block lines, each grown
// by the record's pick tolerance (on), or drops the files (off). While
// filed, find_dimension_at_point tests only the dimensions whose boxes hold
// the point and passes the loop gates of the others as the walk over all
// records would; the answers are the same. The records must not change
// while filed (a table that grew is walked in full).
void index_dimension_points(bool on);

// The value record of a dimension's value: make_value_record with the
// dimension's DIMDEC as its decimals when the record has its variables.
ValueRecord dimension_value_record(std::int32_t index, double value, ValueKind kind);

// The side of a dimension's first text box from its first to its fourth
// corner (along the text's height); the zero vector for a bad index, a
// record that is no dimension or one without a text box.
Vec3 dimension_text_box_side(std::int32_t index);

// The PLANE through plane.point with the normal plane.direction that a
// dimension at the POINT uses: the first of the POINT's member PLANEs whose
// saved normal is parallel to it (within the sine of the angle tolerance),
// else find_or_create_plane. Null only for a zero normal.
ObjectRef find_point_plane(const PlaneValue& plane, ObjectRef point);

}  // namespace kv
