// A plane kept midway between two others: one of the three becomes the base,
// the others offset planes from it, and the centre's offset item follows the
// width item, so a new width keeps the centre plane at its share of it.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// The relation for the outer planes a and b and the centre plane c: 1 when
// one was made (and the dimension-constraint count raised), else 0.
std::int32_t constrain_center_plane(ObjectRef a, ObjectRef b, ObjectRef c);

// The plane's offset or angle item in value (null when it has none); when
// the plane's base one step up its chain is q1 the item is also in on_q1,
// else when it is q2 in on_q2 (the others null). The base, or null when the
// plane has no item.
ObjectRef plane_offset_values(ObjectRef p, ObjectRef q1, ObjectRef q2, ObjectRef* value, ObjectRef* on_q1,
                              ObjectRef* on_q2);

// Marks the value item as part of a centre relation; with clear_direction 1
// the direction flag of the dimension it is tied to is cleared first.
void tag_centre_value(ObjectRef value, std::int32_t tag, std::int32_t clear_direction);

// What the relation reads of its three planes before it decides: each
// plane's offset item, which plane is offset one step from which (x_on_y is
// x's item when y is x's base), and an item measured between a and b.
struct CentreFacts {
    ObjectRef a, b, c;
    ObjectRef va, vb, vc;
    ObjectRef a_on_b, a_on_c, b_on_a, b_on_c, c_on_a, c_on_b;
    ObjectRef measured_ab;
};
CentreFacts collect_centre_facts(ObjectRef a, ObjectRef b, ObjectRef c);

// How a value of the relation comes about: an item that stands, a new
// offset of `moved` from `base` by their distance, or a new item measured
// between `moved` and `base`.
enum class CentreMake { NONE, EXISTING, OFFSET, MEASURE };
struct CentreValueStep {
    CentreMake make = CentreMake::NONE;
    ObjectRef item;
    ObjectRef moved, base;
    std::int32_t mode = 0;
};

// The relation between two planes and a centre plane (CENTRE), or the pair
// of planes symmetric about the plane through an arc's centre (SYMMETRIC):
// the same rows, with their own offset modes and without the rows that
// read a measured width or reverse a chain.
enum class CentreVariant { CENTRE, SYMMETRIC };

// The first row that fits the facts (0 when none) with its kind (1 measure,
// 2 offset, 3 link, 4 link to the measured width, 5 offset and link to it)
// and how its leading and following values come about.
struct CentrePlan {
    std::int32_t row = 0;
    std::int32_t kind = 0;
    CentreValueStep leading, following;
};
CentrePlan choose_centre_row(const CentreFacts& f, CentreVariant variant);

// 1 when the relation may be built over the facts; origin_exception: one
// constructed item among three refuses when a plane is an origin plane.
int centre_relation_eligible(const CentreFacts& f, bool origin_exception);

// Makes the value the step describes: the item (null when the offset was
// refused or the distance is not a finite number).
ObjectRef make_centre_value(const CentreValueStep& step);

// 1 when the offset the step describes can be made: two PLANEs with finite
// values, the moved one no two-point plane and not on the base's chain (nor,
// but in modes 13 and 14, the base on the moved plane's chain).
int centre_offset_allowed(const CentreValueStep& step);

// The centre plane's own item turned into one measured from its base (the
// width then drives the plane); 1 when done.
int make_centre_value_driven(ObjectRef c);

}  // namespace kv
