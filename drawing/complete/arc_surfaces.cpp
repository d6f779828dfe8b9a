// Surfaces for arcs: carrier cylinders, axis planes and radius items of the
// loaded arcs, circles and ellipses.
#include "drawing/complete/arc_surfaces.h"

#include "drawing/complete/geometry_completion.h"
#include "drawing/origin/part_origin.h"
#include "drawing/readers/arc_reader.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/extents.h"
#include "model/load_services.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/value_items.h"
#include "model/services/dimension_services.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// Gives loaded arcs, circles and ellipses the model objects that carry them: a centre point, a
// plane across the axis, a cylinder and radius items. The walk over the entity records hands each
// arc object to one of three variants, for ellipses, full circles and open arcs. Each starts from
// the same carrier, looks for an existing cylinder before making one, and then defines the arc
// from the parts. Points, planes and cylinders already in the model are reused, so arcs that lie
// on the same cylinder come to share it. Finally the model extents are widened by the arc as it
// was loaded.
constexpr SiteId kArcRecordGate = 5202;
// Who links an arc's own radius item to its cylinder's.
constexpr std::int32_t kRadiusLinkCaller = -301;

// What every variant starts from: the arc's axis (its normal snapped to an
// existing parallel plane), its axis plane and the cylinder record.
struct Carrier {
    // The plane is filled in whether it was found or newly made; plane_found tells the two cases
    // apart, because a found plane may have a direction of its own.
    Vec3 centre;
    Vec3 normal;
    ObjectRef plane;
    bool plane_found = false;
};

Carrier carrier_of(const ArcRecord& arc) {
    const Axis axis = arc_axis(arc);
    Carrier c{axis.point, axis.direction, ObjectRef{}};
    Vec3 normal{};
    // The snapped normal is used for the plane search and for the cylinder axis alike, so small
    // deviations in the drawn arc do not produce almost parallel planes.
    if (find_plane_parallel(c.normal, &normal) != 0) c.normal = normal;
    const PlaneValue through{c.centre, c.normal};
    c.plane = find_plane_through_line_marking(through);
    c.plane_found = c.plane.serial > 0;
    // A new plane gets a dimension from the origin, so it does not stay without a definition.
    if (!c.plane_found) c.plane = add_origin_plane_dimension(current_model(), through);
    return c;
}

// The POINT at a position: one already there, else a new one on the axis
// planes through it.
ObjectRef point_at(Vec3 p) {
    const ObjectRef found = find_point_near_marking(p);
    return found.serial > 0 ? found : make_point_on_axis_planes(p);
}

// Differs from point_at in its search, which goes by saved positions within the upper length
// tolerance. It serves the ends of an open ellipse.
ObjectRef point_near_saved(Vec3 p) {
    const ObjectRef found = find_point_near_saved(p, active_tolerances().up_length);
    return found.serial > 0 ? found : make_point_on_axis_planes(p);
}

ObjectRef new_radial_item(double radius) {
    return create_value_item(current_model(), make_value_record(radius, ValueKind::RADIAL));
}

// A cylinder made with its record as value.
ObjectRef new_cylinder(CylinderRecord record) {
    ObjectRef cylinder = create_cylinder(current_model(), record);
    set_cylinder(&cylinder, &record);
    return cylinder;
}

// A new cylinder is defined from the centre, a new radius item and the plane. One that was found
// keeps its definition, and the circle takes over its radius item, so both follow a single value.
void add_surfaces_to_circle(ObjectRef circle, const ArcRecord& arc) {
    const Carrier carrier = carrier_of(arc);
    const ObjectRef centre = point_at(carrier.centre);
    const CylinderRecord record =
        make_cylinder_record(arc.radius1, carrier.centre, vec_add(carrier.centre, carrier.normal));
    ObjectRef cylinder = find_cylinder_near_marking(record);
    ObjectRef radius;
    if (cylinder.serial == 0) {
        cylinder = new_cylinder(record);
        radius = make_radius_value(ObjectRef{}, arc.radius1);
        define_cylinder(cylinder, centre, radius, carrier.plane);
    } else {
        radius = cylinder_radius_value(cylinder);
    }
    define_centre_radius_arc(circle, centre, radius, carrier.plane);
    set_defining_surfaces(circle, cylinder, carrier.plane);
}

// +1 or -1 when the centre lies on the positive side of the chord plane
// (through the start, across the chord in the arc's plane), +2 or -2 when
// on the negative side; negative when the middle lies on the negative side.
std::int32_t side_code(const ArcRecord& arc, Vec3 normal) {
    // Quarter arc about (0, 0) from (1, 0) to (0, 1), normal +z: u is (-0.71, 0.71) and w is
    // (-0.71, -0.71). The centre lies at +0.71 from the chord plane, giving 1; the middle lies at
    // -0.29, so the code becomes -1.
    const Vec3 u = vec_normalize(vec_sub(arc.end, arc.start));
    const Vec3 w = vec_cross(normal, u);
    // A distance of exactly zero, as for the centre of a half circle, counts as the positive side.
    std::int32_t code = signed_plane_distance(arc.centre, arc.start, w) < 0.0 ? 2 : 1;
    if (signed_plane_distance(arc.mid, arc.start, w) < 0.0) code = -code;
    return code;
}

// The code goes into both the current and the saved value so that the two agree on the sign; a
// record that can't be read is skipped.
void store_side_code(ObjectRef item, std::int32_t code) {
    ValueRecord r{};
    if (get_dimension_value(&item, &r) != 0) {
        r.sign = code;
        set_dimension_value(&item, &r);
    }
    if (get_saved_dimension_value(&item, &r) != 0) {
        r.sign = code;
        set_saved_dimension_value(&item, &r);
    }
}

void add_surfaces_to_open_arc(ObjectRef item, const ArcRecord& arc) {
    ObjectRef centre = arc_centre_point(item);
    ObjectRef start, end;
    arc_end_points(item, &start, &end);
    // Points the arc already has are kept; only the missing ones are looked up or made at the
    // loaded positions.
    if (start.serial == 0) start = point_at(arc.start);
    if (end.serial == 0) end = point_at(arc.end);
    if (centre.serial == 0) centre = point_at(arc.centre);

    Carrier carrier = carrier_of(arc);
    if (carrier.plane_found) {
        PlaneValue value{};
        ObjectRef plane = carrier.plane;
        // A found plane may point the opposite way, and the side code depends on the direction:
        // with the normal reversed, the quarter arc that gave -1 gives 2. The plane's own
        // direction is therefore taken before the cylinder and the code are computed.
        if (get_plane(&plane, &value) != 0) carrier.normal = value.direction;
    }
    const CylinderRecord record = make_cylinder_record(arc.radius1, arc.centre, vec_add(arc.centre, carrier.normal));
    ObjectRef cylinder = find_cylinder_near_marking(record);
    ObjectRef radius;
    if (cylinder.serial == 0) {
        radius = make_radius_value(ObjectRef{}, arc.radius1);
        cylinder = new_cylinder(record);
        define_cylinder(cylinder, centre, radius, carrier.plane);
    } else {
        radius = cylinder_radius_value(cylinder);
    }
    // A cylinder that was found may so far reach only as far as other arcs, so its range is
    // extended to both ends in either case.
    widen_cylinder_range(cylinder, arc.start);
    widen_cylinder_range(cylinder, arc.end);
    // The arc gets an item of its own, linked to the cylinder's radius, because the side code is
    // stored in it. Two arcs on one cylinder can then differ in side while sharing the radius.
    const ObjectRef own = make_radius_value(radius, arc.radius1);
    define_six_part_arc(item, own, centre, start, end, carrier.plane, cylinder);
    set_defining_surfaces(item, cylinder, carrier.plane);
    store_side_code(own, side_code(arc, carrier.normal));
}

// Follows the circle's pattern with two radius items. The direction from the centre to the arc's
// reference point orients the cross-section, which a plain radius would leave open.
void add_surfaces_to_ellipse(ObjectRef ellipse, const ArcRecord& arc) {
    const Carrier carrier = carrier_of(arc);
    const ObjectRef centre = point_at(carrier.centre);
    const CylinderRecord record =
        make_cone_record(carrier.centre, arc.radius1, arc.radius2, vec_sub(arc.ref0, carrier.centre), carrier.centre,
                         vec_add(carrier.centre, carrier.normal));
    ObjectRef cylinder = find_cylinder_near_marking(record);
    ObjectRef major, minor;
    if (cylinder.serial == 0) {
        cylinder = new_cylinder(record);
        major = new_radial_item(arc.radius1);
        minor = new_radial_item(arc.radius2);
        define_elliptic_cylinder(cylinder, centre, major, minor, carrier.plane);
    } else {
        major = cylinder_radius_value(cylinder);
        // An elliptic cylinder holds its minor radius as third member; the major one is found
        // where a round cylinder has its radius.
        minor = get_member(3, cylinder);
    }
    define_centre_ends_arc(ellipse, centre, major, minor, carrier.plane);
    set_defining_surfaces(ellipse, cylinder, carrier.plane);
    // A full ellipse has no ends to tie to points.
    if (arc_is_full_circle(arc) != 0) return;
    set_arc_end_point(ellipse, 1, point_near_saved(arc.start));
    set_arc_end_point(ellipse, 2, point_near_saved(arc.end));
}

}  // namespace

// Returns the number of arc, circle and ellipse records visited, including those left as they
// were. After a break it is the number reached so far.
std::int32_t update_arcs() {
    if (arc_count() < 1 || check_loop_break(kArcRecordGate) != 0) return 0;
    std::int32_t count = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r != nullptr && (entity_kind(i) == EntityKind::ARC || entity_kind(i) == EntityKind::CIRCLE ||
                             entity_kind(i) == EntityKind::ELLIPSE)) {
            ++count;
            // An arc already defined by its two ends at a break line keeps them.
            if (object_construction(r->object) != ARC_TWO_POINTS) add_surfaces_to_arc(r->object);
        }
        if (check_loop_break(kArcRecordGate) != 0) break;
    }
    return count;
}

void add_surfaces_to_arc(ObjectRef arc) {
    if (arc.serial <= 0) return;
    // The record is copied before the surfaces are added; both the choice of variant and the
    // extents below rest on this loaded state.
    ArcRecord before{};
    get_arc(&arc, &before);
    // Unequal radii are tested first, so a closed ellipse never reaches the circle variant, which
    // uses only the first radius.
    if (before.radius1 != before.radius2) {
        add_surfaces_to_ellipse(arc, before);
    } else if (arc_is_full_circle(before) != 0) {
        add_surfaces_to_circle(arc, before);
    } else {
        add_surfaces_to_open_arc(arc, before);
    }
    const ObjectRef cylinder = arc_cylinder(arc);
    if (object_type(cylinder) == ModelType::CYLINDER) widen_extents_by_arc(cylinder, before);
}

// Without a base the item is free and holds the radius given. With a base it starts as a copy of
// the base's record, and the radius argument is not used.
ObjectRef make_radius_value(ObjectRef base, double radius) {
    if (base.serial == 0) return new_radial_item(radius);
    ValueRecord copy{};
    get_dimension_value(&base, &copy);
    const ObjectRef item = create_value_item(current_model(), copy);
    // The new item is free, so it can only be refused when both already
    // lead to the same item.
    const ObjectRef a = dimension_services().follow_equal_links(item);
    const ObjectRef b = dimension_services().follow_equal_links(base);
    // Linking is skipped when both items already lead to the same one or the new item already
    // leads to the base, since a further link would add nothing or close a loop.
    if (a.serial != b.serial && a.serial != base.serial) link_equal_value(kRadiusLinkCaller, item, item, base);
    return item;
}

}  // namespace kv
