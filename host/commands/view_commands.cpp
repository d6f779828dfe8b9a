// ZOOM, UCS, and the commands the headless host
// answers without a screen or an outside program: REDRAWALL, MSLIDE, MENU
// and SHELL (always refused: the host starts no outside program).
#include "host/commands/builtin_commands.h"

#include "ads_types.h"
#include "host/geom/frame.h"
#include "host/screen/drawing_views.h"
#include "host/screen/entity_vectors.h"
#include "host/sysvars/sysvar_table.h"
#include "host/units/number_formats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace host {
namespace {

// Carries out ZOOM and UCS by writing system variables, and gives short answers to REDRAWALL,
// MSLIDE, MENU and SHELL. ZOOM options come down to a centre and a height, which set_view writes
// to VIEWCTR and VIEWSIZE; UCS options come down to an origin and two axes, which apply_ucs
// writes. Before a new view or UCS is set, the old one goes onto a history of at most ten entries,
// from which Previous takes the last. Both histories are static, so they outlast a single command
// and are not tied to a drawing.
struct UcsState {
    std::array<double, 3> origin, xdir, ydir;
};

std::vector<UcsState>& ucs_history() {
    static std::vector<UcsState> h;
    return h;
}

void set_view_var(const char* name, const VarValue& v) { sysvar_set(name, v, true, true); }

void apply_ucs(const UcsState& u) {
    set_view_var("UCSORG", VarValue::of_point(u.origin[0], u.origin[1], u.origin[2]));
    set_view_var("UCSXDIR", VarValue::of_point(u.xdir[0], u.xdir[1], u.xdir[2]));
    set_view_var("UCSYDIR", VarValue::of_point(u.ydir[0], u.ydir[1], u.ydir[2]));
    // The comparison is exact, so a UCS that misses the world axes by a rounding error counts as
    // not world. WORLDUCS is written with the other three so that they stay in step.
    const bool world = u.origin == std::array<double, 3>{0, 0, 0} && u.xdir == std::array<double, 3>{1, 0, 0} &&
                       u.ydir == std::array<double, 3>{0, 1, 0};
    set_view_var("WORLDUCS", VarValue::of_short(world ? 1 : 0));
}

}  // namespace

namespace {

// The width is not kept, as it follows from the height and the screen's shape.
struct View {
    Vec3 centre;
    double height;
};

std::vector<View>& view_history() {
    static std::vector<View> h;
    return h;
}

// A distance in a prompt's default, in the current units.
std::string shown_distance(double v) {
    // If the value cannot be formatted in the current units, the plain real is shown instead.
    return format_distance(v, sysvar_short("LUNITS", 2), sysvar_short("LUPREC", 4), 0).value_or(format_real(v));
}

View current_view() { return {sysvar_point("VIEWCTR"), sysvar_real("VIEWSIZE", 9.0)}; }

// Previous passes false for remember; otherwise going back would save the view just left, and a
// second Previous would return to it instead of going further back.
void set_view(const View& v, bool remember = true) {
    if (remember) {
        auto& h = view_history();
        // The old view must be saved before the variables below are overwritten. An eleventh entry
        // pushes out the oldest.
        h.push_back(current_view());
        if (h.size() > 10) h.erase(h.begin());
    }
    set_view_var("VIEWCTR", VarValue::of_point(v.centre[0], v.centre[1], v.centre[2]));
    set_view_var("VIEWSIZE", VarValue::of_real(v.height));
}

// The view that just holds a world box on the screen's shape.
View view_of_box(double x0, double y0, double x1, double y1) {
    const auto screen = sysvar_point("SCREENSIZE");
    // Without a usable screen size a 4:3 shape is assumed, which also avoids dividing by zero.
    const double aspect = screen[0] > 0.0 && screen[1] > 0.0 ? screen[0] / screen[1] : 4.0 / 3.0;
    const double w = std::fabs(x1 - x0), h = std::fabs(y1 - y0);
    // The larger need wins: on a 4:3 screen a box 8 wide and 3 high needs height 6, since 8 /
    // (4/3) is 6. Taking absolute differences lets the corners come in any order.
    double height = std::max(h, w / aspect);
    // A box without size, such as two equal corners, keeps the current height. The negated test
    // also catches a result that is not a number.
    if (!(height > 0.0)) height = sysvar_real("VIEWSIZE", 9.0);
    return {{(x0 + x1) / 2.0, (y0 + y1) / 2.0, 0.0}, height};
}

std::optional<PlanBox> drawing_extents() {
    // TILEMODE 0 with CVPORT 1 means that paper space itself is active. If the variables cannot be
    // read, the defaults lead to model space.
    const bool paper = sysvar_short("TILEMODE", 1) == 0 && sysvar_short("CVPORT", 2) == 1;
    return picture_extents(draw_drawing(current_drawing(), paper));
}

PlanBox limits_box() {
    const auto a = sysvar_point("LIMMIN"), b = sysvar_point("LIMMAX");
    return {a[0], a[1], b[0], b[1]};
}

// A scale answer: "nX" relative to the current view, n relative to the
// limits; nullopt for anything else.
std::optional<double> zoom_scale_height(const Token& t) {
    if (t.kind != TokenKind::String) {
        auto v = token_real(t);
        if (!v || !(*v > 0.0)) return std::nullopt;
        const PlanBox l = limits_box();
        // A larger factor gives a smaller height and so a closer view: limits of 12 by 9 on a 4:3
        // screen need height 9, and factor 2 makes it 4.5.
        return view_of_box(l.x0, l.y0, l.x1, l.y1).height / *v;
    }
    std::string text = t.text;
    const bool relative = !text.empty() && (text.back() == 'X' || text.back() == 'x');
    if (relative) text.pop_back();
    // A lone "X" has no number left once the suffix is removed, so it is no scale.
    if (text.empty()) return std::nullopt;
    auto v = token_real(Token::str(text));
    if (!v || !(*v > 0.0)) return std::nullopt;
    // Relative to what is shown now: "2X" at a view height of 10 gives 5.
    if (relative) return sysvar_real("VIEWSIZE", 9.0) / *v;
    const PlanBox l = limits_box();
    return view_of_box(l.x0, l.y0, l.x1, l.y1).height / *v;
}

int zoom_window(CommandInput& in, const Vec3& first) {
    int rc = RTNORM;
    auto second = require_point(in, "Specify opposite corner: ", rc);
    // Nothing has been set yet, so ending here leaves the view and its history as they were.
    if (!second) return rc;
    set_view(view_of_box(first[0], first[1], (*second)[0], (*second)[1]));
    return RTNORM;
}

int zoom_center(CommandInput& in) {
    const View now = current_view();
    Vec3 centre = now.centre;
    for (;;) {
        auto c = in.next("Specify center point: ");
        if (!c) return RTCAN;
        // Enter keeps the present centre. The view does not change until the height is answered as
        // well.
        if (c->is_enter()) break;
        // "@" is taken from the centre of the view.
        if (auto p = token_point(*c, sysvar_point("VIEWCTR"))) {
            centre = *p;
            break;
        }
        if (!ask_again(in, "Point required.")) return RTERROR;
    }
    for (;;) {
        auto s = in.next("Enter magnification or height <" + shown_distance(now.height) + ">: ");
        if (!s) return RTCAN;
        if (s->is_enter()) {
            set_view({centre, now.height});
            return RTNORM;
        }
        // Only an answer ending in X is a scale here. A plain number is the new height itself,
        // unlike at the main ZOOM prompt: 5 means a view 5 units high, not five times the limits'
        // view.
        const bool relative =
            s->kind == TokenKind::String && !s->text.empty() && (s->text.back() == 'X' || s->text.back() == 'x');
        std::optional<double> height = relative ? zoom_scale_height(*s) : token_real(*s);
        if (height && *height > 0.0) {
            set_view({centre, *height});
            return RTNORM;
        }
        if (!ask_again(in, "Requires a positive number or nX.")) return RTERROR;
    }
}

}  // namespace

int cmd_zoom(CommandInput& in) {
    static const std::pair<const char*, const char*> keywords[] = {{"ALL", "A"},      {"CENTER", "C"}, {"EXTENTS", "E"},
                                                                   {"PREVIOUS", "P"}, {"SCALE", "S"},  {"WINDOW", "W"}};
    int rc = RTNORM;
    for (;;) {
        auto t = in.next(
            "Specify corner of window, enter a scale factor (nX or n), or "
            "[All/Center/Extents/Previous/Scale/Window]: ");
        if (!t) return RTCAN;
        if (t->is_enter()) return RTNORM;  // the view stays
        std::string k;
        for (const auto& [word, abbrev] : keywords) {
            // The long word is stored for either form, so the tests below need only one spelling.
            // An empty k means that no keyword matched.
            if (token_is(*t, word) || token_is(*t, abbrev)) k = word;
        }
        if (k.empty()) {
            const auto last = sysvar_point("LASTPOINT");
            // A point is tried before a scale factor. It is converted to world coordinates because
            // zoom_window compares corners in that system.
            if (auto p = token_point(*t, last)) return zoom_window(in, ucs_to_wcs(*p));
            if (auto h = zoom_scale_height(*t)) {
                // A scale changes only the height; the centre stays.
                set_view({current_view().centre, *h});
                return RTNORM;
            }
            if (!ask_again(in, "Point or option keyword required.")) return RTERROR;
            continue;
        }
        if (k == "CENTER") return zoom_center(in);
        if (k == "WINDOW") {
            auto first = require_point(in, "Specify first corner: ", rc);
            if (!first) return rc;
            return zoom_window(in, *first);
        }
        if (k == "PREVIOUS") {
            auto& h = view_history();
            if (h.empty()) {
                say("No previous view saved.");
                return RTERROR;
            }
            // Copied before pop_back, which destroys the entry.
            const View v = h.back();
            h.pop_back();
            set_view(v, false);
            return RTNORM;
        }
        if (k == "EXTENTS" || k == "ALL") {
            std::optional<PlanBox> box = drawing_extents();
            // ALL covers the drawing and the limits together: extents from 0,0 to 20,5 with limits
            // from 0,0 to 12,9 give 0,0 to 20,9. EXTENTS uses the limits only when the drawing has
            // no extents, and the union then changes nothing.
            if (k == "ALL" || !box) {
                const PlanBox l = limits_box();
                if (!box) box = l;
                box = PlanBox{std::min(box->x0, l.x0), std::min(box->y0, l.y0), std::max(box->x1, l.x1),
                              std::max(box->y1, l.y1)};
            }
            set_view(view_of_box(box->x0, box->y0, box->x1, box->y1));
            return RTNORM;
        }
        // SCALE
        for (;;) {
            auto s = in.next("Enter a scale factor (nX or n): ");
            if (!s) return RTCAN;
            if (auto h = zoom_scale_height(*s)) {
                set_view({current_view().centre, *h});
                return RTNORM;
            }
            if (!ask_again(in, "Requires a positive number or nX.")) return RTERROR;
        }
    }
}

namespace {

// Must run before the variables are written, since it reads the UCS to save from them.
void push_ucs() {
    auto& history = ucs_history();
    history.push_back({sysvar_point("UCSORG"), sysvar_point("UCSXDIR"), sysvar_point("UCSYDIR")});
    if (history.size() > 10) history.erase(history.begin());
}

// The way in for a UCS built as a Frame. It saves the old one, so callers must not call push_ucs
// themselves.
void set_ucs(const Frame& f) {
    push_ucs();
    auto arr = [](const Vec3& v) { return std::array<double, 3>{v.x, v.y, v.z}; };
    apply_ucs({arr(f.origin), arr(f.x_axis), arr(f.y_axis)});
}

Frame current_ucs() { return ucs_frame(sysvar_point("UCSORG"), sysvar_point("UCSXDIR"), sysvar_point("UCSYDIR")); }

// A point answer with a default (Enter), in world coordinates.
std::optional<Vec3> point_or_default(CommandInput& in, std::string_view prompt, const Vec3& fallback, int& rc) {
    auto a = read_point_or_keyword(in, prompt, {}, true, rc);
    if (!a) return std::nullopt;
    // No result means that the command should end with rc. Enter comes back as an answer without a
    // point and gives the fallback.
    return a->point ? *a->point : fallback;
}

int ucs_origin(CommandInput& in) {
    int rc = RTNORM;
    // The zero point of the current UCS in world coordinates is its present origin, so Enter
    // leaves the origin where it is.
    auto o = point_or_default(in, "Specify new origin point <0,0,0>: ", ucs_to_wcs(Vec3{}), rc);
    if (!o) return rc;
    Frame f = current_ucs();
    // Only the origin moves; both axis directions are taken over from the current UCS.
    f.origin = *o;
    set_ucs(f);
    return RTNORM;
}

int ucs_zaxis(CommandInput& in) {
    int rc = RTNORM;
    auto o = point_or_default(in, "Specify new origin point <0,0,0>: ", ucs_to_wcs(Vec3{}), rc);
    if (!o) return rc;
    for (;;) {
        const Frame now = current_ucs();
        const Vec3 tip = now.to_local(*o + now.z_axis);  // shown as the answer would be typed
        // The default is shown in UCS coordinates but passed on in world coordinates, as a point
        // one unit along the present Z axis from the new origin.
        auto p = point_or_default(in,
                                  "Specify point on positive portion of Z-axis <" + shown_distance(tip.x) + "," +
                                      shown_distance(tip.y) + "," + shown_distance(tip.z) + ">: ",
                                  *o + now.z_axis, rc);
        if (!p) return rc;
        const Vec3 dir = (*p - *o).unit();
        // A point on the origin gives no direction, so it is asked for again; the origin answer is
        // kept.
        if (dir.length() > 0.0) {
            // The X and Y axes are derived from the new Z direction alone, as for an entity's
            // extrusion, so the old X direction is not carried over.
            Frame f = ocs_frame(dir);
            f.origin = *o;
            set_ucs(f);
            return RTNORM;
        }
        if (!ask_again(in, "The Z axis needs a point apart from the origin.")) return RTERROR;
    }
}

int ucs_3point(CommandInput& in) {
    int rc = RTNORM;
    const Frame now = current_ucs();
    auto o = point_or_default(in, "Specify new origin point <0,0,0>: ", ucs_to_wcs(Vec3{}), rc);
    if (!o) return rc;
    for (;;) {
        // The fallbacks for both points add the old axes to the new origin, so Enter twice moves
        // the UCS without turning it.
        auto px = point_or_default(in, "Specify point on positive portion of X-axis: ", *o + now.x_axis, rc);
        if (!px) return rc;
        auto py =
            point_or_default(in, "Specify point on positive-Y portion of the UCS XY plane: ", *o + now.y_axis, rc);
        if (!py) return rc;
        const Vec3 x = (*px - *o).unit(), y = *py - *o;
        // The cross product vanishes when the three points lie in a line. Since x has unit length,
        // its size grows with y, and the tolerance grows along with it for y longer than 1. The
        // first test catches an X point that equals the origin.
        if (x.length() > 0.0 && x.cross(y).length() > 1e-12 * std::max(1.0, y.length())) {
            set_ucs(ucs_frame(*o, x, y));
            return RTNORM;
        }
        // A further try asks for both axis points again but keeps the origin.
        if (!ask_again(in, "The three points lie in a line.")) return RTERROR;
    }
}

}  // namespace

int cmd_ucs(CommandInput& in) {
    for (;;) {
        auto opt = in.next("Enter an option [New/Origin/ZAxis/3point/Prev/World] <World>: ");
        if (!opt) return RTCAN;
        auto& history = ucs_history();
        if (opt->is_enter() || token_is(*opt, "WORLD") || token_is(*opt, "W")) {
            // World is saved like any other change, so Prev can return from it. The exact
            // constants make the test in apply_ucs set WORLDUCS to 1.
            push_ucs();
            apply_ucs({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
            return RTNORM;
        }
        if (token_is(*opt, "PREVIOUS") || token_is(*opt, "PREV") || token_is(*opt, "P")) {
            if (history.empty()) {
                say("No previous UCS saved.");
                return RTERROR;
            }
            UcsState u = history.back();
            history.pop_back();
            // Applied without push_ucs, so repeated Prev answers walk back through the history
            // until it is empty.
            apply_ucs(u);
            return RTNORM;
        }
        if (token_is(*opt, "NEW") || token_is(*opt, "N")) {
            int rc = RTNORM;
            // A point or Enter sets only the origin, as the Origin option does; the two keywords
            // lead to the same functions as the options of those names.
            auto a = read_point_or_keyword(in, "Specify origin of new UCS or [ZAxis/3point] <0,0,0>: ",
                                           {{"ZAXIS", "ZA"}, {"3POINT", "3"}}, true, rc);
            if (!a) return rc;
            if (a->keyword == "ZAXIS") return ucs_zaxis(in);
            if (a->keyword == "3POINT") return ucs_3point(in);
            Frame f = current_ucs();
            f.origin = a->point ? *a->point : ucs_to_wcs(Vec3{});
            set_ucs(f);
            return RTNORM;
        }
        if (token_is(*opt, "ORIGIN") || token_is(*opt, "O")) return ucs_origin(in);
        if (token_is(*opt, "ZAXIS") || token_is(*opt, "ZA") || token_is(*opt, "Z")) return ucs_zaxis(in);
        if (token_is(*opt, "3POINT") || token_is(*opt, "3")) return ucs_3point(in);
        if (!ask_again(in, "Invalid option keyword.")) return RTERROR;
    }
}

int cmd_redrawall(CommandInput&) { return RTNORM; }

int cmd_mslide(CommandInput& in) {
    // The file name is read before the refusal, so it is not left in the input to be taken for the
    // next command.
    auto path = in.next("Enter slide file name: ");
    if (!path) return RTCAN;
    say("MSLIDE: no screen to make a slide of.");
    return RTERROR;
}

int cmd_menu(CommandInput& in) {
    auto name = in.next("Enter menu file name: ");
    if (!name) return RTCAN;
    if (name->kind != TokenKind::String) return RTERROR;
    if (name->is_enter()) return RTNORM;  // the current menu is loaded again
    std::string menu = name->text;
    const auto dot = menu.find_last_of('.');
    const auto sep = menu.find_last_of("\\/");
    // The extension is cut only if the dot comes after the last path separator: "acad.mnu" becomes
    // "acad", while the dot in "menus.old/acad" belongs to the folder and stays.
    if (dot != std::string::npos && (sep == std::string::npos || sep < dot)) menu.erase(dot);
    // Only the name is recorded; no menu file is opened or checked here.
    sysvar_set("MENUNAME", VarValue::of_string(menu), true, false);
    return RTNORM;
}

int cmd_shell(CommandInput& in) {
    in.next_text("OS Command: ");  // the command line it was given is consumed, never run
    say("SHELL refused: the host starts no outside program.");
    return RTERROR;
}

}  // namespace host
