// Coordinate systems of the host: the current UCS (UCSORG, UCSXDIR,
// UCSYDIR), the display system of the current view and an entity's object
// system by the arbitrary-axis rule, each as an origin and three axes in
// world coordinates.
#pragma once

#include <array>
#include <optional>

#include "ads_types.h"

namespace host {

using Vec = std::array<double, 3>;

struct Frame {
    Vec origin{0, 0, 0};
    Vec x{1, 0, 0};
    Vec y{0, 1, 0};
    Vec z{0, 0, 1};
};

Frame world_frame();
Frame ucs_frame();
Frame display_frame();
// The object system of an extrusion direction (arbitrary-axis rule); nullopt
// for a zero vector.
std::optional<Frame> object_frame(const Vec& normal);

Vec to_world(const Frame& f, const Vec& p, bool displacement);
Vec from_world(const Frame& f, const Vec& p, bool displacement);

// The frame an ads_trans argument names: RTSHORT 0 world, 1 UCS, 2 display;
// RTENAME an entity's object system; RT3DPOINT an extrusion direction.
std::optional<Frame> frame_of(const resbuf* code);

}  // namespace host
