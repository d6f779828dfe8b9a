// The load pipeline: its tables hold the steps of the load in their fixed
// order, numbered, named and gated once each; on a tiny drawing, which rows
// run for a selection of geometry only, of dimensions only and for a utility
// command, the order of the reads and their line-load modes, a user break
// during the dimension read, the progress text of a reload, the totals of
// the counted steps in the summary, what a load leaves behind, and the
// part drawings of the shared corpus loaded whole.
#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "annotations/notes/leaders.h"
#include "annotations/notes/multiline_text.h"
#include "annotations/notes/tolerance_frames.h"
#include "commands/loading/entity_loading.h"
#include "commands/loading/model_loading.h"
#include "commands/loading/not_to_scale_marks.h"
#include "constraints/blocks/block_relations.h"
#include "constraints/drill_points/drill_points.h"
#include "constraints/driver/dimension_constraints.h"
#include "constraints/features/slider_crank.h"
#include "constraints/origins/origin_angles.h"
#include "dimensions/alignment/linear_alignment.h"
#include "dimensions/load/dimension_geometry.h"
#include "dimensions/load/dimension_load_stage.h"
#include "dimensions/load/dimension_load_steps.h"
#include "drawing/breaks/break_lines.h"
#include "drawing/centre_marks/centre_marks.h"
#include "drawing/complete/geometry_completion.h"
#include "drawing/ends/curve_end_points.h"
#include "drawing/origin/origin_line_planes.h"
#include "drawing/origin_lines/origin_lines.h"
#include "drawing/point_surfaces/point_surfaces.h"
#include "drawing/redundant/redundant_geometry.h"
#include "foundation/core/memory.h"
#include "foundation/core/run_flags.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/units/units.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/plane_chains.h"
#include "model/value_tables.h"
#include "tests/commands/loading/pipeline_fixture.h"

namespace kv::test {
namespace {

std::vector<kvtest::Groups> part() {
    return {kvtest::line("", "0", 0, 0, 10, 0),
            kvtest::line("", "0", 0, 0, 3, 4),
            kvtest::circle("", "0", 5, 5, 2),
            {{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "4"}, {50, "0"}, {51, "90"}}};
}

// The first record of a line read (the fake selection keeps the records
// that a pass refused); 0 when none.
std::int32_t first_line_record() {
    for (std::int32_t i = 1; i <= entity_count(); ++i)
        if (entity_record(i)->kind == EntityKind::LINE) return i;
    return 0;
}

// The steps of the rows that only a selection with curves runs, and of
// those that only a selection with dimensions runs.
const char* const kCurveRows[] = {"constrain_arcs_to_break_lines",  "complete_geometry",    "associate_center_marks",
                                  "generate_dimension_constraints", "add_angles_to_points", "constrain_inserts"};
const char* const kDimensionRows[] = {"process_dimensions", "constrain_dimension_geometry", "add_bottom_planes_step",
                                      "reset_planes"};
// Rows every model command runs, with or without curves or dimensions.
const char* const kCommonRows[] = {"remove_redundant_geometry", "prepare_points",         "reset_dimension_directions",
                                   "add_planes_to_points",      "find_drill_points",      "constrain_origins 1",
                                   "constrain_origins 2",       "clone_all_dimensions",   "reorder_point_surfaces",
                                   "constrain_origin_lines",    "constrain_leaders",      "constrain_mtext",
                                   "count_tolerances",          "align_linear_dimensions"};

// The load's step tables walked as they stand: rows numbered 1 to 33 in
// order (rows 1 to 6 every load runs, 7 to 33 only a model command's), each
// naming its step once (the origin passes twice, under one gate), no two
// steps behind one gate; the condition of each row is the one its group
// of the load runs it under, and the rows whose result counts as
// constraints are the counted steps of the recording tables.
TEST(LoadStepTable, RowsAreNumberedNamedGatedAndCountedAsTheLoadRunsThem) {
    using enum When;
    ASSERT_EQ(load_read_steps().size(), kReadRows) << "the recording read table keeps a row per step";
    ASSERT_EQ(load_model_steps().size(), kModelRows) << "the recording model table has a step per row";
    std::vector<LoadStep> rows(load_read_steps().begin(), load_read_steps().end());
    rows.insert(rows.end(), load_model_steps().begin(), load_model_steps().end());

    const auto in = [](std::span<const char* const> group, const std::string& name) {
        return std::ranges::find(group, name) != group.end();
    };
    std::map<std::string, const LoadStep*> by_name;
    std::set<std::string> noted;
    std::map<int, std::string> gates;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LoadStep& row = rows[i];
        SCOPED_TRACE(row.row);
        ASSERT_NE(row.name, nullptr);
        const std::string name = row.name;
        EXPECT_EQ(row.row, static_cast<int>(i) + 1) << name;
        EXPECT_NE(row.run, nullptr) << name;
        if (row.label != nullptr) {
            EXPECT_STRNE(row.label, "") << name;
        }

        EXPECT_TRUE(noted.insert(noted_name(row)).second) << name << " is noted twice";
        const auto [first, fresh] = by_name.emplace(name, &row);
        if (!fresh) {
            EXPECT_EQ(name, "constrain_origins") << "only the origin passes share a step";
            EXPECT_EQ(first->second->code, row.code) << name;
            EXPECT_STRNE(first->second->label, row.label) << name;
        }
        if (row.code != 0) {
            const auto [gate, free] = gates.emplace(row.code, name);
            EXPECT_TRUE(free || gate->second == name) << "gate " << row.code << ": " << gate->second << ", " << name;
        }

        const std::string noted_as = noted_name(row);
        if (in(kCurveRows, noted_as)) {
            EXPECT_EQ(row.when, curves_read) << name;
        }
        if (in(kDimensionRows, noted_as)) {
            EXPECT_EQ(row.when, dims_read) << name;
        }
        if (in(kCommonRows, noted_as)) {
            EXPECT_TRUE(row.when == always || row.when == release_13) << name;
        }
        if (i >= kReadRows) {
            EXPECT_EQ(row.adds == Adds::constraints, answer_of(noted_as) > 0) << name;
        }
    }
    // The read rows count what they read.
    EXPECT_EQ(rows[3].adds, Adds::dims);
    EXPECT_EQ(rows[5].adds, Adds::curves);
}

TEST_F(LoadPipelineTest, GeometryOnlySkipsTheDimensionRows) {
    open(part());
    ASSERT_EQ(load(), 1);
    const LoadLog& log = load_log();
    for (const char* row : kCurveRows) EXPECT_TRUE(log.called(row)) << row;
    for (const char* row : kCommonRows) EXPECT_TRUE(log.called(row)) << row;
    for (const char* row : kDimensionRows) EXPECT_FALSE(log.called(row)) << row;
    // Four curves read, and the counted steps' constraints: 1 + 100 + 10 +
    // 20 + 1000 + 30 + 40 + 50 + 10000.
    set_kverror_level(1);
    printed_.clear();
    load_log().calls.clear();
    ASSERT_EQ(load(), 1);
    EXPECT_NE(printed_.find("loaded 0 dims, 4 curves, 11251 constraints.("), std::string::npos) << printed_;
}

TEST_F(LoadPipelineTest, DimensionsOnlySkipTheCurveRows) {
    open({});
    load_log().dimensions = 2;
    ASSERT_EQ(load(), 1) << "dimensions alone build a model";
    const LoadLog& log = load_log();
    for (const char* row : kCurveRows) EXPECT_FALSE(log.called(row)) << row;
    for (const char* row : kCommonRows) EXPECT_TRUE(log.called(row)) << row;
    for (const char* row : kDimensionRows) EXPECT_TRUE(log.called(row)) << row;
}

TEST_F(LoadPipelineTest, ReadsGoKindByKindWithTheLineModeOfEachPass) {
    // kind/mode: the origin pass, dimensions, circles, arcs, ellipses,
    // polylines, the axis and the other line passes, inserts, leaders,
    // multiline text and tolerance frames. Release 12 has no construction
    // lines or rays, nor the leader, text and tolerance constraints.
    const std::vector<std::string> r14 = {"6/3",  "2/0", "5/0",  "4/0",  "19/0", "7/0",  "22/0", "6/1", "20/1",
                                          "21/1", "6/2", "20/2", "21/2", "11/0", "16/0", "17/0", "18/0"};
    const std::vector<std::string> r12 = {"6/3", "2/0", "5/0",  "4/0",  "19/0", "7/0", "22/0",
                                          "6/1", "6/2", "11/0", "16/0", "17/0", "18/0"};
    struct Case {
        std::int32_t release;
        const std::vector<std::string>* reads;
        bool release_13_rows;
    };
    for (const Case& c : {Case{14, &r14, true}, Case{13, &r14, true}, Case{12, &r12, false}}) {
        SCOPED_TRACE(c.release);
        TearDown();
        SetUp();
        open(part(), c.release);
        ASSERT_EQ(load(), 1);
        EXPECT_EQ(load_log().reads, *c.reads);
        EXPECT_EQ(line_loader_state().mode, LineLoadMode::ALL_LINES) << "the mode goes back after the passes";
        for (const char* row : {"constrain_leaders", "constrain_mtext", "count_tolerances"})
            EXPECT_EQ(load_log().called(row), c.release_13_rows) << row;
    }
}

TEST_F(LoadPipelineTest, AUtilityCommandStopsAfterTheReadersButStillMarksMovedGeometry) {
    open(part());
    load_log().utility = 1;
    // A reader that leaves the first line moved off the geometry as read.
    load_log().after_read = [](EntityKind kind) {
        if (kind != EntityKind::LINE || line_loader_state().mode != LineLoadMode::OTHER_LINES) return;
        ObjectRef line = entity_record(first_line_record())->object;
        const LineValue moved{Vec3{0, 1, 0}, Vec3{10, 0, 0}};
        set_line(&line, &moved);
    };
    // The origin lines of an earlier load are cleared before the readers.
    add_line_segment(Vec3{9, 9, 0}, Vec3{1, 0, 0});
    ASSERT_EQ(load(), 1);
    const LoadLog& log = load_log();
    for (std::int32_t i = 1; i <= origin_line_count(); ++i)
        EXPECT_FALSE(origin_line(i)->point.x == 9.0 && origin_line(i)->point.y == 9.0) << "the earlier row is gone";
    EXPECT_EQ(log.calls, std::vector<std::string>{}) << "no row after the readers ran";
    EXPECT_EQ(log.reads.back(), "18/0") << "every read ran";
    EXPECT_NE(printed_.find("loaded, "), std::string::npos) << "the summary is printed: " << printed_;
    const EntityRecord& moved = *entity_record(first_line_record());
    EXPECT_EQ(moved.changed, 1);
    EXPECT_EQ(is_change_marked(moved.object), 1);
}

TEST_F(LoadPipelineTest, ABreakDuringTheDimensionReadSkipsEveryLaterGatedStep) {
    open(part());
    load_log().dimensions = 1;
    load_log().break_after_kind = EntityKind::DIMENSION;
    set_option(43, 1);
    set_option(39, 1);
    EXPECT_EQ(load(), 0);
    const LoadLog& log = load_log();
    EXPECT_EQ(log.reads, (std::vector<std::string>{"6/3", "2/0"})) << "no geometry is read after the break";
    // Only the rows without a gate still run.
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"recognize_slider_crank", "mark_not_to_dimension", "align_linear_dimensions"}));
    EXPECT_EQ(get_counter(43), 3);
    EXPECT_NE(printed_.find("*Cancel*"), std::string::npos) << printed_;
    EXPECT_EQ(printed_.find("loaded"), std::string::npos) << "no summary: " << printed_;
    EXPECT_EQ(printed_.find("No objects loaded."), std::string::npos) << printed_;
    EXPECT_EQ(geometry_tolerances().geometry_tolerance, geometry_tolerances().lo_length);
}

TEST_F(LoadPipelineTest, TheProgressTextNamesAReload) {
    open(part(), 13);  // release 13 prints each progress text as it comes
    ASSERT_EQ(load(kReloadForOrigin), 1);
    EXPECT_EQ(printed_.rfind("\nReload", 0), 0u) << printed_;
    printed_.clear();
    ASSERT_EQ(load(kLoadForDimensions), 1);
    EXPECT_EQ(printed_.rfind("Load.", 0), 0u) << "each gate adds a dot: " << printed_;
}

TEST_F(LoadPipelineTest, NoSelectionRunsNoStep) {
    open(part());
    load_log().selection = 0;
    EXPECT_EQ(load(), 0);
    EXPECT_TRUE(load_log().reads.empty());
    EXPECT_EQ(entity_count(), 0);
    EXPECT_EQ(printed_, "");
}

TEST_F(LoadPipelineTest, NothingSelectedOfAKnownKindIsNoModel) {
    open(part(), 12);
    load_log().selected.clear();
    EXPECT_EQ(load(), 0);
    EXPECT_NE(printed_.find("No objects loaded."), std::string::npos) << printed_;
    EXPECT_FALSE(load_log().called("generate_dimension_constraints"));
}

TEST_F(LoadPipelineTest, OnlyDeletedRecordsPrintNoObjectsOnALineOfItsOwn) {
    // Every circle degenerate: read, marked for deletion, nothing to model.
    open({kvtest::circle("", "0", 5, 5, 1e-9), kvtest::circle("", "0", 6, 5, 1e-9)}, 12);
    EXPECT_EQ(load(), 0);
    EXPECT_NE(printed_.find("loaded, "), std::string::npos) << "the summary comes first: " << printed_;
    EXPECT_NE(printed_.find("<2> objects too small will be deleted. \n"), std::string::npos) << printed_;
    EXPECT_NE(printed_.find("No objects loaded.\n"), std::string::npos) << printed_;
}

TEST_F(LoadPipelineTest, ALoadLeavesTheModelReadyForTheValueChanges) {
    open(part());
    ASSERT_EQ(units_state().decimal_precision, 6);
    double tolerance_during = 0.0;
    load_log().complete = [&tolerance_during] {
        tolerance_during = geometry_tolerances().geometry_tolerance;
        // The completion moves the first line a little.
        ObjectRef line = entity_record(first_line_record())->object;
        const LineValue moved{Vec3{0, 0.5, 0}, Vec3{10, 0, 0}};
        set_line(&line, &moved);
    };
    active_tolerances().up_length = 1e-3;
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(units_state().decimal_precision, 8) << "values keep eight decimals";
    EXPECT_EQ(tolerance_during, 1e-3) << "the steps compare with the upper tolerance";
    EXPECT_EQ(geometry_tolerances().geometry_tolerance, geometry_tolerances().lo_length);

    // The moved line is to be written back, and its new place is now the
    // saved geometry.
    const std::int32_t index = first_line_record();
    const EntityRecord& moved = *entity_record(index);
    EXPECT_EQ(moved.changed, 1);
    ObjectRef line = moved.object;
    LineValue saved{};
    ASSERT_EQ(get_saved_line(&line, &saved), 1);
    EXPECT_EQ(saved.point.y, 0.5);
    for (std::int32_t i = 1; i <= entity_count(); ++i)
        if (i != index) {
            EXPECT_EQ(entity_record(i)->changed, 0) << i;
        }

    // The UCS XY plane is the drawing layer's answer to the model.
    const ObjectRef xy = drawing_services().ucs_xy_plane();
    EXPECT_EQ(object_type(xy), ModelType::PLANE);
    EXPECT_EQ(load_pipeline_state().ucs_xy_plane_value.direction.z, 1.0);
}

TEST_F(LoadPipelineTest, CorpusPartsAreLoadedWhole) {
    struct Case {
        const char* file;
        const char* summary;
    };
    const Case cases[] = {
        {"qcad_example01_turned_part.dxf", "loaded 0 dims, 52 curves, 186 constraints.("},
        {"qcad_flange.dxf", "loaded 0 dims, 211 curves, 351 constraints.("},
        {"skydxf_issue42_param_part_r12.dxf", "loaded 0 dims, 23 curves, 39 constraints.("},
        {"openscad_example009_fan_dims.dxf", "loaded 0 dims, 61 curves, 128 constraints.("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TearDown();
        SetUp();
        const std::string text = kvtest::read_text(std::string(KV_SHARED_DIR) + "/corpus/" + c.file);
        if (text.empty()) GTEST_SKIP() << "no corpus";
        open_text(text);
        load_log().selected.insert(EntityKind::ELLIPSE);
        // The equal sizes the clone step links and every relation the
        // dimension-constraint steps make are counted.
        real_model_rows() = true;
        set_kverror_level(1);
        ASSERT_EQ(load(), 1);
        EXPECT_NE(printed_.find(c.summary), std::string::npos) << printed_;
        EXPECT_EQ(geometry_tolerances().geometry_tolerance, geometry_tolerances().lo_length);
    }
}

TEST_F(LoadPipelineTest, AMemoryShortageIsReportedAtTheEnd) {
    open(part(), 13);
    // The heap runs dry while the ellipses are read.
    load_log().after_read = [](EntityKind kind) {
        if (kind == EntityKind::ELLIPSE) mem_set_failure(1);
    };
    EXPECT_EQ(load(), 0) << "a shortage stops the gated steps as a break does";
    EXPECT_NE(printed_.find("\nInsufficient memory to complete editing: \nTry selecting smaller area of objects. "),
              std::string::npos)
        << printed_;
}

}  // namespace
}  // namespace kv::test
