// Screen state and its pictures. Everything is computed from the drawing
// when asked (an SVG, a slide), so the screen always shows the database as
// it is; only temporary vectors and the per-entity looks are kept here.
#include "host/screen/screen.h"

#include "ads_entities.h"
#include "ads_screen.h"
#include "host/api/api_edge.h"
#include "host/files/atomic_write.h"
#include "host/screen/colours.h"
#include "host/screen/drawing_views.h"
#include "host/screen/kept_by_id.h"
#include "host/screen/svg_document.h"
#include "host/sysvars/drawing_sync.h"
#include "host/sysvars/sysvar_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace host {
namespace {

struct ScreenSegment {
    double x1, y1, x2, y2;
    int colour;
    bool highlight;
    bool text_box = false;  // a text's box: SVG writes the text instead
};

// A text in screen units: its anchor, and the screen vectors of its frame
// (one height along the baseline, one height up).
struct ScreenText {
    const WorldText* text;
    double x, y;
    double ax, ay, bx, by;
};

using ScreenRing = std::vector<std::pair<double, double>>;

// One filled area: a polygon, or several rings filled by the even-odd rule.
struct ScreenFill {
    std::vector<ScreenRing> rings;
    int colour;
};

// A viewport's picture in its own screen units (origin lower left, y up).
struct ScreenPicture {
    double width = 0;
    double height = 0;
    std::vector<ScreenFill> fills;
    std::vector<ScreenSegment> segments;   // the drawing
    std::vector<ScreenSegment> temporary;  // drawn on top
    std::vector<ScreenText> texts;         // of `world`
    std::shared_ptr<const WorldPicture> world;
    std::vector<std::shared_ptr<const WorldPicture>> kept;  // of composed viewports' texts
};

// Everything a slide is painted from: the drawing as changed so far, the
// viewports and their views, and the looks of the entities and the
// temporary vectors as they stood at a count of their changes.
struct SlideSource {
    const Database* db = nullptr;
    std::uint32_t serial = 0;
    std::uint64_t changes = 0;
    bool paper = false;
    short cvport = 0;
    double screen_width = 0;
    double screen_height = 0;
    std::vector<ViewportConfig> tiled;
    std::vector<ViewportConfig> paper_viewports;
    std::uint64_t shown_changes = 0;
};

bool same_view(const ViewportConfig& a, const ViewportConfig& b) {
    return a.id == b.id && a.lower_left[0] == b.lower_left[0] && a.lower_left[1] == b.lower_left[1] &&
           a.upper_right[0] == b.upper_right[0] && a.upper_right[1] == b.upper_right[1] && a.centre == b.centre &&
           a.height == b.height && a.direction == b.direction;
}

bool same_views(const std::vector<ViewportConfig>& a, const std::vector<ViewportConfig>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_view);
}

bool same_source(const SlideSource& a, const SlideSource& b) {
    return a.db == b.db && a.serial == b.serial && a.changes == b.changes && a.paper == b.paper &&
           a.cvport == b.cvport && a.screen_width == b.screen_width && a.screen_height == b.screen_height &&
           same_views(a.tiled, b.tiled) && same_views(a.paper_viewports, b.paper_viewports) &&
           a.shown_changes == b.shown_changes;
}

// A viewport's slide file text kept entity by entity: each shown entity's
// vectors, rays and filled polygons as the file's lines, made again only
// for a part of the picture drawn again. They hold for one drawing seen
// through one view.
struct SlideLines {
    std::uint64_t version = 0;  // of the picture's part (PicturePart)
    std::string vectors;
    std::string rays;
    std::string fills;
};

struct KeptSlideLines {
    const Database* db = nullptr;
    std::uint32_t serial = 0;
    ViewportConfig view;
    double width = 0;
    double height = 0;
    KeptById<SlideLines> parts;
    std::vector<const SlideLines*> order;  // of the text being made (room reused)
};

// A slide's file text as the parts written one after the other: views into
// the lines kept entity by entity and into the texts held here, so a slide
// of a large drawing is written without being copied into one text first.
struct SlideParts {
    std::string head;              // the format's line and the size
    std::string temporary;         // the temporary vectors' lines
    std::string whole;             // a slide made whole (the sheet with its viewports)
    std::deque<SlideLines> alone;  // lines of pictures that are not kept
    std::vector<std::string_view> parts;
};

struct ScreenState {
    std::vector<ViewportConfig> tiled;
    std::vector<ViewportConfig> paper;
    double screen_width = 640.0;
    double screen_height = 480.0;
    short synced_cvport = -1;
    bool synced_paper = false;
    std::map<short, std::vector<WorldVector>> temporary;
    std::unordered_map<ObjectId, EntityLook> looks;
    std::uint32_t looks_serial = 0;
    // Counts the changes to the looks and the temporary vectors.
    std::uint64_t shown_changes = 0;
    bool installing = false;  // the screen itself is setting CVPORT
    // The current drawing's opening views are still to be worked out: its
    // picture is painted only when something looks at the screen.
    bool views_pending = false;
    // The last slide made and what it was painted from: a slide of a screen
    // that has not changed since is that slide again.
    std::optional<SlideSource> slide_source;
    slides::Slide slide;
    // The slide's file text, made when first asked for, and what it was
    // made from; joined into one text only when asked for as one.
    SlideParts slide_parts;
    std::optional<SlideSource> text_source;
    std::string slide_text;
    std::uint64_t joined_text = 0;  // the count of the text slide_text holds
    KeptSlideLines slide_lines;
};

// Counts the slide texts made in this process; a reset of the screen does
// not start it again, so a count names one text.
std::uint64_t texts_made = 0;

ViewportConfig default_tiled() { return ViewportConfig{}; }

ViewportConfig default_sheet() {
    ViewportConfig sheet;
    sheet.id = 1;
    sheet.centre = {6.0, 4.5, 0.0};
    sheet.height = 9.0;
    return sheet;
}

ScreenState& state() {
    static ScreenState s = [] {
        ScreenState st;
        st.tiled = {default_tiled()};
        st.paper = {default_sheet()};
        return st;
    }();
    return s;
}

void settle_views();

bool paper_active() { return sysvar_short("TILEMODE", 1) == 0; }

Frame current_ucs() {
    return ucs_frame(Vec3::from(sysvar_point("UCSORG")), Vec3::from(sysvar_point("UCSXDIR")),
                     Vec3::from(sysvar_point("UCSYDIR")));
}

ViewportConfig* find_viewport(std::vector<ViewportConfig>& list, short id) {
    for (auto& v : list) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

void read_view_from_sysvars(ViewportConfig& vp) {
    const Frame ucs = current_ucs();
    vp.centre = ucs.to_world(Vec3::from(sysvar_point("VIEWCTR")));
    const double size = sysvar_real("VIEWSIZE", vp.height);
    if (size > 0 && std::isfinite(size)) vp.height = size;
    const Vec3 dir = Vec3::from(sysvar_point("VIEWDIR"));
    const Vec3 wdir = ucs.x_axis * dir.x + ucs.y_axis * dir.y + ucs.z_axis * dir.z;
    if (wdir.length() > 0) vp.direction = wdir;
}

void write_view_to_sysvars(const ViewportConfig& vp) {
    const Frame ucs = current_ucs();
    const Vec3 c = ucs.to_local(vp.centre);
    sysvar_put("VIEWCTR", VarValue::of_point(c.x, c.y, c.z));
    sysvar_put("VIEWSIZE", VarValue::of_real(vp.height));
    const Vec3 d{vp.direction.dot(ucs.x_axis), vp.direction.dot(ucs.y_axis), vp.direction.dot(ucs.z_axis)};
    sysvar_put("VIEWDIR", VarValue::of_point(d.x, d.y, d.z));
}

// Pixel size of a viewport of the active space.
std::pair<double, double> viewport_pixels(const ScreenState& s, const ViewportConfig& vp, bool paper) {
    if (!paper) {
        return {std::max(1.0, (vp.upper_right[0] - vp.lower_left[0]) * s.screen_width),
                std::max(1.0, (vp.upper_right[1] - vp.lower_left[1]) * s.screen_height)};
    }
    if (vp.id == 1) return {s.screen_width, s.screen_height};
    const ViewportConfig& sheet = s.paper.front().id == 1 ? s.paper.front() : default_sheet();
    const double scale = sheet.height > 0 ? s.screen_height / sheet.height : 1.0;
    return {std::max(1.0, (vp.upper_right[0] - vp.lower_left[0]) * scale),
            std::max(1.0, (vp.upper_right[1] - vp.lower_left[1]) * scale)};
}

// Keeps the per-viewport views and the view variables in step (see header).
void sync() {
    settle_views();
    auto& s = state();
    const bool paper = paper_active();
    const short cv = sysvar_short("CVPORT", 2);
    auto& list = paper ? s.paper : s.tiled;
    auto* now = find_viewport(list, cv);
    if (s.synced_cvport >= 0 && (cv != s.synced_cvport || paper != s.synced_paper)) {
        if (auto* old = find_viewport(s.synced_paper ? s.paper : s.tiled, s.synced_cvport)) {
            read_view_from_sysvars(*old);
        }
        if (now != nullptr) {
            write_view_to_sysvars(*now);
            const auto [w, h] = viewport_pixels(s, *now, paper);
            sysvar_put("SCREENSIZE", VarValue::of_point2(w, h));
        }
    } else if (now != nullptr) {
        read_view_from_sysvars(*now);
        // SCREENSIZE is the current viewport's size; the screen follows it.
        const auto size = sysvar_point("SCREENSIZE");
        if (size[0] >= 1 && size[1] >= 1 && std::isfinite(size[0]) && std::isfinite(size[1])) {
            if (!paper) {
                s.screen_width = size[0] / std::max(1e-6, now->upper_right[0] - now->lower_left[0]);
                s.screen_height = size[1] / std::max(1e-6, now->upper_right[1] - now->lower_left[1]);
            } else if (cv == 1) {
                s.screen_width = size[0];
                s.screen_height = size[1];
            }
        }
    }
    s.synced_cvport = cv;
    s.synced_paper = paper;
}

// A module switches viewports by setting CVPORT: only a viewport of the
// active space is accepted, and the switch carries the views along at once,
// so VIEWCTR and VIEWSIZE read right after it are the new viewport's.
bool switch_viewport(const VarValue& value) {
    auto& s = state();
    if (s.installing) return true;
    settle_views();
    const bool paper = paper_active();
    auto& list = paper ? s.paper : s.tiled;
    ViewportConfig* next = find_viewport(list, value.i);
    if (next == nullptr) return false;
    if (value.i == s.synced_cvport && paper == s.synced_paper) return true;
    if (auto* old = find_viewport(s.synced_paper ? s.paper : s.tiled, s.synced_cvport)) read_view_from_sysvars(*old);
    s.synced_cvport = value.i;
    s.synced_paper = paper;
    write_view_to_sysvars(*next);
    const auto [w, h] = viewport_pixels(s, *next, paper);
    sysvar_put("SCREENSIZE", VarValue::of_point2(w, h));
    return true;
}

const bool cvport_checked = (set_sysvar_validator("CVPORT", switch_viewport), true);

ViewportConfig current_viewport() {
    sync();
    auto& s = state();
    auto& list = paper_active() ? s.paper : s.tiled;
    if (auto* vp = find_viewport(list, sysvar_short("CVPORT", 2))) return *vp;
    return list.empty() ? default_tiled() : list.front();
}

void install(std::vector<ViewportConfig> viewports, bool paper, double width, double height) {
    auto& s = state();
    if (viewports.empty()) viewports = {paper ? default_sheet() : default_tiled()};
    (paper ? s.paper : s.tiled) = viewports;
    s.screen_width = width > 0 ? width : 640.0;
    s.screen_height = height > 0 ? height : 480.0;
    s.temporary.clear();
    ++s.shown_changes;
    s.installing = true;
    sysvar_put("TILEMODE", VarValue::of_short(paper ? 0 : 1));
    sysvar_put("CVPORT", VarValue::of_short(viewports.front().id));
    s.installing = false;
    write_view_to_sysvars(viewports.front());
    const auto [w, h] = viewport_pixels(s, viewports.front(), paper);
    sysvar_put("SCREENSIZE", VarValue::of_point2(w, h));
    s.synced_cvport = viewports.front().id;
    s.synced_paper = paper;
}

const std::unordered_map<ObjectId, EntityLook>& looks() {
    auto& s = state();
    // Looks belong to one drawing; a new drawing starts plain.
    if (s.looks_serial != current_drawing().serial()) {
        s.looks.clear();
        s.looks_serial = current_drawing().serial();
        ++s.shown_changes;
    }
    return s.looks;
}

// How the painter sees each entity's look: none at all while no entity is
// shown otherwise than plainly (the usual case), so that a large drawing is
// not looked up entity by entity for nothing.
EntityLookFn look_of_entities() {
    const auto& look_map = looks();
    if (look_map.empty()) return {};
    return [&look_map](ObjectId id) {
        auto it = look_map.find(id);
        return it == look_map.end() ? EntityLook{} : it->second;
    };
}

// Undrawn entities show again (highlights stay); looks left plain go.
void show_undrawn_entities() {
    looks();
    auto& look_map = state().looks;
    for (auto it = look_map.begin(); it != look_map.end();) {
        it->second.hidden = false;
        it = it->second.highlight ? std::next(it) : look_map.erase(it);
    }
}

// Sutherland-Hodgman against [0,w] x [0,h], so slides never carry
// coordinates far outside the viewport.
std::vector<std::pair<double, double>> clip_polygon(std::vector<std::pair<double, double>> pts, double w, double h) {
    // A polygon inside the viewport (most are) comes through every edge as it is.
    if (std::all_of(pts.begin(), pts.end(),
                    [w, h](const auto& p) { return p.first >= 0 && p.first <= w && p.second >= 0 && p.second <= h; }))
        return pts;
    auto clip_edge = [](const std::vector<std::pair<double, double>>& in, auto inside, auto cross) {
        std::vector<std::pair<double, double>> out;
        for (std::size_t i = 0; i < in.size(); ++i) {
            const auto& a = in[(i + in.size() - 1) % in.size()];
            const auto& b = in[i];
            if (inside(b)) {
                if (!inside(a)) out.push_back(cross(a, b));
                out.push_back(b);
            } else if (inside(a)) {
                out.push_back(cross(a, b));
            }
        }
        return out;
    };
    using P = std::pair<double, double>;
    auto at_x = [](double x) {
        return [x](const P& a, const P& b) {
            const double t = (x - a.first) / (b.first - a.first);
            return P{x, a.second + t * (b.second - a.second)};
        };
    };
    auto at_y = [](double y) {
        return [y](const P& a, const P& b) {
            const double t = (y - a.second) / (b.second - a.second);
            return P{a.first + t * (b.first - a.first), y};
        };
    };
    pts = clip_edge(
        pts, [](const P& p) { return p.first >= 0; }, at_x(0));
    if (!pts.empty())
        pts = clip_edge(
            pts, [w](const P& p) { return p.first <= w; }, at_x(w));
    if (!pts.empty())
        pts = clip_edge(
            pts, [](const P& p) { return p.second >= 0; }, at_y(0));
    if (!pts.empty())
        pts = clip_edge(
            pts, [h](const P& p) { return p.second <= h; }, at_y(h));
    return pts;
}

// The vector's segment between its ends' screen points a and b, clipped to
// the view; none when it is not in view or an end is not finite.
std::optional<ScreenSegment> clipped_segment(const ViewTransform& vt, const WorldVector& v, std::array<double, 2> a,
                                             std::array<double, 2> b) {
    if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) || !std::isfinite(b[1]))
        return std::nullopt;
    if (!clip_segment(vt.width(), vt.height(), a[0], a[1], b[0], b[1])) return std::nullopt;
    return ScreenSegment{a[0], a[1], b[0], b[1], v.colour, v.highlight, v.text_box};
}

void add_segment(const ViewTransform& vt, const WorldVector& v, std::vector<ScreenSegment>& out) {
    if (const auto s = clipped_segment(vt, v, vt.to_screen(v.from), vt.to_screen(v.to))) out.push_back(*s);
}

// Whether a text near screen point (x, y), as long as `reach` screen units
// at most, may show in a w x h viewport.
bool text_in_view(double x, double y, double reach, double w, double h) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(reach) && x >= -reach && x <= w + reach &&
           y >= -reach && y <= h + reach;
}

void add_text(const ViewTransform& vt, const WorldText& t, std::vector<ScreenText>& out) {
    const auto s0 = vt.to_screen(t.origin);
    const auto sa = vt.to_screen(t.origin + t.x_axis);
    const auto sb = vt.to_screen(t.origin + t.y_axis);
    ScreenText st{&t, s0[0], s0[1], sa[0] - s0[0], sa[1] - s0[1], sb[0] - s0[0], sb[1] - s0[1]};
    std::size_t longest = 0;
    for (const std::string& line : t.lines) longest = std::max(longest, line.size());
    const double along = std::max(static_cast<double>(longest), t.fit_length);
    const double reach = along * std::hypot(st.ax, st.ay) +
                         (static_cast<double>(t.lines.size()) * t.line_spacing + 1.0) * std::hypot(st.bx, st.by);
    if (!std::isfinite(st.ax + st.ay + st.bx + st.by) || !text_in_view(st.x, st.y, reach, vt.width(), vt.height()))
        return;
    out.push_back(st);
}

// How far past the viewport's edges a line without end is drawn before the
// edges cut it, in screen units.
constexpr double kRayMargin = 8.0;

// A construction line or ray as the part of it the viewport shows: the
// parameters where it crosses the rectangle widened by kRayMargin, from its
// base (0) both ways or forward only. Nothing when it misses the view or
// runs along the view direction.
void add_ray(const ViewTransform& vt, const WorldRay& r, std::vector<ScreenSegment>& out) {
    const auto s0 = vt.to_screen(r.base);
    const auto s1 = vt.to_screen(r.base + r.direction);
    const double dx = s1[0] - s0[0], dy = s1[1] - s0[1];
    if (!std::isfinite(s0[0] + s0[1] + dx + dy) || std::hypot(dx, dy) < 1e-12) return;
    double t0 = r.both_ways ? -HUGE_VAL : 0.0, t1 = HUGE_VAL;
    // Each pair of edges keeps the parameters between them.
    auto keep = [&](double start, double step, double low, double high) {
        if (step == 0.0) return start >= low && start <= high;
        double a = (low - start) / step, b = (high - start) / step;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    if (!keep(s0[0], dx, -kRayMargin, vt.width() + kRayMargin)) return;
    if (!keep(s0[1], dy, -kRayMargin, vt.height() + kRayMargin)) return;
    add_segment(vt, {r.base + r.direction * t0, r.base + r.direction * t1, r.colour, r.highlight}, out);
}

// A filled area as the w x h viewport shows it: its rings cut to the
// viewport, those left with fewer than three corners dropped.
// Each ring of the filled area that shows in a w x h viewport, cut to it,
// handed to `take` in the area's order (the ring's room is reused: a taker
// that keeps it copies it).
template <class Take>
void each_screen_ring(const ViewTransform& vt, const WorldFill& f, double w, double h, Take take) {
    static ScreenRing ring;  // room reused; the host draws on one thread
    auto put_ring = [&](const std::vector<Vec3>& corners) {
        ring.clear();
        for (const Vec3& p : corners) {
            const auto s = vt.to_screen(p);
            if (!std::isfinite(s[0]) || !std::isfinite(s[1])) return;
            ring.emplace_back(s[0], s[1]);
        }
        ring = clip_polygon(std::move(ring), w, h);
        if (ring.size() >= 3) take(ring);
    };
    put_ring(f.points);
    for (const auto& other : f.other_rings) put_ring(other);
}

ScreenFill screen_fill(const ViewTransform& vt, const WorldFill& f, double w, double h) {
    ScreenFill fill{{}, f.colour};
    each_screen_ring(vt, f, w, h, [&fill](const ScreenRing& ring) { fill.rings.push_back(ring); });
    return fill;
}

// One viewport's picture; `paper_content` picks the space whose entities it shows.
ScreenPicture render(const ViewportConfig& vp, double w, double h, bool paper_content) {
    ScreenPicture pic;
    pic.width = w;
    pic.height = h;
    const ViewTransform vt(vp.centre, vp.height, vp.direction, w, h);
    pic.world =
        std::make_shared<const WorldPicture>(draw_drawing(current_drawing(), paper_content, look_of_entities()));
    const WorldPicture& world = *pic.world;
    for (const WorldFill& f : world.fills) {
        if (ScreenFill fill = screen_fill(vt, f, w, h); !fill.rings.empty()) pic.fills.push_back(std::move(fill));
    }
    pic.segments.reserve(world.vectors.size() + world.rays.size());
    for (const WorldVector& v : world.vectors) add_segment(vt, v, pic.segments);
    for (const WorldRay& r : world.rays) add_ray(vt, r, pic.segments);
    for (const WorldText& t : world.texts) add_text(vt, t, pic.texts);
    auto& temp = state().temporary;
    if (auto it = temp.find(vp.id); it != temp.end()) {
        for (const WorldVector& v : it->second) add_segment(vt, v, pic.temporary);
    }
    return pic;
}

// Places a floating viewport's picture on the sheet's.
void compose(ScreenPicture& sheet, const ScreenPicture& inner, double x0, double y0) {
    auto place = [&](std::vector<ScreenSegment>& into, const std::vector<ScreenSegment>& from) {
        for (ScreenSegment s : from) {
            s.x1 += x0;
            s.x2 += x0;
            s.y1 += y0;
            s.y2 += y0;
            if (clip_segment(sheet.width, sheet.height, s.x1, s.y1, s.x2, s.y2)) into.push_back(s);
        }
    };
    for (const ScreenFill& f : inner.fills) {
        ScreenFill moved{{}, f.colour};
        for (ScreenRing ring : f.rings) {
            for (auto& p : ring) {
                p.first += x0;
                p.second += y0;
            }
            ring = clip_polygon(std::move(ring), sheet.width, sheet.height);
            if (ring.size() >= 3) moved.rings.push_back(std::move(ring));
        }
        if (!moved.rings.empty()) sheet.fills.push_back(std::move(moved));
    }
    place(sheet.segments, inner.segments);
    place(sheet.temporary, inner.temporary);
    // Texts of the viewport (anchored inside it) keep its picture alive.
    for (ScreenText t : inner.texts) {
        if (t.x < 0 || t.x > inner.width || t.y < 0 || t.y > inner.height) continue;
        t.x += x0;
        t.y += y0;
        sheet.texts.push_back(t);
    }
    if (!inner.texts.empty()) sheet.kept.push_back(inner.world);
}

// The paper sheet with every floating viewport drawn into it.
ScreenPicture render_sheet() {
    auto& s = state();
    const ViewportConfig sheet_vp = (!s.paper.empty() && s.paper.front().id == 1) ? s.paper.front()
                                    : find_viewport(s.paper, 1)                   ? *find_viewport(s.paper, 1)
                                                                                  : default_sheet();
    ScreenPicture sheet = render(sheet_vp, s.screen_width, s.screen_height, true);
    const ViewTransform vt(sheet_vp.centre, sheet_vp.height, sheet_vp.direction, s.screen_width, s.screen_height);
    for (const ViewportConfig& vp : s.paper) {
        if (vp.id == 1) continue;
        const auto ll = vt.to_screen({vp.lower_left[0], vp.lower_left[1], 0});
        const auto ur = vt.to_screen({vp.upper_right[0], vp.upper_right[1], 0});
        const double w = std::max(1.0, ur[0] - ll[0]);
        const double h = std::max(1.0, ur[1] - ll[1]);
        compose(sheet, render(vp, w, h, false), ll[0], ll[1]);
        // The viewport's border, as the sheet shows it.
        const ScreenSegment border[4] = {{ll[0], ll[1], ur[0], ll[1], 7, false},
                                         {ur[0], ll[1], ur[0], ur[1], 7, false},
                                         {ur[0], ur[1], ll[0], ur[1], 7, false},
                                         {ll[0], ur[1], ll[0], ll[1], 7, false}};
        for (ScreenSegment b : border) {
            if (clip_segment(sheet.width, sheet.height, b.x1, b.y1, b.x2, b.y2)) sheet.segments.push_back(b);
        }
    }
    return sheet;
}

ScreenPicture render_current() {
    const ViewportConfig vp = current_viewport();
    const bool paper = paper_active();
    if (paper && vp.id == 1) return render_sheet();
    const auto [w, h] = viewport_pixels(state(), vp, paper);
    return render(vp, w, h, false);
}

// std::lround's value (half away from zero) as an int. A coordinate on the
// screen is rounded without the call: the part below the whole number
// towards zero is told exactly by a subtraction.
int rounded(double v) {
    if (!(std::fabs(v) < 1e9)) return static_cast<int>(std::lround(v));
    const auto whole = static_cast<int>(v);
    const double rest = v - static_cast<double>(whole);
    if (rest >= 0.5) return whole + 1;
    if (rest <= -0.5) return whole - 1;
    return whole;
}

// Segments in drawing order; a run where each starts at the end of the one
// before, in the same colour and look, is written as one polyline.
template <class X, class Y>
void add_segments_to_svg(SvgDocument& svg, const std::vector<ScreenSegment>& segments, X sx, Y sy) {
    std::vector<std::pair<double, double>> run;
    const ScreenSegment* last = nullptr;
    auto flush = [&] {
        if (last != nullptr) svg.polyline(run, last->colour, last->highlight);
        run.clear();
    };
    for (const ScreenSegment& s : segments) {
        if (s.text_box) continue;  // the text is written instead
        const bool joins = last != nullptr && last->colour == s.colour && last->highlight == s.highlight &&
                           last->x2 == s.x1 && last->y2 == s.y1;
        if (!joins) {
            flush();
            run.emplace_back(sx(s.x1), sy(s.y1));
        }
        run.emplace_back(sx(s.x2), sy(s.y2));
        last = &s;
    }
    flush();
}

// A text in SVG's y-down pixels: the font as high as the text shows (its
// height across the baseline), the frame mapping local pixels onto it.
template <class X, class Y>
void add_text_to_svg(SvgDocument& svg, const ScreenText& st, X sx, Y sy) {
    const WorldText& t = *st.text;
    // Screen y runs up; SVG's runs down.
    const double ax = st.ax, ay = -st.ay, bx = st.bx, by = -st.by;
    const double along = std::hypot(ax, ay);
    const double size = along > 0 ? std::fabs(ax * by - ay * bx) / along : 0.0;
    if (!(size > 0) || !std::isfinite(size)) return;
    SvgText out;
    out.x = sx(st.x);
    out.y = sy(st.y);
    // Local u runs along x_axis (a height's width per font size), local v
    // down the slanted y_axis.
    out.a = ax / size;
    out.b = ay / size;
    out.c = -bx / size;
    out.d = -by / size;
    out.size = size;
    out.lines = t.lines;
    out.line_step = t.line_spacing * size;
    out.anchor = t.anchor == TextAnchor::Middle ? "middle" : t.anchor == TextAnchor::End ? "end" : "start";
    out.family = t.family;
    out.fit_length = t.fit_length * size;
    svg.text(out, t.colour);
}

void add_picture_to_svg(SvgDocument& svg, const ScreenPicture& pic, double x0, double top, const std::string& id) {
    const double h = pic.height;
    auto sx = [&](double x) { return x0 + x; };
    auto sy = [&](double y) { return top + (h - y); };
    svg.define_clip("clip-" + id, x0, top, pic.width, pic.height);
    svg.begin_group("drawing-" + id, "clip-" + id);
    for (const ScreenFill& f : pic.fills) {
        std::vector<ScreenRing> rings;
        for (const ScreenRing& ring : f.rings) {
            ScreenRing pts;
            for (const auto& [x, y] : ring) pts.emplace_back(sx(x), sy(y));
            rings.push_back(std::move(pts));
        }
        svg.rings(rings, f.colour);
    }
    add_segments_to_svg(svg, pic.segments, sx, sy);
    for (const ScreenText& st : pic.texts) add_text_to_svg(svg, st, sx, sy);
    svg.end_group();
    svg.begin_group("temporary-" + id, "clip-" + id);
    add_segments_to_svg(svg, pic.temporary, sx, sy);
    svg.end_group();
}

// The entity an ADS name stands for, or 0.
ObjectId entity_of(const ads_name ent) {
    const Database& db = current_drawing();
    const ObjectId id = db.from_name(ent);
    return (id != 0 && db.valid(id) && db.object(id)->kind == ObjectKind::Entity) ? id : 0;
}

Vec3 ucs_point(const ads_point p) { return current_ucs().to_world({p[0], p[1], p[2]}); }

// What reading or setting the view variables depends on: the opening views
// come first. The space and the current viewport are known without them.
const bool view_variables_watched = [] {
    for (const char* name : {"VIEWCTR", "VIEWSIZE", "VIEWDIR", "SCREENSIZE"})
        set_sysvar_access_hook(name, [](bool) { settle_views(); });
    for (const char* name : {"TILEMODE", "CVPORT", "UCSORG", "UCSXDIR", "UCSYDIR"})
        set_sysvar_access_hook(name, [](bool write) {
            if (write) settle_views();
        });
    return true;
}();

// The opening views of the current drawing, as open_own_views would have
// installed them at once: the drawing is still as it was opened (a change to
// it, or another drawing, settles them first) and so are the variables they
// are written in.
void settle_views() {
    auto& s = state();
    if (!s.views_pending) return;
    s.views_pending = false;
    current_drawing().set_before_change({});
    OpeningViews views = opening_views(current_drawing(), s.screen_width, s.screen_height);
    install(std::move(views.viewports), views.paper, s.screen_width, s.screen_height);
}

}  // namespace

void open_own_views(const Database& db) {
    if (&db != &current_drawing()) return;
    auto& s = state();
    // Known without a picture: the space (the one opening_views picks) and
    // so the current viewport; what was drawn for the drawing before goes.
    const bool paper = db.header_int("$TILEMODE").value_or(1) == 0;
    s.views_pending = false;
    s.temporary.clear();
    ++s.shown_changes;
    s.installing = true;
    sysvar_put("TILEMODE", VarValue::of_short(paper ? 0 : 1));
    sysvar_put("CVPORT", VarValue::of_short(paper ? 1 : 2));
    s.installing = false;
    s.views_pending = true;
    current_drawing().set_before_change(settle_views);
}

void set_tiled_viewports(std::vector<ViewportConfig> viewports, double width, double height) {
    settle_views();
    install(std::move(viewports), false, width, height);
}

void set_paper_viewports(std::vector<ViewportConfig> viewports, double width, double height) {
    settle_views();
    install(std::move(viewports), true, width, height);
}

std::vector<ViewportConfig> active_viewports() {
    sync();
    auto& s = state();
    std::vector<ViewportConfig> out = paper_active() ? s.paper : s.tiled;
    const short cv = sysvar_short("CVPORT", 2);
    std::stable_partition(out.begin(), out.end(), [cv](const ViewportConfig& v) { return v.id == cv; });
    return out;
}

std::vector<WorldVector> temporary_vectors(short viewport_id) {
    auto& temp = state().temporary;
    auto it = temp.find(viewport_id);
    return it == temp.end() ? std::vector<WorldVector>{} : it->second;
}

bool entity_highlighted(ObjectId id) {
    const auto& l = looks();
    auto it = l.find(id);
    return it != l.end() && it->second.highlight;
}

bool entity_undrawn(ObjectId id) {
    const auto& l = looks();
    auto it = l.find(id);
    return it != l.end() && it->second.hidden;
}

void redraw_all() {
    auto& s = state();
    s.temporary.clear();
    show_undrawn_entities();
    ++s.shown_changes;
}

namespace {

SlideSource current_slide_source() {
    sync();
    looks();
    const ScreenState& s = state();
    const Database& db = current_drawing();
    return SlideSource{&db,
                       db.serial(),
                       db.changes(),
                       paper_active(),
                       sysvar_short("CVPORT", 2),
                       s.screen_width,
                       s.screen_height,
                       s.tiled,
                       s.paper,
                       s.shown_changes};
}

int slide_colour(int c) { return (c >= 0 && c <= 255) ? c : 7; }

slides::Slide paint_slide() {
    const ScreenPicture pic = render_current();
    slides::Slide slide;
    slide.width = std::max(1, rounded(pic.width));
    slide.height = std::max(1, rounded(pic.height));
    const auto colour = slide_colour;
    // A slide fill is one polygon: each ring of an area becomes one.
    for (const ScreenFill& f : pic.fills) {
        for (const ScreenRing& ring : f.rings) {
            slides::SlideFill sf;
            sf.colour = colour(f.colour);
            for (const auto& [x, y] : ring) sf.points.emplace_back(rounded(x), rounded(y));
            slide.fills.push_back(std::move(sf));
        }
    }
    slide.vectors.reserve(pic.segments.size() + pic.temporary.size());
    for (const auto* list : {&pic.segments, &pic.temporary}) {
        for (const ScreenSegment& s : *list) {
            slide.vectors.push_back({rounded(s.x1), rounded(s.y1), rounded(s.x2), rounded(s.y2), colour(s.colour)});
        }
    }
    return slide;
}

// The slide file's lines, written as format_slide writes them: each line
// (or each corner of a fill) is put together in a small buffer and added to
// the text at once.
constexpr std::size_t kNumberRoom = 24;  // a long long's digits and sign

// The digits std::to_chars writes; a screen's coordinates and colours are
// nearly all under 10,000, and those are written two digits at a time.
[[gnu::noinline]] char* put_other_digits(char* at, long long value) {
    return std::to_chars(at, at + kNumberRoom, value).ptr;
}

// Small enough to be written in place wherever a line is put together.
inline char* put_digits(char* at, long long value) {
    if (value < 0 || value >= 10000) return put_other_digits(at, value);
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const auto n = static_cast<unsigned>(value);
    const auto pair = [](char* to, unsigned two) {
        std::memcpy(to, kPairs + 2 * two, 2);
        return to + 2;
    };
    if (n < 10) {
        *at = static_cast<char>('0' + n);
        return at + 1;
    }
    if (n < 100) return pair(at, n);
    if (n < 1000) {
        *at = static_cast<char>('0' + n / 100);
        return pair(at + 1, n % 100);
    }
    return pair(pair(at, n / 100), n % 100);
}

void put_number(std::string& out, long long value) {
    char digits[kNumberRoom];
    out.append(digits, put_digits(digits, value));
}

// The longest vector's line: "v", five numbers each after a space, "\n".
constexpr std::size_t kLongestVectorLine = 2 + 5 * (kNumberRoom + 1);

// A vector's line written at `at`; where it ends.
char* put_vector_line_at(char* at, const ScreenSegment& s) {
    *at++ = 'v';
    *at++ = ' ';
    at = put_digits(at, rounded(s.x1));
    *at++ = ' ';
    at = put_digits(at, rounded(s.y1));
    *at++ = ' ';
    at = put_digits(at, rounded(s.x2));
    *at++ = ' ';
    at = put_digits(at, rounded(s.y2));
    *at++ = ' ';
    at = put_digits(at, slide_colour(s.colour));
    *at++ = '\n';
    return at;
}

// Lines gathered in a buffer and added to the text a few thousand bytes at
// a time rather than line by line.
class LineBuffer {
public:
    explicit LineBuffer(std::string& out) : out_(out) {}
    ~LineBuffer() { flush(); }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;
    void put(const ScreenSegment& s) {
        if (static_cast<std::size_t>(std::end(buffer_) - at_) < kLongestVectorLine) flush();
        at_ = put_vector_line_at(at_, s);
    }

private:
    void flush() {
        out_.append(buffer_, at_);
        at_ = buffer_;
    }
    std::string& out_;
    char buffer_[4096];
    char* at_ = buffer_;
};

void put_vector_lines(std::string& out, const std::vector<ScreenSegment>& segments) {
    LineBuffer lines(out);
    for (const ScreenSegment& s : segments) lines.put(s);
}

// A ring of an area as the slide's filled polygon.
void put_fill_line(std::string& out, int colour, const ScreenRing& ring) {
    out += "f ";
    put_number(out, slide_colour(colour));
    out += ' ';
    put_number(out, static_cast<long long>(ring.size()));
    for (const auto& [x, y] : ring) {
        char corner[2 * (kNumberRoom + 1)];
        char* at = corner;
        *at++ = ' ';
        at = put_digits(at, rounded(x));
        *at++ = ' ';
        at = put_digits(at, rounded(y));
        out.append(corner, at);
    }
    out += '\n';
}

// The filled area's lines, as put_fill_line writes each ring of
// screen_fill's area, without making that area first.
void put_world_fill_lines(const ViewTransform& vt, const WorldFill& f, double w, double h, std::string& out) {
    each_screen_ring(vt, f, w, h, [&](const ScreenRing& ring) { put_fill_line(out, f.colour, ring); });
}

bool same_point(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

// The vectors' lines, as add_segment and put_vector_lines make them: a
// vector that starts where the one before it ended (most do: polylines,
// arcs) takes that end's screen point rather than working it out again.
void put_world_vector_lines(const ViewTransform& vt, const std::vector<WorldVector>& vectors, std::string& out) {
    LineBuffer lines(out);
    const Vec3* last_end = nullptr;
    std::array<double, 2> last_screen{};
    for (const WorldVector& v : vectors) {
        const auto a = last_end != nullptr && same_point(*last_end, v.from) ? last_screen : vt.to_screen(v.from);
        const auto b = vt.to_screen(v.to);
        last_end = &v.to;
        last_screen = b;
        if (const auto s = clipped_segment(vt, v, a, b)) lines.put(*s);
    }
}

// One part of the drawing's picture as the slide's lines in a w x h
// viewport, written over what `lines` held (its room is kept).
void put_slide_lines(const ViewTransform& vt, const WorldPicture& part, double w, double h, SlideLines& lines) {
    // About as long as a vector's line in a viewport of a few thousand units.
    constexpr std::size_t kVectorLineLength = 24;
    lines.vectors.clear();
    lines.vectors.reserve(part.vectors.size() * kVectorLineLength);
    put_world_vector_lines(vt, part.vectors, lines.vectors);
    static std::vector<ScreenSegment> segments;  // room reused; the host draws on one thread
    segments.clear();
    for (const WorldRay& r : part.rays) add_ray(vt, r, segments);
    lines.rays.clear();
    put_vector_lines(lines.rays, segments);
    lines.fills.clear();
    for (const WorldFill& f : part.fills) put_world_fill_lines(vt, f, w, h, lines.fills);
}

// The slide text of a viewport showing model space, as format_slide writes
// paint_slide's slide: the vectors of every entity, then their lines
// without end, the temporary vectors, and the filled areas. Each entity's
// lines are kept and made again only when its part of the picture was
// drawn again, or when the drawing or the view is another.
void kept_slide_parts(const ViewportConfig& vp, double w, double h, SlideParts& out) {
    ScreenState& s = state();
    KeptSlideLines& kept = s.slide_lines;
    const Database& db = current_drawing();
    if (kept.db != &db || kept.serial != db.serial() || !same_view(kept.view, vp) || kept.width != w ||
        kept.height != h) {
        kept = KeptSlideLines{&db, db.serial(), vp, w, h, {}, {}};
    }
    if (kept.parts.size() > 2 * db.entities().size() + 1024) kept.parts.clear();  // lines of entities long gone
    const ViewTransform vt(vp.centre, vp.height, vp.direction, w, h);
    std::vector<const SlideLines*>& order = kept.order;
    order.clear();
    out.alone.clear();
    draw_drawing_parts(db, false, look_of_entities(), [&](const PicturePart& part) {
        if (part.version == 0) {
            SlideLines& alone = out.alone.emplace_back();
            put_slide_lines(vt, *part.picture, w, h, alone);
            order.push_back(&alone);
            return;
        }
        SlideLines& lines = kept.parts[part.id];
        if (lines.version != part.version) {
            put_slide_lines(vt, *part.picture, w, h, lines);
            lines.version = part.version;
        }
        order.push_back(&lines);
    });
    out.head.clear();
    out.head += slides::kSlideFormatName;
    out.head += ' ';
    put_number(out.head, slides::kSlideFormatVersion);
    out.head += "\nsize ";
    put_number(out.head, std::max(1, rounded(w)));
    out.head += ' ';
    put_number(out.head, std::max(1, rounded(h)));
    out.head += '\n';
    out.temporary.clear();
    if (auto it = s.temporary.find(vp.id); it != s.temporary.end()) {
        std::vector<ScreenSegment> temporary;
        for (const WorldVector& v : it->second) add_segment(vt, v, temporary);
        put_vector_lines(out.temporary, temporary);
    }
    std::vector<std::string_view>& parts = out.parts;
    parts.clear();
    parts.reserve(order.size() + 3);
    parts.emplace_back(out.head);
    auto add = [&parts](const std::string& text) {
        if (!text.empty()) parts.emplace_back(text);
    };
    for (const SlideLines* lines : order) add(lines->vectors);
    for (const SlideLines* lines : order) add(lines->rays);
    add(out.temporary);
    for (const SlideLines* lines : order) add(lines->fills);
    parts.emplace_back("end\n");
}

void make_slide_parts_into(SlideParts& out) {
    const ViewportConfig vp = current_viewport();
    const bool paper = paper_active();
    if (paper && vp.id == 1) {
        out.whole = slides::format_slide(paint_slide());  // the sheet and its viewports
        out.parts.assign(1, out.whole);
        return;
    }
    const auto [w, h] = viewport_pixels(state(), vp, paper);
    kept_slide_parts(vp, w, h, out);
}

}  // namespace

// What a slide is made from is noted once it is made: drawing the screen
// may put in the contents of shown blocks that were left waiting (a
// dimension's picture waiting for its block is drawn without), which
// counts as a change of the drawing but not of what the slide shows (the
// contents are those the slide was drawn with). Noted before, the next
// slide of the same screen would be made, and its file written, again.
const slides::Slide& make_slide() {
    ScreenState& s = state();
    if (s.slide_source && same_source(*s.slide_source, current_slide_source())) return s.slide;
    s.slide_source.reset();
    s.slide = paint_slide();
    s.slide_source = current_slide_source();
    return s.slide;
}

std::span<const std::string_view> make_slide_parts() {
    ScreenState& s = state();
    if (!s.text_source || !same_source(*s.text_source, current_slide_source())) {
        s.text_source.reset();
        make_slide_parts_into(s.slide_parts);
        ++texts_made;
        s.text_source = current_slide_source();
    }
    return s.slide_parts.parts;
}

const std::string& make_slide_text() {
    const std::span<const std::string_view> parts = make_slide_parts();
    ScreenState& s = state();
    if (s.joined_text != texts_made) {
        std::size_t size = 0;
        for (std::string_view p : parts) size += p.size();
        s.slide_text.clear();
        s.slide_text.reserve(size);
        for (std::string_view p : parts) s.slide_text += p;
        s.joined_text = texts_made;
    }
    return s.slide_text;
}

std::uint64_t slide_texts_made() { return texts_made; }

std::string screen_svg() {
    sync();
    auto& s = state();
    SvgDocument svg(s.screen_width, s.screen_height, rgb_hex(kScreenBackground), SvgColours::Screen);
    if (paper_active()) {
        add_picture_to_svg(svg, render_sheet(), 0, 0, "1");
        return svg.finish();
    }
    for (const ViewportConfig& vp : s.tiled) {
        const auto [w, h] = viewport_pixels(s, vp, false);
        const double x0 = vp.lower_left[0] * s.screen_width;
        const double top = s.screen_height - vp.upper_right[1] * s.screen_height;
        add_picture_to_svg(svg, render(vp, w, h, false), x0, top, std::to_string(vp.id));
        if (s.tiled.size() > 1) svg.rect(x0, top, w, h, "none", "#808080");
    }
    return svg.finish();
}

bool write_screen_svg(const std::string& path, std::string& error) {
    return write_file_atomically(path, screen_svg(), error);
}

void reset_screen() {
    auto& s = state();
    if (s.views_pending) current_drawing().set_before_change({});
    s = ScreenState{};
    s.tiled = {default_tiled()};
    s.paper = {default_sheet()};
    s.installing = true;
    sysvar_put("TILEMODE", VarValue::of_short(1));
    sysvar_put("CVPORT", VarValue::of_short(2));
    s.installing = false;
}

}  // namespace host

static int grdraw_body(const ads_point from, const ads_point to, int color, int hl) {
    using namespace host;
    if (from == nullptr || to == nullptr) return RTERROR;
    const short cv = current_viewport().id;
    state().temporary[cv].push_back({ucs_point(from), ucs_point(to), color, hl != 0});
    ++state().shown_changes;
    return RTNORM;
}
int ads_grdraw(const ads_point from, const ads_point to, int color, int hl) {
    return host::at_api_edge(grdraw_body, from, to, color, hl);
}

static int grvecs_body(const resbuf* vlist, ads_matrix mat) {
    using namespace host;
    // Checked whole first: a malformed list draws nothing.
    std::vector<WorldVector> vectors;
    int colour = 7;
    bool highlight = false;
    std::optional<Vec3> pending;
    for (const resbuf* rb = vlist; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == RTSHORT) {
            if (pending) return RTERROR;
            const int c = rb->resval.rint;
            highlight = c < -1;
            colour = c < -1 ? -c : c;
        } else if (rb->restype == RTPOINT || rb->restype == RT3DPOINT) {
            const double* p = rb->resval.rpoint;
            Vec3 v{p[0], p[1], rb->restype == RT3DPOINT ? p[2] : 0.0};
            if (mat != nullptr) {
                const double w = mat[3][0] * v.x + mat[3][1] * v.y + mat[3][2] * v.z + mat[3][3];
                Vec3 t{mat[0][0] * v.x + mat[0][1] * v.y + mat[0][2] * v.z + mat[0][3],
                       mat[1][0] * v.x + mat[1][1] * v.y + mat[1][2] * v.z + mat[1][3],
                       mat[2][0] * v.x + mat[2][1] * v.y + mat[2][2] * v.z + mat[2][3]};
                if (w != 0.0 && w != 1.0) t = t * (1.0 / w);
                v = t;
            }
            const Vec3 world = current_ucs().to_world(v);
            if (pending) {
                vectors.push_back({*pending, world, colour, highlight});
                pending.reset();
            } else {
                pending = world;
            }
        } else {
            return RTERROR;
        }
    }
    if (pending) return RTERROR;
    const short cv = current_viewport().id;
    auto& temp = state().temporary[cv];
    temp.insert(temp.end(), vectors.begin(), vectors.end());
    ++state().shown_changes;
    return RTNORM;
}
int ads_grvecs(const resbuf* vlist, ads_matrix mat) { return host::at_api_edge(grvecs_body, vlist, mat); }

static int redraw_body(const ads_name ent, int mode) {
    using namespace host;
    if (ent == nullptr || ads_name_nil(ent)) {
        // The current viewport is drawn again from the drawing.
        const short cv = current_viewport().id;
        state().temporary.erase(cv);
        show_undrawn_entities();
        ++state().shown_changes;
        return RTNORM;
    }
    const ObjectId id = entity_of(ent);
    if (id == 0 || mode < 1 || mode > 4) return RTERROR;
    looks();
    auto& look_map = state().looks;
    // An entity without a look of its own shows plainly: making it plain
    // again adds none.
    if ((mode == 1 || mode == 4) && look_map.find(id) == look_map.end()) return RTNORM;
    EntityLook& look = look_map[id];
    const EntityLook before = look;
    switch (mode) {
        case 1: look.hidden = false; break;
        case 2: look.hidden = true; break;
        case 3: look.highlight = true; break;
        case 4: look.highlight = false; break;
        default: break;
    }
    if (look.hidden != before.hidden || look.highlight != before.highlight) ++state().shown_changes;
    // A plain look is no look: the map holds only entities shown otherwise,
    // so a drawing once highlighted whole does not slow every later lookup.
    if (!look.hidden && !look.highlight) look_map.erase(id);
    return RTNORM;
}
int ads_redraw(const ads_name ent, int mode) { return host::at_api_edge(redraw_body, ent, mode); }

static int vports_body(resbuf** vlist) {
    using namespace host;
    if (vlist == nullptr) return RTERROR;
    *vlist = nullptr;
    resbuf** tail = vlist;
    auto append = [&](short type) {
        resbuf* rb = ads_newrb(type);
        if (rb == nullptr) return rb;
        *tail = rb;
        tail = &rb->rbnext;
        return rb;
    };
    for (const ViewportConfig& vp : active_viewports()) {
        resbuf* id = append(RTSHORT);
        resbuf* ll = id ? append(RTPOINT) : nullptr;
        resbuf* ur = ll ? append(RTPOINT) : nullptr;
        if (ur == nullptr) {
            ads_relrb(*vlist);
            *vlist = nullptr;
            return RTERROR;
        }
        id->resval.rint = vp.id;
        ll->resval.rpoint[0] = vp.lower_left[0];
        ll->resval.rpoint[1] = vp.lower_left[1];
        ur->resval.rpoint[0] = vp.upper_right[0];
        ur->resval.rpoint[1] = vp.upper_right[1];
    }
    return RTNORM;
}
int ads_vports(resbuf** vlist) { return host::at_api_edge(vports_body, vlist); }
