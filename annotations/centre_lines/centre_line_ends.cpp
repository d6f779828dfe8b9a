// Centre-line ends. A centre line is not outline of the part: its two cap
// planes (the planes that hold its ends) are tied to what the line marks, so
// that the line follows the geometry. Every tie makes the cap plane an offset
// of a reference plane by a new distance item holding the measured distance:
// moving the reference moves the end, the distance stays.
#include "annotations/centre_lines/centre_line_ends.h"

#include <cmath>
#include <limits>

#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/points/definition_points.h"
#include "drawing/complete/geometry_completion.h"
#include "drawing/pipeline/load_state.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// Ties the open ends of centre lines in two passes. The entity table is first gathered into marks
// and arcs; then, for one centre line after another, the mark pass runs and returns a mask of the
// ends that are done, and the fallback takes that mask and looks for crossed outline planes or
// arcs for the rest. Both passes read the line afresh into a CentreLine, whose two ends carry the
// point and cap plane that the tie helpers work on. The mark pass must come first, because the
// fallback leaves alone the ends set in the mask.
constexpr SiteId kMarkGate = 5503;
constexpr SiteId kVertexGate = 5504;
constexpr SiteId kCollectGate = 5506;
constexpr SiteId kCentreLineGate = 5507;
constexpr SiteId kOutlineLineGate = 5508;
constexpr SiteId kOutlineArcGate = 5509;

// The offset modes of the ties, start and end.
constexpr std::int32_t kMarkStartMode = 15;
constexpr std::int32_t kMarkEndMode = 16;
constexpr std::int32_t kArcStartMode = 17;
constexpr std::int32_t kPlaneStartMode = 18;
constexpr std::int32_t kArcEndMode = 19;
constexpr std::int32_t kPlaneEndMode = 20;

// A dimension's block lines from the third are its own lines (the first two
// are its extension lines or leader).
constexpr std::int32_t kFirstDimensionLine = 2;
// One more than the lines skipped by kFirstDimensionLine: a dimension with two lines or fewer has
// no line of its own that could hold an end.
constexpr std::int32_t kFewestMarkLines = 3;

double lo_tolerance() { return geometry_tolerances().lo_length; }

bool is_radial_dimension(const EntityRecord& r) { return radial_dimension_type(r.dimension().dimension_type); }

// One end of a centre line: its point and its cap plane.
struct CentreEnd {
    // The position as read from the line before any tie; distances are measured from it and it is
    // not refreshed afterwards.
    Vec3 point;
    ObjectRef cap;
    // Set when the end is tied, but also when it needs no tie: its cap plane has a distance item
    // already, or the end sits on the centre itself.
    bool done = false;
};

struct CentreLine {
    ObjectRef line;
    // Runs from the start to the end with its full length, not a unit vector, so it also serves as
    // the extent in the segment tests.
    Vec3 direction;
    CentreEnd ends[2];
};

// Fails, leaving the output untouched, when either cap plane is missing or the line has no value;
// callers then leave the line alone.
bool read_centre_line(ObjectRef x, CentreLine* out) {
    ObjectRef p1, p2;
    if (line_member_planes(x, &p1, &p2) == 0 || p1.serial < 1 || p2.serial < 1) return false;
    LineValue value{};
    if (get_line(&x, &value) == 0) return false;
    out->line = x;
    out->direction = value.direction;
    out->ends[0] = CentreEnd{value.point, p1, false};
    // The end is the start plus the direction: a start at (2,0,0) with direction (6,0,0) ends at
    // (8,0,0). The second plane belongs to this end, the first to the start.
    out->ends[1] = CentreEnd{vec_add(value.point, value.direction), p2, false};
    return true;
}

// A cap plane that already has a distance item is held by it, so the passes treat its end as
// settled rather than define the plane a second time.
bool has_value_item(ObjectRef plane) { return plane_dimension_value(plane).serial > 0; }

// The end member of a line that is not the UCS XY plane.
ObjectRef side_plane(ObjectRef line) {
    ObjectRef a, b;
    get_end_members(line, &a, &b);
    // When neither member is the UCS XY plane the first one is returned, so a caller has to check
    // the type of what it gets.
    return a.serial != load_pipeline_state().ucs_xy_plane.serial ? a : b;
}

Vec3 unit_normal(ObjectRef plane) { return vec_normalize(stored_plane(plane).direction); }

// The result is signed by the side of the plane the point is on. The crossing test needs the sign,
// and so do the distance items; the normal is made unit length first so that the result is a true
// length.
double distance_from(Vec3 p, ObjectRef plane) {
    const PlaneValue value = stored_plane(plane);
    return signed_plane_distance(p, value.point, vec_normalize(value.direction));
}

ObjectRef new_distance_item(double distance) {
    return create_value_item(current_model(), make_value_record(distance, ValueKind::LINEAR));
}

// The item follows the radius: it grows by what the radius grows by. The
// radius item is the parent the difference follows; the item itself is kept
// only as the one the difference was taken from.
void follow_radius(ObjectRef item, ObjectRef radius) {
    // Without a radius item the distance stays a plain value of its own.
    if (radius.serial > 0) define_value_difference(item, radius, item);
}

// The centre (code 7) of a radius or diameter dimension.
bool radial_dimension_centre(std::int32_t index, Vec3* out) {
    const EntityRecord* r = entity_record(index);
    if (r == nullptr || entity_kind(index) != EntityKind::DIMENSION || r->point_block == nullptr) return false;
    *out = get_dimension_point(index, 7);
    return true;
}

// The centre of a mark record, when it has one.
bool mark_centre(std::int32_t index, const EntityRecord& r, Vec3* out) {
    // Three kinds of object can give a centre: a POINT its stored position, a DIMENSION the model
    // point at its centre, a CYLINDER its axis point. Others give none, and the mark is passed
    // over.
    switch (object_type(r.object)) {
        case ModelType::POINT: *out = stored_point(r.object); return true;
        case ModelType::DIMENSION: {
            Vec3 centre{};
            if (!radial_dimension_centre(index, &centre)) return false;
            // The dimension's own centre point serves just to find the model point there, and the
            // position of that model point is what counts. Where the model has no such point the
            // dimension cannot hold an end.
            const ObjectRef point = find_point_near_marking(centre);
            if (point.serial < 1) return false;
            *out = stored_point(point);
            return true;
        }
        case ModelType::CYLINDER: {
            CylinderRecord cylinder{};
            ObjectRef c = r.object;
            if (get_cylinder(&c, &cylinder) == 0) return false;
            *out = cylinder.axis.point;
            return true;
        }
        default: return false;
    }
}

// The cap plane made an offset of the plane through the centre with its
// normal, keeping its current value.
void tie_end_to_mark(CentreEnd& end, Vec3 centre, std::int32_t mode, ObjectRef mark_object) {
    // The base plane is parallel to the cap plane and goes through the centre. With the centre at
    // x = 10 and the cap at x = 13, normal along +x, the item made below holds 3.
    PlaneValue through{centre, unit_normal(end.cap)};
    const ObjectRef base = plane_object_for(&through);
    if (base.serial < 1) return;
    const double t = distance_from(end.point, base);
    const ObjectRef item = new_distance_item(t);
    PlaneValue current{};
    // Read before the redefinition, because the value put back after it must be the one from
    // before the tie.
    const bool had_value = get_plane(&end.cap, &current) != 0;
    define_offset_plane(mode, end.cap, base, item);
    if (had_value) set_plane(&end.cap, &current);
    if (object_type(mark_object) != ModelType::CYLINDER) return;
    CylinderRecord cylinder{};
    ObjectRef c = mark_object;
    // An end beyond the circle follows the radius, so that its overhang stays: with radius 5 and
    // distance 7, a radius of 6 gives 8. An end inside the circle, say at distance 3, keeps its
    // plain distance.
    if (get_cylinder(&c, &cylinder) != 0 && std::fabs(t) > cylinder.radius1)
        follow_radius(item, cylinder_radius_value(mark_object));
}

void tie_to_mark_lines(CentreLine& x, const EntityRecord& r, Vec3 centre) {
    const VertexFields& v = r.vertices;
    if (v.vertex_points == nullptr || v.vertex_points_2 == nullptr) return;
    // For a dimension the count starts behind its extension lines or leader; the other marks use
    // their lines from the first.
    const std::int32_t first = object_type(r.object) == ModelType::DIMENSION ? kFirstDimensionLine : 0;
    for (std::int32_t k = first; k < v.vertex_count; ++k) {
        if (check_loop_break(kVertexGate) != 0) return;
        const Vec3 a = v.vertex_points[k];
        const Vec3 along = vec_sub(v.vertex_points_2[k], a);
        // Indexed like the ends: position 0 is the start, position 1 the end.
        const std::int32_t modes[2] = {kMarkStartMode, kMarkEndMode};
        for (int i = 0; i < 2; ++i) {
            CentreEnd& end = x.ends[i];
            // A mark line holds an end when the end's point lies on it. An end already done is
            // skipped, so the first line that holds it decides, across all marks.
            if (end.done || point_on_segment(end.point, a, along) == 0) continue;
            end.done = true;
            tie_end_to_mark(end, centre, modes[i], r.object);
        }
        if (x.ends[0].done && x.ends[1].done) return;
    }
}

std::int32_t mask_of(const CentreLine& x) {
    // Start done alone gives 1, end done alone 2, both 3; the fallback returns at once on 3.
    return (x.ends[0].done ? kCentreStartDone : 0) | (x.ends[1].done ? kCentreEndDone : 0);
}

// A crossing candidate for one end: the outline plane or the arc, and how
// far from the end it crosses.
struct Crossing {
    ObjectRef plane;
    // The largest double lets the first candidate win its comparison; whether a plane was found at
    // all is told by its serial, not by this distance.
    double plane_distance = std::numeric_limits<double>::max();
    ObjectRef arc;
    double arc_distance = std::numeric_limits<double>::max();
    Vec3 arc_centre{};
    bool on_outline = false;  // the end lies on an outline line or at an arc centre
};

void find_crossing_planes(const CentreLine& x, const std::vector<ObjectRef>& lines, Crossing (&cross)[2]) {
    const Vec3 p = x.ends[0].point;
    const Vec3 e = x.ends[1].point;
    for (const ObjectRef y : lines) {
        if (check_loop_break(kOutlineLineGate) != 0) return;
        ObjectRef ya = y;
        LineValue segment{};
        if (get_line(&ya, &segment) != 0) {
            // Tested before the filters below, so an end that touches an outline line counts as
            // held whatever the direction or side plane of that line.
            if (point_on_segment(p, segment.point, segment.direction) != 0) cross[0].on_outline = true;
            if (point_on_segment(e, segment.point, segment.direction) != 0) cross[1].on_outline = true;
        }
        const ObjectRef s = side_plane(y);
        // The reference has to be a real plane of the part: other surfaces and the origin planes
        // are passed over.
        if (object_type(s) != ModelType::PLANE || is_origin_plane(s) != 0) continue;
        // The plane's normal must run along the centre line, which means that the line crosses the
        // plane squarely and a distance along the line is also the offset between the planes.
        if (directions_parallel(unit_normal(s), x.direction, geometry_tolerances().angle_sine) == 0) continue;
        const double da = distance_from(p, s);
        const double db = distance_from(e, s);
        // Opposite signs mean that the ends lie on different sides. Distances -4 and 6 give -24, a
        // crossing; two ends on one side give a positive product, and an end in the plane gives 0,
        // and both are skipped.
        if (da * db >= 0.0) continue;
        const double distances[2] = {std::fabs(da), std::fabs(db)};
        for (int i = 0; i < 2; ++i) {
            // Each end keeps its own nearest plane. On a line from 0 to 10 crossed at 4 and at 7,
            // the start takes the plane at 4 (distance 4) and the end the one at 7 (distance 3).
            // Of equal distances the first met stays.
            if (distances[i] >= cross[i].plane_distance) continue;
            cross[i].plane = s;
            cross[i].plane_distance = distances[i];
        }
    }
}

void find_crossing_arcs(const CentreLine& x, const std::vector<ObjectRef>& arcs, Crossing (&cross)[2]) {
    const LineValue line{x.ends[0].point, x.direction};
    for (const ObjectRef arc : arcs) {
        if (check_loop_break(kOutlineArcGate) != 0) return;
        ArcRecord record{};
        CylinderRecord cylinder{};
        ObjectRef a = arc;
        ObjectRef c = arc_cylinder(arc);
        // The arc gives the centre and the extent, its cylinder the surface to intersect; an arc
        // for which either cannot be read is passed over.
        if (get_arc(&a, &record) == 0 || get_cylinder(&c, &cylinder) == 0) continue;
        // An end at the centre of an arc needs no tie. This comes before the filters, so it also
        // holds for arcs that are no crossing candidates.
        for (int i = 0; i < 2; ++i)
            if (points_equal_tol(record.centre, x.ends[i].point, lo_tolerance()) != 0) cross[i].on_outline = true;
        // The centre line must run through the arc's centre, because the tie measures from a plane
        // through that centre.
        if (point_on_segment(record.centre, line.point, line.direction) == 0) continue;
        Vec3 hits[2];
        const std::int32_t n = line_cylinder_intersection(line, cylinder, hits[0], hits[1]);
        if (n < 1) continue;
        for (int i = 0; i < 2; ++i) {
            const Vec3 q = x.ends[i].point;
            // With a single hit the second entry is not read. With hits at 5 and -5 and the end at
            // 12, the distances are 7 and 17 and the hit at 5 is taken.
            const Vec3 nearer = (n < 2 || point_distance(hits[0], q) <= point_distance(hits[1], q)) ? hits[0] : hits[1];
            const double distance = point_distance(nearer, q);
            // The cylinder goes all the way round, so the hit must also lie on the arc's own
            // extent. It must lie between the ends of the centre line too, and be nearer than the
            // hit kept so far for this end.
            if (point_on_arc(nearer, record) == 0 || point_on_segment(nearer, line.point, line.direction) == 0 ||
                cylinder_surface_distance(q, cylinder) >= 0.0 || distance >= cross[i].arc_distance)
                continue;
            cross[i].arc = arc;
            cross[i].arc_distance = distance;
            cross[i].arc_centre = record.centre;
        }
    }
}

void tie_end_to_arc(CentreEnd& end, const Crossing& cross, std::int32_t mode) {
    // The normal runs from the arc's centre to the end, so the base plane stands square to the
    // line: centre (0,0,0) and end (8,0,0) give the normal (1,0,0) and a distance of 8 in size.
    PlaneValue through{cross.arc_centre, vec_normalize(vec_sub(end.point, cross.arc_centre))};
    const ObjectRef base = plane_object_for(&through);
    if (base.serial < 1) return;
    const ObjectRef radius = cylinder_radius_value(arc_cylinder(cross.arc));
    dimension_plane_from_plane(end.cap, base);
    const ObjectRef item = new_distance_item(distance_from(end.point, base));
    PlaneValue current{};
    const bool had_value = get_plane(&end.cap, &current) != 0;
    // When the definition is refused, neither the old value is put back nor the item linked to the
    // radius.
    if (define_offset_plane(mode, end.cap, base, item) == 0) return;
    if (had_value) set_plane(&end.cap, &current);
    // Here the item follows the radius without the test for an end inside the circle that the mark
    // tie makes.
    follow_radius(item, radius);
}

void tie_end_to_plane(CentreEnd& end, const Crossing& cross, std::int32_t mode) {
    // A cap or reference plane that a dimension already uses is left as it is, and the end stays
    // untied.
    if (dimension_uses_surface(end.cap) != 0 || dimension_uses_surface(cross.plane) != 0) return;
    const ObjectRef item = new_distance_item(distance_from(end.point, cross.plane));
    define_offset_plane(mode, end.cap, cross.plane, item);
}

void tie_open_end(CentreEnd& end, const Crossing& cross, std::int32_t arc_mode, std::int32_t plane_mode) {
    // Asked again here because the fallback can be called with a mask that says nothing about
    // existing distance items.
    if (cross.on_outline || has_value_item(end.cap)) return;
    const bool plane = cross.plane.serial > 0;
    const bool arc = cross.arc.serial > 0;
    // The nearer candidate wins and the plane wins a draw: plane 4 against arc 2.5 takes the arc,
    // 4 against 4 the plane.
    if (plane && (!arc || cross.plane_distance <= cross.arc_distance))
        tie_end_to_plane(end, cross, plane_mode);
    else if (arc)
        tie_end_to_arc(end, cross, arc_mode);
}

}  // namespace

std::int32_t centre_line_end_ties(ObjectRef centre_line, const std::vector<std::int32_t>& marks) {
    CentreLine x{};
    if (!read_centre_line(centre_line, &x)) return 0;
    // Ends with a distance item are done from the start, so no mark can redefine their cap planes.
    for (CentreEnd& end : x.ends) end.done = has_value_item(end.cap);
    const ObjectRef side = side_plane(centre_line);
    for (const std::int32_t k : marks) {
        if (x.ends[0].done && x.ends[1].done) break;
        if (check_loop_break(kMarkGate) != 0) break;
        const EntityRecord* r = entity_record(k);
        Vec3 centre{};
        if (r == nullptr || !mark_centre(k, *r, &centre)) continue;
        // An end at the mark's centre is done without a tie. The test stands before the one on the
        // side plane, so it does not depend on that plane.
        for (CentreEnd& end : x.ends)
            if (points_equal_tol(centre, end.point, lo_tolerance()) != 0) end.done = true;
        // Only a mark whose centre lies on the centre line's plane holds it.
        if (object_type(side) != ModelType::PLANE || std::fabs(distance_from(centre, side)) > lo_tolerance()) continue;
        tie_to_mark_lines(x, *r, centre);
    }
    return mask_of(x);
}

void centre_line_end_fallback(std::int32_t mask, const std::vector<ObjectRef>& arcs,
                              const std::vector<ObjectRef>& lines, ObjectRef centre_line) {
    if (mask == (kCentreStartDone | kCentreEndDone)) return;
    CentreLine x{};
    if (!read_centre_line(centre_line, &x)) return;
    Crossing cross[2];
    // Both searches fill the same two entries and must be finished before an end is tied: either
    // may find that the end is on the outline, and the choice compares their distances.
    find_crossing_planes(x, lines, cross);
    find_crossing_arcs(x, arcs, cross);
    if ((mask & kCentreStartDone) == 0) tie_open_end(x.ends[0], cross[0], kArcStartMode, kPlaneStartMode);
    if ((mask & kCentreEndDone) == 0) tie_open_end(x.ends[1], cross[1], kArcEndMode, kPlaneEndMode);
}

void constrain_dimension_centers(std::int32_t centre_count, const ObjectRef* centre_lines, std::int32_t line_count,
                                 const ObjectRef* lines) {
    std::vector<std::int32_t> marks;
    std::vector<ObjectRef> arcs;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        // Breaking off here returns before any tie is made, so a half-gathered list is not used.
        if (check_loop_break(kCollectGate) != 0) return;
        const EntityRecord* r = entity_record(i);
        if (r == nullptr) continue;
        if ((entity_kind(i) == EntityKind::DIMENSION && is_radial_dimension(*r) &&
             r->vertices.vertex_count >= kFewestMarkLines) ||
            entity_kind(i) == EntityKind::CENTRE_MARK)
            marks.push_back(i);
        ObjectRef a, b;
        // Arcs and circles count when their defining surfaces are found, as the arc search works
        // on the arc's cylinder.
        if ((entity_kind(i) == EntityKind::ARC || entity_kind(i) == EntityKind::CIRCLE) &&
            get_defining_surfaces(r->object, &a, &b) != 0)
            arcs.push_back(r->object);
    }
    std::vector<ObjectRef> outline;
    // Both arrays are read from position 1; element 0 is not touched, and a null array counts as
    // empty.
    for (std::int32_t k = 1; lines != nullptr && k <= line_count; ++k) outline.push_back(lines[k]);
    for (std::int32_t k = 1; centre_lines != nullptr && k <= centre_count; ++k) {
        // Breaking off between lines keeps the ties made so far and leaves the remaining centre
        // lines as they are.
        if (check_loop_break(kCentreLineGate) != 0) return;
        const std::int32_t mask = centre_line_end_ties(centre_lines[k], marks);
        centre_line_end_fallback(mask, arcs, outline, centre_lines[k]);
    }
}

}  // namespace kv
