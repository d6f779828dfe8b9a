// Load services kept by the model: change marking, the model initialisation
// of a load, the origin frame, breaks during a load, the part origin and the
// text frames.
#include "model/load_services.h"

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/vectors.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/units/units.h"
#include "host/include/ads_entities.h"
#include "model/dependency_levels.h"
#include "model/entity_table.h"
#include "model/extents.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/services/services.h"
#include "model/value_tables.h"

namespace kv {

ActiveTolerances& active_tolerances() { return geometry_tolerances(); }

ChangeMarkingState& change_marking_state() {
    static ChangeMarkingState state;
    return state;
}

namespace {

// The counted lookups of the "PORIGIN" definition and of its first entity.
constexpr std::int32_t kPoriginSearchSite = 112;
constexpr std::int32_t kPoriginReadSite = 111;

// 1 when one of the object's point members is defined on the surface.
bool has_point_on(ObjectRef object, ObjectRef surface) {
    const std::int32_t n = member_count(object);
    for (std::int32_t i = 1; i <= n; ++i) {
        const ObjectRef m = get_member_ref(i, object);
        if (object_type(m) == ModelType::POINT && find_member(m, surface) > 0) return true;
    }
    return false;
}

// A surface without a drawing entity of its own: its changes show in the
// arcs, circles and lines whose centre or end points it defines.
void mark_entities_on_surface(ObjectRef surface) {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (poll_model_break(1402) != 0) break;
        EntityRecord* r = entity_record(i);
        if (entity_kind(i) != EntityKind::ARC && entity_kind(i) != EntityKind::CIRCLE &&
            entity_kind(i) != EntityKind::LINE)
            continue;
        if ((r->flags & ENTITY_NOT_TO_DIMENSION) != 0) continue;
        // A line's side planes are its record's surfaces, not its points'.
        const bool side = entity_kind(i) == EntityKind::LINE &&
                          (r->surface_1.serial == surface.serial || r->surface_2.serial == surface.serial);
        if (side || has_point_on(r->object, surface)) set_entity_not_to_dim(1402, i, 1);
    }
}

}  // namespace

void mark_object_changed(std::int32_t code, ObjectRef object) {
    ChangeMarkingState& s = change_marking_state();
    if (s.suspended != 0 || code == 0 || object.serial < 1 || is_change_marked(object) == 1) return;
    set_change_marked(object, 1);
    ++s.changed_count;
    const std::int32_t index = object_entity_index(object);
    if (entity_index_ok(1401, index)) {
        set_entity_not_to_dim(1401, index, 1);
        return;
    }
    const ModelType type = object_type(object);
    if (type == ModelType::PLANE || type == ModelType::CYLINDER) mark_entities_on_surface(object);
}

void init_load_model() {
    // Values read from now on are kept with the model's full precision.
    init_units();
    // The load steps after this one test incidence with the upper tolerance.
    geometry_tolerances().geometry_tolerance = active_tolerances().up_length;
    set_registry_current_model(1);
    std::int32_t cursor = 0;
    ObjectRef model;
    if (next_object_of_type(ModelType::MODEL, &cursor, &model) == 0) {
        set_current_model(1);
        create_model("autocad", 151);
    }
}

void set_origin_frame(ObjectRef ucs_xy_plane) {
    if (object_type(ucs_xy_plane) != ModelType::PLANE) return;
    PlaneValue plane;
    if (get_plane(&ucs_xy_plane, &plane) == 0) return;
    const Vec3 n = plane.direction;
    const Vec3 a = arbitrary_x_axis(n);
    const Vec3 b = vec_cross(n, a);
    const Vec3 origin = part_origin_position();
    set_extent_frames(Axis{origin, a}, Axis{origin, b}, plane);
}

int run_with_breaks(std::int32_t argument, int (*pipeline)(std::int32_t argument)) {
    set_breaks_allowed(1);
    const int result = pipeline(argument);
    set_breaks_allowed(0);
    return result;
}

void porigin_first_entity(std::int32_t site, ads_name entity) {
    entity[0] = entity[1] = 0;
    resbuf* block = ADS_tools_tblsearch(site, "BLOCK", "PORIGIN", 0);
    for (const resbuf* rb = block; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == -2) {
            entity[0] = rb->resval.rlname[0];
            entity[1] = rb->resval.rlname[1];
            break;
        }
    }
    ADS_tools_relrb(site, &block);
}

int find_porigin_point(Vec3* point, ads_name entity) {
    porigin_first_entity(kPoriginSearchSite, entity);
    if (entity[0] == 0 && entity[1] == 0) return 0;
    resbuf* data = ADS_tools_entget(kPoriginReadSite, 0, entity);
    int found = 0;
    for (const resbuf* rb = data; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 10) {
            *point = Vec3{rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]};
            found = 1;
            break;
        }
    }
    ADS_tools_relrb(kPoriginReadSite, &data);
    return found;
}

Vec3 part_origin_position() {
    Vec3 picked{};
    if (command_services().get_picked_origin(&picked) == 1) return picked;
    // The end of a model command moves the definition's POINT, not the
    // block's base point: the POINT is the origin.
    Vec3 stored{};
    ads_name entity{0, 0};
    return find_porigin_point(&stored, entity) == 1 ? stored : Vec3{};
}

TextFrameState& text_frame_state() {
    static TextFrameState state;
    return state;
}

void free_text_frames() { text_frame_state() = TextFrameState{}; }

void reset_active_tolerances() { reset_geometry_tolerances(); }
void reset_change_marking() { change_marking_state() = ChangeMarkingState{}; }
void reset_text_frames() { free_text_frames(); }

}  // namespace kv
