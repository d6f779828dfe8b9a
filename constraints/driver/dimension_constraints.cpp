/*
 * Runs a fixed table of constraint steps over one curve list and keeps what each step returned.
 * Each run clears the shared constraint count and the result table, then takes the rows in order:
 * it traces the label, asks the gate and option whether the step may run, runs it and files its
 * result by slot. The first row gathers the curves that later rows read, so it has to stay first.
 * The result table outlives the run and is read by slot, as the labels are.
 */
#include "constraints/driver/dimension_constraints.h"

#include <functional>
#include <string>
#include <vector>

#include "constraints/constraint_count.h"
#include "constraints/curves/curve_list.h"
#include "constraints/curves/curves_tangent.h"
#include "constraints/features/fillet.h"
#include "constraints/features/flange.h"
#include "constraints/features/pulley.h"
#include "constraints/relations/angle_tangent.h"
#include "constraints/relations/curve_ends.h"
#include "constraints/relations/curve_steps.h"
#include "constraints/relations/cylinder_pairs.h"
#include "constraints/relations/line_end_on_cylinder.h"
#include "constraints/relations/non_tangent.h"
#include "constraints/relations/tangent_plane_steps.h"
#include "foundation/core/console_output.h"
#include "foundation/core/run_flags.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/options_timing.h"

namespace kv {

namespace {

// Doubles as the table's value for a step that did not run.
constexpr int kNoSlot = -1;

std::array<std::int32_t, kConstraintStepSlots>& step_results() {
    // Zeros until the first run, so before it the slots read as steps that ran and gave 0; a run
    // fills in -1.
    static std::array<std::int32_t, kConstraintStepSlots> results{};
    return results;
}

// When the option is tested against the gate.
enum class OptionOrder { None, AfterGate, BeforeGate };

// One row of the table in steps(). With order None the option is not read; any other order needs a
// real option index, because the result is also added to that option's counter.
struct Step {
    const char* label;  // emitted before the gate; null for none
    int gate;
    int option;  // index of the constraint option table; 0 for none
    OptionOrder order;
    int slot;  // where the result goes; kNoSlot when it is not kept
    std::function<std::int32_t(CurveList&)> run;
};

bool step_passes(const Step& s) {
    // With the option off, && stops here and the gate is not asked; an AfterGate row asks its gate
    // first, whatever the option says.
    if (s.order == OptionOrder::BeforeGate) return option_enabled(s.option) == 1 && check_step_break(s.gate) == 0;
    if (check_step_break(s.gate) != 0) return false;
    return s.order == OptionOrder::None || option_enabled(s.option) == 1;
}

// The steps in their order, with their labels as the trace shows them.
std::vector<Step> steps() {
    using O = OptionOrder;
    // Gate numbers and labels repeat between rows, so neither identifies a row; the slot does. A
    // new kept result needs its own slot, a label at that index in kLabels and a listing loop that
    // reaches it.
    return {
        {"Dimension constraints 1 of 14", 3601, 0, O::None, 0,
         [](CurveList& c) {
             collect_curves(c);
             return c.count();
         }},
        {"Dimension constraints 2 of 14", 3668, 0, O::None, 13,
         [](CurveList&) { return constrain_dim_angle_tangent_to_circle(); }},
        {"Dimension constraints 3 of 14", 3602, 0, O::None, 1, [](CurveList&) { return constrain_non_tangent(); }},
        {"Dimension constraints 3 of 14", 3609, 31, O::AfterGate, 2, [](CurveList&) { return recognize_flange(); }},
        {"Dimension constraints 4 of 14 - flange", -3609, 32, O::AfterGate, 3,
         [](CurveList&) { return recognize_pulley(); }},
        {"Dimension constraints 5 of 14 - pully", 3604, 36, O::BeforeGate, 4,
         [](CurveList& c) {
             std::int32_t single = 0;
             const std::int32_t pairs = constrain_tangent_planes_to_arcs(c, &single);
             // This step gives two numbers: the second is stored here, so slot 5 stays -1 when the
             // step is skipped, while the returned pairs go to slot 4 and the option counter.
             step_results()[5] = single;
             return pairs;
         }},
        {"Dimension constraints 6 of 14 - parallel tangent planes to arcs", 3605, 35, O::AfterGate, 6,
         [](CurveList& c) { return recognize_fillet(c); }},
        {nullptr, 3605, 0, O::None, 7, [](CurveList& c) { return constrain_curves_tangent(c); }},
        {"Dimension constraints 6 of 14 - curves tangent to curves", 3606, 0, O::None, 8,
         [](CurveList&) { return constrain_dimension_center_planes(); }},
        {"Dimension constraints 7 of 14", 3608, 0, O::None, kNoSlot,
         [](CurveList&) { return constrain_cylinder_pairs(); }},
        {"Dimension constraints 8 of 14", 3609, 0, O::None, 9,
         [](CurveList&) { return constrain_tangent_planes_touching(1); }},
        {"Dimension constraints 9 of 14", 3610, 0, O::None, 10,
         [](CurveList&) { return constrain_tangent_planes_to_cylinders(1); }},
        {"Dimension constraints 10 of 14", 3607, 0, O::None, kNoSlot,
         [](CurveList& c) {
             constrain_curve_ends(c);
             return 0;
         }},
        {"Dimension constraints 11 of 14", 3609, 0, O::None, 11,
         [](CurveList&) { return constrain_tangent_planes_not_touching(); }},
        {"Dimension constraints 12 of 14", 3611, 0, O::None, 12,
         [](CurveList& c) { return constrain_curve_ends_on_arcs(c); }},
        {"Dimension constraints 14 of 14", 3668, 0, O::None, 14,
         [](CurveList&) { return constrain_line_end_on_cylinder(); }},
    };
}

// At the diagnostic level of the constraints made, each step that ran with
// its count.
void list_step_results() {
    if (kverror_level() != 2) return;
    for (std::size_t slot = 0; slot <= 14; ++slot) {
        const std::int32_t n = step_results()[slot];
        // A step that gave 0 is still listed. Lines come in slot order, not run order: slot 13
        // prints second to last though its step runs second.
        if (n != kNoSlot) print_text(std::string(constraint_step_label(slot)) + " " + std::to_string(n) + "\n");
    }
}

}  // namespace

const std::array<std::int32_t, kConstraintStepSlots>& constraint_step_results() { return step_results(); }

const char* constraint_step_label(std::size_t slot) {
    // Indexed by slot, so the order must match the slot numbers in steps(); slot 15 and above give
    // an empty string.
    static constexpr const char* kLabels[] = {
        "Curves.",
        "Non tangent constraints.",
        "Flange feature.",
        "Pully feature.",
        "Parallel tangent planes to arcs/circles.",
        "Tangent planes to arcs/circles.",
        "Fillet feature.",
        "Curve tangent curve.",
        "Constrain_dimension_center_planes.",
        "Constrain tangent planes to cylinders - touching.",
        "Constrain tangent planes to cylinders.",
        "Constrain tangent planes to cylinders - NOT touching.",
        "Constrain end points of curves on arcs.",
        "Constrain dim angle tangent to circle.",
        "Constrain line to line end on cylinder.",
    };
    return slot < std::size(kLabels) ? kLabels[slot] : "";
}

std::int32_t generate_dimension_constraints() {
    dimension_constraint_count() = 0;
    step_results().fill(kNoSlot);
    CurveList curves;
    for (const Step& s : steps()) {
        if (s.label != nullptr) timing_trace_event(s.label);
        const bool ran = step_passes(s);
        std::int32_t result = 0;
        if (ran) result = s.run(curves);
        // The curve count is kept also when the gate skipped the gathering.
        if (s.slot == 0) {
            step_results()[0] = curves.count();
            continue;
        }
        if (!ran) continue;
        // A fillet step returning 3 adds 3 to the counter of option 35 and puts 3 in slot 6.
        if (s.order != OptionOrder::None) add_to_counter(s.option, result);
        if (s.slot != kNoSlot) step_results()[static_cast<std::size_t>(s.slot)] = result;
    }
    list_step_results();
    reset_curve_pair_skips();
    // The shared count cleared at the start, not a sum of the slots.
    return dimension_constraint_count();
}

}  // namespace kv
