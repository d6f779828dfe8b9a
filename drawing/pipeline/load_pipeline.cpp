// The load pipeline: the steps before the table, the step table, and the
// summary and changed-geometry pass after it.
#include "drawing/pipeline/load_pipeline.h"

#include <span>
#include <string>

#include "drawing/ends/curve_end_points.h"
#include "drawing/origin/part_origin.h"
#include "drawing/pipeline/changed_geometry.h"
#include "drawing/pipeline/load_command_services.h"
#include "drawing/pipeline/load_step_services.h"
#include "drawing/pipeline/load_summary.h"
#include "drawing/pipeline/pending_steps.h"
#include "drawing/readers/arc_reader.h"
#include "drawing/readers/line_reader.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/messages/messages.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/console_output.h"
#include "foundation/runtime/host_release.h"
#include "foundation/runtime/memory.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/runtime/run_flags.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "model/objects/plane_chains.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// The gate after the steps, and the gate of the dimension finish (shared
// with the origin-line step).
constexpr int kLoadDoneGate = 1299;
constexpr int kDimensionFinishGate = 1226;

// Counters and timers of the options: all of them, and the whole load.
constexpr int kAllCounters = -999;
constexpr int kAllTimers = -999;
constexpr int kStartLoadTimer = -991;
constexpr int kStopLoadTimer = -992;
constexpr int kWholeLoad = -1;
constexpr int kQuietTimerOn = 2;
constexpr int kQuietTimerOff = -2;

// The constraint options that run the slider-crank recognition and the
// not-to-dimension marks; their counters take what those found.
constexpr int kSliderCrankOption = 43;
constexpr int kNotToDimOption = 39;

constexpr int kLoadText = 26;
constexpr int kReloadText = 27;
constexpr int kMemoryShort = 30;
constexpr int kSelectLess = 31;

constexpr const char* kOpenProgress = "init_heart_beat";
constexpr const char* kCloseProgress = "close_heart_beat";

// What one load has read and made so far.
struct LoadRun {
    // A negative mode announces a reload instead of a load; the value is also passed to the
    // selection.
    std::int32_t mode = 0;
    bool verbose = false;
    // The dimension and curve totals also steer the run: they decide the dims_read and curves_read
    // conditions and whether anything was built.
    std::int32_t dims = 0;
    std::int32_t curves = 0;
    std::int32_t constraints = 0;
};

// The condition of a step besides its gate.
enum class When { always, dims_read, curves_read, release_13 };
// The total a step's result is added to.
enum class Adds { nothing, dims, curves, constraints };

// One row of the step tables. run_steps asks the gate, then the condition, and only then calls run
// and adds its result to the total named by adds.
struct LoadStep {
    int row;
    // The break gate; 0: the step has none and always runs.
    int code;
    // The result matters only when adds names a total; a step that has nothing to count returns 0.
    std::int32_t (*run)(LoadRun& load);
    When when;
    Adds adds;
    // The timing trace's label after the step (whether it ran or not).
    const char* label;
};

// These four shorthands fetch the service table at each call, so a slot installed after start-up
// is the one that runs.
LoadCommandServices& command() { return load_command_services(); }
LoadDimensionServices& dimension() { return load_dimension_services(); }
LoadConstraintServices& constraint() { return load_constraint_services(); }
PendingLoadSteps& pending() { return pending_load_steps(); }

// The command layer's slot takes a plain number, so the kind is turned into its code here.
std::int32_t read_kind(EntityKind kind) { return command().load_entities_of_kind(code_of(kind)); }

// One pass over the lines in a line-load mode; construction lines and rays
// exist from release 13.
std::int32_t read_lines(LineLoadMode mode) {
    // Set before the reads because the line reader goes by this shared state. It is not restored
    // here, so the caller must put ALL_LINES back after its last pass.
    line_loader_state().mode = mode;
    std::int32_t n = read_kind(EntityKind::LINE);
    if (get_acad_version() >= 13) {
        n += read_kind(EntityKind::X_LINE);
        n += read_kind(EntityKind::RAY_LINE);
    }
    return n;
}

std::int32_t start_model(LoadRun&) {
    init_load_model();
    reset_arc_count();
    return 0;
}

std::int32_t start_origin(LoadRun&) {
    // The result is not used: a load without a part origin still makes its frame and goes on
    // reading.
    load_part_origin();
    LoadPipelineState& state = load_pipeline_state();
    state.ucs_xy_plane = make_ucs_frame_objects();
    // Keeps the plane's value beside its reference in the pipeline state, read once the plane
    // exists.
    get_plane(&state.ucs_xy_plane, &state.ucs_xy_plane_value);
    set_origin_frame(state.ucs_xy_plane);
    return 0;
}

std::int32_t read_origin_lines(LoadRun&) {
    line_loader_state().mode = LineLoadMode::ORIGIN_LINES;
    // The count is dropped on purpose of the totals: read_geometry reads the lines again, and
    // adding them here would count them twice.
    read_kind(EntityKind::LINE);
    // The mode is shared, so it goes back to ALL_LINES before any other step reads lines.
    line_loader_state().mode = LineLoadMode::ALL_LINES;
    return 0;
}

std::int32_t read_dimensions(LoadRun& load) {
    if (load.verbose) progress_print(message_text(kDimsMessage));
    // The number accepted becomes load.dims, on which rows 5, 14, 25 and 26 depend.
    return read_kind(EntityKind::DIMENSION);
}

// Every kind read here adds to one sum, which becomes load.curves. Two circles, three axis lines
// and one MTEXT give 6, and a drawing with nothing but text still meets the curves_read condition.
std::int32_t read_geometry(LoadRun& load) {
    if (load.verbose) progress_print(message_text(kCurvesMessage));
    timing_trace_event("Load geometry ");
    std::int32_t n = read_kind(EntityKind::CIRCLE);
    timing_trace_event("Loaded circles ");
    n += read_kind(EntityKind::ARC);
    timing_trace_event("Loaded arcs ");
    n += read_kind(EntityKind::ELLIPSE);
    timing_trace_event("Loaded ellipses ");
    n += read_kind(EntityKind::POLYLINE);
    n += read_kind(EntityKind::LWPOLYLINE);
    timing_trace_event("Loaded polylines ");
    // Lines take two passes, those along the axes before the others; from release 13 each pass
    // also covers construction lines and rays.
    n += read_lines(LineLoadMode::AXIS_LINES);
    timing_trace_event("Loaded WCS lines ");
    n += read_lines(LineLoadMode::OTHER_LINES);
    // Ends the mode that the two read_lines passes left behind.
    line_loader_state().mode = LineLoadMode::ALL_LINES;
    timing_trace_event("Loaded curves ");
    for (const EntityKind kind : {EntityKind::INSERT, EntityKind::LEADER, EntityKind::MTEXT, EntityKind::TOLERANCE})
        n += read_kind(kind);
    return n;
}

std::int32_t recognize_slider_cranks(LoadRun&) {
    const std::int32_t n = option_enabled(kSliderCrankOption) == 1 ? constraint().recognize_slider_crank() : 0;
    // What was found goes to the option's counter, not to the constraint total; with the option
    // off, 0 is added.
    add_to_counter(kSliderCrankOption, n);
    return 0;
}

std::int32_t mark_not_to_dimension(LoadRun&) {
    std::int32_t n = 0;
    if (option_enabled(kNotToDimOption) == 1) {
        // Cleaning comes before setting; the other way round it would run over the marks just
        // made.
        command().clean_set_dimensions_not_to_dim();
        timing_trace_event("Clean set dimensions not to dim");
        dimension().set_dimensions_not_to_dim();
        timing_trace_event("Dim set dimensions not to dim");
        // Counts the flagged records after both calls rather than relying on a returned number, so
        // a flag set by an earlier step and still present is included.
        for (std::int32_t i = 1; i <= entity_count(); ++i)
            if ((entity_record(i)->flags & ENTITY_NOT_TO_DIMENSION) != 0) ++n;
    }
    add_to_counter(kNotToDimOption, n);
    return 0;
}

// Runs a step that adds to no total.
std::int32_t uncounted(void (*step)()) {
    // A void step is given the result the table expects, and its 0 leaves the totals alone.
    step();
    return 0;
}

// The wrappers from here on give every service slot the one signature LoadStep needs. The slot is
// looked up when the step runs, not when the table is built.
std::int32_t process_dimensions(LoadRun&) { return uncounted(dimension().process_dimensions); }
std::int32_t remove_redundant_geometry(LoadRun&) { return uncounted(pending().remove_redundant_geometry); }
std::int32_t add_points(LoadRun&) { return uncounted(add_points_to_curves); }
// Unlike the uncounted wrappers, this passes the slot's number on, and row 9 adds it to the
// constraint total.
std::int32_t constrain_arcs_to_break_lines(LoadRun&) { return pending().constrain_arcs_to_break_lines(); }
std::int32_t prepare_points(LoadRun&) { return uncounted(command().prepare_points); }
std::int32_t complete_geometry(LoadRun&) { return uncounted(pending().complete_geometry); }
std::int32_t reset_dimension_directions(LoadRun&) { return uncounted(dimension().reset_dimension_directions); }
std::int32_t associate_center_marks(LoadRun&) { return uncounted(pending().associate_center_marks); }
std::int32_t constrain_dimension_geometry(LoadRun&) { return uncounted(dimension().constrain_dimension_geometry); }
std::int32_t generate_dimension_constraints(LoadRun& load) {
    if (load.verbose) progress_print(message_text(kConstraintsMessage));
    return constraint().generate_dimension_constraints();
}
std::int32_t add_angles_to_points(LoadRun&) { return uncounted(pending().add_angles_to_points); }
std::int32_t add_planes_to_points(LoadRun&) { return uncounted(pending().add_planes_to_points); }
std::int32_t find_drill_points(LoadRun&) { return pending().find_drill_points(); }
std::int32_t constrain_inserts(LoadRun&) { return pending().constrain_inserts(); }
// The same slot is called with 1 and later with 2, on either side of redimension_to_origin. Both
// rows use gate 1230, and neither result reaches the totals.
std::int32_t constrain_origins_1(LoadRun&) {
    constraint().constrain_origins(1);
    return 0;
}
std::int32_t redimension_to_origin(LoadRun&) { return uncounted(redimension_to_part_origin); }
std::int32_t constrain_origins_2(LoadRun&) {
    constraint().constrain_origins(2);
    return 0;
}
std::int32_t clone_all_dimensions(LoadRun&) { return dimension().clone_all_dimensions(); }
std::int32_t add_bottom_planes(LoadRun&) { return uncounted(dimension().add_bottom_planes_step); }
std::int32_t reset_planes(LoadRun&) { return uncounted(dimension().reset_planes); }
std::int32_t reorder_point_surfaces(LoadRun&) { return uncounted(pending().reorder_point_surfaces); }
std::int32_t constrain_origin_lines(LoadRun&) { return pending().constrain_origin_lines(); }
std::int32_t constrain_leaders(LoadRun&) { return pending().constrain_leaders(); }
std::int32_t constrain_mtext(LoadRun&) { return pending().constrain_mtext(); }
std::int32_t count_tolerances(LoadRun&) { return dimension().count_tolerances(); }
std::int32_t align_linear_dimensions(LoadRun&) { return uncounted(dimension().align_linear_dimensions); }

using enum When;
using enum Adds;

// Rows 1 to 6: the model, the part origin and the readers; every command
// that loads runs them.
// clang-format off
const LoadStep kReadSteps[] = {
//   #   code  runs                        condition     adds to      label after
    {1,  1201, start_model,                always,       nothing,     nullptr},
    {2,  1202, start_origin,               always,       nothing,     "Start loading entities"},
    {3,  0,    read_origin_lines,          always,       nothing,     "Loaded origin lines "},
    {4,  1203, read_dimensions,            always,       dims,        nullptr},
    {5,  1204, process_dimensions,         dims_read,    nothing,     "Loaded dimensions "},
    {6,  1205, read_geometry,              always,       curves,      "Loaded leader, mtext and tol "},
};

// Rows 7 to 33: completion, dimension and constraint steps, for model
// commands only.
const LoadStep kModelSteps[] = {
//   #   code  runs                            condition    adds to      label after
    {7,  1206, remove_redundant_geometry,      always,      nothing,     "Removed redundant geometry "},
    {8,  1207, add_points,                     curves_read, nothing,     "Added points to curves."},
    {9,  1208, constrain_arcs_to_break_lines,  curves_read, constraints, "Constrained arcs to break lines"},
    {10, 1209, prepare_points,                 always,      nothing,     nullptr},
    {11, 1211, complete_geometry,              curves_read, nothing,     "Constrain all geometry"},
    {12, 1212, reset_dimension_directions,     always,      nothing,     "Reset dimension directions"},
    {13, 1213, associate_center_marks,         curves_read, nothing,     "Associate center marks with cylinders"},
    {14, 1214, constrain_dimension_geometry,   dims_read,   nothing,     "Geometry constrainted "},
    {15, 1215, generate_dimension_constraints, curves_read, constraints, "Loaded dimtan constraints "},
    {16, 1217, add_angles_to_points,           curves_read, nothing,     "Add angles to points "},
    {17, 1218, add_planes_to_points,           always,      nothing,     "Add planes to points"},
    {18, 1219, find_drill_points,              always,      constraints, "Drill points"},
    {19, 1216, constrain_inserts,              curves_read, constraints, "Constrained inserts"},
    {20, 0,    recognize_slider_cranks,        always,      nothing,     "Slider crank."},
    {21, 1230, constrain_origins_1,            always,      nothing,     "Constrained origins 1."},
    {22, 1220, redimension_to_origin,          always,      nothing,     "Redimensioned to part origin"},
    {23, 1230, constrain_origins_2,            always,      nothing,     "Constrained origins 2."},
    {24, 1221, clone_all_dimensions,           always,      constraints, "Clone all dimensions"},
    {25, 1222, add_bottom_planes,              dims_read,   nothing,     "Add bottom planes to dimensions"},
    {26, 1223, reset_planes,                   dims_read,   nothing,     "Reset planes"},
    {27, 1224, reorder_point_surfaces,         always,      nothing,     "Reorder point surfaces"},
    {28, 1226, constrain_origin_lines,         always,      constraints, "Constrain origin lines"},
    {29, 1227, constrain_leaders,              release_13,  constraints, nullptr},
    {30, 1228, constrain_mtext,                release_13,  constraints, nullptr},
    {31, 1229, count_tolerances,               release_13,  constraints, "Constrained leader, mtext & tol objects"},
    {32, 0,    mark_not_to_dimension,          always,      nothing,     nullptr},
    {33, 0,    align_linear_dimensions,        always,      nothing,     "Loaded all constraints "},
};
// clang-format on

bool holds(When when, const LoadRun& load) {
    // The totals are those of the steps already run, so a condition can depend only on rows above
    // it. With no dimensions read, rows 5, 14, 25 and 26 are skipped; the curve steps are judged
    // separately.
    switch (when) {
        case When::always: return true;
        case When::dims_read: return load.dims > 0;
        case When::curves_read: return load.curves > 0;
        case When::release_13: return get_acad_version() >= 13;
    }
    // Reached only by a value outside the enumeration, which then counts as no condition.
    return true;
}

void add(Adds adds, LoadRun& load, std::int32_t n) {
    switch (adds) {
        case Adds::nothing: break;
        case Adds::dims: load.dims += n; break;
        case Adds::curves: load.curves += n; break;
        case Adds::constraints: load.constraints += n; break;
    }
}

// Once the user broke off, every later gate answers 1: every gated step is
// skipped and only the steps without a gate still run.
void run_steps(std::span<const LoadStep> steps, LoadRun& load) {
    for (const LoadStep& step : steps) {
        // The gate is asked before the condition, so it is consulted even for a step whose
        // condition then fails. Code 0 short-circuits the call, so such a step never asks.
        const bool open = step.code == 0 || check_step_break(step.code) == 0;
        // The step finishes before its result is added: if row 4 returns 12, load.dims is 12 by
        // the time row 5 is tested.
        if (open && holds(step.when, load)) add(step.adds, load, step.run(load));
        if (step.label != nullptr) timing_trace_event(step.label);
    }
}

// Takes the setting read at the start of the load, so what was switched on there is switched off
// here even if the option has changed since.
void close_timing_trace(std::int32_t timing) {
    timing_trace_event("Load done ");
    if (timing == 1) timing_trace_counts(kQuietTimerOff);
    timing_trace_toggle();
}

bool verbose_level() {
    // Levels from 1 up and the single value -2 are verbose; 0, -1 and -3 are not.
    const std::int32_t level = kverror_level();
    return level >= 1 || level == -2;
}

// Runs the steps, reports, and then settles the geometry. The result is 1 only when something was
// read, no break was seen at the closing gate and at least one supported kind was loaded.
std::int32_t run_load(LoadRun& load) {
    progress_print(kOpenProgress);
    add_to_counter(kAllCounters, 0);
    option_timer(kAllTimers, 0);
    option_timer(kStartLoadTimer, 0);
    // Read once and used for the opening, the summary style and the closing, so that all three
    // agree.
    const std::int32_t timing = timing_enabled();
    if (timing == 1) {
        timing_trace_counts(kQuietTimerOn);
        timing_trace_toggle();
    } else {
        timing_trace_toggle();
        timing_trace_event("Start load autocad ");
    }
    progress_print(load.mode < 0 ? "\n" + message_text(kReloadText) : message_text(kLoadText));

    run_steps(kReadSteps, load);
    // A utility command stops after row 6. None of those rows adds constraints, so its constraint
    // total stays 0.
    if (command().is_utility_command() != 1) run_steps(kModelSteps, load);

    // Stopped before the elapsed time is read for the totals, so the printing and the geometry
    // comparison that follow are not in the reported time.
    option_timer(kStopLoadTimer, 0);
    // Taken before find_changed_geometry runs, so the changed count covers the marks made by the
    // steps and not those the later pass adds.
    LoadTotals totals{load.dims, load.curves, load.constraints, option_elapsed(kWholeLoad),
                      change_marking_state().changed_count};
    // After a break there is no summary and nothing is compared or saved, but the timing trace
    // still has to be closed.
    if (check_step_break(kLoadDoneGate) == 1) {
        close_timing_trace(timing);
        return 0;
    }
    // Either total is enough: a drawing with dimensions and no curves counts as built so far.
    std::int32_t built = load.curves > 0 || load.dims > 0 ? 1 : 0;
    const SummaryStyle style{load.verbose, timing, get_acad_version()};
    progress_print(load_summary_text(built == 1, totals, style));
    progress_print(kCloseProgress);
    report_off_plane_objects();
    const std::int32_t supported = count_loaded_kinds();
    // Entities may have been accepted without any being of a supported kind. Three curves with a
    // supported count of 0 print the message and turn the result to 0, which also skips the block
    // below.
    if (built == 1 && supported == 0) {
        print_text(message_text(kNothingLoadedMessage) + "\n");
        built = 0;
    }
    if (built == 1) {
        // Lowered before the comparison and the saving, so that both work at the lower tolerance;
        // load_drawing sets it again for the paths that do not get here.
        geometry_tolerances().geometry_tolerance = geometry_tolerances().lo_length;
        // Must come before the saving: it compares with the geometry as read, and saving first
        // would put the current geometry in its place and hide the changes.
        find_changed_geometry();
        save_all_geometry(1);
        // Asks gate 1226 a second time, after row 28, so a break during the summary or the
        // comparison still prevents the finish.
        if (load.dims > 0 && check_step_break(kDimensionFinishGate) == 0) dimension().finish_dimension_load();
    }
    close_timing_trace(timing);
    return built;
}

}  // namespace

LoadPipelineState& load_pipeline_state() {
    static LoadPipelineState state;
    return state;
}

void reset_load_pipeline() { load_pipeline_state() = LoadPipelineState{}; }

// Clears what an earlier load left behind, runs the load if there is a selection, and then does
// the closing work that every path shares.
std::int32_t load_drawing(std::int32_t mode) {
    clear_ads_totals();
    pending().reset_off_plane_vertex_count();
    LoadRun load;
    load.mode = mode;
    load.verbose = verbose_level();
    // The count goes into the summary totals, so it has to start from 0 for each load.
    change_marking_state().changed_count = 0;
    // A break left over from an earlier load would otherwise close every gate of this one.
    reset_user_break();
    // Empties the line table before the origin pass of row 3 fills it; otherwise lines from an
    // earlier load would stay in it.
    dimension().clear_line_segments();

    // Any answer but 1 skips the whole run and gives 0, the same result as a load that built
    // nothing.
    const std::int32_t built = command().take_selection(mode) == 1 ? run_load(load) : 0;

    // Every path, a refused selection too, ends with the lower tolerance.
    geometry_tolerances().geometry_tolerance = geometry_tolerances().lo_length;
    // Only tells the user: the result is left as it is, so a load that ran short of memory can
    // still return 1.
    if (mem_failed() == 1) {
        ADS_tools_bell();
        print_text("\n");
        print_text(message_text(kMemoryShort) + " \n");
        print_text(message_text(kSelectLess) + " ");
    }
    // A run that reached its summary has already sent this; here it also covers a break and a
    // refused selection.
    progress_print(kCloseProgress);
    return built;
}

}  // namespace kv
