// The Clean keyword of the pick loop.
#include "commands/cleanup/not_to_scale.h"

#include <cmath>
#include <string>

#include "commands/change/change_history.h"
#include "commands/change/value_change.h"
#include "commands/change/value_limit.h"
#include "commands/changes/changed_entities.h"
#include "commands/ending/write_back.h"
#include "commands/flags/command_layer_state.h"
#include "commands/pick/overlay.h"
#include "commands/slides/undo_slides.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/styles/value_text.h"
#include "foundation/core/console_output.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/messages/messages.h"
#include "foundation/units/units.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/arc_objects.h"
#include "model/objects/curves_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/point_objects.h"
#include "model/value_tables.h"

namespace kv {
namespace {

constexpr std::int32_t kUnmarkSite = 410;
constexpr std::int32_t kRowIndexSite = -8800;
// Values of this display class are handled as angles: DIMLFAC is not applied to them, and their
// secondary value comes from the fold near a straight angle.
constexpr std::int32_t kAngleClass = 103;
constexpr int kNothingToClean = 106;
// Takes the number cleaned; the formatted text is printed and also becomes the label of the last
// history row.
constexpr int kCleaned = 107;

bool is_set(ObjectRef ref) { return ref.serial > 0; }
bool not_to_dim(const EntityRecord& r) { return (r.flags & ENTITY_NOT_TO_DIMENSION) != 0; }

// An item tied to others by equal values is replaced by the root of that link, so the clean-up
// sets the value there. A null reference passes through without a lookup.
ObjectRef followed(ObjectRef item) { return is_set(item) ? root_equal_value(item) : item; }

// The angle value that turns an insert's block.
ObjectRef insert_value_item(ObjectRef item) {
    // The surfaces of the insert's parent point are tried first, and the first angle plane among
    // them decides, even if its value is null. Member 2 is considered when none of them is an
    // angle plane.
    const ObjectRef parent = first_parent(item);
    if (is_set(parent) && object_type(parent) == ModelType::POINT) {
        ObjectRef surfaces[3] = {};
        point_surfaces(parent, &surfaces[0], &surfaces[1], &surfaces[2]);
        for (const ObjectRef& s : surfaces) {
            if (is_set(s) && is_angle_plane(s) == 1) return followed(plane_dimension_value(s));
        }
    }
    const ObjectRef member = get_member(2, item);
    return is_set(member) && is_angle_plane(member) == 1 ? followed(plane_dimension_value(member)) : ObjectRef{};
}

// The value item that fixes the record, by kind; null when none does.
ObjectRef value_item_of(std::int32_t index, const EntityRecord& r) {
    switch (r.kind) {
        case EntityKind::DIMENSION: {
            const DimensionVariables* v = dimension_variables(index);
            // A dimension is its own value item and is not followed to an equal-value root; one
            // without variables, or excluded, yields null and so keeps its value.
            return v != nullptr && v->excluded == 0 ? r.object : ObjectRef{};
        }
        case EntityKind::ARC:
        case EntityKind::CIRCLE:
        case EntityKind::ELLIPSE: return followed(arc_radius_value(r.object));
        case EntityKind::LINE:
        case EntityKind::X_LINE:
        case EntityKind::RAY_LINE: return followed(line_value_item(r.object));
        case EntityKind::INSERT: return insert_value_item(r.object);
        default: return ObjectRef{};
    }
}

// The value the entity shows, as the item's current and saved value, with
// a clean-up row when the item has none in the history yet.
void clean_value(ObjectRef item, std::int32_t index, const EntityRecord& r, std::int32_t step) {
    ValueRecord current{};
    ValueRecord saved{};
    get_dimension_value(&item, &current);
    get_saved_dimension_value(&item, &saved);
    // f turns a model value into the shown one. Angles take 1, since a length factor must not
    // scale them.
    const double f = current.display_class == kAngleClass ? 1.0 : dimension_dimlfac(index);
    const double shown = std::fabs(current.value);
    double value = 0.0;
    if (r.kind == EntityKind::DIMENSION) {
        // Going to text and back gives exactly what the dimension displays, including the rounding
        // of its units format.
        const std::int32_t units = dimension_units_format(index);
        std::string text;
        value_to_text(units, current, text, f);
        value = text_to_value(units, current, text);
    } else {
        // With value 12.3456, factor 2 and 2 decimals, 24.6912 rounds to 24.69, which is stored
        // below as 12.345.
        value = round_to_decimals(current.decimals, shown * f, current.display_class == kAngleClass ? 0 : 1);
    }
    ValueRecord cleaned = current;
    // Back from shown to model units; a zero factor cannot be divided by, so the shown value is
    // then taken unchanged.
    cleaned.value = f != 0.0 ? value / f : value;
    if (cleaned.dimension_kind == ValueKind::DIAMETRAL) {
        // The secondary value of a diameter is its radius: 20 gives 10.
        cleaned.secondary_value = cleaned.value * 0.5;
    } else if (cleaned.display_class == kAngleClass) {
        fold_angle_near_straight(saved, &cleaned);
    } else {
        cleaned.secondary_value = cleaned.value;
    }
    // Current and saved value become the same. The old saved value was read above, before this
    // overwrites it, because the history row needs it.
    set_dimension_value(&item, &cleaned);
    set_saved_dimension_value(&item, &cleaned);
    ChangeHistory& h = change_history();
    // The values are already cleaned when the row is made, so the ones it stores are replaced
    // below. It returns 0 for an item already in the history; the value has then changed but no
    // row is added.
    const std::int32_t n = add_clean_record(item, index);
    if (n < 1 || n > h.rows_made) return;
    ChangeRecord& row = h.rows[static_cast<std::size_t>(n)];
    row.value_count = 2;
    row.current = 2;
    row.item = item;
    // Entries 0 and 1 hold the value from before the clean-up and entry 2 the cleaned one, which
    // is current; one step back within the row restores the old value.
    row.values[0] = saved;
    row.values[1] = saved;
    row.values[2] = cleaned;
    row.grouped = 1;
    // Rows made by the same clean-up share this number, which ties them into one undo step.
    row.undo_number = step;
}

// The model brought to the cleaned values and the entities written back.
void write_cleaned(std::int32_t cleaned) {
    std::string text;
    format_message_int(kCleaned, cleaned, text);
    print_text(text + "\n");
    command_layer_state().drawing_changed = 1;
    mark_dependents(ObjectRef{}, ObjectRef{});
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        EntityRecord* r = entity_record(i);
        // Setting a value can move objects that carried no mark, so edited objects are looked up
        // across the whole entity table. The membership test keeps an entity from being listed
        // twice.
        if (r == nullptr || !is_set(r->object) || is_object_edited(r->object) != 1) continue;
        if (is_changed_entity(i) == 0) append_changed_entity(i);
        r->changed = 1;
    }
    restore_and_reapply();
    init_model_objects();
    // The update asks is_changed_entity about the records, so the list may be cleared only after
    // it has run.
    update_drawing_entities();
    clear_changed_entities();
    redraw_overlay_all();
    ChangeHistory& h = change_history();
    // The history can be empty here, for example when just deleted entities were counted; then no
    // row takes the label. Longer text is cut to the label length.
    if (h.count > 0) h.rows[static_cast<std::size_t>(h.count)].label = text.substr(0, kChangeLabelLength);
    make_current_undo_slide();
}

}  // namespace

ObjectRef line_value_item(ObjectRef line) {
    const ObjectRef end_dimension = end_dimension_object(line);
    if (is_set(end_dimension)) return end_dimension;
    ObjectRef ends[2] = {};
    get_end_members(line, &ends[0], &ends[1]);
    // An end of another type is passed over, but the first plane or cylinder settles the result
    // even when its own value is null.
    for (const ObjectRef& end : ends) {
        if (!is_set(end)) continue;
        if (object_type(end) == ModelType::PLANE) return plane_dimension_value(end);
        if (object_type(end) == ModelType::CYLINDER) return cylinder_radius_value(end);
    }
    return ObjectRef{};
}

std::int32_t add_clean_record(ObjectRef item, std::int32_t entity_index) {
    if (!is_set(item) || object_type(item) != ModelType::DIMENSION) return 0;
    ChangeHistory& h = change_history();
    // One row per item: an entity that leads to an item already recorded adds nothing. An empty
    // history skips the search.
    if (h.count > 0 && find_ref_last(item, h.items.data(), h.count) != 0) return 0;
    ValueRecord saved{};
    ValueRecord current{};
    get_saved_dimension_value(&item, &saved);
    get_dimension_value(&item, &current);
    std::int32_t count = h.count;
    // count goes in as the present number of rows and comes back as the new row's number. h.count
    // is updated only after the null test, so a failed growth leaves it unchanged.
    ChangeRecord* r = grow_change_history(h.rows, count);
    if (r == nullptr) return 0;
    // Rows count from 1 and entry 0 stays as padding, so row 3 needs arrays of 4.
    h.items.resize(static_cast<std::size_t>(count) + 1);
    h.pick_planes.resize(static_cast<std::size_t>(count) + 1);
    h.items[static_cast<std::size_t>(count)] = item;
    h.pick_planes[static_cast<std::size_t>(count)] = PlaneValue{};
    h.count = h.rows_made = count;
    // The row remembers the mark, so this must run before clean_up_values removes it. The index is
    // checked first because the record is dereferenced straight after.
    r->not_to_dim =
        entity_index_ok(kRowIndexSite, entity_index) == 1 && not_to_dim(*entity_record(entity_index)) ? 1 : 0;
    r->value_count = 1;
    r->current = 1;
    r->item = item;
    r->values[0] = saved;
    r->values[1] = current;
    return h.count;
}

std::int32_t clean_up_values() {
    ChangeHistory& h = change_history();
    // The rows the step opened below may drop: those made before it.
    const std::int32_t rows_before = h.count;
    // The number is fixed before the loop so that the rows made in it agree: undo position 2 gives
    // step 3.
    const std::int32_t step = h.undo_position + 1;
    std::int32_t cleaned = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        EntityRecord* r = entity_record(i);
        if (r == nullptr) continue;
        // A DELETE record has no value to set, but it counts as cleaned and is flagged for the
        // write-back.
        if (entity_kind(i) == EntityKind::DELETE) {
            r->changed = 1;
            ++cleaned;
            continue;
        }
        if (!not_to_dim(*r)) continue;
        const ObjectRef item = value_item_of(i, *r);
        // Without a value item the entity is not counted, yet it still loses its mark and is
        // flagged as changed.
        if (is_set(item) && object_type(item) == ModelType::DIMENSION) {
            ++cleaned;
            clean_value(item, i, *r, step);
        }
        // The mark goes after clean_value, whose history row copies it, and the record is then
        // fetched again instead of relying on the earlier pointer.
        set_entity_not_to_dim(kUnmarkSite, i, 0);
        r = entity_record(i);
        r->changed = 1;
    }
    // Leaves before an undo step is opened, so a clean-up that counts nothing adds no empty step.
    if (cleaned == 0) {
        print_message(kNothingToClean, 1);
        return 0;
    }
    open_undo_step(rows_before);
    write_cleaned(cleaned);
    // Set last, once the step is open and the drawing written, so that the clean-up's step is the
    // current undo position.
    h.undo_position = h.undo_count;
    return cleaned;
}

}  // namespace kv
