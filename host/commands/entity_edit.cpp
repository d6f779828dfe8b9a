// Group-list edits and transforms by entity kind. Which points are in world
// coordinates and which in the entity's own system follows the DXF rules.
#include "host/commands/entity_edit.h"

#include "host/sysvars/sysvar_table.h"

#include <cmath>
#include <vector>

namespace host {
namespace {

constexpr double kPi = 3.14159265358979323846;

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 unit(const Vec3& a) {
    const double l = std::sqrt(dot(a, a));
    if (l == 0.0) return {0.0, 0.0, 1.0};
    return {a[0] / l, a[1] / l, a[2] / l};
}

enum class Space { World, Own };

struct PointCode {
    int code;
    Space space;
};

// Point groups of an entity kind; `all` marks kinds whose code repeats
// (every 10 of a LWPOLYLINE, LEADER, SPLINE).
std::vector<PointCode> point_codes(const std::string& type, bool& all) {
    all = false;
    if (type == "LINE") return {{10, Space::World}, {11, Space::World}};
    if (type == "POINT" || type == "MTEXT" || type == "ELLIPSE") return {{10, Space::World}};
    if (type == "CIRCLE" || type == "ARC" || type == "INSERT") return {{10, Space::Own}};
    if (type == "TEXT" || type == "ATTDEF" || type == "ATTRIB") return {{10, Space::Own}, {11, Space::Own}};
    if (type == "SOLID" || type == "TRACE") {
        return {{10, Space::Own}, {11, Space::Own}, {12, Space::Own}, {13, Space::Own}};
    }
    if (type == "3DFACE") return {{10, Space::World}, {11, Space::World}, {12, Space::World}, {13, Space::World}};
    if (type == "DIMENSION") {
        return {{10, Space::World}, {11, Space::Own}, {12, Space::Own}, {13, Space::World},
                {14, Space::World}, {15, Space::World}, {16, Space::Own}};
    }
    if (type == "LEADER" || type == "SPLINE") {
        all = true;
        return {{10, Space::World}, {11, Space::World}};
    }
    if (type == "VERTEX") return {{10, Space::Own}};
    if (type == "POLYLINE" || type == "LWPOLYLINE" || type == "SEQEND") return {};
    all = true;
    return {{10, Space::World}, {11, Space::World}, {12, Space::World}, {13, Space::World}};
}

// Visits every point group (x at index i, y and z found after it).
template <typename F>
void for_each_point(dxf::TagList& tags, int code, bool all, F f) {
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code != code) continue;
        std::size_t iy = 0, iz = 0;
        for (std::size_t k = i + 1; k < tags.size() && k <= i + 2; ++k) {
            if (tags[k].code == code + 10) iy = k;
            if (tags[k].code == code + 20) iz = k;
        }
        double x = 0.0, y = 0.0, z = 0.0;
        dxf::parse_double(tags[i].value, x);
        if (iy) dxf::parse_double(tags[iy].value, y);
        if (iz) dxf::parse_double(tags[iz].value, z);
        Vec3 p = f(Vec3{x, y, z});
        tags[i].value = real_text(p[0]);
        if (iy) tags[iy].value = real_text(p[1]);
        if (iz) tags[iz].value = real_text(p[2]);
        if (!all) return;
    }
}

void scale_groups(dxf::TagList& tags, std::initializer_list<int> codes, double s) {
    for (auto& t : tags) {
        for (int c : codes) {
            double v = 0.0;
            if (t.code == c && dxf::parse_double(t.value, v)) t.value = real_text(v * s);
        }
    }
}

void turn_groups(dxf::TagList& tags, std::initializer_list<int> codes, double degrees) {
    for (auto& t : tags) {
        for (int c : codes) {
            double v = 0.0;
            if (t.code == c && dxf::parse_double(t.value, v)) {
                double a = std::fmod(v + degrees, 360.0);
                if (a < 0.0) a += 360.0;
                t.value = real_text(a);
            }
        }
    }
}

bool is_3d_polyline_flags(long flags) { return (flags & (8 | 16 | 64)) != 0; }

}  // namespace

std::string real_text(double v) {
    if (v == 0.0) v = 0.0;   // no "-0.0" in files
    return format_real(v);
}

std::optional<std::string> group_text(const dxf::TagList& tags, int code) {
    for (const auto& t : tags) {
        if (t.code == code) return t.value;
    }
    return std::nullopt;
}

double group_real(const dxf::TagList& tags, int code, double fallback) {
    double v = 0.0;
    auto t = group_text(tags, code);
    return t && dxf::parse_double(*t, v) ? v : fallback;
}

long group_int(const dxf::TagList& tags, int code, long fallback) {
    std::int64_t v = 0;
    auto t = group_text(tags, code);
    return t && dxf::parse_int(*t, v) ? static_cast<long>(v) : fallback;
}

void set_group(dxf::TagList& tags, int code, const std::string& value) {
    for (auto& t : tags) {
        if (t.code == code) {
            t.value = value;
            return;
        }
    }
    // Colour and linetype go right after the layer; anything else before
    // the extended data.
    std::size_t at = tags.size();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code == 1001) {
            at = i;
            break;
        }
    }
    if (code == 6 || code == 62) {
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (tags[i].code == 8) {
                at = i + 1;
                if (code == 62 && at < tags.size() && tags[at].code == 6) ++at;
                break;
            }
        }
    }
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), dxf::Tag{code, value});
}

void remove_groups(dxf::TagList& tags, int code) {
    std::erase_if(tags, [&](const dxf::Tag& t) { return t.code == code; });
}

Vec3 group_point(const dxf::TagList& tags, int code) {
    return {group_real(tags, code), group_real(tags, code + 10), group_real(tags, code + 20)};
}

void set_point(dxf::TagList& tags, int code, const Vec3& p) {
    set_group(tags, code, real_text(p[0]));
    set_group(tags, code + 10, real_text(p[1]));
    set_group(tags, code + 20, real_text(p[2]));
}

Vec3 entity_normal(const dxf::TagList& tags) {
    if (!group_text(tags, 210)) return {0.0, 0.0, 1.0};
    return unit(group_point(tags, 210));
}

OcsAxes ocs_axes(const Vec3& normal) {
    OcsAxes a;
    a.z = unit(normal);
    if (std::fabs(a.z[0]) < 1.0 / 64.0 && std::fabs(a.z[1]) < 1.0 / 64.0) {
        a.x = unit(cross({0.0, 1.0, 0.0}, a.z));
    } else {
        a.x = unit(cross({0.0, 0.0, 1.0}, a.z));
    }
    a.y = unit(cross(a.z, a.x));
    return a;
}

Vec3 ocs_to_wcs(const OcsAxes& a, const Vec3& p) {
    return {p[0] * a.x[0] + p[1] * a.y[0] + p[2] * a.z[0], p[0] * a.x[1] + p[1] * a.y[1] + p[2] * a.z[1],
            p[0] * a.x[2] + p[1] * a.y[2] + p[2] * a.z[2]};
}

Vec3 wcs_to_ocs(const OcsAxes& a, const Vec3& p) { return {dot(p, a.x), dot(p, a.y), dot(p, a.z)}; }

Vec3 Similarity::apply_vector(const Vec3& v) const {
    const double c = std::cos(rotation), s = std::sin(rotation);
    return {scale * (c * v[0] - s * v[1]), scale * (s * v[0] + c * v[1]), scale * v[2]};
}

Vec3 Similarity::apply(const Vec3& p) const {
    Vec3 q = apply_vector(p);
    return {q[0] + shift[0], q[1] + shift[1], q[2] + shift[2]};
}

bool transform_entity(dxf::TagList& tags, const Similarity& t, const Vec3* ocs_normal) {
    const std::string type = tags.empty() ? std::string{} : tags.front().value;
    const Vec3 n = ocs_normal != nullptr ? *ocs_normal : entity_normal(tags);
    const bool flat = std::fabs(n[0]) < 1e-12 && std::fabs(n[1]) < 1e-12;
    const bool turns = t.rotation != 0.0 || t.scale != 1.0;
    if (turns && !flat) return false;   // only plan-view entities turn and scale here
    const OcsAxes axes = ocs_axes(n);
    const double sign = n[2] < 0.0 ? -1.0 : 1.0;
    const double degrees = t.rotation * 180.0 / kPi * sign;
    auto own = [&](const Vec3& p) { return wcs_to_ocs(axes, t.apply(ocs_to_wcs(axes, p))); };
    auto world = [&](const Vec3& p) { return t.apply(p); };

    if (type == "LWPOLYLINE") {
        const double elevation = group_real(tags, 38);
        double new_elevation = elevation;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (tags[i].code != 10) continue;
            double x = 0.0, y = 0.0;
            dxf::parse_double(tags[i].value, x);
            std::size_t iy = i + 1 < tags.size() && tags[i + 1].code == 20 ? i + 1 : 0;
            if (iy) dxf::parse_double(tags[iy].value, y);
            Vec3 p = own({x, y, elevation});
            tags[i].value = real_text(p[0]);
            if (iy) tags[iy].value = real_text(p[1]);
            new_elevation = p[2];
        }
        if (new_elevation != elevation) set_group(tags, 38, real_text(new_elevation));
        scale_groups(tags, {40, 41, 43}, t.scale);
        return true;
    }
    if (type == "POLYLINE") {
        if (!is_3d_polyline_flags(group_int(tags, 70))) {
            Vec3 e = group_point(tags, 10);
            Vec3 moved = own({0.0, 0.0, e[2]});
            if (group_text(tags, 10)) set_group(tags, 30, real_text(moved[2]));
        }
        scale_groups(tags, {40, 41}, t.scale);
        return true;
    }
    bool all = false;
    for (const PointCode& pc : point_codes(type, all)) {
        if (type == "VERTEX" && ocs_normal == nullptr) {
            for_each_point(tags, pc.code, false, world);   // a 3D polyline's vertex
        } else if (pc.space == Space::Own) {
            for_each_point(tags, pc.code, all, own);
        } else {
            for_each_point(tags, pc.code, all, world);
        }
    }
    if (type == "CIRCLE" || type == "ARC") scale_groups(tags, {40}, t.scale);
    if (type == "ARC") turn_groups(tags, {50, 51}, degrees);
    if (type == "TEXT" || type == "ATTDEF" || type == "ATTRIB") {
        scale_groups(tags, {40}, t.scale);
        turn_groups(tags, {50}, degrees);
    }
    if (type == "MTEXT") {
        scale_groups(tags, {40, 41}, t.scale);
        for_each_point(tags, 11, false, [&](const Vec3& v) {
            Vec3 d = t.apply_vector(v);
            const double l = std::sqrt(dot(d, d));
            return l == 0.0 ? d : Vec3{d[0] / l, d[1] / l, d[2] / l};
        });
        turn_groups(tags, {50}, degrees);
    }
    if (type == "ELLIPSE") for_each_point(tags, 11, false, [&](const Vec3& v) { return t.apply_vector(v); });
    if (type == "INSERT") {
        scale_groups(tags, {41, 42, 43}, t.scale);
        turn_groups(tags, {50}, degrees);
    }
    if (type == "VERTEX") scale_groups(tags, {40, 41}, t.scale);
    if (type == "DIMENSION") {
        turn_groups(tags, {50, 53}, degrees);
        scale_groups(tags, {40}, t.scale);
    }
    return true;
}

void move_entity(dxf::TagList& tags, const Vec3& d, const Vec3* ocs_normal) {
    Similarity t;
    t.shift = d;
    transform_entity(tags, t, ocs_normal);
}

Vec3 ucs_to_wcs(const Vec3& p) {
    const auto o = sysvar_point("UCSORG");
    Vec3 v = ucs_vector_to_wcs(p);
    return {v[0] + o[0], v[1] + o[1], v[2] + o[2]};
}

Vec3 ucs_vector_to_wcs(const Vec3& p) {
    const auto x = sysvar_point("UCSXDIR");
    const auto y = sysvar_point("UCSYDIR");
    const Vec3 z = cross({x[0], x[1], x[2]}, {y[0], y[1], y[2]});
    return {p[0] * x[0] + p[1] * y[0] + p[2] * z[0], p[0] * x[1] + p[1] * y[1] + p[2] * z[1],
            p[0] * x[2] + p[1] * y[2] + p[2] * z[2]};
}

}  // namespace host
