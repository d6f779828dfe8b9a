// What the overlay asks of later layers: the text size and gap of the
// dimension being handled, the pick distance, and the drawers of the part
// origins and axes, which need the model. The later layers install their
// answers; until then the defaults read the host's dimension variables and
// draw no model objects.
#pragma once

namespace kv {

// DIMTXT × DIMSCALE and DIMGAP × DIMSCALE of the drawing's variables.
double drawing_dimtxt_scaled();
double drawing_dimgap_scaled();

struct GraphicsServices {
    // DIMTXT × DIMSCALE and DIMGAP × DIMSCALE of the current dimension
    // (negative when DIMGAP is); the defaults read the drawing's variables.
    double (*current_dimtxt_scaled)() = drawing_dimtxt_scaled;
    double (*current_dimgap_scaled)() = drawing_dimgap_scaled;
    // How near a pick must come to a dimension, in drawing units.
    double (*pick_distance)() = [] { return 0.25; };
    // The part-origin marker and the part axes.
    void (*draw_origins)() = [] {};
    void (*draw_part_axes)() = [] {};
};
GraphicsServices& graphics_services();

}  // namespace kv
