/*
 * Keeps the indices of the entities touched by the current change and draws that change as
 * temporary vectors over the drawing. Marking an entity fills a list, which gives the drawing
 * order, and a flag table, which answers membership tests without a search. draw_change works in
 * the selected viewport: a redraw first, then the value at the pick point, the marked entities,
 * and last the overlay and warning markers. While a trace runs, the value, overlay and warnings
 * are left out and the entities take the trace colour.
 */
#include "commands/changes/changed_entities.h"

#include <cstdio>

#include "commands/session/history_rows.h"
#include "commands/session/pick_state.h"
#include "commands/session/value_change_state.h"
#include "dimensions/display/dimension_display.h"
#include "drawing/marking/change_marking.h"
#include "foundation/colours/colours.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/vectors.h"
#include "foundation/graphics/stroke_font.h"
#include "foundation/graphics/temporary_graphics.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/objects/curves_objects.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"

namespace kv {

ChangedEntityState& changed_entity_state() {
    static ChangedEntityState state;
    return state;
}
// Replaces the whole state, so the trace settings and all_entities_changed return to 0 as well;
// clear_changed_entities leaves those alone.
void reset_changed_entities() { changed_entity_state() = ChangedEntityState{}; }

namespace {

// The direction carries the line's full length, so half of it reaches the middle: point (2,0,0)
// with direction (6,0,0) gives (5,0,0).
Vec3 midpoint_of(const LineValue& line) { return vec_add(line.point, vec_scale(line.direction, 0.5)); }

void draw_line_value(const LineValue& line) { draw_vector(line.point, line.direction); }

// The curve's storage is released here after drawing, so callers hand over a freshly evaluated
// curve and do not free it themselves.
void draw_spline_polygon(CurveRecord curve) {
    draw_curve_polygon(curve);
    curve_free(&curve);
}

// The members of an insert's CURVES object, then a cross at its anchor.
void draw_insert(ObjectRef item) {
    const std::int32_t n = curves_member_count(item);
    for (std::int32_t i = 1; i <= n; ++i) {
        Vec3 point{};
        LineValue line{};
        ArcRecord arc{};
        CurveRecord spline{};
        // The returned type tells which of the four outputs to read; a spline is then freed by
        // draw_spline_polygon.
        switch (curves_member_curve(item, i, &point, &line, &arc, &spline)) {
            case ModelType::POINT: draw_cross(point); break;
            case ModelType::LINE: draw_line_value(line); break;
            case ModelType::ARC: draw_arc(arc); break;
            case ModelType::SPLINE: draw_spline_polygon(spline); break;
            default: break;
        }
    }
    const ObjectRef anchor = first_parent(item);
    if (object_type(anchor) == ModelType::POINT) draw_cross(eval_point(anchor));
}

}  // namespace

// With all_entities_changed set, the list is not consulted and the index check alone decides.
// Otherwise an index beyond the flag table is a normal case and gives 0, since the table reaches
// just to the highest index appended.
int is_changed_entity(std::int32_t index) {
    const ChangedEntityState& state = changed_entity_state();
    if (state.all_entities_changed == 1) return entity_index_ok(8805, index);
    if (index < 0 || static_cast<std::size_t>(index) >= state.on_list.size()) return 0;
    return state.on_list[static_cast<std::size_t>(index)];
}

// Duplicates are not filtered: appending 5 twice lists it twice, so a caller that wants single
// entries asks is_changed_entity first. A negative index goes on the list but gets no flag.
void append_changed_entity(std::int32_t index) {
    ChangedEntityState& state = changed_entity_state();
    state.entities.push_back(index);
    if (index < 0) return;
    const auto at = static_cast<std::size_t>(index);
    // Index 7 on an empty table makes it 8 long, with the new flags 0 until the line below sets
    // the last one.
    if (at >= state.on_list.size()) state.on_list.resize(at + 1, 0);
    state.on_list[at] = 1;
}

// The list and its flags must be emptied together, or is_changed_entity would still report
// entities that are no longer drawn.
void clear_changed_entities() {
    ChangedEntityState& state = changed_entity_state();
    state.entities.clear();
    state.entities.shrink_to_fit();
    state.on_list.clear();
    state.on_list.shrink_to_fit();
}

// Viewports are numbered from 1, and the first number that cannot be selected ends the loop.
void draw_change_all_viewports(std::int32_t mode, ObjectRef item, PlaneValue pick) {
    for (int i = 1; select_viewport(i) == 1; ++i) draw_change(mode, item, pick);
}

void draw_change(std::int32_t mode, ObjectRef item, PlaneValue pick) {
    const ChangedEntityState& state = changed_entity_state();
    // The redraw has to precede the vectors below so that they lie on top of it. A trace step with
    // another mode skips it and draws over what is already shown.
    if (state.trace_active == 0 || mode == 1) {
        redraw_all(1);
        draw_changed_objects();
    }
    if (state.trace_active == 0) {
        const ChangeHistory& h = change_history();
        // pick_planes is indexed by row number from 1. A current row within the history supplies
        // its own stored pick; with 3 rows and current_row 0, the caller's pick is used.
        const bool row_pick = h.count > 0 && h.current_row >= 1 && h.current_row <= h.count;
        draw_dimension_value(0, row_pick ? h.pick_planes[static_cast<std::size_t>(h.current_row)] : pick, item);
    }
    const std::vector<std::int32_t>& list = state.entities;
    // Walks from the last marked entity to the first, so where two overlap the one marked earlier
    // is drawn on top.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const EntityRecord* r = entity_record(*it);
        // These kinds have no curve to draw, and skipping them here also keeps the locked marker
        // off them. A DIMENSION entry passes, because it may still need that marker.
        if (r == nullptr || r->kind == EntityKind::LEADER || r->kind == EntityKind::MTEXT ||
            r->kind == EntityKind::TOLERANCE)
            continue;
        draw_changed_entity(*it, 1);
    }
    if (state.trace_active == 0) {
        redraw_overlay();
        draw_warning_markers();
    }
}

void draw_changed_entity(std::int32_t index, std::int32_t mode) {
    const EntityRecord* r = entity_record(index);
    if (r == nullptr) return;
    const ChangedEntityState& state = changed_entity_state();
    const ObjectRef item = r->object;
    // The trace colour wins over the warning colour, which wins over the rubber-band colour. With
    // another mode and no warning, the colour already set stays in force.
    if (state.trace_active == 1) {
        set_draw_colour(state.trace_colour);
    } else if (object_warning(item) > 0) {
        set_draw_colour(active_colour(kPartOriginColour));
    } else if (mode == 1) {
        set_draw_colour(active_colour(kRubberBandColour));
    }
    const double length = value_change_state().construction_line_length;
    switch (entity_kind(index)) {
        case EntityKind::ARC: {
            const ArcRecord arc = eval_circle(item);
            if (arc_is_full_circle(arc) == 0) draw_arc(arc);
            break;
        }
        case EntityKind::CIRCLE:
        case EntityKind::ELLIPSE: draw_arc(eval_circle(item)); break;
        case EntityKind::LINE:
        case EntityKind::SILHOUETTE: draw_line_value(eval_line(item)); break;
        case EntityKind::POLYLINE:
        case EntityKind::LWPOLYLINE: draw_spline_polygon(eval_spline(item)); break;
        case EntityKind::INSERT: draw_insert(item); break;
        case EntityKind::CENTRE_MARK: draw_centre_mark(index); break;
        case EntityKind::X_LINE:
        case EntityKind::RAY_LINE: {
            // The stored direction's length is replaced by the construction line length. With
            // length 100, point (0,0,0) and direction (2,0,0), an X_LINE runs from x = -100 to 100
            // and a RAY_LINE from 0 to 100.
            const LineValue line = eval_line(item);
            const Vec3 unit = vec_normalize(line.direction);
            const Vec3 start =
                entity_kind(index) == EntityKind::X_LINE ? vec_sub(line.point, vec_scale(unit, length)) : line.point;
            move_to(start);
            draw_to(vec_add(line.point, vec_scale(unit, length)));
            break;
        }
        default: break;
    }
    // Comes after the geometry because the marker sets its own colour, which would otherwise
    // replace the one chosen above.
    if (r->locked_layer == 1 && state.trace_active == 0) draw_value_marker(item);
}

void draw_marker_box(Vec3 point) {
    double cell = 0.0;
    double h = 0.0;
    text_height(cell, h);
    // The box is three quarters as wide as the text is high: h = 4 gives w = 3, so the corners lie
    // 1.5 and 2 away from the point in x and y. All four keep the point's z.
    const double w = 0.75 * h;
    const Vec3 a{point.x - w / 2, point.y - h / 2, point.z};
    const Vec3 b{point.x + w / 2, point.y - h / 2, point.z};
    const Vec3 c{point.x + w / 2, point.y + h / 2, point.z};
    const Vec3 d{point.x - w / 2, point.y + h / 2, point.z};
    move_to(a);
    draw_to(b);
    draw_to(c);
    draw_to(d);
    draw_to(a);
}

// The anchor depends on the object's type: the point itself, the middle of a line or arc, or a
// stored point of a dimension's entity. Types without an anchor, and objects whose value cannot be
// fetched, get no marker.
void draw_value_marker(ObjectRef object) {
    set_draw_colour(active_colour(kPartOriginColour));
    ObjectRef key = object;
    Vec3 anchor{};
    switch (object_type(object)) {
        case ModelType::POINT:
            if (get_point(&key, &anchor) != 1) return;
            break;
        case ModelType::LINE: {
            LineValue line{};
            if (get_line(&key, &line) != 1) return;
            anchor = midpoint_of(line);
            break;
        }
        case ModelType::DIMENSION: {
            const std::int32_t index = object_entity_index(object);
            const EntityRecord* r = entity_record(index);
            // The dimension's object may have no entity record, or a record without a point block,
            // so both are tested before the block is read.
            if (r == nullptr || r->point_block == nullptr) return;
            anchor = r->point_block[1];
            break;
        }
        case ModelType::ARC: {
            ArcRecord arc{};
            if (get_arc(&key, &arc) != 1) return;
            anchor = arc.mid;
            break;
        }
        default: return;
    }
    draw_marker_box(anchor);
}

// Searches the whole object registry, not the change list, so a warning shows even on an object
// the change did not mark. The shapes come from the saved values, whereas draw_changed_entity
// evaluates the entity's object.
void draw_warning_markers() {
    if (warning_count() <= 0) return;
    std::int32_t cursor = 0;
    ObjectRef object{};
    while (next_object_of_type(ModelType::ANY_TYPE, &cursor, &object) == 1) {
        const std::int32_t code = object_warning(object);
        if (code <= 0) continue;
        set_draw_colour(active_colour(kPartOriginColour));
        ObjectRef key = object;
        bool labelled = false;
        Vec3 label{};
        switch (object_type(object)) {
            case ModelType::POINT: {
                Vec3 p{};
                get_saved_point(&key, &p);
                draw_cross(p);
                label = p;
                labelled = true;
                break;
            }
            case ModelType::LINE: {
                LineValue line{};
                get_saved_line(&key, &line);
                draw_line_value(line);
                label = midpoint_of(line);
                labelled = true;
                break;
            }
            case ModelType::ARC: {
                ArcRecord arc{};
                get_saved_arc(&key, &arc);
                draw_arc(arc);
                label = arc.mid;
                labelled = true;
                break;
            }
            case ModelType::SPLINE: {
                CurveRecord curve{};
                get_saved_spline(&key, &curve);
                draw_curve_polygon(curve);
                // The label sits at the first fit point; a curve without fit points is still drawn
                // but goes unlabelled.
                if (curve.fit_points != nullptr && curve.capacity > 0) {
                    label = curve.fit_points[0];
                    labelled = true;
                }
                // The label point has been copied out by now, so the curve's storage can go.
                curve_free(&curve);
                break;
            }
            case ModelType::CURVES: {
                ObjectRef anchor = first_parent(object);
                Vec3 p{};
                // A CURVES object is represented by its anchor alone: a cross and label at the
                // parent point, and nothing when the parent is not a point or has no saved value.
                if (object_type(anchor) == ModelType::POINT && get_saved_point(&anchor, &p) == 1) {
                    draw_cross(p);
                    label = p;
                    labelled = true;
                }
                break;
            }
            default: break;
        }
        if (!labelled) continue;
        char text[32];
        // Code 12 gives " <-E12"; a positive 32-bit code needs at most 15 characters with the
        // terminator, well within the buffer.
        std::snprintf(text, sizeof text, " <-E%d", code);
        draw_text(label, text);
    }
}

int redraw_edit_overlay() {
    const ValueChangeState& state = value_change_state();
    if (state.edit_active != 1) return 0;
    // Mode 1 makes each viewport redraw before the change is drawn, even during a trace.
    draw_change_all_viewports(1, state.edited_item, state.edited_pick);
    return 1;
}

int highlight_history_items(std::int32_t, std::int32_t on) {
    const ChangeHistory& h = change_history();
    if (pick_state().kvdim_active == 1 || h.count <= 1) return 0;
    // The result tells whether the history can be shown, so it is 1 here too, although nothing is
    // drawn.
    if (on != 1) return 1;
    for (std::int32_t i = 1; i <= h.count; ++i) {
        const ObjectRef item = h.rows[static_cast<std::size_t>(i)].item;
        highlight_object(item, 1);
        EntityName name{};
        // An item without a valid entity has nothing in the drawing to redraw, so its value is
        // drawn at the pick plane kept for that row. Otherwise the entity is redrawn, provided its
        // name is not null.
        if (entity_index_ok(-8805, object_entity_index(item)) == 0) {
            draw_dimension_value(1, h.pick_planes[static_cast<std::size_t>(i)], item);
        } else if (object_entity_name(item, &name) == 1 && name.words[0] != 0) {
            const ads_name entity{name.words[0], name.words[1]};
            redraw_viewports(entity, 3);
        }
    }
    return 1;
}

}  // namespace kv
