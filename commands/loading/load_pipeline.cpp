// The load pipeline: the steps before the table, the step tables, and the
// summary and changed-geometry pass after them. It lives in the command
// layer because its steps call every layer below.
#include "commands/loading/load_pipeline.h"

#include <string>

#include "annotations/notes/leaders.h"
#include "annotations/notes/multiline_text.h"
#include "annotations/notes/tolerance_frames.h"
#include "commands/flags/command_layer_state.h"
#include "commands/loading/entity_loading.h"
#include "commands/loading/model_loading.h"
#include "commands/loading/not_to_scale_marks.h"
#include "commands/selection/selection.h"
#include "constraints/blocks/block_relations.h"
#include "constraints/drill_points/drill_points.h"
#include "constraints/driver/dimension_constraints.h"
#include "constraints/features/slider_crank.h"
#include "constraints/origins/origin_angles.h"
#include "dimensions/alignment/linear_alignment.h"
#include "dimensions/load/dimension_geometry.h"
#include "dimensions/load/dimension_load_stage.h"
#include "dimensions/load/dimension_load_steps.h"
#include "dimensions/readers/dimension_reader.h"
#include "drawing/breaks/break_lines.h"
#include "drawing/centre_marks/centre_marks.h"
#include "drawing/complete/geometry_completion.h"
#include "drawing/ends/curve_end_points.h"
#include "drawing/origin/origin_line_planes.h"
#include "drawing/origin/part_origin.h"
#include "drawing/origin_lines/origin_lines.h"
#include "drawing/pipeline/changed_geometry.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "drawing/readers/arc_reader.h"
#include "drawing/readers/insert_reader.h"
#include "drawing/redundant/redundant_geometry.h"
#include "drawing/write/polyline_reader.h"
#include "foundation/core/console_output.h"
#include "foundation/core/memory.h"
#include "foundation/core/run_flags.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/ucs_frame.h"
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
// Given to timing_trace_counts as a pair around a load, and only when timing is 1.
constexpr int kQuietTimerOn = 2;
constexpr int kQuietTimerOff = -2;

// The constraint options that run the slider-crank recognition and the
// not-to-dimension marks; their counters take what those found.
constexpr int kSliderCrankOption = 43;
constexpr int kNotToDimOption = 39;

// Numbers for message_text: the first two announce a load or, for a negative mode, a reload; the
// last two are printed when memory ran out.
constexpr int kLoadText = 26;
constexpr int kReloadText = 27;
constexpr int kMemoryShort = 30;
constexpr int kSelectLess = 31;

// Sent through progress_print like ordinary message text. A load that is broken off gets its
// closing text from load_drawing, not from run_load.
constexpr const char* kOpenProgress = "init_heart_beat";
constexpr const char* kCloseProgress = "close_heart_beat";

using enum When;
using enum Adds;

// clang-format off
constexpr LoadStep kReadSteps[] = {
//   #   code  name                  runs                                         condition  adds to  label after
    {1,  1201, "start_model",        start_model,                                 always,    nothing, nullptr},
    {2,  1202, "start_origin",       start_origin,                                always,    nothing, "Start loading entities"},
    {3,  0,    "read_origin_lines",  read_origin_lines<load_entities_of_kind>,    always,    nothing, "Loaded origin lines "},
    {4,  1203, "read_dimensions",    read_dimensions<load_entities_of_kind>,      always,    dims,    nullptr},
    {5,  1204, "process_dimensions", step<process_dimensions>,                    dims_read, nothing, "Loaded dimensions "},
    {6,  1205, "read_geometry",      read_geometry<load_entities_of_kind>,        always,    curves,  "Loaded leader, mtext and tol "},
};

// The rows run in array order, not in the order of their codes: 1216 stands in row 19, after 1219,
// and 1230 gates both row 21 and row 23, on either side of the redimensioning to the part origin.
// No row here adds to dims or curves, so dims_read and curves_read test what the read table
// counted. Rows 20, 32 and 33 have code 0 and therefore still run after a user break.
constexpr LoadStep kModelSteps[] = {
//   #   code  name                              runs                                                              condition    adds to      label after
    {7,  1206, "remove_redundant_geometry",      step<remove_redundant_geometry>,                                  always,      nothing,     "Removed redundant geometry "},
    {8,  1207, "add_points_to_curves",           step<add_points_to_curves>,                                       curves_read, nothing,     "Added points to curves."},
    {9,  1208, "constrain_arcs_to_break_lines",  step<constrain_arcs_to_break_lines>,                              curves_read, constraints, "Constrained arcs to break lines"},
    {10, 1209, "prepare_points",                 step<prepare_points>,                                             always,      nothing,     nullptr},
    {11, 1211, "complete_geometry",              step<complete_geometry>,                                          curves_read, nothing,     "Constrain all geometry"},
    {12, 1212, "reset_dimension_directions",     step<reset_dimension_directions>,                                 always,      nothing,     "Reset dimension directions"},
    {13, 1213, "associate_center_marks",         step<associate_center_marks>,                                     curves_read, nothing,     "Associate center marks with cylinders"},
    {14, 1214, "constrain_dimension_geometry",   step<constrain_dimension_geometry>,                               dims_read,   nothing,     "Geometry constrainted "},
    {15, 1215, "generate_dimension_constraints", announced<kConstraintsMessage, generate_dimension_constraints>,    curves_read, constraints, "Loaded dimtan constraints "},
    {16, 1217, "add_angles_to_points",           step<add_angles_to_points>,                                       curves_read, nothing,     "Add angles to points "},
    {17, 1218, "add_planes_to_points",           step<add_planes_to_points>,                                       always,      nothing,     "Add planes to points"},
    {18, 1219, "find_drill_points",              step<find_drill_points>,                                          always,      constraints, "Drill points"},
    {19, 1216, "constrain_inserts",              step<constrain_inserts>,                                          curves_read, constraints, "Constrained inserts"},
    {20, 0,    "recognize_slider_crank",         option_counted<kSliderCrankOption, recognize_slider_crank>,       always,      nothing,     "Slider crank."},
    {21, 1230, "constrain_origins",              step<constrain_origins, 1>,                                       always,      nothing,     "Constrained origins 1."},
    {22, 1220, "redimension_to_part_origin",     step<redimension_to_part_origin>,                                 always,      nothing,     "Redimensioned to part origin"},
    {23, 1230, "constrain_origins",              step<constrain_origins, 2>,                                       always,      nothing,     "Constrained origins 2."},
    {24, 1221, "clone_all_dimensions",           step<clone_all_dimensions>,                                       always,      constraints, "Clone all dimensions"},
    {25, 1222, "add_bottom_planes_step",         step<add_bottom_planes_step>,                                     dims_read,   nothing,     "Add bottom planes to dimensions"},
    {26, 1223, "reset_planes",                   step<reset_planes>,                                               dims_read,   nothing,     "Reset planes"},
    {27, 1224, "reorder_point_surfaces",         step<reorder_point_surfaces>,                                     always,      nothing,     "Reorder point surfaces"},
    {28, 1226, "constrain_origin_lines",         step<constrain_origin_lines>,                                     always,      constraints, "Constrain origin lines"},
    {29, 1227, "constrain_leaders",              step<constrain_leaders>,                                          release_13,  constraints, nullptr},
    {30, 1228, "constrain_mtext",                step<constrain_mtext>,                                            release_13,  constraints, nullptr},
    {31, 1229, "count_tolerances",               step<count_tolerances>,                                           release_13,  constraints, "Constrained leader, mtext & tol objects"},
    {32, 0,    "mark_not_to_dimension",          mark_not_to_dimension,                                            always,      nothing,     nullptr},
    {33, 0,    "align_linear_dimensions",        step<align_linear_dimensions>,                                    always,      nothing,     "Loaded all constraints "},
};
// clang-format on

bool holds(When when, const LoadRun& load) {
    switch (when) {
        case When::always: return true;
        // The totals are the running ones, so a row sees what earlier rows of the same load added:
        // row 5 depends on the count that row 4 has just stored.
        case When::dims_read: return load.dims > 0;
        case When::curves_read: return load.curves > 0;
        case When::release_13: return get_acad_version() >= 13;
    }
    return true;
}

// A row marked nothing has its result dropped here, whatever it returns; prepare_points, for
// example, returns a number of points that enters no total. If read_geometry returns 7, curves
// goes from 0 to 7 and the curves_read rows open.
void add(Adds adds, LoadRun& load, std::int32_t n) {
    switch (adds) {
        case Adds::nothing: break;
        case Adds::dims: load.dims += n; break;
        case Adds::curves: load.curves += n; break;
        case Adds::constraints: load.constraints += n; break;
    }
}

// The counterpart of the toggle at the start of run_load. Each way out of run_load after that
// toggle has to call this once, or the trace stays switched over for the next load. The timing
// value is the one read at the start, so the counts are switched off exactly when they were
// switched on.
void close_timing_trace(std::int32_t timing) {
    timing_trace_event("Load done ");
    if (timing == 1) timing_trace_counts(kQuietTimerOff);
    timing_trace_toggle();
}

// Verbose from level 1 upwards and also at -2; levels 0, -1 and -3 are quiet.
bool verbose_level() {
    const std::int32_t level = kverror_level();
    return level >= 1 || level == -2;
}

std::int32_t run_load(LoadRun& load, LoadTables tables) {
    progress_print(kOpenProgress);
    add_to_counter(kAllCounters, 0);
    option_timer(kAllTimers, 0);
    option_timer(kStartLoadTimer, 0);
    // Read once and kept, so that the start, the summary and the closing of the trace all follow
    // the same value.
    const std::int32_t timing = timing_enabled();
    // With timing on, the counts are set before the trace is toggled and no start event is
    // written; otherwise the trace is toggled first, so that the start event falls after the
    // toggle.
    if (timing == 1) {
        timing_trace_counts(kQuietTimerOn);
        timing_trace_toggle();
    } else {
        timing_trace_toggle();
        timing_trace_event("Start load autocad ");
    }
    // Only a negative mode, such as kReloadForOrigin, gives the reload text, and it begins on a
    // new line.
    progress_print(load.mode < 0 ? "\n" + message_text(kReloadText) : message_text(kLoadText));

    run_steps(tables.read, load);
    // A utility command stops after the read table, so its constraint total stays 0 while dims and
    // curves hold what was read.
    if (is_utility_command() != 1) run_steps(tables.model, load);

    // Stopped before the elapsed time is taken into the totals, so the summary and the
    // changed-geometry pass are not part of the reported time.
    option_timer(kStopLoadTimer, 0);
    LoadTotals totals{load.dims, load.curves, load.constraints, option_elapsed(kWholeLoad),
                      change_marking_state().changed_count};
    // A load the user broke off ends here without summary or changed-geometry pass and counts as
    // not built, however much was read. The trace still has to be closed on this path.
    if (check_step_break(kLoadDoneGate) == 1) {
        close_timing_trace(timing);
        return 0;
    }
    // Constraints alone do not make a model: 0 dimensions, 0 curves and 5 constraints give 0.
    std::int32_t built = load.curves > 0 || load.dims > 0 ? 1 : 0;
    const SummaryStyle style{load.verbose, timing, get_acad_version()};
    progress_print(load_summary_text(built == 1, totals, style));
    progress_print(kCloseProgress);
    report_off_plane_objects();
    const std::int32_t supported = count_loaded_kinds();
    // The summary above is already printed with built as it was. If, say, 3 curves were read but
    // no record is of a supported kind, built drops to 0 here, which skips the block below and
    // makes the load answer 0.
    if (built == 1 && supported == 0) {
        print_text(message_text(kNothingLoadedMessage) + "\n");
        built = 0;
    }
    if (built == 1) {
        // The changed-geometry pass and the calls after it work with the lower length tolerance,
        // whatever value the steps left in force. load_drawing sets it again for the paths that do
        // not come through here.
        geometry_tolerances().geometry_tolerance = geometry_tolerances().lo_length;
        find_changed_geometry();
        save_all_geometry(1);
        // Needs dimensions and an open gate. The code is the one that row 28 uses, so a break at
        // either place is asked for under the same number.
        if (load.dims > 0 && check_step_break(kDimensionFinishGate) == 0) finish_dimension_load();
    }
    close_timing_trace(timing);
    return built;
}

}  // namespace

// Runs as row 1, before any reader, so that the entities read later go into a freshly initialised
// model. It returns 0 because its row adds to no total.
std::int32_t start_model(LoadRun&) {
    init_load_model();
    reset_arc_count();
    return 0;
}

// The part origin is loaded before the frame objects are made. The plane returned by
// make_ucs_frame_objects is kept in the pipeline state together with its value, and the same
// reference then sets the origin frame, so the three calls after the first have to stay in this
// order.
std::int32_t start_origin(LoadRun&) {
    load_part_origin();
    LoadPipelineState& state = load_pipeline_state();
    state.ucs_xy_plane = make_ucs_frame_objects();
    get_plane(&state.ucs_xy_plane, &state.ucs_xy_plane_value);
    set_origin_frame(state.ucs_xy_plane);
    return 0;
}

// The marks are counted from the records afterwards, not from the two marking calls, so an entity
// that both would mark counts once and one marked before this step counts too. The count goes to
// the option's counter and never to the load totals.
std::int32_t mark_not_to_dimension(LoadRun&) {
    std::int32_t n = 0;
    if (option_enabled(kNotToDimOption) == 1) {
        clean_set_dimensions_not_to_dim();
        timing_trace_event("Clean set dimensions not to dim");
        set_dimensions_not_to_dim();
        timing_trace_event("Dim set dimensions not to dim");
        // Entity indexes start at 1, so the last record is entity_count itself.
        for (std::int32_t i = 1; i <= entity_count(); ++i)
            if ((entity_record(i)->flags & ENTITY_NOT_TO_DIMENSION) != 0) ++n;
    }
    // Reached with the option off as well, where it adds 0.
    add_to_counter(kNotToDimOption, n);
    return 0;
}

std::span<const LoadStep> load_read_steps() { return kReadSteps; }
std::span<const LoadStep> load_model_steps() { return kModelSteps; }

void run_steps(std::span<const LoadStep> steps, LoadRun& load) {
    for (const LoadStep& step : steps) {
        // The gate is asked before the condition, even for a row whose condition then fails. Code
        // 0 skips the question altogether.
        const bool open = step.code == 0 || check_step_break(step.code) == 0;
        // The step runs before its result is added, so inside the step the load still shows the
        // totals of the earlier rows.
        if (open && holds(step.when, load)) add(step.adds, load, step.run(load));
        // A label in the trace does not prove that the step ran: "Loaded dimensions " is written
        // even when no dimension was read.
        if (step.label != nullptr) timing_trace_event(step.label);
    }
}

std::int32_t load_drawing(std::int32_t mode) { return load_drawing(mode, LoadTables{kReadSteps, kModelSteps}); }

// Everything that counts per load is reset before the selection is taken, so a refused selection
// does not leave the numbers of the previous load standing.
std::int32_t load_drawing(std::int32_t mode, LoadTables tables) {
    clear_ads_totals();
    reset_off_plane_vertex_count();
    LoadRun load;
    load.mode = mode;
    load.verbose = verbose_level();
    // Zeroed here because run_load copies this count into the totals for the summary.
    change_marking_state().changed_count = 0;
    reset_user_break();
    clear_line_segments();
    reset_dimension_read_counts();
    reset_insert_reader_state();

    // Any answer but 1 from take_selection skips run_load entirely: no timers, no load message and
    // no trace, and the result is 0.
    const std::int32_t built = take_selection(mode) == 1 ? run_load(load, tables) : 0;

    // Every path, a refused selection too, ends with the lower tolerance.
    geometry_tolerances().geometry_tolerance = geometry_tolerances().lo_length;
    // Running out of memory only adds a bell and two messages; the result stays what run_load
    // returned.
    if (mem_failed() == 1) {
        ADS_tools_bell();
        print_text("\n");
        print_text(message_text(kMemoryShort) + " \n");
        print_text(message_text(kSelectLess) + " ");
    }
    progress_print(kCloseProgress);
    return built;
}

}  // namespace kv
