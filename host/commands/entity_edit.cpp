// Group-list edits and transforms by entity kind. Which points are in world
// coordinates and which in the entity's own system follows the DXF rules.
#include "host/commands/entity_edit.h"

#include "host/db/entity_kinds.h"
#include "host/sysvars/sysvar_table.h"
#include "host/text/names.h"

#include <cmath>
#include <vector>

namespace host {
namespace {

// Rewrites the text values of an entity's DXF groups so that the entity is shifted, turned about
// world Z and scaled evenly, and converts UCS coordinates and finds linetypes for the commands.
// transform_entity chooses by kind which points, sizes and angles change, and the small group
// helpers parse a value, change it and write it back through real_text. Points kept in the
// entity's own system go to world, through the transform and back along the same normal.
// move_entity takes the same path with only a shift set.
constexpr double kPi = 3.14159265358979323846;

// Visits every point group (x at index i, y and z found after it).
template <typename F>
void for_each_point(dxf::TagList& tags, int code, bool all, F f) {
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code != code) continue;
        // Index 0 can mean "not found" because k starts at i + 1. A missing y or z goes into f as
        // 0 and its result is dropped, so no group is added.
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
            // Absent groups are not added and a value that does not parse stays as it is.
            if (t.code == c && dxf::parse_double(t.value, v)) t.value = real_text(v * s);
        }
    }
}

void turn_groups(dxf::TagList& tags, std::initializer_list<int> codes, double degrees) {
    for (auto& t : tags) {
        for (int c : codes) {
            double v = 0.0;
            if (t.code == c && dxf::parse_double(t.value, v)) {
                // fmod keeps the sign of its input, so a negative result is lifted by a full turn:
                // 350 + 20 gives 10, and 10 - 30 gives -20, then 340.
                double a = std::fmod(v + degrees, 360.0);
                if (a < 0.0) a += 360.0;
                t.value = real_text(a);
            }
        }
    }
}

// Bits 8, 16 and 64 mark 3D polylines, polygon meshes and polyface meshes, whose vertices are in
// world coordinates.
bool is_3d_polyline_flags(long flags) { return (flags & (8 | 16 | 64)) != 0; }

}  // namespace

std::string real_text(double v) {
    if (v == 0.0) v = 0.0;  // no "-0.0" in files
    return format_real(v);
}

void set_point(dxf::TagList& tags, int code, const Vec3& p) {
    dxf::set_first_value(tags, code, real_text(p[0]));
    dxf::set_first_value(tags, code + 10, real_text(p[1]));
    dxf::set_first_value(tags, code + 20, real_text(p[2]));
}

Vec3 entity_normal(const dxf::TagList& tags) { return ocs_frame(dxf::extrusion(tags)).z_axis; }

// Leaves the shift out, so it suits directions and offsets. With a quarter turn and scale 2, (1,
// 0, 3) becomes (0, 2, 6).
Vec3 Similarity::apply_vector(const Vec3& v) const {
    const double c = std::cos(rotation), s = std::sin(rotation);
    return {scale * (c * v[0] - s * v[1]), scale * (s * v[0] + c * v[1]), scale * v[2]};
}

Vec3 Similarity::apply(const Vec3& p) const {
    Vec3 q = apply_vector(p);
    return {q[0] + shift[0], q[1] + shift[1], q[2] + shift[2]};
}

bool transform_entity(dxf::TagList& tags, const Similarity& t, const Vec3* ocs_normal) {
    const std::string type = tags.empty() ? std::string{} : tags.front().value.str();
    const Vec3 n = ocs_normal != nullptr ? *ocs_normal : entity_normal(tags);
    const bool flat = std::fabs(n[0]) < 1e-12 && std::fabs(n[1]) < 1e-12;
    const bool turns = t.rotation != 0.0 || t.scale != 1.0;
    // Refused before any group is written, so the list is unchanged on false. A pure shift passes
    // with any normal.
    if (turns && !flat) return false;  // only plan-view entities turn and scale here
    const Frame axes = ocs_frame(n);
    // Under a -Z normal the entity's angles run the other way round, so a world turn of 30 degrees
    // is added as -30.
    const double sign = n[2] < 0.0 ? -1.0 : 1.0;
    const double degrees = t.rotation * 180.0 / kPi * sign;
    auto own = [&](const Vec3& p) { return axes.to_local(t.apply(axes.to_world(p))); };
    auto world = [&](const Vec3& p) { return t.apply(p); };

    if (type == "LWPOLYLINE") {
        const double elevation = dxf::real_or(tags, 38);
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
            // The normal is either vertical or the transform is a pure shift, so the vertices
            // agree on the new elevation and the last one can supply it.
            new_elevation = p[2];
        }
        if (new_elevation != elevation) dxf::set_first_value(tags, 38, real_text(new_elevation));
        // Group 42, the bulge, is left out: it is a ratio that even scaling does not change.
        scale_groups(tags, {40, 41, 43}, t.scale);
        return true;
    }
    if (type == "POLYLINE") {
        if (!is_3d_polyline_flags(dxf::int_or(tags, 70))) {
            Vec3 e = dxf::point_or(tags, 10);
            // Only the z of the header point matters, as the elevation, so x and y are taken as 0
            // and never written.
            Vec3 moved = own({0.0, 0.0, e[2]});
            if (dxf::first_value(tags, 10)) dxf::set_first_value(tags, 30, real_text(moved[2]));
        }
        scale_groups(tags, {40, 41}, t.scale);
        return true;
    }
    const PointLayout& points = point_layout(type);
    for (const PointGroup& pc : points.groups) {
        // A 2D polyline's vertex must come with the polyline's normal; without one its point is
        // changed as a world point.
        if (type == "VERTEX" && ocs_normal == nullptr) {
            for_each_point(tags, pc.code, false, world);  // a 3D polyline's vertex
        } else if (pc.space == PointSpace::Own) {
            for_each_point(tags, pc.code, points.repeats, own);
        } else {
            for_each_point(tags, pc.code, points.repeats, world);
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
            // The text direction is a vector: it takes no shift and is brought back to unit length
            // after scaling. A zero vector is returned as it is to avoid dividing by zero.
            Vec3 d = t.apply_vector(v);
            const double l = d.length();
            return l == 0.0 ? d : Vec3{d[0] / l, d[1] / l, d[2] / l};
        });
        turn_groups(tags, {50}, degrees);
    }
    // Group 11 is the major axis end relative to the centre, so it turns and scales but must not
    // take the shift.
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
    // The result can be dropped: with rotation 0 and scale 1 the tilted-normal refusal cannot
    // occur.
    transform_entity(tags, t, ocs_normal);
}

// The UCS as its variables hold it (UCSXDIR and UCSYDIR are unit and
// perpendicular), without normalising them again.
Frame ucs_as_stored() {
    const Vec3 x = Vec3::from(sysvar_point("UCSXDIR"));
    const Vec3 y = Vec3::from(sysvar_point("UCSYDIR"));
    return Frame{Vec3::from(sysvar_point("UCSORG")), x, y, x.cross(y)};
}

Vec3 ucs_to_wcs(const Vec3& p) { return ucs_as_stored().to_world(p); }

Vec3 ucs_vector_to_wcs(const Vec3& p) { return ucs_as_stored().vector_to_world(p); }

ObjectId usable_linetype(Database& db, std::string_view name) {
    if (const ObjectId id = db.find_record("LTYPE", name); id != 0) return id;
    if (!same_name(name, "CONTINUOUS")) return 0;
    return db.add_table_record(
        "LTYPE", {{0, "LTYPE"}, {2, "CONTINUOUS"}, {70, "0"}, {3, "Solid line"}, {72, "65"}, {73, "0"}, {40, "0.0"}});
}

}  // namespace host
