// The overlay the module draws over the drawing with the host's temporary
// vectors, which vanish at the next redraw: the pen and drawing colour, the
// sizes that follow the view, the viewports to draw in, markers, crosses,
// arcs, polygons and step labels, and the redraw helpers. Points are given
// in world coordinates and drawn in the current UCS.
#pragma once

#include <cstdint>
#include <string_view>

#include "ads_types.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/vectors.h"

namespace kv {

struct TempGraphicsState {
    Vec3 pen{};                    // UCS
    std::int32_t draw_colour = 0;  // a host colour number
    int* viewport_ids = nullptr;   // 1..viewport_count; the first was current when recorded
    std::int32_t viewport_count = 0;
    std::int32_t previous_viewport_count = 0;
    std::int32_t all_viewports = 0;
    // Across and up the screen, in world coordinates.
    Vec3 view_x{1.0, 0.0, 0.0};
    Vec3 view_y{0.0, 1.0, 0.0};
    double text_size = 0.0;
    double cross_half_size = 0.0;
    double marker_size = 1.0;
};
TempGraphicsState& temp_graphics();

void set_draw_colour(std::int32_t code);

void move_to(Vec3 p);
void draw_to(Vec3 p);

// k is VIEWSIZE / 9 at the command's set-up.
void set_marker_scale(double k);
// view_x := the arbitrary X axis of the view direction, view_y across it.
void set_view_directions(Vec3 view_direction);
// VIEWSIZE / 9: the one scale of the overlay's sizes.
double view_scale();

void record_viewports();
void refresh_viewport_ids();
void release_viewports(int mode);
void forget_viewports();
// 1 while there is a viewport i (1, 2, ...) to draw the same picture in,
// made current.
int select_viewport(int i);
void redraw_viewports(const ads_name entity, int mode);
void redraw_all(int mode);

void draw_cross(Vec3 p);
void draw_vector(Vec3 p, Vec3 v);
void draw_arc(const ArcRecord& arc);
// Converts the points to UCS in place; the pen is neither used nor moved.
void draw_polyline_points(int n, Vec3* points);
void draw_curve_polygon(const CurveRecord& curve);
// Kind 0 (n >= 3): the closed polygon; kind 1 (n == 4): ten strokes from
// point 3 to points along the side from point 1 to point 2.
void draw_polygon(int kind, int n, const Vec3* points);
void draw_arrow_marks(const ArcRecord& arc);
// Step i of n of a change: its vector and cross, and "i+1/n" beside it.
void draw_step_label(int i, int n, Vec3 p, Vec3 v);

// An axis from p along the unit direction n, with its letter: one drawing
// unit long, or three text heights where the view makes that more, so that
// the letters stand apart at any zoom; the letter of an axis seen end on
// goes below left of p instead of onto it.
void draw_axis(Vec3 p, Vec3 n, std::string_view label);

void redraw_overlay();
void draw_world_axes();

// Back to the state at module load (the recorded viewports are released).
void reset_temp_graphics();

}  // namespace kv
