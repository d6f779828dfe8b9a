// The dimension load stage: the sub-stages that turn the read dimension
// records into model objects, the passes over the angular dimensions, and
// the extension lines found on the measured surfaces.
#include "dimensions/load/dimension_load_stage.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <type_traits>

#include "dimensions/angular/angular_dimensions.h"
#include "dimensions/angular/angular_legs.h"
#include "dimensions/linear/bottom_planes.h"
#include "dimensions/linear/linear_dimension_geometry.h"
#include "dimensions/load/dimension_load_steps.h"
#include "dimensions/ordinate/ordinate_dimension_geometry.h"
#include "dimensions/points/definition_points.h"
#include "dimensions/radial/radial_dimensions.h"
#include "dimensions/records/dimension_parameters.h"
#include "dimensions/styles/dimension_variables.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/settings/settings.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Each loop over a table or a record's block lines passes its own gate id to check_loop_break, and
// a nonzero answer ends that loop early. What was stored before the break stays stored; nothing is
// rolled back.
constexpr SiteId kParametersGate = 3102;
constexpr SiteId kRadialGate = 3101;
constexpr SiteId kExtensionGate = 3104;
constexpr SiteId kOrdinateLineGate = 3165;
constexpr SiteId kFirstLineGate = 3166;
constexpr SiteId kSecondLineGate = 3167;
constexpr SiteId kAlignedPassGate = 3200;
constexpr SiteId kLegPlanePassGate = 3201;

// The codes come in pairs that differ by 128, so 0 and 128 are handled alike. Ordinate dimensions
// also come with 64 added: 6, 70 = 6 + 64, 134 = 6 + 128 and 198 = 6 + 64 + 128. A code outside
// these five lists is passed over by the whole stage except the parameter pass.
bool linear_type(std::int32_t t) { return t == 0 || t == 1 || t == 128 || t == 129; }
bool angular_type(std::int32_t t) { return t == 2 || t == 5 || t == 130 || t == 133; }
bool ordinate_type(std::int32_t t) { return t == 6 || t == 70 || t == 134 || t == 198; }
bool diameter_type(std::int32_t t) { return t == 3 || t == 131; }
bool radius_type(std::int32_t t) { return t == 4 || t == 132; }

bool is_plane(ObjectRef ref) { return object_type(ref) == ModelType::PLANE; }

bool is_dimension(std::int32_t i) { return entity_kind(i) == EntityKind::DIMENSION; }
bool is_angular(std::int32_t i) {
    return is_dimension(i) && angular_type(entity_record(i)->dimension().dimension_type);
}

// Runs the action for every record in table order, with the loop gate
// before the first and after each; 1 when the user broke.
template <typename Action>
std::int32_t for_each_record(SiteId gate, Action action) {
    // Asked before the first record too, so a break already pending is reported even when the
    // table is empty.
    if (check_loop_break(gate) != 0) return 1;
    // The count is read again on each turn, so a record appended by the action is visited as well.
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        action(i, *entity_record(i));
        if (check_loop_break(gate) != 0) return 1;
    }
    return 0;
}

// A sub-stage row of a function with or without a break state.
template <auto Stage>
std::int32_t sub_stage() {
    // Chosen at compile time from the stage's return type. A void stage reports 0 even if a user
    // break ended it early; the break is then noticed only at a later gate.
    if constexpr (std::is_void_v<decltype(Stage())>) {
        Stage();
        return 0;
    } else {
        return Stage();
    }
}

std::int32_t compute_all_dimension_parameters() {
    return for_each_record(kParametersGate, [](std::int32_t i, const EntityRecord&) {
        if (is_dimension(i)) compute_dimension_parameters(i);
    });
}

// clang-format off
constexpr DimensionSubStage kSubStages[] = {
//   code name                                  runs                                          label after
    {0,  "load_angular_dimensions",            sub_stage<load_angular_dimensions>, nullptr},
    {31, "load_linear_dimensions",             sub_stage<load_linear_dimensions>,             nullptr},
    {32, "load_ordinate_dimensions",           sub_stage<load_ordinate_dimensions>,           nullptr},
    {33, "tie_planes_to_local_origins",        sub_stage<tie_planes_to_local_origins>,        "Loaded dimensions to local origins"},
    {34, "load_radial_dimensions",             sub_stage<load_radial_dimensions>,             "Loaded dimensions"},
    {36, "find_extension_lines_on_surfaces",   sub_stage<find_extension_lines_on_surfaces>,   "Loaded extension lines to surfaces"},
    {37, "compute_dimension_parameters",       compute_all_dimension_parameters,              "Computed dimension parameters"},
};
// clang-format on

// The first block line (from 0) whose two ends lie within UP_LENGTH_TOL of
// the plane; -1 when none or the user broke.
std::int32_t block_line_on_plane(const EntityRecord& r, const PlaneValue& plane, SiteId gate) {
    // Read once, so both ends of every line are tested against the same tolerance. With a
    // tolerance of 0.01, ends at distances 0.004 and -0.009 are accepted, while 0.004 and 0.02 are
    // not, since each end has to pass by itself.
    const double tol = geometry_tolerances().up_length;
    const auto on_plane = [&](Vec3 p) {
        return std::fabs(signed_plane_distance(p, plane.point, plane.direction)) <= tol;
    };
    if (check_loop_break(gate) != 0) return -1;
    for (std::int32_t k = 0; k < r.vertices.vertex_count; ++k) {
        if (on_plane(r.vertices.vertex_points[k]) && on_plane(r.vertices.vertex_points_2[k])) return k;
        if (check_loop_break(gate) != 0) return -1;
    }
    return -1;
}

std::optional<PlaneValue> saved_plane_of(ObjectRef surface) {
    // An empty reference or a surface of another type, such as a cylinder, gives no plane, and the
    // caller then searches no lines for it.
    if (!is_plane(surface)) return std::nullopt;
    PlaneValue v{};
    get_saved_plane(&surface, &v);
    return v;
}

void find_ordinate_extension_line(EntityRecord& r) {
    const std::optional<PlaneValue> plane = saved_plane_of(r.surface_2);
    if (!plane) return;
    const std::int32_t k = block_line_on_plane(r, *plane, kOrdinateLineGate);
    // The index is written on a hit only. Unlike the linear and angular dimensions, an ordinate
    // dimension keeps its earlier index when no line fits.
    if (k >= 0) r.dimension().extension_line_index_2 = k;
}

void find_extension_lines(std::int32_t index, EntityRecord& r) {
    if (!is_dimension(index)) return;
    const std::int32_t type = r.dimension().dimension_type;
    if (ordinate_type(type)) {
        find_ordinate_extension_line(r);
        return;
    }
    // Radius, diameter and other dimensions, and those without block lines, leave here with their
    // extension line indices unchanged.
    if (r.vertices.vertex_count <= 0 || !(linear_type(type) || angular_type(type))) return;
    // An oblique linear dimension's extension lines lie in the planes
    // through its origins along the lines, not in its surfaces' planes.
    std::optional<Vec3> oblique_normal;
    if (linear_type(type)) {
        const DimensionVariables* v = dimension_variables(index);
        if (v != nullptr && v->oblique != 0.0) {
            // The direction from point 0 to point 6 crossed with the dimension's normal gives the
            // normal of the slanted planes. For a direction of (0.707, 0.707, 0) and a normal of
            // (0, 0, 1) it is (0.707, -0.707, 0).
            const Vec3 o = vec_normalize(vec_sub(get_dimension_point(index, 6), get_dimension_point(index, 0)));
            oblique_normal = vec_normalize(vec_cross(o, r.dimension().normal));
        }
    }
    // The surface must be a PLANE in the oblique case too, although only the origin point and the
    // slanted normal are then used. surface_1 belongs to origin point 3 and surface_2 to origin
    // point 0.
    const auto plane_of = [&](ObjectRef surface, std::int32_t origin_code) -> std::optional<PlaneValue> {
        if (!is_plane(surface)) return std::nullopt;
        if (oblique_normal) return PlaneValue{get_dimension_point(index, origin_code), *oblique_normal};
        return saved_plane_of(surface);
    };
    // Both are cleared before the search, so a surface that is no plane, or that no line lies on,
    // ends with -1 and not with an index from an earlier run.
    r.dimension().extension_line_index_1 = -1;
    r.dimension().extension_line_index_2 = -1;
    if (const auto p = plane_of(r.surface_1, 3))
        r.dimension().extension_line_index_1 = block_line_on_plane(r, *p, kFirstLineGate);
    if (const auto p = plane_of(r.surface_2, 0))
        r.dimension().extension_line_index_2 = block_line_on_plane(r, *p, kSecondLineGate);
}

// The existing plane through the vertex whose normal is the dimension
// plane's normal crossed with the leg; null when none.
ObjectRef leg_plane(std::int32_t index, int leg) {
    EntityRecord& r = *entity_record(index);
    if (!is_plane(r.dimension_plane)) return ObjectRef{};
    PlaneValue drawing{};
    get_plane(&r.dimension_plane, &drawing);
    const Vec3 n = vec_normalize(vec_cross(drawing.direction, angular_leg_direction(index, leg)));
    // A leg without length, or one parallel to the drawing normal, has a zero cross product and so
    // defines no plane.
    if (vec_length(n) == 0.0) return ObjectRef{};
    const ObjectRef found = find_plane_through_line_marking(PlaneValue{get_dimension_point(index, 7), n});
    // Anything but a PLANE is turned into the empty reference, which lets find_angular_leg_plane
    // decide by the serial alone.
    return is_plane(found) ? found : ObjectRef{};
}

}  // namespace

std::span<const DimensionSubStage> dimension_sub_stages() { return kSubStages; }

std::int32_t process_dimensions() { return run_dimension_sub_stages(kSubStages); }

// Only the last sub-stage decides the returned state. If an earlier one reports a break, the loop
// still goes on and relies on the following step gates to report it again and skip their rows. An
// empty list returns 0.
std::int32_t run_dimension_sub_stages(std::span<const DimensionSubStage> stages) {
    std::int32_t state = 0;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const DimensionSubStage& stage = stages[i];
        const bool last = i + 1 == stages.size();
        // Code 0 short-circuits the test, so the gate is not asked for such a row.
        const bool open = stage.code == 0 || check_step_break(stage.code) == 0;
        // This return comes before the label is traced, so the last row is the one row whose label
        // is missing after a break at its gate.
        if (!open && last) return 1;
        if (open) {
            const std::int32_t broke = stage.run();
            if (last) state = broke;
        }
        if (stage.label != nullptr) timing_trace_event(stage.label);
    }
    return state;
}

std::int32_t add_bottom_planes_step() { return add_bottom_planes_to_dimensions(); }

std::int32_t load_radial_dimensions() {
    return for_each_record(kRadialGate, [](std::int32_t i, const EntityRecord& r) {
        if (!is_dimension(i)) return;
        if (diameter_type(r.dimension().dimension_type))
            load_diameter_dimension(i);
        else if (radius_type(r.dimension().dimension_type))
            load_radius_dimension(i);
    });
}

std::int32_t find_extension_lines_on_surfaces() {
    return for_each_record(kExtensionGate, [](std::int32_t i, EntityRecord& r) { find_extension_lines(i, r); });
}

void load_angular_dimensions() { load_angular_dimensions_with(build_angular_dimension); }

void load_angular_dimensions_with(AngularBuilder build) {
    // angular counts every angular record and bounds the passes below; waiting counts those the
    // first pass could not build.
    std::int32_t angular = 0;
    std::int32_t waiting = 0;
    const std::int32_t broke = for_each_record(kAlignedPassGate, [&](std::int32_t i, const EntityRecord&) {
        if (!is_angular(i)) return;
        ++angular;
        if (angular_legs_axis_aligned(i) == 1)
            build(i);
        else
            ++waiting;
    });
    // A break in the first pass leaves the waiting dimensions unbuilt.
    if (broke != 0) return;
    // A positive serial on the record's object is the sign that its build succeeded. The passes go
    // by this and not by a result of the builder, which returns nothing.
    const auto has_value = [](std::int32_t i) { return entity_record(i)->object.serial > 0; };
    // Each pass builds at least one record; a build that leaves none without
    // a value item would keep them going, so there are no more passes than
    // angular records.
    for (std::int32_t pass = 0; waiting > 0 && pass < angular; ++pass) {
        // Counted afresh in each pass. It also picks up an axis-aligned dimension whose first
        // build left no value, since that record is tried again here.
        waiting = 0;
        std::int32_t built = 0;
        std::int32_t remembered = 0;
        const std::int32_t pass_broke = for_each_record(kLegPlanePassGate, [&](std::int32_t i, const EntityRecord&) {
            if (!is_angular(i) || has_value(i)) return;
            // The records are taken in table order, so planes made by a build early in the pass
            // can already serve a later record in the same pass.
            if (find_angular_leg_plane(i) == 1) build(i);
            if (has_value(i)) {
                ++built;
            } else {
                ++waiting;
                if (remembered == 0) remembered = i;
            }
        });
        if (pass_broke != 0) return;
        // Nothing had a leg plane to start from, so one dimension is built without it to provide
        // planes for the rest. With two skew dimensions A and B on a common leg plane, pass 0
        // builds neither and then forces A, leaving one waiting; if A's build made that plane,
        // pass 1 finds it for B and the loop ends.
        if (built == 0 && remembered != 0) {
            build(remembered);
            if (has_value(remembered)) --waiting;
        }
    }
}

std::int32_t angular_legs_axis_aligned(std::int32_t index) {
    // The first leg runs from point 3 to point 4, the second from point 0 to point 5.
    const Vec3 leg1 = vec_normalize(vec_sub(get_dimension_point(index, 4), get_dimension_point(index, 3)));
    const Vec3 leg2 = vec_normalize(vec_sub(get_dimension_point(index, 5), get_dimension_point(index, 0)));
    // For a unit vector, a component is the cosine of the angle to that axis. With a tolerance of
    // 1 degree the limit is about 0.99985: a leg 0.5 degrees off x has 0.99996 and passes, one 2
    // degrees off has 0.99939 and does not. The absolute value below accepts both senses of the
    // axis.
    const double limit = std::cos(settings_state().active.angle_tol * std::numbers::pi / 180.0);
    for (const Vec3& leg : {leg1, leg2})
        for (const double c : {leg.x, leg.y, leg.z})
            if (std::fabs(c) >= limit) return 1;
    return 0;
}

std::int32_t find_angular_leg_plane(std::int32_t index) {
    EntityRecord* r = entity_record(index);
    // The null test has to come first, because is_angular reads the record without one.
    if (r == nullptr || !is_angular(index)) return 0;
    // The search stops at the first success: the surface the first leg has, then a plane found for
    // it, then the same for the second leg. When the first leg succeeds, surface_2 is left as it
    // was.
    if (is_plane(r->surface_1)) return 1;
    const ObjectRef first = leg_plane(index, 1);
    if (first.serial != 0) {
        r->surface_1 = first;
        return 1;
    }
    if (is_plane(r->surface_2)) return 1;
    const ObjectRef second = leg_plane(index, 2);
    if (second.serial != 0) r->surface_2 = second;
    return is_plane(r->surface_2) ? 1 : 0;
}

}  // namespace kv
