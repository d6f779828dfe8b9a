/*
 * Tries a dimension value on the model and, when the result gives warnings, searches for the
 * nearest value that does not. Each trial restores the geometry, sets the values of the change
 * history again, sets the candidate and rebuilds, and the warning count then decides.
 * apply_typed_value drives this for a typed value, calls find_value_limit when the trial warns,
 * and stores the outcome in the shared working list, whose current entry is the fallback.
 */
#include "commands/change/value_limit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads.h"
#include "commands/change/change_history.h"
#include "commands/change/coinciding_curves.h"
#include "commands/changes/changed_entities.h"
#include "commands/loading/entity_loading.h"
#include "dimensions/units/dimension_units.h"
#include "foundation/core/run_flags.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/messages/messages.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/units/units.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/objects/equal_value_links.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"

namespace kv {

// The one working list, shared through this reference. Its slots are used from 1, and position 0
// means it is empty, for which current_working_value returns a default record.
WorkingValueList& working_values() {
    static WorkingValueList state;
    return state;
}
void reset_working_values() { working_values() = WorkingValueList{}; }

ValueRecord current_working_value() {
    const WorkingValueList& w = working_values();
    if (w.working_position < 1 || w.working_position > kWorkingValueSlots) return ValueRecord{};
    return w.slots[static_cast<std::size_t>(w.working_position)];
}

std::int32_t global_precision() {
    std::int32_t p = 0;
    get_precision(&p);
    return p;
}

// The candidate is set after the history, so it wins over a row for the same item. The check for
// coinciding curves runs only when the rebuild gave no warning itself.
void regenerate_with(ObjectRef item, const ValueRecord& value) {
    restore_and_reapply();
    set_dimension_value(&item, &value);
    record_warning(0, ObjectRef{}, 0.0);
    init_model_objects();
    if (warning_count() == 0) warn_of_coinciding_curves();
}

namespace {

constexpr std::int32_t kAngleClass = 103;
constexpr int kMaxLimitRounds = 50;

// Angular gaps are held in degrees and converted, since ads_angtos takes radians. The sign is
// dropped, as the search may close in from either side.
std::string gap_text(double gap, std::int32_t display_class, std::int32_t p) {
    char text[64] = "";
    if (display_class == kAngleClass) {
        ads_angtos(std::fabs(gap) * 0.017453292519943295, -1, p, text);
    } else {
        ads_rtos(std::fabs(gap), -1, p, text);
    }
    return text;
}

}  // namespace

void restore_and_reapply() {
    restore_all_geometry();
    const ChangeHistory& history = change_history();
    for (std::int32_t i = 1; i <= history.count && i < static_cast<std::int32_t>(history.rows.size()); ++i) {
        const ChangeRecord& row = history.rows[static_cast<std::size_t>(i)];
        ObjectRef item = row.item;
        // The row under edit takes the current working value instead of its stored one, so a trial
        // builds on what has been accepted in this prompt.
        const ValueRecord value = i == history.current_row
                                      ? current_working_value()
                                      : row.values[static_cast<std::size_t>(std::clamp(row.current, 0, 15))];
        set_dimension_value(&item, &value);
    }
}

void push_working_value(const ValueRecord& value) {
    WorkingValueList& w = working_values();
    // Values beyond the position are dropped: at position 2 of 4, a push writes slot 3 and the
    // count becomes 3. When the list is full, the last slot is overwritten.
    w.working_position += 1;
    if (w.working_position > kWorkingValueSlots) w.working_position = kWorkingValueSlots;
    w.slots[static_cast<std::size_t>(w.working_position)] = value;
    w.working_count = w.working_position;
}

// One decimal finer than the precision: p = 4 gives 0.00001, and p above 9 is treated as 9.
double stop_tolerance(std::int32_t p) { return std::pow(10.0, -(std::clamp(p, 0, 9) + 1)); }

std::int32_t limit_decimals(std::int32_t d) {
    const double dimlfac = current_dimlfac();
    if (dimlfac > 1.0) return std::max(d, significant_decimals(1.0 / dimlfac, global_precision()));
    return d;
}

// Halves the interval between a, which builds without warnings, and b, which does not. From 10
// towards 20, a warning at 15 moves b there, and a clean build at 12.5 moves a. The result starts
// as the good value, so it is usable even when 0 is returned.
int find_value_limit(ObjectRef item, ValueRecord good, ValueRecord* requested) {
    reset_user_break();
    const std::int32_t p = global_precision();
    const double tol = stop_tolerance(p);
    good.decimals = requested->decimals;
    ValueRecord a = good;
    ValueRecord b = *requested;
    ValueRecord m = good;
    *requested = good;
    int improved = 0;
    const int use_scale = good.display_class == kAngleClass ? 0 : 1;

    progress_print("init_heart_beat");
    progress_print(message_text(81));
    double gap = 0.0;
    for (int n = 1; n <= kMaxLimitRounds; ++n) {
        m.value = (a.value + b.value) * 0.5;
        m.secondary_value = (a.secondary_value + b.secondary_value) * 0.5;
        std::int32_t d = m.decimals;
        if (m.display_class != kAngleClass) d = limit_decimals(d);
        m.value = round_to_decimals(d, m.value, use_scale);
        // A diameter's radius is half the value shown, so that the circle
        // drawn measures what the prompt takes; other secondary values are
        // rounded as the value is.
        if (m.dimension_kind == ValueKind::DIAMETRAL)
            m.secondary_value = m.value * 0.5;
        else
            m.secondary_value = round_to_decimals(d, m.secondary_value, use_scale);
        regenerate_with(item, m);
        // Rounding can put the middle back on an end: at one decimal, nothing lies between 12.9
        // and 13.0. The interval cannot shrink further then, so the search stops after judging
        // this round.
        const bool met_end = a.value == m.value || b.value == m.value;
        if (met_end) gap = 0.0;
        if (warning_count() > 0) {
            b = m;
        } else {
            a = m;
            *requested = m;
            improved = 1;
        }
        if (met_end) break;
        gap = a.secondary_value - b.secondary_value;
        if (std::fabs(gap) < tol) break;
        progress_print(".");
    }
    // If the last trial warned, the model still holds it and has to be rebuilt with the best value
    // found. After a clean last trial it already holds that value.
    if (warning_count() > 0) regenerate_with(item, improved == 1 ? *requested : good);
    progress_print("[" + message_text(82) + gap_text(gap, good.display_class, p) + "]\n");
    progress_print("close_heart_beat");
    return improved;
}

Applied apply_typed_value(ObjectRef item, ObjectRef counterpart, ValueRecord* current, const ValueRecord& saved,
                          const TypedValue& typed, PlaneValue* pick) {
    ValueRecord& v = *current;
    const double f = typed.scale != 0.0 ? typed.scale : 1.0;
    const double value = std::fabs(typed.value);
    // Rounding is done in the typed unit and then scaled back: 1.234 with scale 10 and one decimal
    // becomes 12.34, 12.3 and finally 1.23. The sign was dropped above, and a scale of 0 counts as
    // 1.
    const double r = round_to_decimals(v.decimals, value * f, v.display_class == kAngleClass ? 0 : 1);
    v.value = r / f;
    if (v.dimension_kind == ValueKind::DIAMETRAL) {
        v.secondary_value = v.value * 0.5;
    } else if (v.display_class == kAngleClass) {
        fold_angle_near_straight(saved, &v);
    } else {
        v.secondary_value = v.value;
    }
    regenerate_with(item, v);
    Applied applied = Applied::Taken;
    if (warning_count() > 0)
        applied = find_value_limit(item, current_working_value(), &v) == 1 ? Applied::Cut : Applied::Kept;
    // Warnings remain even at the fallback value. The failing state is drawn with its markers
    // first, then the current working value is rebuilt and redrawn; nothing is pushed.
    if (warning_count() > 0) {
        draw_change_all_viewports(0, item, *pick);
        draw_warning_markers();
        if (kverror_level() > 0) get_string_input(warning_text(first_warning()) + ": " + message_text(15));
        v = current_working_value();
        regenerate_with(item, v);
        draw_change_all_viewports(1, item, *pick);
        return Applied::Refused;
    }
    if (typed.letter_switched == 0) push_working_value(v);
    // The rebuild may have moved the plane the value controls, so the pick point is projected onto
    // its new position before drawing.
    if (object_type(counterpart) == ModelType::PLANE) {
        const PlaneValue plane = eval_plane(counterpart);
        pick->point = project_point_to_plane(pick->point, plane.point, plane.direction);
    }
    draw_change_all_viewports(typed.from_replacement == 1 ? 0 : 1, item, *pick);
    return applied;
}

}  // namespace kv
