// Change marking of entities and of objects whose points lie off their planes.
#include "drawing/marking/change_marking.h"

#include <cmath>

#include "foundation/colours/colours.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {

namespace {
// Marks entities and objects as changed and draws the marked objects as temporary vectors. There
// are two separate marks: a flag on the entity record, set by mark_entity_for_write_back, and the
// mark on the object, set through the plane distance test. The overlay looks only at the object's
// mark and at the running count of marks. It walks the entity table, chooses a colour, then draws
// by object type, and reaches the pick highlight and the dimension drawing through replaceable
// function pointers.
constexpr std::int32_t kWriteBackIndexSite = 1401;
constexpr std::int32_t kOverlayIndexSite = 1402;
constexpr SiteId kOverlayBreakSite = 2;
// The linetype class of the configured centre-line types.
constexpr std::int32_t kCentreLineClass = 2;
constexpr std::int32_t kDimensionOverlaySite = 3101;
constexpr std::int32_t kDimensionOverlayColour = -7;

std::int32_t overlay_colour(ObjectRef object, ModelType type, std::int32_t index) {
    // The highlight is tested first, so a picked centre line shows the highlight colour and not
    // the part-origin one.
    if (change_overlay_services().is_pick_highlight(object) == 1) return highlight_colour();
    if (type == ModelType::LINE && entity_linetype_class(index) == kCentreLineClass) return part_origin_colour();
    return geometry_colour();
}

// One changed object in its shape; objects of other types are not drawn.
void draw_changed_object(ObjectRef object, ModelType type, std::int32_t index) {
    switch (type) {
        case ModelType::LINE: {
            LineValue line{};
            if (get_line(&object, &line) == 1) draw_vector(line.point, line.direction);
            break;
        }
        case ModelType::DIMENSION:
            if (entity_index_ok(kOverlayIndexSite, index) != 0)
                change_overlay_services().draw_dimension_text_boxes(index);
            break;
        case ModelType::ARC: {
            ArcRecord arc{};
            if (get_arc(&object, &arc) == 1) draw_arc(arc);
            break;
        }
        case ModelType::SPLINE: {
            CurveRecord curve{};
            // Cleared before the read because curve_free below runs whether or not get_spline
            // succeeded, and must not meet an unset record.
            curve_clear(&curve);
            if (get_spline(&object, &curve) == 1) draw_curve_polygon(curve);
            curve_free(&curve);
            curve_clear(&curve);
            break;
        }
        default: break;
    }
}

}  // namespace

void draw_dimension_text_boxes(std::int32_t index) {
    // The index is checked before the record is dereferenced, as the function can also be called
    // directly from outside the overlay.
    if (entity_index_ok(kDimensionOverlaySite, index) == 0) return;
    const EntityRecord& r = *entity_record(index);
    // Replaces the colour the overlay walk has just set, so with this default drawing a dimension
    // ignores the result of overlay_colour.
    set_draw_colour(kDimensionOverlayColour);
    for (std::int32_t i = 0; i < r.text.text_box_count; ++i) draw_polygon(0, 4, r.text.text_boxes[i].corners);
    // Entry i of the two arrays is one separate segment; successive segments are not joined.
    for (std::int32_t i = 0; i < r.vertices.vertex_count; ++i) {
        move_to(r.vertices.vertex_points[i]);
        draw_to(r.vertices.vertex_points_2[i]);
    }
    for (std::int32_t i = 0; i < r.arc_list.arc_count; ++i) draw_arc(r.arc_list.arcs[i]);
    if (r.point_lists.point_count_1 > 0) draw_polygon(1, r.point_lists.point_count_1, r.point_lists.points_1);
    if (r.point_lists.point_count_2 > 0) draw_polygon(1, r.point_lists.point_count_2, r.point_lists.points_2);
}

// One shared table returned by reference: a pointer replaced in it stays in force for every later
// call.
ChangeOverlayServices& change_overlay_services() {
    static ChangeOverlayServices services;
    return services;
}

int object_was_change_marked(ObjectRef object) {
    if (change_marking_state().changed_count < 1) return 0;
    return is_change_marked(object) == 1 ? 1 : 0;
}

void mark_entity_for_write_back(std::int32_t flag, std::int32_t index) {
    // A flag of zero or less leaves the record as it is; it does not clear a write-back flag set
    // earlier.
    if (flag <= 0 || entity_index_ok(kWriteBackIndexSite, index) == 0) return;
    entity_record(index)->changed = 1;
}

void mark_if_point_off_plane(std::int32_t site, ObjectRef plane, Vec3 point, ObjectRef object) {
    // An object already marked is left alone, so a later site does not mark it a second time.
    if (site <= 0 || object_type(plane) != ModelType::PLANE || is_change_marked(object) == 1) return;
    PlaneValue value{};
    if (get_plane(&plane, &value) == 0) return;
    const double d = std::fabs(signed_plane_distance(point, value.point, value.direction));
    const GeometryTolerances& t = geometry_tolerances();
    // The lower limit is exclusive and the upper inclusive. With limits of 0.001 and 0.01, say, a
    // distance of 0.0005 counts as on the plane, 0.005 marks the object, and 0.02 is too far to
    // belong to the plane and marks nothing.
    if (d > t.lo_length && d <= t.up_length) mark_object_changed(site, object);
}

void mark_point_plane_change(std::int32_t site, ObjectRef plane, ObjectRef point, ObjectRef object) {
    Vec3 at{};
    if (get_point(&point, &at) == 0) return;
    mark_if_point_off_plane(site, plane, at, object);
}

void draw_changed_objects() {
    if (change_marking_state().changed_count < 1 || entity_capacity() == 0) return;
    if (check_loop_break(kOverlayBreakSite) != 0) return;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const ObjectRef object = entity_record(i)->object;
        const ModelType type = object_type(object);
        if (is_change_marked(object) == 1 && is_object_edited(object) != 1 && type != ModelType::POINT) {
            const std::int32_t colour = overlay_colour(object, type, i);
            // Filters the types before the colour is set, so an object that has no drawing does
            // not change the current draw colour.
            if (type == ModelType::LINE || type == ModelType::DIMENSION || type == ModelType::ARC ||
                type == ModelType::SPLINE) {
                set_draw_colour(colour);
                draw_changed_object(object, type, i);
            }
        }
        // Asked after each record, drawn or not; a break keeps what is already on screen and skips
        // the rest.
        if (check_loop_break(kOverlayBreakSite) != 0) return;
    }
}

}  // namespace kv
