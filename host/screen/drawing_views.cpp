// Reading the saved views. VPORT records and VIEWPORT entities keep the
// view centre in display coordinates (the plane seen along the view
// direction, relative to the target point); the screen keeps it in world
// coordinates. R12 floating viewports keep their view in extended data
// ("ACAD", "MVIEW": target, direction, twist, height, centre x, centre y).
#include "host/screen/drawing_views.h"

#include "host/text/names.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace host {
namespace {

// A margin around the extents, so the outermost lines are not on the edge.
constexpr double kExtentsMargin = 1.05;

struct Reals {
    const dxf::TagList& tags;
    std::optional<double> get(int code) const {
        for (const auto& t : tags) {
            if (t.code == 1001) break;  // extended data has its own meaning
            double v = 0;
            if (t.code == code && dxf::parse_double(t.value, v) && std::isfinite(v)) return v;
        }
        return std::nullopt;
    }
    double get_or(int code, double fallback) const { return get(code).value_or(fallback); }
    Vec3 point(int code, Vec3 fallback = {}) const {
        return {get_or(code, fallback.x), get_or(code + 10, fallback.y), get_or(code + 20, fallback.z)};
    }
};

// The saved view: a centre in display coordinates about a target.
struct SavedView {
    Vec3 centre_dcs;
    double height = 0;
    Vec3 direction{0, 0, 1};
    Vec3 target;
};

Vec3 world_centre(const SavedView& v) {
    Vec3 dir = v.direction.length() > 0 ? v.direction : Vec3{0, 0, 1};
    const Frame dcs = ocs_frame(dir);
    return v.target + dcs.x_axis * v.centre_dcs.x + dcs.y_axis * v.centre_dcs.y;
}

void apply_view(ViewportConfig& vp, const SavedView& v) {
    vp.centre = world_centre(v);
    vp.height = v.height;
    vp.direction = v.direction.length() > 0 ? v.direction : Vec3{0, 0, 1};
}

bool usable(double height) { return height > 0 && std::isfinite(height); }

// The view around a box for an area of width x height pixels.
void fit(ViewportConfig& vp, const PlanBox& box, double width, double height) {
    vp.centre = {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, 0};
    vp.direction = {0, 0, 1};
    const double aspect = height > 0 ? width / height : 4.0 / 3.0;
    double h = std::max(box.y1 - box.y0, (box.x1 - box.x0) / std::max(aspect, 1e-9)) * kExtentsMargin;
    if (!usable(h) || h < 1e-9) h = 1.0;
    vp.height = h;
}

// The box widened to take in the point.
void widen(PlanBox& box, const Vec3& p) {
    box.x0 = std::min(box.x0, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x);
    box.y1 = std::max(box.y1, p.y);
}

void grow(std::optional<PlanBox>& box, const Vec3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (!box) {
        box = PlanBox{p.x, p.y, p.x, p.y};
        return;
    }
    widen(*box, p);
}

// A picture as parts that, put one after another, make it.
using PictureParts = std::vector<const WorldPicture*>;

// A box grown point by point as grow() grows it, kept in plain numbers
// while the picture's many points are taken.
class GrowingBox {
public:
    void take(const Vec3& p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (!any_) {
            box_ = PlanBox{p.x, p.y, p.x, p.y};
            any_ = true;
            return;
        }
        widen(box_, p);
    }
    std::optional<PlanBox> box() const { return any_ ? std::optional<PlanBox>(box_) : std::nullopt; }

private:
    PlanBox box_{0, 0, 0, 0};
    bool any_ = false;
};

std::optional<PlanBox> parts_extents(const PictureParts& parts) {
    GrowingBox box;
    for (const WorldPicture* part : parts) {
        for (const WorldVector& v : part->vectors) {
            box.take(v.from);
            box.take(v.to);
        }
    }
    for (const WorldPicture* part : parts) {
        for (const WorldFill& f : part->fills) {
            for (const Vec3& p : f.points) box.take(p);
        }
    }
    return box.box();
}

double parts_shown_share(const PictureParts& parts, const ViewportConfig& view, double width, double height) {
    std::size_t total = 0;
    for (const WorldPicture* part : parts) total += part->vectors.size() + part->fills.size();
    if (total == 0 || !usable(view.height) || !(width > 0 && height > 0)) return 0.0;
    const ViewTransform vt(view.centre, view.height, view.direction, width, height);
    auto seen = [&](const Vec3& a, const Vec3& b) {
        auto p = vt.to_screen(a);
        auto q = vt.to_screen(b);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(q[0]) || !std::isfinite(q[1])) return false;
        return clip_segment(width, height, p[0], p[1], q[0], q[1]);
    };
    std::size_t shown = 0;
    for (const WorldPicture* part : parts) {
        for (const WorldVector& v : part->vectors) {
            if (seen(v.from, v.to)) ++shown;
        }
        for (const WorldFill& f : part->fills) {
            for (std::size_t i = 0; i < f.points.size(); ++i) {
                if (seen(f.points[i], f.points[(i + 1) % f.points.size()])) {
                    ++shown;
                    break;
                }
            }
        }
    }
    return static_cast<double>(shown) / static_cast<double>(total);
}

// An R12 floating viewport's view from its extended data.
std::optional<SavedView> mview_data(const dxf::TagList& tags) {
    std::size_t i = 0;
    while (i < tags.size() && !(tags[i].code == 1000 && same_name(tags[i].value, "MVIEW"))) ++i;
    if (i == tags.size()) return std::nullopt;
    std::vector<Vec3> points;
    std::vector<double> reals;
    for (++i; i < tags.size() && tags[i].code != 1001; ++i) {
        double v = 0;
        if (!dxf::parse_double(tags[i].value, v) || !std::isfinite(v)) continue;
        if (tags[i].code == 1010)
            points.push_back({v, 0, 0});
        else if (tags[i].code == 1020 && !points.empty())
            points.back().y = v;
        else if (tags[i].code == 1030 && !points.empty())
            points.back().z = v;
        else if (tags[i].code == 1040)
            reals.push_back(v);
        if (points.size() >= 2 && reals.size() >= 4) break;
    }
    if (points.size() < 2 || reals.size() < 4) return std::nullopt;
    return SavedView{{reals[2], reals[3], 0}, reals[1], points[1], points[0]};
}

std::optional<SavedView> viewport_view(const dxf::TagList& tags) {
    const Reals g{tags};
    if (g.get(45)) return SavedView{g.point(12), g.get_or(45, 0), g.point(16, {0, 0, 1}), g.point(17)};
    return mview_data(tags);
}

// Whether a plan view frames the drawing rather than catching a corner of
// its box; views along other directions are taken as saved.
bool frames(const ViewportConfig& vp, double width, double height, const PlanBox& box) {
    if (std::fabs(vp.direction.x) > 1e-9 || std::fabs(vp.direction.y) > 1e-9 || !(height > 0)) return true;
    const double half_h = vp.height / 2, half_w = vp.height * width / height / 2;
    const double ix = std::min(box.x1, vp.centre.x + half_w) - std::max(box.x0, vp.centre.x - half_w);
    const double iy = std::min(box.y1, vp.centre.y + half_h) - std::max(box.y0, vp.centre.y - half_h);
    const double box_area = (box.x1 - box.x0) * (box.y1 - box.y0);
    const double view_area = 4 * half_w * half_h;
    if (!(box_area > 0) || !(view_area > 0)) return true;  // a line or a point: the share of vectors decides
    const double common = std::max(0.0, ix) * std::max(0.0, iy);
    return common >= kMinFramedShare * view_area || common >= kMinFramedShare * box_area;
}

// The saved view is kept when it shows a fair part of the picture.
bool shows_drawing(const PictureParts& picture, const PlanBox& box, const ViewportConfig& vp, double width,
                   double height) {
    return parts_shown_share(picture, vp, width, height) >= kMinShownShare && frames(vp, width, height, box);
}

// The drawing's picture as its entities' parts, looked at where they are
// kept rather than put together into one picture first.
PictureParts drawing_parts(const Database& db, bool paper_space) {
    PictureParts parts;
    draw_drawing_parts(db, paper_space, {}, [&parts](const PicturePart& part) { parts.push_back(part.picture); });
    return parts;
}

OpeningViews model_views(const Database& db, double width, double height) {
    OpeningViews out;
    const PictureParts picture = drawing_parts(db, false);
    const auto extents = parts_extents(picture);
    if (const DbTable* table = db.table("VPORT")) {
        for (ObjectId rec : table->records) {
            if (!db.valid(rec) || !same_name(db.record_name(rec), "*ACTIVE")) continue;
            const Reals g{db.tags(rec)};
            ViewportConfig vp;
            vp.id = static_cast<short>(2 + out.viewports.size());
            vp.lower_left[0] = std::clamp(g.get_or(10, 0.0), 0.0, 1.0);
            vp.lower_left[1] = std::clamp(g.get_or(20, 0.0), 0.0, 1.0);
            vp.upper_right[0] = std::clamp(g.get_or(11, 1.0), 0.0, 1.0);
            vp.upper_right[1] = std::clamp(g.get_or(21, 1.0), 0.0, 1.0);
            if (!(vp.upper_right[0] > vp.lower_left[0] && vp.upper_right[1] > vp.lower_left[1])) {
                vp.lower_left[0] = vp.lower_left[1] = 0.0;
                vp.upper_right[0] = vp.upper_right[1] = 1.0;
            }
            const SavedView saved{g.point(12), g.get_or(40, 0.0), g.point(16, {0, 0, 1}), g.point(17)};
            if (usable(saved.height)) apply_view(vp, saved);
            const double w = width * (vp.upper_right[0] - vp.lower_left[0]);
            const double h = height * (vp.upper_right[1] - vp.lower_left[1]);
            if (extents && (!usable(saved.height) || !shows_drawing(picture, *extents, vp, w, h))) {
                fit(vp, *extents, w, h);
            }
            out.viewports.push_back(vp);
            if (out.viewports.size() >= 64) break;
        }
    }
    if (out.viewports.empty()) {
        // Older drawings keep their view in the header only.
        ViewportConfig vp;
        const auto header_point = [&db](const char* name) -> std::optional<Vec3> {
            const dxf::TagList* tags = db.header_var(name);
            if (tags == nullptr) return std::nullopt;
            const Reals g{*tags};
            if (!g.get(10) || !g.get(20)) return std::nullopt;
            return g.point(10);
        };
        const auto centre = header_point("$VIEWCTR");
        const double size = db.header_real("$VIEWSIZE").value_or(0.0);
        const bool saved = centre && usable(size);
        if (saved) {
            vp.centre = {centre->x, centre->y, 0};
            vp.height = size;
        }
        if (extents && (!saved || !shows_drawing(picture, *extents, vp, width, height)))
            fit(vp, *extents, width, height);
        out.viewports.push_back(vp);
    }
    return out;
}

// The layout's sheet (viewport 1) and its floating viewports. An empty
// layout still opens as the sheet: the drawing is kept in paper space, as
// it was saved.
OpeningViews layout_views(const Database& db, double width, double height) {
    OpeningViews out;
    out.paper = true;
    ViewportConfig sheet;
    sheet.id = 1;
    std::optional<SavedView> sheet_view;
    const PictureParts paper = drawing_parts(db, true);
    std::optional<PlanBox> extents = parts_extents(paper);
    for (ObjectId id : db.entities()) {
        if (db.erased(id) || !db.in_paper_space(id) || db.type(id) != "VIEWPORT") continue;
        const dxf::TagList& tags = db.tags(id);
        const Reals g{tags};
        const auto number = static_cast<short>(std::clamp(g.get_or(69, 0.0), -1.0, 32767.0));
        const auto view = viewport_view(tags);
        if (number == 1) {
            sheet_view = view;
            continue;
        }
        if (g.get_or(68, 1.0) == 0.0 || number < 2 || !view || !usable(view->height)) continue;  // switched off
        const Vec3 c = g.point(10);
        const double w = g.get_or(40, 0.0), h = g.get_or(41, 0.0);
        if (!(w > 0 && h > 0)) continue;
        ViewportConfig vp;
        vp.id = number;
        vp.lower_left[0] = c.x - w / 2;
        vp.lower_left[1] = c.y - h / 2;
        vp.upper_right[0] = c.x + w / 2;
        vp.upper_right[1] = c.y + h / 2;
        apply_view(vp, *view);
        grow(extents, {vp.lower_left[0], vp.lower_left[1], 0});
        grow(extents, {vp.upper_right[0], vp.upper_right[1], 0});
        out.viewports.push_back(vp);
    }
    if (sheet_view && usable(sheet_view->height)) apply_view(sheet, *sheet_view);
    if (!extents) {
        out.viewports.insert(out.viewports.begin(), sheet);
        return out;
    }
    // What the sheet shows: its own entities and the floating viewports.
    WorldPicture frames_picture;
    for (const ViewportConfig& vp : out.viewports) {
        frames_picture.vectors.push_back(
            {{vp.lower_left[0], vp.lower_left[1], 0}, {vp.upper_right[0], vp.upper_right[1], 0}});
    }
    PictureParts sheet_picture = paper;
    sheet_picture.push_back(&frames_picture);
    const bool shows =
        sheet_view && usable(sheet_view->height) && shows_drawing(sheet_picture, *extents, sheet, width, height);
    if (!shows) fit(sheet, *extents, width, height);
    out.viewports.insert(out.viewports.begin(), sheet);
    return out;
}

}  // namespace

std::optional<PlanBox> picture_extents(const WorldPicture& picture) { return parts_extents({&picture}); }

double shown_share(const WorldPicture& picture, const ViewportConfig& view, double width, double height) {
    return parts_shown_share({&picture}, view, width, height);
}

OpeningViews opening_views(const Database& db, double width, double height) {
    if (db.header_int("$TILEMODE").value_or(1) == 0) {
        return layout_views(db, width, height);
    }
    return model_views(db, width, height);
}

}  // namespace host
