// Temporary graphics: pen, colour, sizes, viewports, markers and redraws.
#include "foundation/graphics/temporary_graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ads_command.h"
#include "ads_screen.h"
#include "ads_sysvars.h"
#include "ads_units.h"
#include "foundation/colours/colours.h"
#include "foundation/core/run_flags.h"
#include "foundation/graphics/graphics_services.h"
#include "foundation/graphics/stroke_font.h"
#include "foundation/host_access/coordinates.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/counted_arrays.h"
#include "foundation/settings/settings.h"

namespace kv {
namespace {

// Counted sites of the viewport lists.
constexpr std::int32_t kRecordSite = 39;
// Each site number is an index into the call counters. A list must be counted and released under
// the same number, or that slot's net count never returns to zero.
constexpr std::int32_t kRefreshSite = 38;
// 37 points make 36 chords per arc.
constexpr int kArcPoints = 37;

// The one state behind every function here. The pen is kept in UCS while view_x and view_y are
// world directions, so offsets along the screen must be added to world points before these are
// converted.
TempGraphicsState g_state;

// CVPORT is set only in tiled model space and only on change (the typed
// setter's rule).
void set_cvport(int id) { ADS_tools_setvar_int("CVPORT", id); }

Vec3 wcs_to_ucs(Vec3 p) { return trans_point(p, kWcs, kUcs); }

// ---- Viewport repetition.

bool repeat_in_viewports() { return g_state.all_viewports == 1 && g_state.viewport_count > 1; }

// Slot 0 of the id array is unused, so the first id is at index 1. The answer is 0 while nothing
// is recorded.
int first_viewport() { return g_state.viewport_count > 0 ? g_state.viewport_ids[1] : 0; }

// Makes `draw` in the current viewport, or in every recorded one while the
// overlay goes to all of them.
template <typename Draw>
void in_each_viewport(Draw draw) {
    // With one viewport, or with the overlay limited to the current one, CVPORT is not touched at
    // all.
    if (!repeat_in_viewports()) {
        draw();
        return;
    }
    for (std::int32_t i = 1; i <= g_state.viewport_count; ++i) {
        set_cvport(g_state.viewport_ids[i]);
        draw();
    }
    // Goes back to the viewport that heads the list, so that a repeated drawing does not leave the
    // user in the last one.
    set_cvport(first_viewport());
}

// One temporary vector between two UCS points in the current viewport.
void grdraw(Vec3 from, Vec3 to) {
    const ads_point a{from.x, from.y, from.z};
    const ads_point b{to.x, to.y, to.z};
    // The closing 0 asks for a plain vector without highlighting.
    ads_grdraw(a, b, g_state.draw_colour, 0);
}

// The viewport ids of the host's list, in its order (the current one first).
std::vector<int> listed_viewports(std::int32_t site) {
    std::vector<int> ids;
    resbuf* list = nullptr;
    // A refused request gives an empty list, which callers treat as nothing to record.
    if (ads_vports(&list) != RTNORM) return ids;
    ADS_tools_objget(site, list);
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        // The host describes each viewport by a short id and two corner points; the points are
        // passed over.
        if (rb->restype == RTSHORT) ids.push_back(rb->resval.rint);
    }
    ADS_tools_relrb(site, &list);
    return ids;
}

void stroke(Vec3 a, Vec3 b) {
    move_to(a);
    draw_to(b);
}

}  // namespace

TempGraphicsState& temp_graphics() { return g_state; }

// Stores the translated host number, so every later stroke uses it without another lookup.
void set_draw_colour(std::int32_t code) { g_state.draw_colour = draw_colour_number(code); }

void move_to(Vec3 p) { g_state.pen = wcs_to_ucs(p); }

void draw_to(Vec3 p) {
    const Vec3 q = wcs_to_ucs(p);
    in_each_viewport([&] { grdraw(g_state.pen, q); });
    // The pen moves on after all viewports are done, because each repetition has to start from the
    // same old pen position.
    g_state.pen = q;
}

// With k = 2 and a text size setting of 0.5 the text is 1.0 high and the cross reaches 0.5 to each
// side, so a cross is as wide as the text is high.
void set_marker_scale(double k) {
    const SettingsState& settings = settings_state();
    g_state.text_size = k * settings.text_size;
    g_state.cross_half_size = g_state.text_size / 2.0;
    g_state.marker_size = k * settings.part_origin_size;
}

// For the plan view (0,0,1) this gives view_x = (1,0,0) and view_y = (0,1,0), the same values as
// in the initial state. The cross product must keep this order, or up on the screen would turn
// into down.
void set_view_directions(Vec3 view_direction) {
    g_state.view_x = arbitrary_x_axis(view_direction);
    g_state.view_y = vec_normalize(vec_cross(view_direction, g_state.view_x));
}

// A VIEWSIZE of 18 gives 2.0. An unreadable variable gives 0.0, and every size scaled by it is
// then 0 too.
double view_scale() { return ADS_tools_getvar_real("VIEWSIZE") / 9.0; }

void record_viewports() {
    // An existing list is kept as it is; forget_viewports has to run before a new one can be
    // recorded.
    if (g_state.viewport_count > 0) return;
    for (int id : listed_viewports(kRecordSite)) append_int(id, g_state.viewport_ids, g_state.viewport_count);
}

// Does nothing while the current viewport still heads the list. Otherwise the ids are overwritten
// in the host's present order, with the current viewport first again. The count stays: surplus ids
// from the host are ignored, and slots it does not fill keep their old id.
void refresh_viewport_ids() {
    if (g_state.viewport_count <= 1 || ADS_tools_getvar_int("CVPORT") == first_viewport()) return;
    const std::vector<int> ids = listed_viewports(kRefreshSite);
    for (std::size_t i = 0; i < ids.size() && static_cast<std::int32_t>(i) < g_state.viewport_count; ++i) {
        g_state.viewport_ids[i + 1] = ids[i];
    }
}

// Mode 1 first wipes the temporary vectors in all recorded viewports and draws the overlay again;
// other modes just drop the list. The redraw has to come before forget_viewports, since it walks
// that list.
void release_viewports(int mode) {
    if (g_state.viewport_count == 0) return;
    if (mode == 1) {
        // all_viewports is raised for the redraw alone and then put back to the caller's choice.
        const std::int32_t kept = g_state.all_viewports;
        g_state.all_viewports = 1;
        redraw_all(1);
        redraw_overlay();
        g_state.all_viewports = kept;
    }
    forget_viewports();
}

// The old count survives in previous_viewport_count after the list itself is gone.
void forget_viewports() {
    g_state.previous_viewport_count = g_state.viewport_count;
    free_int_array(g_state.viewport_ids);
    g_state.viewport_count = 0;
}

// Made for a loop over i = 1, 2, ... that ends at the first 0. With three viewports the passes 1,
// 2 and 3 each make one current, and i = 4 returns to the first and answers 0. In paper space, or
// while all_viewports is 1, there is a single pass; in the second case in_each_viewport does the
// repeating, and more passes would draw everything again.
int select_viewport(int i) {
    if (ADS_tools_getvar_int("TILEMODE") == 0) return i == 1 ? 1 : 0;
    if (g_state.viewport_count == 0) return 0;
    if (g_state.all_viewports == 1) {
        set_cvport(first_viewport());
        return i == 1 ? 1 : 0;
    }
    if (i >= 1 && i <= g_state.viewport_count) {
        set_cvport(g_state.viewport_ids[i]);
        return 1;
    }
    set_cvport(first_viewport());
    return 0;
}

void redraw_viewports(const ads_name entity, int mode) {
    in_each_viewport([&] { ads_redraw(entity, mode); });
}

// Records the viewports if there are none yet, and that list stays afterwards. The mode matters
// just while drawing is repeated: 1 redraws each recorded viewport, anything else sends the
// REDRAWALL command. Without repetition, tiled model space redraws the current viewport and paper
// space uses the command.
void redraw_all(int mode) {
    if (g_state.viewport_count == 0) record_viewports();
    if (repeat_in_viewports()) {
        if (mode == 1) {
            in_each_viewport([] { ads_redraw(nullptr, 1); });
        } else {
            ads_command(RTSTR, "_.REDRAWALL", RTNONE);
        }
    } else if (ADS_tools_getvar_int("TILEMODE") == 1) {
        ads_redraw(nullptr, 1);
    } else {
        ads_command(RTSTR, "_.REDRAWALL", RTNONE);
    }
}

// Both strokes follow the screen directions, so the cross looks upright from any view. The pen is
// left at the lower end of the second stroke.
void draw_cross(Vec3 p) {
    const double h = g_state.cross_half_size;
    stroke(vec_add(p, vec_scale(g_state.view_x, h)), vec_sub(p, vec_scale(g_state.view_x, h)));
    stroke(vec_add(p, vec_scale(g_state.view_y, h)), vec_sub(p, vec_scale(g_state.view_y, h)));
}

void draw_vector(Vec3 p, Vec3 v) { stroke(p, vec_add(p, v)); }

void draw_arc(const ArcRecord& arc) {
    Vec3 points[kArcPoints];
    // The points go into a local array because draw_polyline_points overwrites what it is given.
    arc_to_points(arc, kArcPoints, points);
    draw_polyline_points(kArcPoints, points);
}

void draw_polyline_points(int n, Vec3* points) {
    // Converted once, ahead of the viewport loop; inside it the points would be transformed again
    // for every further viewport.
    for (int i = 0; i < n; ++i) points[i] = wcs_to_ucs(points[i]);
    in_each_viewport([&] {
        for (int i = 1; i < n; ++i) grdraw(points[i - 1], points[i]);
    });
}

void draw_curve_polygon(const CurveRecord& curve) {
    if (curve.fit_points == nullptr) return;
    // last_index is inclusive, hence the + 1. The copy keeps the curve's own fit points in world
    // coordinates.
    std::vector<Vec3> points(curve.fit_points, curve.fit_points + curve.last_index + 1);
    draw_polyline_points(static_cast<int>(points.size()), points.data());
}

void draw_polygon(int kind, int n, const Vec3* points) {
    if (kind == 0 && n >= 3) {
        // Starting at the last point lets n strokes close the figure: for n = 4 they run 3-0, 0-1,
        // 1-2 and 2-3.
        move_to(points[n - 1]);
        for (int i = 0; i < n; ++i) draw_to(points[i]);
    } else if (kind == 1 && n == 4) {
        const Vec3 side = vec_sub(points[1], points[0]);
        // The fractions run from 0.0 to 0.9, so the fan begins at points[0] and stops a tenth of
        // the side short of points[1].
        for (int j = 0; j < 10; ++j) stroke(points[2], vec_add(points[0], vec_scale(side, j / 10.0)));
    }
}

// Every arc gets a small centre cross along its 0 and 90 degree directions. A full circle also
// gets four centre lines. For a radius of 100 the cross reaches 9 from the centre and the lines
// run from 18 to 109, which leaves a gap between them and lets them pass the circle by 9.
void draw_arrow_marks(const ArcRecord& arc) {
    const Vec3 u = vec_normalize(vec_sub(arc.ref0, arc.centre));
    const Vec3 w = vec_normalize(vec_sub(arc.ref90, arc.centre));
    const double r = arc.radius1;
    const Vec3 c = arc.centre;
    stroke(vec_add(c, vec_scale(u, 0.09 * r)), vec_sub(c, vec_scale(u, 0.09 * r)));
    stroke(vec_add(c, vec_scale(w, 0.09 * r)), vec_sub(c, vec_scale(w, 0.09 * r)));
    if (arc_is_full_circle(arc) == 0) return;
    for (const Vec3 d : {u, vec_scale(u, -1.0), w, vec_scale(w, -1.0)}) {
        stroke(vec_add(c, vec_scale(d, 0.18 * r)), vec_add(c, vec_scale(d, 1.09 * r)));
    }
}

void draw_step_label(int i, int n, Vec3 p, Vec3 v) {
    set_draw_colour(part_origin_colour());
    draw_vector(p, v);
    draw_cross(p);
    // A single step needs no number, so its vector and cross stand alone.
    if (n <= 1 || i < 0) return;
    double c = 0.0, t = 0.0;
    text_height(c, t);
    const double d = graphics_services().pick_distance();
    // Moves the label left and down from p, clear of the cross. With a cell of 0.75, a height of
    // 1.0 and a pick distance of 0.1 that is 0.475 to the left and 0.6 down.
    const Vec3 at = vec_sub(vec_sub(p, vec_scale(g_state.view_x, 0.5 * c + d)), vec_scale(g_state.view_y, 0.5 * t + d));
    // Two ten-digit numbers, the slash and the terminator take 22 characters.
    char label[32];
    std::snprintf(label, sizeof label, "%d/%d", i + 1, n);
    draw_text_uncentred(at, label);
}

void draw_axis(Vec3 p, Vec3 n, std::string_view label) {
    double cell = 0.0, height = 0.0;
    text_height(cell, height);
    const double length = std::max(1.0, 3.0 * height);
    const Vec3 end = vec_add(p, vec_scale(n, length));
    move_to(p);
    draw_to(end);
    // The length of n as seen on the screen: 1 for an axis lying in the screen plane, 0 for one
    // seen end on. Below 0.1, which is within about 6 degrees of the line of sight, the letter
    // moves away from p.
    const double across = std::hypot(vec_dot(n, g_state.view_x), vec_dot(n, g_state.view_y));
    const Vec3 at = across < 0.1 ? vec_sub(p, vec_scale(vec_add(g_state.view_x, g_state.view_y), 0.5 * length))
                                 : vec_add(end, vec_scale(n, 0.1 * length));
    draw_text(at, label);
}

void redraw_overlay() {
    graphics_services().draw_origins();
    graphics_services().draw_part_axes();
    // The world axes are a diagnostic aid and appear from error level 1 upwards.
    if (kverror_level() >= 1) draw_world_axes();
}

void draw_world_axes() {
    draw_axis(Vec3{}, Vec3{1.0, 0.0, 0.0}, "WX");
    draw_axis(Vec3{}, Vec3{0.0, 1.0, 0.0}, "WY");
    draw_axis(Vec3{}, Vec3{0.0, 0.0, 1.0}, "WZ");
}

void reset_temp_graphics() {
    // The array is freed first, because the assignment below overwrites the pointer to it.
    free_int_array(g_state.viewport_ids);
    g_state = TempGraphicsState{};
}

}  // namespace kv
