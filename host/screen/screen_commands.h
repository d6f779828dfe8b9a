// Registers the screen's commands (REDRAWALL, MSLIDE, SVGOUT, SLIDESVG) with the
// command line. Done once when the host library loads; calling it again
// changes nothing.
#pragma once

namespace host {

void register_screen_commands();

}  // namespace host
