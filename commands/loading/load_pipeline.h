// The load pipeline: the user's selection read kind by kind into entity
// records and model objects, the completion, dimension and constraint steps
// run in one fixed order behind the user-break gates, the summary line, and
// the changed-geometry pass that marks every entity the steps moved.
//
// The driver lives in the command layer, above the layers whose steps it
// calls (drawing, dimensions, constraints, commands), so that every step is
// a direct call: each row of the step tables names the function it runs.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

#include "drawing/pipeline/load_state.h"
#include "drawing/pipeline/load_summary.h"
#include "drawing/readers/line_reader.h"
#include "foundation/messages/messages.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "foundation/runtime/options_timing.h"
#include "model/entity_table.h"

namespace kv {

// Mode of a load: the model commands that dimension, the database command,
// and the reload after a new part origin was picked.
inline constexpr std::int32_t kLoadForDimensions = 1;
inline constexpr std::int32_t kLoadDatabase = 0;
inline constexpr std::int32_t kReloadForOrigin = -1;

// What one load has read and made so far.
struct LoadRun {
    std::int32_t mode = 0;
    bool verbose = false;
    std::int32_t dims = 0;
    std::int32_t curves = 0;
    std::int32_t constraints = 0;
};

// The condition of a step besides its gate.
enum class When { always, dims_read, curves_read, release_13 };
// The total a step's result is added to.
enum class Adds { nothing, dims, curves, constraints };

// One row of a step table.
struct LoadStep {
    int row;
    // The break gate; 0: the step has none and always runs.
    int code;
    // The name of the function the row runs.
    const char* name;
    std::int32_t (*run)(LoadRun& load);
    When when;
    Adds adds;
    // The timing trace's label after the step (whether it ran or not).
    const char* label;
};

// ---- Runners that make a row of a named step. ----

// Runs the step with the arguments; its result when it has one, else 0.
template <auto Step, auto... Args>
std::int32_t step(LoadRun&) {
    if constexpr (std::is_void_v<decltype(Step(Args...))>) {
        Step(Args...);
        return 0;
    } else {
        return Step(Args...);
    }
}

// The step after the message, when the load is verbose.
template <int Message, auto Step>
std::int32_t announced(LoadRun& load) {
    if (load.verbose) progress_print(message_text(Message));
    return step<Step>(load);
}

// The step when the constraint option is enabled; its result goes to the
// option's counter only.
template <int Option, auto Step>
std::int32_t option_counted(LoadRun& load) {
    const std::int32_t n = option_enabled(Option) == 1 ? step<Step>(load) : 0;
    add_to_counter(Option, n);
    return 0;
}

// ---- The reads of the read table, by the function that reads one kind. ----

// The origin-line pass over the lines.
template <std::int32_t (*ReadKind)(EntityKind)>
std::int32_t read_origin_lines(LoadRun&) {
    line_loader_state().mode = LineLoadMode::ORIGIN_LINES;
    ReadKind(EntityKind::LINE);
    line_loader_state().mode = LineLoadMode::ALL_LINES;
    return 0;
}

template <std::int32_t (*ReadKind)(EntityKind)>
std::int32_t read_dimensions(LoadRun& load) {
    if (load.verbose) progress_print(message_text(kDimsMessage));
    return ReadKind(EntityKind::DIMENSION);
}

// One pass over the lines in a line-load mode; construction lines and rays
// exist from release 13.
template <std::int32_t (*ReadKind)(EntityKind)>
std::int32_t read_lines(LineLoadMode mode) {
    line_loader_state().mode = mode;
    std::int32_t n = ReadKind(EntityKind::LINE);
    if (get_acad_version() >= 13) {
        n += ReadKind(EntityKind::X_LINE);
        n += ReadKind(EntityKind::RAY_LINE);
    }
    return n;
}

template <std::int32_t (*ReadKind)(EntityKind)>
std::int32_t read_geometry(LoadRun& load) {
    if (load.verbose) progress_print(message_text(kCurvesMessage));
    timing_trace_event("Load geometry ");
    std::int32_t n = ReadKind(EntityKind::CIRCLE);
    timing_trace_event("Loaded circles ");
    n += ReadKind(EntityKind::ARC);
    timing_trace_event("Loaded arcs ");
    n += ReadKind(EntityKind::ELLIPSE);
    timing_trace_event("Loaded ellipses ");
    n += ReadKind(EntityKind::POLYLINE);
    n += ReadKind(EntityKind::LWPOLYLINE);
    timing_trace_event("Loaded polylines ");
    n += read_lines<ReadKind>(LineLoadMode::AXIS_LINES);
    timing_trace_event("Loaded WCS lines ");
    n += read_lines<ReadKind>(LineLoadMode::OTHER_LINES);
    line_loader_state().mode = LineLoadMode::ALL_LINES;
    timing_trace_event("Loaded curves ");
    for (const EntityKind kind : {EntityKind::INSERT, EntityKind::LEADER, EntityKind::MTEXT, EntityKind::TOLERANCE})
        n += ReadKind(kind);
    return n;
}

// ---- The steps of the tables that are the driver's own. ----

// The model of the load, and the arc count of the arc reader.
std::int32_t start_model(LoadRun& load);
// The part origin, the UCS XY plane and the origin frame.
std::int32_t start_origin(LoadRun& load);
// With constraint option 39: the not-to-dimension marks of the command and
// dimension layers, counted into the option's counter.
std::int32_t mark_not_to_dimension(LoadRun& load);

// Rows 1 to 6: the model, the part origin and the readers; every command
// that loads runs them.
std::span<const LoadStep> load_read_steps();
// Rows 7 to 33: completion, dimension and constraint steps, for model
// commands only.
std::span<const LoadStep> load_model_steps();

// Runs the steps in order: a step runs when its gate is open and its
// condition holds, its result is added to its total, and its label goes to
// the timing trace in any case. Once the user broke off, every later gate
// answers 1: every gated step is skipped and only the steps without a gate
// still run.
void run_steps(std::span<const LoadStep> steps, LoadRun& load);

// The two tables a load runs.
struct LoadTables {
    std::span<const LoadStep> read;
    std::span<const LoadStep> model;
};

// Reads the selection into the model: 1 when a model was built (something
// was read and some record is of a supported kind), else 0. Also 0 when
// there is no selection or the user broke off the load.
std::int32_t load_drawing(std::int32_t mode);
// The same with other tables (a test's recording steps).
std::int32_t load_drawing(std::int32_t mode, LoadTables tables);

}  // namespace kv
