// Radius and diameter dimensions. The two are twins: a radius dimension is
// fitted as a diameter dimension of its centre and arc point and then made
// a radius; its points keep the text inside the circle at the same fraction
// of the radius, a diameter dimension's keep the same offset from its
// second end.
#include "dimensions/radial/radial_dimensions.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dimensions/angular/angular_points.h"
#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/points/definition_points.h"
#include "dimensions/records/centre_mark_size.h"
#include "dimensions/records/dimension_lookups.h"
#include "dimensions/records/dimension_values.h"
#include "drawing/write/write_state.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/units/units.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kDiameterReadSite = 201;
constexpr std::int32_t kDiameterLoadSite = 202;
constexpr std::int32_t kDiameterPointsSite = 203;
constexpr std::int32_t kDiameterMarkSite = 204;
constexpr std::int32_t kRadiusReadSite = 301;
constexpr std::int32_t kRadiusLoadSite = 302;
constexpr std::int32_t kRadiusPointsSite = 303;
constexpr std::int32_t kRadiusMarkSite = 304;
constexpr std::int32_t kCylinderSearchBreak = 3301;

constexpr std::int32_t kDeletedDiameter = 8;
constexpr std::int32_t kDeletedRadius = 9;

constexpr DimensionPointCode kCentreCode = 7;

bool is_diametral(ValueKind kind) { return kind == ValueKind::DIAMETRAL || kind == ValueKind::DIAMETRAL_SIZE; }
bool is_radial(ValueKind kind) { return kind == ValueKind::RADIAL || kind == ValueKind::RADIAL_SIZE; }

void read_radial(std::int32_t site, std::int32_t deleted_code, std::int32_t index, Vec3 group_10, Vec3 group_15,
                 double leader_length) {
    if (entity_index_ok(site, index) == 0) return;
    const Vec3 d = vec_sub(group_15, group_10);
    const double size = vec_length(d);
    set_entity_point(index, 6, vec_add(group_15, vec_scale(vec_normalize(d), leader_length)));
    if (size > geometry_tolerances().up_length) {
        if (get_dimension_value_part(index, 0) == 0.0) store_dimension_value_part(index, 0, size);
    } else {
        mark_entity_deleted(deleted_code, index, 0.0);
    }
}

// The first cylinder of the model, in registry order, of the radius whose
// axis passes through the centre; null when none is, or the user breaks
// off the search. The registry walk evaluates every cylinder it passes.
ObjectRef walk_for_cylinder(Vec3 centre, double radius, double tol) {
    std::int32_t cursor = 0;
    ObjectRef cylinder;
    while (true) {
        if (check_loop_break(kCylinderSearchBreak) != 0) return ObjectRef{};
        if (next_object_of_type(ModelType::CYLINDER, &cursor, &cylinder) != 1) return ObjectRef{};
        if (cylinder_around_centre(eval_cylinder(cylinder), centre, radius, tol)) return cylinder;
    }
}

// The CYLINDER objects whose value was not valid when the registry last
// counted a loss of validity, by registry slot; those before `next` have
// been evaluated since.
struct UncheckedCylinders {
    std::uint64_t losses = ~std::uint64_t{0};
    std::vector<std::int32_t> slots;
    std::size_t next = 0;
};

UncheckedCylinders& unchecked_cylinders() {
    static UncheckedCylinders unchecked;
    if (unchecked.losses != validity_losses()) {
        unchecked.losses = validity_losses();
        unchecked.slots.clear();
        unchecked.next = 0;
        std::int32_t cursor = 0;
        ObjectRef cylinder;
        while (next_object_of_type(ModelType::CYLINDER, &cursor, &cylinder) == 1)
            if (is_value_valid(cylinder) == 0) unchecked.slots.push_back(cursor);
    }
    return unchecked;
}

// The registry slot of the first cylinder still not valid, 0 when none is.
std::int32_t first_unchecked(UncheckedCylinders& u) {
    for (; u.next < u.slots.size(); ++u.next) {
        const RegistryEntry* e = registry_entry(u.slots[u.next]);
        if (e != nullptr && e->name.model > 0 && e->name.type == ModelType::CYLINDER && e->name.value_valid == 0)
            return u.slots[u.next];
    }
    return 0;
}

}  // namespace

// The walk's answer, found through the cylinder table's axis index: the
// stored value of a valid cylinder is what the walk evaluates it to, so
// only the cylinders not valid are evaluated, in registry order, up to the
// first match (each evaluation may move others, so the index is asked again).
ObjectRef matching_cylinder(Vec3 centre, double radius) {
    const double tol = geometry_tolerances().up_length;
    ObjectRef found;
    if (!find_cylinder_around_centre(centre, radius, tol, &found)) return walk_for_cylinder(centre, radius, tol);
    UncheckedCylinders& unchecked = unchecked_cylinders();
    for (std::int32_t slot = first_unchecked(unchecked);
         slot != 0 && (found.serial == 0 || slot <= found.registry_hint); slot = first_unchecked(unchecked)) {
        if (check_loop_break(kCylinderSearchBreak) != 0) return ObjectRef{};
        ++unchecked.next;
        const ObjectRef cylinder = object_ref_at_slot(slot);
        if (cylinder_around_centre(eval_cylinder(cylinder), centre, radius, tol)) return cylinder;
        if (!find_cylinder_around_centre(centre, radius, tol, &found)) return walk_for_cylinder(centre, radius, tol);
    }
    if (check_loop_break(kCylinderSearchBreak) != 0) return ObjectRef{};
    return found;
}

namespace {

// The record of another dimension's item as a value of the kind: a radius
// for RADIAL, a diameter for DIAMETRAL, whichever the item held. The
// secondary value of both kinds is the radius and stays.
ValueRecord converted_record(ValueRecord r, ValueKind kind) {
    const bool from_diameter = is_diametral(r.dimension_kind);
    const bool to_diameter = kind == ValueKind::DIAMETRAL;
    const double factor = to_diameter == from_diameter ? 1.0 : (to_diameter ? 2.0 : 0.5);
    r.value *= factor;
    r.made_value *= factor;
    r.upper_deviation *= factor;
    r.lower_deviation *= factor;
    r.dimension_kind = kind;
    return r;
}

void tie_item(std::int32_t index, ObjectRef item, ObjectRef cylinder) {
    EntityRecord& r = *entity_record(index);
    set_object_entity_index(item, index);
    r.object = item;
    r.surface_1 = cylinder;
    r.surface_2 = r.dimension_plane;
    mark_locked_dimension_value(index);
}

// The drawing's normal of the dimension; one without a normal lies in the
// world XY plane, as the reader takes it.
Vec3 dimension_normal(const EntityRecord& r) {
    return vec_length(r.dimension().normal) > 0.0 ? r.dimension().normal : Vec3{0.0, 0.0, 1.0};
}

// What fitting a record did.
enum class Fit { Nothing, Linked, NewDiametral };

// Fits the record to the cylinder of its size and centre: a dimension of a
// cylinder that another dimension already sizes gets an item of the kind
// (its value converted from the other item's) that follows the other item;
// a dimension of no cylinder gets a DIAMETRAL item of its diameter and a
// cylinder of its own sized by it.
Fit fit_radial_dimension(std::int32_t site, std::int32_t index, ValueKind kind) {
    if (entity_index_ok(site, index) == 0) return Fit::Nothing;
    EntityRecord& r = *entity_record(index);
    // A record the reader deleted (one of no size) is not fitted.
    if (entity_kind(index) != EntityKind::DIMENSION || r.point_block == nullptr || r.object.serial != 0)
        return Fit::Nothing;
    Vec3 centre = get_dimension_point(index, kCentreCode);
    const double radius =
        round_to_decimals(units_state().decimal_precision, point_distance(r.point_block[5], centre), 0);

    const ObjectRef cylinder = matching_cylinder(centre, radius);
    if (cylinder.serial != 0) {
        ObjectRef sizing = cylinder_radius_value(cylinder);
        const std::int32_t owner = object_entity_index(sizing);
        if (owner < 1 || owner == index) return Fit::Nothing;
        ValueRecord copied{};
        get_dimension_value(&sizing, &copied);
        const ObjectRef item = create_value_item(current_model(), converted_record(copied, kind));
        link_equal_value(site, item, item, sizing);
        tie_item(index, item, cylinder);
        return Fit::Linked;
    }

    const Vec3 axis_end = vec_add(centre, dimension_normal(r));
    ObjectRef point = find_point_near_marking(centre);
    if (point.serial <= 0) point = create_point(current_model(), centre);
    get_point(&point, &centre);
    const ObjectRef item =
        create_value_item(current_model(), dimension_value_record(index, 2.0 * radius, ValueKind::DIAMETRAL));
    const ObjectRef own = create_cylinder(current_model(), make_cylinder_record(radius, centre, axis_end));
    define_cylinder(own, point, item, r.dimension_plane);
    tie_item(index, item, own);
    return Fit::NewDiametral;
}

// The item of the record, null when its object is no value item.
ObjectRef value_item_of(const EntityRecord& r) {
    return object_type(r.object) == ModelType::DIMENSION ? r.object : ObjectRef{};
}

// The size the record's item holds now, as a radius or as a diameter.
bool item_size(const EntityRecord& r, bool as_diameter, double* out) {
    ObjectRef item = value_item_of(r);
    ValueRecord v{};
    if (item.serial == 0 || get_dimension_value(&item, &v) == 0) return false;
    const double x = effective_value(v, value_record_state().display_kind);
    if (as_diameter) {
        *out = is_radial(v.dimension_kind) ? 2.0 * std::fabs(x) : std::fabs(x);
    } else {
        *out = is_diametral(v.dimension_kind) ? x / 2.0 : x;
    }
    return true;
}

// Where the axis of the record's cylinder (surface_1, else surface_2)
// meets the dimension's plane; the centre as given otherwise.
Vec3 centre_on_cylinder(const EntityRecord& r, Vec3 centre) {
    ObjectRef cylinder = r.surface_1;
    if (object_type(cylinder) != ModelType::CYLINDER) cylinder = r.surface_2;
    if (object_type(cylinder) != ModelType::CYLINDER) return centre;
    const CylinderRecord c = eval_cylinder(cylinder);
    std::int32_t found = 0;
    const Vec3 p = line_plane_intersection(eval_plane(r.dimension_plane), c.axis, found);
    return found == 1 ? p : centre;
}

// Where the dimension line through the point along u meets the plane
// through the text across the text's height; the fallback when they do not
// meet (no text box, or a line along the baseline).
Vec3 line_end_at_text(std::int32_t index, Vec3 point, Vec3 u, Vec3 text, Vec3 fallback) {
    const PlaneValue baseline{text, dimension_text_box_side(index)};
    std::int32_t found = 0;
    const Vec3 p = line_plane_intersection(baseline, LineValue{point, u}, found);
    return found == 1 ? p : fallback;
}

}  // namespace

void read_radius_dimension(std::int32_t index, Vec3 group_10, Vec3 group_15, double leader_length) {
    read_radial(kRadiusReadSite, kDeletedRadius, index, group_10, group_15, leader_length);
}

void read_diameter_dimension(std::int32_t index, Vec3 group_10, Vec3 group_15, double leader_length) {
    read_radial(kDiameterReadSite, kDeletedDiameter, index, group_10, group_15, leader_length);
}

void load_diameter_dimension(std::int32_t index) {
    fit_radial_dimension(kDiameterLoadSite, index, ValueKind::DIAMETRAL);
}

void load_radius_dimension(std::int32_t index) {
    // Only an item this fit made DIAMETRAL holds the diameter; one that
    // follows another dimension's item already holds the radius.
    if (fit_radial_dimension(kRadiusLoadSite, index, ValueKind::RADIAL) != Fit::NewDiametral) return;
    ObjectRef item = entity_record(index)->object;
    ValueRecord v{};
    if (get_dimension_value(&item, &v) == 0) return;
    // The secondary value of a DIAMETRAL item is already the radius.
    v.value /= 2.0;
    v.made_value /= 2.0;
    v.dimension_kind = ValueKind::RADIAL;
    set_dimension_value(&item, &v);
    set_saved_dimension_value(&item, &v);
}

namespace {

// While leaders, multiline texts and tolerance frames are written, a radius
// or diameter dimension stands where the drawing has it: its groups 10, 15
// and 11. Outputs are left as they were when the drawing cannot be read.
void points_as_drawn(std::int32_t index, Vec3* g10, Vec3* g15, Vec3* g11) {
    std::array<Vec3, 7> g{*g10, *g11, Vec3{}, Vec3{}, Vec3{}, *g15, Vec3{}};
    if (read_dimension_points(index, &g) != 1) return;
    *g10 = g[0];
    *g11 = g[1];
    *g15 = g[5];
}

}  // namespace

int radius_dimension_points(std::int32_t index, Vec3* centre, Vec3* arc_point, Vec3* text, Vec3* line_end) {
    if (keep_dimension_points() == 1) {
        points_as_drawn(index, centre, arc_point, text);
        *line_end = *arc_point;
        return 1;
    }
    if (entity_index_ok(kRadiusPointsSite, index) == 0) return 0;
    const EntityRecord& r = *entity_record(index);
    if (r.point_block == nullptr) return 0;
    Vec3 c = r.point_block[0];
    const Vec3 a = r.point_block[5];
    const Vec3 t = r.point_block[1];
    const double r0 = point_distance(a, c);
    const double from_centre = point_distance(t, c);
    const bool inside = from_centre <= r0;
    const double ratio = r0 > 0.0 ? from_centre / r0 : 0.0;
    const Vec3 offset = vec_sub(t, a);
    const Vec3 u = vec_normalize(vec_sub(a, c));
    double radius = r0;
    item_size(r, false, &radius);
    c = centre_on_cylinder(r, c);
    *centre = c;
    *arc_point = vec_add(c, vec_scale(u, radius));
    if (inside) {
        *text = vec_add(c, vec_scale(u, ratio * radius));
        *line_end = *arc_point;
    } else {
        *text = vec_add(*arc_point, offset);
        *line_end = line_end_at_text(index, c, u, *text, *arc_point);
    }
    return 1;
}

int diameter_dimension_points(std::int32_t index, Vec3* first_end, Vec3* centre, Vec3* second_end, Vec3* text,
                              Vec3* line_end) {
    if (entity_index_ok(kDiameterPointsSite, index) == 0) return 0;
    const EntityRecord& r = *entity_record(index);
    if (r.point_block == nullptr) return 0;
    if (keep_dimension_points() == 1) {
        points_as_drawn(index, first_end, second_end, text);
        *centre = midpoint(*first_end, *second_end);
        *line_end = *second_end;
        return 1;
    }
    const Vec3 a = r.point_block[0];
    const Vec3 b = r.point_block[5];
    const Vec3 offset = vec_sub(r.point_block[1], b);
    const Vec3 u = vec_normalize(vec_sub(b, a));
    double diameter = r.size;
    item_size(r, true, &diameter);
    const Vec3 c = centre_on_cylinder(r, midpoint(a, b));
    *centre = c;
    *first_end = vec_sub(c, vec_scale(u, diameter / 2.0));
    *second_end = vec_add(c, vec_scale(u, diameter / 2.0));
    *text = vec_add(*second_end, offset);
    *line_end = line_end_at_text(index, *first_end, u, *text, *second_end);
    return 1;
}

int update_radius_centre_mark(std::int32_t index) {
    if (entity_index_ok(kRadiusMarkSite, index) == 0) return 0;
    const EntityRecord& r = *entity_record(index);
    if (r.point_block == nullptr) return 0;
    set_dimcen_from_mark(index, r.point_block[0]);
    return 1;
}

int update_diameter_centre_mark(std::int32_t index) {
    if (entity_index_ok(kDiameterMarkSite, index) == 0) return 0;
    EntityRecord& r = *entity_record(index);
    if (r.point_block == nullptr) return 0;
    const Vec3 m = midpoint(r.point_block[0], r.point_block[5]);
    Vec3 first{}, centre{}, second{}, text{}, line_end{};
    if (diameter_dimension_points(index, &first, &centre, &second, &text, &line_end) == 1)
        r.size = point_distance(first, second);
    set_dimcen_from_mark(index, m);
    return 1;
}

}  // namespace kv
