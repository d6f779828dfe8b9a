// Outlines of the entity kinds the host draws; ARC, CIRCLE and LWPOLYLINE
// points are in the entity's own coordinate system (arbitrary-axis rule).
#include "host/select/entity_outline.h"

#include "host/dxf/tag_list.h"
#include "host/geom/frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace host {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A point of the entity's own system in world XY.
Pt2 plan(const Frame& ocs, double x, double y, double z) {
    const Vec3 w = ocs.to_world({x, y, z});
    return {w.x, w.y};
}

// First-group reads of one entity's list.
struct Groups {
    const dxf::TagList& tags;
    double real(int code, double fallback = 0.0) const { return dxf::real_or(tags, code, fallback); }
    Vec3 point(int code) const { return dxf::point_or(tags, code); }
};

std::vector<Pt2> arc_points(const Frame& ocs, Vec3 c, double r, double a0, double a1, double z) {
    while (a1 <= a0) a1 += 2 * kPi;
    const int n = std::max(8, static_cast<int>(std::ceil((a1 - a0) / (2 * kPi) * 72)));
    std::vector<Pt2> pts;
    for (int i = 0; i <= n; ++i) {
        double a = a0 + (a1 - a0) * i / n;
        pts.push_back(plan(ocs, c[0] + r * std::cos(a), c[1] + r * std::sin(a), z));
    }
    return pts;
}

// A bulged segment of a polyline, sampled.
void add_segment(std::vector<Pt2>& out, const Frame& ocs, Pt2 a, Pt2 b, double bulge, double z) {
    if (std::fabs(bulge) < 1e-12) {
        out.push_back(plan(ocs, b[0], b[1], z));
        return;
    }
    const double theta = 4.0 * std::atan(bulge);   // signed sweep, counter-clockwise when positive
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double chord = std::hypot(dx, dy);
    if (chord == 0.0) return;
    const double d = chord * (1.0 - bulge * bulge) / (4.0 * bulge);
    const double cx = (a[0] + b[0]) / 2 - d * dy / chord;
    const double cy = (a[1] + b[1]) / 2 + d * dx / chord;
    const double r = std::hypot(a[0] - cx, a[1] - cy);
    const double a0 = std::atan2(a[1] - cy, a[0] - cx);
    const int n = 16;
    for (int i = 1; i <= n; ++i) {
        const double ang = a0 + theta * i / n;
        out.push_back(plan(ocs, cx + r * std::cos(ang), cy + r * std::sin(ang), z));
    }
}

Outline lwpolyline(const dxf::TagList& tags) {
    Groups g{tags};
    const Frame ocs = ocs_frame(dxf::extrusion(tags));
    const double z = g.real(38);
    std::vector<Pt2> verts;
    std::vector<double> bulges;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        double v = 0.0;
        if (tags[i].code == 10 && dxf::parse_double(tags[i].value, v)) {
            verts.push_back({v, 0.0});
            bulges.push_back(0.0);
        } else if (tags[i].code == 20 && !verts.empty() && dxf::parse_double(tags[i].value, v)) {
            verts.back()[1] = v;
        } else if (tags[i].code == 42 && !bulges.empty() && dxf::parse_double(tags[i].value, v)) {
            bulges.back() = v;
        }
    }
    if (verts.empty()) return {};
    const bool closed = (static_cast<int>(g.real(70)) & 1) != 0;
    std::vector<Pt2> line{plan(ocs, verts[0][0], verts[0][1], z)};
    for (std::size_t i = 0; i + 1 < verts.size(); ++i) add_segment(line, ocs, verts[i], verts[i + 1], bulges[i], z);
    if (closed && verts.size() > 1) add_segment(line, ocs, verts.back(), verts[0], bulges.back(), z);
    return {line};
}

Outline polyline(const Database& db, ObjectId id) {
    std::vector<Pt2> line;
    std::vector<double> bulges;
    std::vector<Pt2> raw;
    for (ObjectId v : db.sub_entities(id)) {
        if (db.type(v) != "VERTEX") continue;
        Groups g{db.tags(v)};
        raw.push_back({g.real(10), g.real(20)});
        bulges.push_back(g.real(42));
    }
    if (raw.empty()) return {};
    Groups head{db.tags(id)};
    const int flags = static_cast<int>(head.real(70));
    const bool world = (flags & (8 | 16 | 64)) != 0;   // 3D polylines and meshes
    const Frame ocs = world ? world_frame() : ocs_frame(dxf::extrusion(head.tags));
    const double z = world ? 0.0 : head.real(30);
    line.push_back(plan(ocs, raw[0][0], raw[0][1], z));
    for (std::size_t i = 0; i + 1 < raw.size(); ++i) add_segment(line, ocs, raw[i], raw[i + 1], bulges[i], z);
    if ((flags & 1) != 0 && raw.size() > 1) add_segment(line, ocs, raw.back(), raw[0], bulges.back(), z);
    return {line};
}

}  // namespace

Outline entity_outline(const Database& db, ObjectId id) {
    if (!db.valid(id)) return {};
    const dxf::TagList& tags = db.tags(id);
    Groups g{tags};
    const std::string type = db.type(id);
    const Frame own = ocs_frame(dxf::extrusion(tags));
    if (type == "LINE") {
        return {{{g.real(10), g.real(20)}, {g.real(11), g.real(21)}}};
    }
    if (type == "CIRCLE" || type == "ARC") {
        const Frame& ocs = own;
        Vec3 c = g.point(10);
        double r = g.real(40);
        double a0 = 0.0, a1 = 2 * kPi;
        if (type == "ARC") {
            a0 = g.real(50) * kPi / 180.0;
            a1 = g.real(51) * kPi / 180.0;
        }
        return {arc_points(ocs, c, r, a0, a1, c[2])};
    }
    if (type == "LWPOLYLINE") return lwpolyline(tags);
    if (type == "POLYLINE") return polyline(db, id);
    if (type == "TEXT" || type == "MTEXT" || type == "ATTDEF") {
        const double h = g.real(40, 1.0);
        double len = 0.0;
        for (const auto& t : tags) {
            if (t.code == 1) len = static_cast<double>(t.value.size());
        }
        const Frame ocs = type == "MTEXT" ? world_frame() : own;
        Vec3 p = g.point(10);
        const double w = std::max(len, 1.0) * h * g.real(41, 1.0);
        return {{plan(ocs, p[0], p[1], p[2]), plan(ocs, p[0] + w, p[1], p[2]),
                 plan(ocs, p[0] + w, p[1] + h, p[2]), plan(ocs, p[0], p[1] + h, p[2]),
                 plan(ocs, p[0], p[1], p[2])}};
    }
    if (type == "POINT" || type == "INSERT") {
        const Frame ocs = type == "INSERT" ? own : world_frame();
        Vec3 p = g.point(10);
        return {{plan(ocs, p[0], p[1], p[2])}};
    }
    // Anything else: the points it has, in world coordinates (DIMENSION,
    // LEADER, SOLID, ELLIPSE centre ...), joined in order.
    std::vector<Pt2> pts;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const int c = tags[i].code;
        if (c >= 10 && c <= 18) {
            double x = 0.0, y = 0.0;
            dxf::parse_double(tags[i].value, x);
            for (std::size_t k = i + 1; k < tags.size() && k < i + 3; ++k) {
                if (tags[k].code == c + 10) dxf::parse_double(tags[k].value, y);
            }
            pts.push_back({x, y});
        }
    }
    if (pts.empty()) return {};
    return {pts};
}

Box make_box(Pt2 a, Pt2 b) {
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
}

namespace {

bool inside(const Box& b, Pt2 p) { return p[0] >= b.x0 && p[0] <= b.x1 && p[1] >= b.y0 && p[1] <= b.y1; }

// Liang-Barsky clip: does segment pq meet the box?
bool segment_meets(const Box& b, Pt2 p, Pt2 q) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = q[0] - p[0], dy = q[1] - p[1];
    const double pv[4] = {-dx, dx, -dy, dy};
    const double qv[4] = {p[0] - b.x0, b.x1 - p[0], p[1] - b.y0, b.y1 - p[1]};
    for (int i = 0; i < 4; ++i) {
        if (pv[i] == 0.0) {
            if (qv[i] < 0.0) return false;
        } else {
            const double r = qv[i] / pv[i];
            if (pv[i] < 0.0) t0 = std::max(t0, r);
            else t1 = std::min(t1, r);
            if (t0 > t1) return false;
        }
    }
    return true;
}

double segment_distance(Pt2 p, Pt2 a, Pt2 b) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double l2 = dx * dx + dy * dy;
    double t = l2 == 0.0 ? 0.0 : ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

}  // namespace

bool outline_inside(const Outline& o, const Box& b) {
    bool any = false;
    for (const auto& part : o) {
        for (const Pt2& p : part) {
            if (!inside(b, p)) return false;
            any = true;
        }
    }
    return any;
}

bool outline_crosses(const Outline& o, const Box& b) {
    for (const auto& part : o) {
        if (part.size() == 1 && inside(b, part[0])) return true;
        for (std::size_t i = 0; i + 1 < part.size(); ++i) {
            if (segment_meets(b, part[i], part[i + 1])) return true;
        }
    }
    return false;
}

double outline_distance(const Outline& o, Pt2 p) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& part : o) {
        if (part.size() == 1) best = std::min(best, std::hypot(p[0] - part[0][0], p[1] - part[0][1]));
        for (std::size_t i = 0; i + 1 < part.size(); ++i) best = std::min(best, segment_distance(p, part[i], part[i + 1]));
    }
    return best;
}

}  // namespace host
