// The views a drawing opens with: its own active view (the *ACTIVE
// viewports of the VPORT table), or, in a layout drawing (TILEMODE 0), the
// layout's sheet and its floating viewports. A view that is missing or
// shows next to nothing of the drawing gives way to the drawing's extents:
// under kMinShownShare of its vectors, or a corner of it (the drawing's box
// fills under kMinFramedShare of the view and the view holds under that
// share of the box), as the placeholder views some programs save are.
#pragma once

#include "host/db/database.h"
#include "host/screen/entity_vectors.h"
#include "host/screen/screen.h"

#include <optional>
#include <vector>

namespace host {

struct OpeningViews {
    bool paper = false;
    std::vector<ViewportConfig> viewports;  // the current one first
};

// Views for a screen of width x height pixels.
OpeningViews opening_views(const Database& db, double width, double height);

// The world XY box around everything in a picture.
struct PlanBox {
    double x0, y0, x1, y1;
};
std::optional<PlanBox> picture_extents(const WorldPicture& picture);

inline constexpr double kMinShownShare = 0.05;
inline constexpr double kMinFramedShare = 0.25;

// The share (0..1) of the picture's vectors and filled areas that appear in
// a view of width x height pixels; 0 for an empty picture.
double shown_share(const WorldPicture& picture, const ViewportConfig& view, double width, double height);

}  // namespace host
