// Small drawings of the features the constraint layer recognises, shared by
// the recognisers' own tests and the tests that load them whole: a two-bolt
// flange outline (two lugs and a hub with their tangents) and a belt over
// two pulleys (the belt lines and the radial lines to their ends); with the
// readings of the belt-angle items those tests compare.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/geometry/vectors.h"
#include "model/object_registry.h"
#include "model/objects/construction_helpers.h"
#include "model/value_tables.h"
#include "tests/support/dxf_builder.h"

namespace kvtest {

struct Circle {
    double x, y, r;
};

inline Groups circle(Circle c) { return circle("", "0", c.x, c.y, c.r); }
inline kv::Vec3 centre(Circle c) { return kv::make_vec(c.x, c.y, 0); }

inline Groups segment(kv::Vec3 a, kv::Vec3 b, const char* linetype = "") {
    Groups g = line("", "0", a.x, a.y, b.x, b.y);
    if (*linetype != '\0') g.push_back({6, linetype});
    return g;
}

// The unit normal of a line tangent to two circles on one line y = const,
// on the side (+1 above, -1 below); crossed, the tangent runs between them.
inline kv::Vec3 tangent_normal(Circle a, Circle b, int side, bool crossed = false) {
    const double nx = (crossed ? a.r + b.r : a.r - b.r) / (b.x - a.x);
    return kv::make_vec(nx, side * std::sqrt(1.0 - nx * nx), 0);
}
// Where that line touches the circle (sign -1: the second circle of a
// crossed tangent).
inline kv::Vec3 touch(Circle c, kv::Vec3 n, double sign = 1.0) {
    return kv::make_vec(c.x + sign * c.r * n.x, c.y + sign * c.r * n.y, 0);
}

inline Groups tangent(Circle a, Circle b, int side, bool crossed = false, const char* linetype = "") {
    const kv::Vec3 n = tangent_normal(a, b, side, crossed);
    return segment(touch(a, n), touch(b, n, crossed ? -1.0 : 1.0), linetype);
}

// Lugs of radius 5 at x = 60 and 140, the hub (radius 10 unless given) at
// 100, on y.
struct Flange {
    Circle lug_a, lug_b, hub;
};
inline Flange flange_at(double y, double hub_radius = 10) { return {{60, y, 5}, {140, y, 5}, {100, y, hub_radius}}; }

// The four tangents, outer or crossed; one of lug B's is drawn from the hub.
inline std::vector<Groups> flange_outline(const Flange& f, bool crossed = false, const char* linetype = "") {
    return {tangent(f.lug_a, f.hub, 1, crossed, linetype), tangent(f.lug_a, f.hub, -1, crossed, linetype),
            tangent(f.hub, f.lug_b, 1, crossed, linetype), tangent(f.lug_b, f.hub, -1, crossed, linetype)};
}

// The three circles (lug A, lug B, hub) and the four outer tangents.
inline std::vector<Groups> flange_drawing(const Flange& f) {
    std::vector<Groups> out{circle(f.lug_a), circle(f.lug_b), circle(f.hub)};
    for (const auto& g : flange_outline(f)) out.push_back(g);
    return out;
}

// Small pulley of radius 10 at (100,100), large of 20 at (150,100).
inline constexpr Circle kSmallPulley{100, 100, 10};
inline constexpr Circle kLargePulley{150, 100, 20};

struct Drive {
    bool crossed = false;
    bool all_radials = true;  // false: one belt has no radial line at the second circle
    const char* belt_linetype = "";
};

// The two circles and, for each side (above first), the belt line with the
// radial lines from both centres to its ends.
inline std::vector<Groups> belt_drive(Circle a, Circle b, const Drive& d = {}) {
    std::vector<Groups> out{circle(a), circle(b)};
    for (const int side : {1, -1}) {
        const kv::Vec3 n = tangent_normal(a, b, side, d.crossed);
        const kv::Vec3 from = touch(a, n), to = touch(b, n, d.crossed ? -1.0 : 1.0);
        if (d.all_radials || side == 1) {
            out.push_back(segment(from, to, d.belt_linetype));
            out.push_back(segment(centre(a), from));
            out.push_back(segment(centre(b), to));
        } else {
            // The belt runs on past the second circle, and no line stands
            // at right angles to it through that circle's centre.
            out.push_back(segment(from, kv::vec_add(to, kv::vec_scale(kv::vec_normalize(kv::vec_sub(to, from)), 5.0))));
            out.push_back(segment(centre(a), from));
        }
    }
    return out;
}

// The value items whose saved record carries the tag (an evaluated item's
// current record is made afresh).
inline std::vector<kv::ObjectRef> items_tagged(std::int32_t tag) {
    std::vector<kv::ObjectRef> out;
    std::int32_t cursor = 0;
    kv::ObjectRef item;
    while (kv::next_object_of_type(kv::ModelType::DIMENSION, &cursor, &item) == 1)
        if (kv::saved_value_record(item).tag == tag) out.push_back(item);
    return out;
}

// The angle between a belt and the line of centres, whichever way its item
// turns (a belt angle may be held as its supplement), in degrees.
inline double belt_angle(kv::ObjectRef item) {
    const double a = std::fabs(kv::turning_angle(kv::stored_value_record(item)));
    return a > 90.0 ? 180.0 - a : a;
}

inline std::int32_t feature_mark_of(kv::ObjectRef object) {
    std::int32_t value = 0;
    return kv::get_feature_mark(object, &value) == 1 ? value : 0;
}

}  // namespace kvtest
