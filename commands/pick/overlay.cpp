// The overlay of the pick loop, drawn again from the entity table, the
// candidate list and the colour table after every redraw.
#include "commands/pick/overlay.h"

#include <string>

#include "commands/changes/changed_entities.h"
#include "commands/pick/pick_candidates.h"
#include "commands/session/command_setup.h"
#include "dimensions/display/dimension_display.h"
#include "dimensions/frames/text_frames.h"
#include "drawing/ends/curve_end_points.h"
#include "drawing/marking/change_marking.h"
#include "foundation/colours/colours.h"
#include "foundation/core/run_flags.h"
#include "foundation/graphics/stroke_font.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/runtime/host_release.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// The diagnostic level at which text frames are drawn.
constexpr std::int32_t kTextFrameLevel = 6;

// A flag counts only when it is exactly 1. The three flags tested here are the same three that
// clear_highlights resets, so a flag added to one place must be added to the other, or a record
// would stay highlighted after a clear.
bool any_highlight(const EntityRecord& r) {
    return r.dimension().highlight == 1 || r.side_1_highlight == 1 || r.side_2_highlight == 1;
}

// Callers in this unit pass mode 3 to show an entity highlighted and mode 4 to show it plain
// again.
void redraw_entity(const EntityRecord& r, int mode) {
    ads_name name = {r.entity_name.words[0], r.entity_name.words[1]};
    redraw_viewports(name, mode);
}

// The centre POINT of a POINT, ARC or CYLINDER.
ObjectRef centre_of(ObjectRef object) {
    switch (object_type(object)) {
        case ModelType::POINT: return object;
        case ModelType::ARC: return arc_centre_point(object);
        case ModelType::CYLINDER: return cylinder_centre_point(object);
        default: return ObjectRef{};
    }
}

// An arc holds no list of its marks here, so they are found by scanning the whole table for
// CENTRE_MARK records whose object resolves to the same centre POINT, compared by serial.
void draw_centre_marks_of(ObjectRef arc) {
    const ObjectRef centre = centre_of(arc);
    // centre_of answers an empty reference for other object types. Without this test, an arc with
    // no centre could match every mark that has none either.
    if (centre.serial <= 0) return;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r == nullptr || entity_kind(i) != EntityKind::CENTRE_MARK) continue;
        if (centre_of(r->object).serial != centre.serial) continue;
        set_draw_colour(highlight_colour());
        draw_centre_mark(i);
    }
}

// A highlight on either side is enough for the highlight colour; otherwise the record's own colour
// is used. The line is drawn as a segment when both its ends are known, and from its point and
// direction when they are not.
void draw_silhouette(const EntityRecord& r) {
    set_draw_colour(r.side_1_highlight == 1 || r.side_2_highlight == 1 ? highlight_colour() : r.colour);
    ObjectRef line = r.object;
    ObjectRef a, b;
    if (get_curve_end_points(line, &a, &b) == 1) {
        Vec3 p{}, q{};
        get_point(&a, &p);
        get_point(&b, &q);
        move_to(p);
        draw_to(q);
        return;
    }
    LineValue value{};
    if (get_line(&line, &value) == 1) draw_vector(value.point, value.direction);
}

// Finds where an object's serial is written. False means there is no usable position, and
// label_object then draws nothing.
bool label_position(ObjectRef object, Vec3* at) {
    switch (object_type(object)) {
        case ModelType::POINT: return get_point(&object, at) == 1;
        case ModelType::LINE: {
            LineValue line{};
            if (get_line(&object, &line) != 1) return false;
            *at = line.point;
            return true;
        }
        case ModelType::PLANE: {
            PlaneValue plane{};
            if (get_plane(&object, &plane) != 1) return false;
            *at = plane.point;
            return true;
        }
        case ModelType::DIMENSION: {
            const std::int32_t index = object_entity_index(object);
            if (entity_index_ok(1302, index) != 1) return false;
            const EntityRecord* r = entity_record(index);
            // A dimension record may have no point block, so the pointer is tested before its
            // second point is read.
            if (r->point_block == nullptr) return false;
            *at = r->point_block[1];
            return true;
        }
        case ModelType::ARC: {
            ArcRecord arc{};
            if (get_arc(&object, &arc) != 1) return false;
            *at = arc.mid;
            return true;
        }
        case ModelType::CYLINDER: {
            CylinderRecord cylinder{};
            if (get_cylinder(&object, &cylinder) != 1) return false;
            *at = cylinder.axis.point;
            return true;
        }
        default: return false;
    }
}

void label_if_point(ObjectRef object) {
    if (object_type(object) == ModelType::POINT) label_object(object);
}

}  // namespace

// Viewports are tried from 1 upwards until select_viewport refuses one. The result is 0 when not
// even the first could be selected, otherwise 1.
int redraw_overlay_all() {
    int drawn = 0;
    for (int i = 1; select_viewport(i) == 1; ++i) {
        draw_overlay();
        drawn = 1;
    }
    return drawn;
}

// The redraw comes first because it would wipe temporary graphics drawn before it. The rest is
// then laid over the fresh picture: changes, entities, diagnostic labels, the chosen candidate,
// outlines and the step label.
void draw_overlay() {
    refresh_drawing(1);
    draw_changed_objects();
    const std::int32_t level = kverror_level();
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r == nullptr) continue;
        // The first branch wins even at the text frame level: a DIMENSION with changed == 1 but no
        // highlight goes to draw_entity_overlay, which redraws nothing for it, and it gets no text
        // frame from this loop.
        if (r->changed == 1 || any_highlight(*r) || object_warning(r->object) >= 1) {
            draw_entity_overlay(i);
        } else if (level == kTextFrameLevel &&
                   (entity_kind(i) == EntityKind::DIMENSION || entity_kind(i) == EntityKind::INSERT ||
                    entity_kind(i) == EntityKind::MTEXT || entity_kind(i) == EntityKind::TOLERANCE)) {
            draw_text_frame(i);
        }
    }
    const PickState& state = pick_state();
    if (level != 0) {
        if (object_type(state.current_line) == ModelType::LINE) label_object_and_points(state.current_line);
        if (object_type(state.current_arc) == ModelType::ARC) label_object_and_points(state.current_arc);
        if (object_type(state.current_dimension) == ModelType::DIMENSION) {
            label_object_and_points(state.current_dimension);
        }
    }
    highlight_history_items(0, 1);
    const CandidateList& list = candidate_list();
    // chosen_candidate counts from 0: with three candidates, 0 to 2 pass, while -1 and 3 are
    // skipped before the list is indexed.
    if (state.highlight_related == 1 && list.chosen_candidate >= 0 && list.chosen_candidate < list.candidate_count) {
        const PickCandidate& candidate = list.candidates[static_cast<std::size_t>(list.chosen_candidate)];
        highlight_object(candidate.object, 1);
        ObjectRef item = candidate.object;
        // The dimension may be the candidate itself or its counterpart. Table indices start at 1,
        // so an index below 1 means the dimension has no entity on the drawing to highlight, and
        // its value is drawn on the pick plane instead.
        if (object_type(item) != ModelType::DIMENSION) item = candidate.counterpart;
        if (object_type(item) == ModelType::DIMENSION && object_entity_index(item) < 1) {
            draw_dimension_value(1, view_setup().pick_plane, item);
        }
    }
    draw_dimension_outlines();
    redraw_overlay();
    const PlaneValue& start = view_setup().start_pick_plane;
    draw_step_label(list.chosen_candidate, list.candidate_count, start.point, start.direction);
}

// The index is checked before the record is dereferenced. Objects already change-marked are not
// highlighted again through the host in the curve and INSERT cases, though the centre marks of a
// highlighted arc are still drawn.
void draw_entity_overlay(std::int32_t index) {
    if (entity_index_ok(1301, index) != 1) return;
    const EntityRecord& r = *entity_record(index);
    const bool highlighted = any_highlight(r);
    const bool unmarked = object_was_change_marked(r.object) == 0;
    switch (entity_kind(index)) {
        case EntityKind::DIMENSION:
            // Only the dimension's own flag counts here; a side flag alone brings the record this
            // far but redraws nothing.
            if (r.dimension().highlight == 1) redraw_entity(r, 3);
            break;
        case EntityKind::ARC:
        case EntityKind::CIRCLE:
        case EntityKind::ELLIPSE:
            if (highlighted && unmarked) redraw_entity(r, 3);
            if (highlighted) draw_centre_marks_of(r.object);
            break;
        case EntityKind::LINE:
        case EntityKind::X_LINE:
        case EntityKind::RAY_LINE:
        case EntityKind::POLYLINE:
        case EntityKind::LWPOLYLINE:
            if (highlighted && unmarked) redraw_entity(r, 3);
            break;
        case EntityKind::INSERT: {
            if (highlighted && unmarked) {
                // An INSERT that is highlighted and change-marked takes neither branch. One that
                // came here only for a change or a warning is redrawn plain.
                redraw_entity(r, 3);
            } else if (!highlighted) {
                redraw_entity(r, 4);
            }
            // The cross is drawn whether or not the INSERT is highlighted, provided its first
            // member is a POINT whose position can be read.
            ObjectRef parent = get_member(1, r.object);
            Vec3 at{};
            if (object_type(parent) == ModelType::POINT && get_point(&parent, &at) == 1) {
                set_draw_colour(part_origin_colour());
                draw_cross(at);
            }
            break;
        }
        case EntityKind::LEADER:
        case EntityKind::MTEXT:
        case EntityKind::TOLERANCE:
            if (r.dimension().highlight == 1) redraw_entity(r, 3);
            break;
        case EntityKind::SILHOUETTE: draw_silhouette(r); break;
        default: break;
    }
}

void draw_dimension_outlines() {
    set_draw_colour(geometry_colour());
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r != nullptr && entity_kind(i) == EntityKind::DIMENSION) draw_dimension_outline(i);
    }
}

// Kind 0 stands for every kind; another value is compared with the number of the EntityKind. The
// flags are cleared along with the redraw, since draw_overlay would otherwise highlight the entity
// again.
void clear_highlights(std::int32_t kind) {
    // With kind 0 on release 14, records without any flag are redrawn plain too; on release 13, or
    // with a given kind, only flagged ones are.
    const bool every_record = kind == 0 && release_number() >= 14;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        EntityRecord* r = entity_record(i);
        if (r == nullptr) continue;
        const bool of_kind = kind == 0 || static_cast<std::int32_t>(entity_kind(i)) == kind;
        if (of_kind && any_highlight(*r)) {
            r->dimension().highlight = 0;
            r->side_1_highlight = 0;
            r->side_2_highlight = 0;
            redraw_entity(*r, 4);
        } else if (every_record) {
            redraw_entity(*r, 4);
        }
    }
}

// Mode 5 leaves the picture as it is.
void refresh_drawing(std::int32_t mode) {
    if (mode != 5) redraw_all(0);
}

// Writes the serial number at the object's position, only when the diagnostic level is not 0.
void label_object(ObjectRef object) {
    if (kverror_level() == 0 || object.serial <= 0) return;
    Vec3 at{};
    if (!label_position(object, &at)) return;
    set_draw_colour(part_origin_colour());
    draw_text(at, std::to_string(object.serial));
}

void label_object_and_points(ObjectRef object) {
    label_object(object);
    switch (object_type(object)) {
        case ModelType::LINE:
        case ModelType::ARC: {
            ObjectRef a, b;
            // The result needs no test: label_if_point passes only POINT objects, and label_object
            // refuses serials below 1.
            get_curve_end_points(object, &a, &b);
            label_if_point(a);
            label_if_point(b);
            if (object_type(object) == ModelType::ARC) label_if_point(arc_centre_point(object));
            break;
        }
        case ModelType::DIMENSION: {
            const std::int32_t index = object_entity_index(object);
            if (entity_index_ok(1303, index) != 1) break;
            const EntityRecord* r = entity_record(index);
            for (const ObjectRef& p :
                 {r->dimension().point_1, r->dimension().point_2, r->dimension().point_3, r->dimension().point_4}) {
                label_if_point(p);
            }
            // Besides its four points, a dimension can have a POINT as third member of its second
            // surface; anything else there is skipped.
            label_if_point(get_member(3, r->surface_2));
            break;
        }
        default: break;
    }
}

}  // namespace kv
