/*
 * Works out which model objects a new dimension value affects and gets the model ready for the
 * prompt that takes it. edit_dimension_value opens the edit state, has mark_dependents flag the
 * affected objects, rebuilds the geometry and, in mode 0, hands over to the prompt. The marking
 * works through flags kept on the objects: valid means a source or an object found to depend on
 * one, visited and busy steer the recursive walk, and edited is the result. The functions share
 * these flags, so a selective pass needs them cleared and its sources set beforehand.
 */
#include "commands/change/value_change.h"

#include <algorithm>
#include <vector>

#include "ads.h"
#include "commands/change/change_history.h"
#include "commands/change/value_limit.h"
#include "commands/change/value_prompt.h"
#include "commands/changes/changed_entities.h"
#include "commands/loading/entity_loading.h"
#include "commands/session/command_setup.h"
#include "drawing/colours/colour_feedback.h"
#include "foundation/colours/colours.h"
#include "foundation/geometry/vectors.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/layers.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/solver_warnings.h"

namespace kv {

namespace {

constexpr std::int32_t kConstructionThreeSurfaces = -2008;

// A reference whose serial is 0 counts as null. These three helpers answer 0 for it, so optional
// surfaces, points and counterparts can be passed in without a test at the call.
int is_set(ObjectRef ref) { return ref.serial > 0 ? 1 : 0; }
int edited(ObjectRef ref) { return is_set(ref) != 0 && is_object_edited(ref) == 1 ? 1 : 0; }
int locked(ObjectRef ref) { return is_set(ref) != 0 && get_object_bit0(ref) == 1 ? 1 : 0; }

// Valid makes depends_on_source answer 1 here. Visited is set as well but does not cancel that,
// because the walk tests valid first. Null is skipped since the item or its counterpart may be
// missing.
void make_source(ObjectRef ref) {
    if (is_set(ref) == 0) return;
    set_value_valid(ref, 1);
    set_object_visited(ref, 1);
}

bool any_edited(std::initializer_list<ObjectRef> refs) {
    for (const ObjectRef r : refs)
        if (edited(r) == 1) return true;
    return false;
}

// The value item of a linked record that passes the index check is edited,
// or the circle a linked radius or diameter dimension measures (its centre
// lines move with the circle's size and place).
bool linked_edited(std::int32_t site, const EntityLink& link) {
    // Entity 0 means no link. The index has to pass the check before the record is dereferenced
    // below; site is only the number handed to that check.
    if (link.entity == 0 || entity_index_ok(site, link.entity) == 0) return false;
    const EntityRecord& linked = *entity_record(link.entity);
    return edited(linked.object) == 1 || (linked.kind == EntityKind::DIMENSION && edited(linked.surface_1) == 1);
}

enum class DimensionGroup { Linear, Angular, Radial, Ordinate, Other };

// The codes come in pairs that differ by 128, so 5 and 133 are both Angular, and 70 is 6 + 64, an
// Ordinate like 6. A code not listed, such as 32, falls to Other, and such a dimension neither
// follows its geometry nor enters the changed list.
DimensionGroup group_of(std::int32_t type) {
    switch (type) {
        case 0:
        case 1:
        case 128:
        case 129: return DimensionGroup::Linear;
        case 2:
        case 5:
        case 130:
        case 133: return DimensionGroup::Angular;
        case 3:
        case 4:
        case 131:
        case 132: return DimensionGroup::Radial;
        case 6:
        case 70:
        case 134:
        case 198: return DimensionGroup::Ordinate;
        default: return DimensionGroup::Other;
    }
}

// A dimension whose value item is free: edited when what it measures is.
bool dimension_follows(const EntityRecord& r) {
    const DimensionFields& d = r.dimension();
    switch (group_of(d.dimension_type)) {
        case DimensionGroup::Linear:
            // The plane the dimension lies in counts too: a dimension drawn
            // in a plane that moved follows it.
            return any_edited(
                       {r.surface_1, r.surface_2, d.point_3, d.point_4, d.point_1, d.point_2, r.dimension_plane}) ||
                   linked_edited(8802, d.linked_entity_1) || linked_edited(8803, d.linked_entity_2);
        case DimensionGroup::Angular:
            // Members 3 and 4 of the second surface are tested too, so an angular dimension
            // follows when one of them is edited although the surface itself is not.
            return any_edited({r.surface_1, r.surface_2, d.point_3, d.point_4, d.point_1, d.point_2,
                               get_member(3, r.surface_2), get_member(4, r.surface_2)});
        case DimensionGroup::Radial: return any_edited({r.surface_1, r.surface_2});
        case DimensionGroup::Ordinate:
            return any_edited({r.surface_1, r.surface_2, d.point_3, d.point_4, d.point_1, d.point_2}) ||
                   linked_edited(8803, d.linked_entity_2);
        case DimensionGroup::Other: return false;
    }
    return false;
}

// Decides which edited entities pass 1 puts on the changed list. A kind left out here can still be
// marked edited, but it is neither listed nor recoloured.
bool written_back_kind(const EntityRecord& r) {
    switch (r.kind) {
        case EntityKind::DIMENSION: return group_of(r.dimension().dimension_type) != DimensionGroup::Other;
        case EntityKind::ARC:
        case EntityKind::CIRCLE:
        case EntityKind::LINE:
        case EntityKind::POLYLINE:
        case EntityKind::INSERT:
        case EntityKind::LEADER:
        case EntityKind::MTEXT:
        case EntityKind::TOLERANCE:
        case EntityKind::ELLIPSE:
        case EntityKind::X_LINE:
        case EntityKind::RAY_LINE:
        case EntityKind::LWPOLYLINE:
        case EntityKind::SILHOUETTE:
        case EntityKind::CENTRE_MARK: return true;
        default: return false;
    }
}

void to_name(const EntityName& name, ads_name out) {
    out[0] = name.words[0];
    out[1] = name.words[1];
}

// The entities of the new change list shown in the neutral colour.
void colour_changed_entities() {
    const std::int32_t colour = active_colour(kNeutralColour);
    ads_name set{0, 0};
    std::int32_t added = 0;
    for (const std::int32_t index : changed_entity_state().entities) {
        EntityRecord* r = entity_record(index);
        // Entities with a locked item keep their colour, and their record's colour field stays as
        // it was.
        if (r == nullptr || locked(r->object) == 1) continue;
        const int item_edited = edited(r->object);
        bool taken = false;
        ads_name name;
        to_name(r->entity_name, name);
        if (entity_kind(index) == EntityKind::INSERT) {
            if (item_edited == 0) continue;
            set_entity_color_or_layer(3, index, colour);
            taken = ADS_tools_ssadd(name, set, &added) == 1;
        } else if (entity_kind(index) == EntityKind::DIMENSION) {
            if (item_edited == 0) continue;
            taken = ADS_tools_ssadd(name, set, &added) == 1;
        } else if (entity_kind(index) == EntityKind::CENTRE_MARK) {
            if (item_edited == 0) continue;
            for (std::int32_t k = 0; k < r->vertices.vertex_count && r->vertices.vertex_names != nullptr; ++k) {
                ads_name line;
                to_name(r->vertices.vertex_names[k], line);
                // The call stands before "|| taken" so that each line is added to the set. With
                // the operands swapped, the first success would short-circuit the rest and leave
                // those lines uncoloured.
                taken = ADS_tools_ssadd(line, set, &added) == 1 || taken;
            }
        } else {
            if (item_edited == 0 && r->changed != 1) continue;
            taken = ADS_tools_ssadd(name, set, &added) == 1;
        }
        if (taken) r->colour = colour;
    }
    // The selection set is used and freed only when something was added; otherwise there is no set
    // to release.
    if (added > 0) {
        change_entities_color(set, colour);
        ads_ssfree(set);
    }
}

}  // namespace

// Depth-first search down the members that stops at the first valid one. A positive answer is
// stored by setting the object valid, so a later query returns at once; valid is therefore tested
// before visited. MODEL objects answer 0 even when valid, and an undefined object answers 0 unless
// it is already valid.
int depends_on_source(ObjectRef object) {
    if (object_type(object) == ModelType::MODEL) return 0;
    if (is_value_valid(object) == 1) return 1;
    if (is_object_visited(object) == 1) return 0;
    if (is_object_defined(object) != 1) return 0;
    if (is_object_busy(object) == 1) return 1;
    // Busy marks the objects on the current path. There must be no return between here and the
    // line that clears it, or later walks would take the object for part of a cycle.
    set_object_busy(object, 1);
    std::int32_t count = member_count(object);
    // For this construction only the first three members count as dependencies: with 5 members the
    // loop stops after member 3, and an edit reaching the object through 4 or 5 alone does not
    // mark it.
    if (object_construction(object) == kConstructionThreeSurfaces && count > 3) count = 3;
    int result = 0;
    for (std::int32_t i = 1; i <= count && result == 0; ++i) {
        const ObjectRef member = get_member(i, object);
        if (member.serial == 0 || member.serial == object.serial) continue;
        // A busy member closes a cycle, and descending into it would recurse without end. It gets
        // visited instead, so a later query on it answers 0 unless it has become valid by then.
        if (is_object_busy(member) == 1) {
            set_object_visited(member, 1);
            continue;
        }
        result = depends_on_source(member);
    }
    if (result == 1) set_value_valid(object, 1);
    set_object_busy(object, 0);
    return result;
}

namespace {

MarkingWalk& marking_walk() {
    static MarkingWalk walk = MarkingWalk::Dependents;
    return walk;
}

// The slots of the objects that may depend on a source, ascending: the
// objects whose value is valid (the sources) and every object built on one
// of them, found through the dependents index. An object outside this set
// has no chain of members down to a valid object, and neither have its
// members, so the walk from it answers 0 and touches only such objects.
std::vector<std::int32_t> slots_that_may_depend() {
    const std::int32_t cap = registry_capacity();
    // Slots count from 1, so the table has one entry more than the capacity; the max keeps a
    // negative capacity from becoming a huge size.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(std::max(cap, 0)) + 1, 0);
    std::vector<std::int32_t> stack;
    for (std::int32_t s = 1; s <= cap; ++s) {
        const RegistryEntry* e = registry_entry(s);
        if (e == nullptr || e->name.model <= 0 || e->name.value_valid != 1) continue;
        seen[static_cast<std::size_t>(s)] = 1;
        stack.push_back(s);
    }
    std::vector<std::int32_t> slots;
    while (!stack.empty()) {
        const std::int32_t s = stack.back();
        stack.pop_back();
        slots.push_back(s);
        const ObjectRef parent = object_ref_at_slot(s);
        if (parent.serial == 0) continue;
        std::int32_t cursor = 0;
        ObjectRef dependent{};
        while (next_dependent(parent, ModelType::ANY_TYPE, &dependent, &cursor) == 1) {
            const std::int32_t d = dependent.registry_hint;
            // A slot is flagged as seen when it is pushed, not when it is popped, so an object
            // built on two sources enters the list once and a cycle of dependents ends.
            if (d < 1 || d > cap || seen[static_cast<std::size_t>(d)] != 0) continue;
            seen[static_cast<std::size_t>(d)] = 1;
            stack.push_back(d);
        }
    }
    // The stack yields slots in discovery order. The walk leaves valid and visited flags behind
    // that later queries read, so the objects are tried in the order the full registry walk uses.
    std::sort(slots.begin(), slots.end());
    return slots;
}

void mark_objects_depending_on_sources() {
    if (marking_walk() == MarkingWalk::Everything) {
        std::int32_t cursor = 0;
        ObjectRef object{};
        while (next_object_of_type(ModelType::ANY_TYPE, &cursor, &object) == 1)
            if (depends_on_source(object) == 1) set_object_edited(object, 1);
        return;
    }
    // The same walk in the same slot order, over the objects that can
    // answer 1 only.
    for (const std::int32_t slot : slots_that_may_depend()) {
        // The search starts after the cursor, so slot - 1 makes this slot the first candidate. For
        // slot 7 the cursor starts at 6; if it comes back as 9, slot 7 held no object and is
        // skipped.
        std::int32_t cursor = slot - 1;
        ObjectRef object{};
        if (next_object_of_type(ModelType::ANY_TYPE, &cursor, &object) != 1 || cursor != slot) continue;
        if (depends_on_source(object) == 1) set_object_edited(object, 1);
    }
}

}  // namespace

void set_marking_walk(MarkingWalk walk) { marking_walk() = walk; }

// Runs in a fixed order: the walk marks objects, the first two loops add dimensions and centre
// marks the walk missed, and the last loop collects what is marked by then. The caller must have
// set the sources.
void mark_dependents_pass(std::int32_t pass) {
    mark_objects_depending_on_sources();
    // Valid served as the source mark during the walk and is set for the whole model once that is
    // over. Another pass started without clearing it would find a source in nearly every object.
    set_model_values_valid(current_model(), 1);

    ValueChangeState& state = value_change_state();
    state.locked_count = 0;
    const std::int32_t n = entity_count();
    for (std::int32_t i = 1; i <= n; ++i) {
        EntityRecord& r = *entity_record(i);
        const ObjectRef item = r.object;
        // Locked items already reached are counted. A locked linear or ordinate dimension is
        // marked and counted when point_1 or point_2 is edited, while a locked angular one is
        // marked in any case and not counted.
        if (edited(item) == 1 && locked(item) == 1) {
            ++state.locked_count;
        } else if (entity_kind(i) == EntityKind::DIMENSION && locked(item) == 1) {
            const DimensionGroup group = group_of(r.dimension().dimension_type);
            if (group == DimensionGroup::Linear || group == DimensionGroup::Ordinate) {
                if (edited(r.dimension().point_1) == 1 || edited(r.dimension().point_2) == 1) {
                    set_object_edited(item, 1);
                    ++state.locked_count;
                }
            } else if (group == DimensionGroup::Angular) {
                set_object_edited(item, 1);
            }
        } else if (entity_kind(i) == EntityKind::DIMENSION && edited(item) == 0 && dimension_follows(r)) {
            set_object_edited(item, 1);
        }
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        EntityRecord& r = *entity_record(i);
        if (entity_kind(i) == EntityKind::CENTRE_MARK && edited(r.object) == 0 &&
            (edited(r.surface_1) == 1 || edited(r.surface_2) == 1))
            set_object_edited(r.object, 1);
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        EntityRecord& r = *entity_record(i);
        if (edited(r.object) == 0) continue;
        // Only pass 1 fills the list, so entities reached solely through earlier changes in the
        // history stay out of it.
        if (pass == 1 && written_back_kind(r)) append_changed_entity(i);
        // A record without a dimension group reads as not highlighted.
        if (r.has_dimension_group()) r.dimension().highlight = 0;
        r.side_1_highlight = 0;
        r.side_2_highlight = 0;
    }
    if (pass == 1) colour_changed_entities();
}

void mark_dependents(ObjectRef item, ObjectRef counterpart) {
    const std::int32_t model = current_model();
    // Edited flags are cleared here once and not before pass 2, so the second pass adds to the
    // marks of the first.
    set_all_edited(0);
    set_model_values_valid(model, 0);
    set_all_visited(0);
    make_source(item);
    make_source(counterpart);
    clear_changed_entities();
    mark_dependents_pass(1);

    // Pass 1 left the values valid, which would turn them all into sources. Valid and visited are
    // reset and the sources set again before pass 2.
    set_model_values_valid(model, 0);
    set_all_visited(0);
    make_source(item);
    make_source(counterpart);
    const ChangeHistory& history = change_history();
    // The items of earlier changes become sources too, because restore_and_reapply starts from the
    // restored geometry and sets their values again, so what depends on them has to be
    // re-evaluated. Rows count from 1.
    for (std::int32_t i = 1; i <= history.count; ++i) {
        const ObjectRef row_item = history.rows[static_cast<std::size_t>(i)].item;
        make_source(row_item);
        make_source(dimension_counterpart(row_item));
    }
    mark_dependents_pass(2);

    // A dimension written back by an earlier change whose item the passes do
    // not reach: the whole model is re-evaluated. The locked count stays the
    // one of the real marking, since the forced pass marks every object.
    const std::int32_t locked_from_marking = value_change_state().locked_count;
    const std::int32_t n = entity_count();
    for (std::int32_t i = 1; i <= n; ++i) {
        const EntityRecord& r = *entity_record(i);
        // Valid is deliberately not cleared before this pass: the previous one left it set, so the
        // walk answers 1 for nearly every object, and that is what forces the full re-evaluation.
        if (entity_kind(i) == EntityKind::DIMENSION && r.changed == 1 && edited(r.object) == 0) mark_dependents_pass(2);
    }
    value_change_state().locked_count = locked_from_marking;
}

int edit_dimension_value(std::int32_t mode, ObjectRef item, PlaneValue pick) {
    ValueChangeState& state = value_change_state();
    ChangeHistory& history = change_history();
    WorkingValueList& working = working_values();
    // With no item given, a history row is reopened; a current_row out of range falls back to the
    // last row. A row with 3 values fills slots 1 to 3 and sets the position to 3, so its last
    // value becomes the working value. With an empty history the item stays null.
    if (item.serial == 0 && history.count > 0) {
        if (history.current_row < 1 || history.current_row > history.count) history.current_row = history.count;
        const ChangeRecord& row = history.rows[static_cast<std::size_t>(history.current_row)];
        for (std::int32_t k = 1; k <= row.value_count; ++k)
            working.slots[static_cast<std::size_t>(k)] = row.values[static_cast<std::size_t>(k)];
        working.working_position = working.working_count = row.value_count;
        item = row.item;
        pick = history.pick_planes[static_cast<std::size_t>(history.current_row)];
    }
    const Vec3 limmin = read_view_state("LIMMIN");
    const Vec3 limmax = read_view_state("LIMMAX");
    // The length is the diagonal of the drawing limits times the pick scale: limits of 12 by 9
    // give 15, and a scale of 0.5 makes that 7.5.
    state.construction_line_length = vec_length(vec_sub(limmax, limmin)) * view_setup().pick_scale;
    state.edited_pick = pick;
    state.edit_active = 1;
    state.edited_item = item;

    const ObjectRef counterpart = dimension_counterpart(item);
    const ModelType counterpart_type = object_type(counterpart);
    if (counterpart_type == ModelType::PLANE || counterpart_type == ModelType::CYLINDER) eval_value(item);
    record_warning(0, ObjectRef{}, 0.0);
    mark_dependents(item, counterpart);
    ads_prompt("\n");
    // The marking must be complete before this rebuild, which relies on the edited flags to limit
    // the work. The warnings counted afterwards are those present before a new value is tried.
    restore_and_reapply();
    init_model_objects();
    state.initial_warning_count = warning_count();

    int result = 0;
    if (mode == 0) result = change_prompt(pick, item, counterpart) == PROMPT_ACCEPTED ? 1 : 0;

    state.edit_active = 0;
    // Taken from the state before the next line clears it. A refused prompt or a mode other than 0
    // leaves a null reference here.
    state.last_edited_dimension = result == 1 ? state.edited_item : ObjectRef{};
    state.edited_item = ObjectRef{};
    history.current_row = 0;
    working.working_position = 0;
    working.working_count = 0;
    return result;
}

}  // namespace kv
