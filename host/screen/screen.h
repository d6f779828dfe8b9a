// The host's screen: viewports with their views, the drawing shown in them,
// the temporary vectors drawn since the last redraw and the entities that
// are highlighted or undrawn. Headless, it is looked at as SVG or as slides.
//
// The current viewport's view is the one in VIEWCTR, VIEWSIZE, VIEWDIR and
// SCREENSIZE (ZOOM changes those); when CVPORT or TILEMODE changes, the view
// of the viewport left is kept with it and the new one's is put there.
#pragma once

#include "host/db/observer.h"
#include "host/screen/entity_vectors.h"
#include "host/screen/view_geometry.h"
#include "host/slides/slide_file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ViewportConfig {
    short id = 2;
    // Tiled viewports: corners as fractions of the screen. Paper space: the
    // sheet (id 1) spans the screen; floating viewports give their corners
    // in paper-space units.
    double lower_left[2] = {0.0, 0.0};
    double upper_right[2] = {1.0, 1.0};
    Vec3 centre{6.0, 4.5, 0.0};  // view centre, world coordinates
    double height = 9.0;         // drawing units shown from bottom to top
    Vec3 direction{0.0, 0.0, 1.0};
};

// Model space viewports (TILEMODE 1); the first becomes current. The whole
// screen is width x height pixels.
void set_tiled_viewports(std::vector<ViewportConfig> viewports, double width = 640.0, double height = 480.0);
// Paper space (TILEMODE 0): the sheet, id 1, and floating viewports; the
// first given becomes current.
void set_paper_viewports(std::vector<ViewportConfig> viewports, double width = 640.0, double height = 480.0);
// The viewports of the active space, the current one first.
std::vector<ViewportConfig> active_viewports();

// Temporary vectors of a viewport (world coordinates) since its last redraw.
std::vector<WorldVector> temporary_vectors(short viewport_id);
bool entity_highlighted(ObjectId id);
bool entity_undrawn(ObjectId id);

// A full redraw of every viewport (REDRAWALL): temporary vectors go, undrawn
// entities come back, highlights stay.
// A drawing whose variables were just seeded opens with its own views (the
// session installs this as the drawing-seeded hook).
void open_own_views(const Database& db);

void redraw_all();

// The current viewport as a slide in its screen units; kept until the
// screen changes.
const slides::Slide& make_slide();
// That slide as its file holds it.
const std::string& make_slide_text();
// The same text as parts written one after the other (views into what the
// screen keeps: they hold until the next slide text is made).
std::span<const std::string_view> make_slide_parts();
// How many slide texts make_slide_text has made: while the count stands,
// it answers the same text.
std::uint64_t slide_texts_made();
// The whole screen (every viewport of the active space) as SVG.
std::string screen_svg();
bool write_screen_svg(const std::string& path, std::string& error);

// Back to one tiled viewport with nothing drawn and nothing highlighted.
void reset_screen();

}  // namespace host
