// Coordinate systems of the host: the current UCS (UCSORG, UCSXDIR,
// UCSYDIR), the display system of the current view and an entity's object
// system by the arbitrary-axis rule (host/geom/frame.h), as ads_trans names
// them.
#pragma once

#include "ads_types.h"
#include "host/geom/frame.h"

#include <optional>

namespace host {

// The current UCS and the display system of the current view.
Frame current_ucs_frame();
Frame display_frame();

// The frame an ads_trans argument names: RTSHORT 0 world, 1 UCS, 2 display;
// RTENAME an entity's object system; RT3DPOINT an extrusion direction.
// nullopt for anything else, and for a normal that is not finite.
std::optional<Frame> frame_of(const resbuf* code);

}  // namespace host
