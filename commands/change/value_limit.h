// Applying a value: the model brought back to its saved state with the
// change history applied, the values given to the item under edit in the
// current value prompt, and the limit search that replaces a value which
// breaks the part by the closest good value, found by bisection.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"
#include "model/value_records.h"

namespace kv {

inline constexpr std::int32_t kWorkingValueSlots = 15;

// The values given to the item under edit: slots 1..15 (slot 0 unused).
struct WorkingValueList {
    std::array<ValueRecord, kWorkingValueSlots + 1> slots{};
    // The slot of the value now applied; 0 outside a value prompt.
    std::int32_t working_position = 0;
    // The highest slot redo can reach.
    std::int32_t working_count = 0;
};
WorkingValueList& working_values();
void reset_working_values();
// The value at working_position (a default record when it is 0).
ValueRecord current_working_value();

// Every value table back to its saved copy, then every history row's value
// in force (the working value for the current row) given to its item.
void restore_and_reapply();

// The module's decimal precision.
std::int32_t global_precision();

// The model regenerated from the saved state with the item given the value:
// restore_and_reapply, the value set, the solver warnings cleared, then the
// regeneration pass, so that warning_count() tells of this value alone. A
// pass without a warning warns when the value brought a curve onto another.
void regenerate_with(ObjectRef item, const ValueRecord& value);

// Appends a value after working_position and drops the values above it; the
// sixteenth value replaces the fifteenth.
void push_working_value(const ValueRecord& value);

// How the value prompt applies a typed value.
struct TypedValue {
    double value = 0.0;  // already divided by the item's scale factor
    double scale = 1.0;  // the item's scale factor
    // 1 for the first application after the history row was switched by
    // letter: the value is not added to the working list.
    std::int32_t letter_switched = 0;
    // 1 when the value came from the geometry-size replacement.
    std::int32_t from_replacement = 0;
};
// What the apply step made of a typed value.
enum class Applied {
    Refused,  // even the value in force breaks the part; it is put back
    Taken,    // the value asked for
    Cut,      // the closest value that keeps the part, between the two
    Kept,     // every value towards the one asked for breaks the part: the value in force stays
};

// The apply step of the value prompt on the item's current record V (its
// precision already raised for the typed value) and its saved record S. The
// pick point follows the counterpart's plane; V ends as the value applied.
Applied apply_typed_value(ObjectRef item, ObjectRef counterpart, ValueRecord* current, const ValueRecord& saved,
                          const TypedValue& typed, PlaneValue* pick);

// Bisects between the good value and the requested one (at most 50 rounds)
// and leaves the closest good value in the requested record (else the good
// value). 1 when at least one value between the two was good.
int find_value_limit(ObjectRef item, ValueRecord good, ValueRecord* requested);

// 10^-(p+1) with p clamped to 0..9.
double stop_tolerance(std::int32_t p);
// With DIMLFAC above 1, the larger of d and the significant decimals of
// 1/DIMLFAC; otherwise d.
std::int32_t limit_decimals(std::int32_t d);

}  // namespace kv
