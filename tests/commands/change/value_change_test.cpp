// The value change on small parts loaded by the module's own load (a
// KVDATABASE command run in the in-process host, the test's work done where
// the command shows its model): a plate's width changed through the value
// prompt, a fillet asked to grow past its lines replaced by the closest good
// value, the history with undo, redo and its listing, rows chosen by their
// letters, locked lines, the history freed after undoing every step, and
// the regeneration with a value clearing what an earlier pass warned of.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads.h"
#include "commands/change/change_history.h"
#include "commands/change/value_change.h"
#include "commands/change/value_limit.h"
#include "commands/change/value_prompt.h"
#include "commands/changes/changed_entities.h"
#include "commands/flags/command_layer_state.h"
#include "commands/loading/entity_loading.h"
#include "commands/module/database_command.h"
#include "commands/module_setup.h"
#include "commands/pick/pick_candidates.h"
#include "foundation/core/console_output.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/host_release.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/db/database.h"
#include "host/files/path_map.h"
#include "host/session/session.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/foundation/module_home.h"
#include "tests/support/host/lisp_session.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

using kvtest::dimension;
using kvtest::item_of;
using kvtest::records_of;
using kvtest::transcript_text;
using kvtest::value_of;

// A drawing with a LOCKED layer (flag 4) besides layer 0.
std::string part_drawing(const std::vector<kvtest::Groups>& entities) {
    return kvtest::drawing_with_layer({{2, "LOCKED"}, {70, "4"}, {62, "7"}, {6, "CONTINUOUS"}}, entities);
}

// A plate of 50 by 30, its left and bottom edges at 0; the width measured
// along the bottom, the height up the right side. The layer of each edge is
// of the bottom and the right edge is given.
std::vector<kvtest::Groups> plate(const char* bottom_layer = "0", const char* right_layer = "0") {
    return {kvtest::line("", bottom_layer, 0, 0, 50, 0),
            kvtest::line("", right_layer, 50, 0, 50, 30),
            kvtest::line("", "0", 50, 30, 0, 30),
            kvtest::line("", "0", 0, 30, 0, 0),
            dimension(32, {{10, {50, -10}}, {11, {25, -10}}, {13, {0, 0}}, {14, {50, 0}}}, {{50, "0"}}),
            dimension(32, {{10, {60, 30}}, {11, {60, 15}}, {13, {50, 0}}, {14, {50, 30}}}, {{50, "90"}})};
}

// The part breaks (a solver warning) once a plane normal to x lies farther
// than 66.66 from the origin: the evaluator of planes answers as the
// module's does and then records the warning, as a construction that cannot
// be built would.
PlaneValue (*g_module_plane)(ObjectRef) = nullptr;
PlaneValue plane_that_breaks_past_66_66(ObjectRef ref) {
    const PlaneValue p = g_module_plane(ref);
    const double offset = vec_dot(p.point, p.direction);
    if (std::fabs(p.direction.x) > 0.9 && std::fabs(offset) > 66.66 + 1e-9) record_warning(3, ref, 0.0);
    return p;
}

LineValue line_of(std::int32_t index) { return eval_line(entity_record(index)->object); }

// The x of a vertical line, the y of a horizontal one.
double x_of(std::int32_t index) { return line_of(index).point.x; }
double y_of(std::int32_t index) { return line_of(index).point.y; }

class ValueChangeTest : public kvtest::LoadedPartTest {
protected:
    void run(const std::vector<kvtest::Groups>& entities, std::vector<std::string> answers,
             const std::function<void()>& body) {
        run_drawing(part_drawing(entities), std::move(answers), body);
    }
};

// The width typed as 70: the right side moves to x = 70, the left side stays
// at 0, the height keeps 30, and the width's item holds 70; the lines that
// moved and the dimension are on the change list.
TEST_F(ValueChangeTest, APlatesWidthMovesTheFarSideOnly) {
    run(plate(), {"70", ""}, [] {
        const auto lines = records_of(EntityKind::LINE);
        const auto dims = records_of(EntityKind::DIMENSION);
        ASSERT_EQ(lines.size(), 4u);
        ASSERT_EQ(dims.size(), 2u);
        const ObjectRef width = item_of(dims[0]);
        ASSERT_NEAR(value_of(width), 50.0, 1e-9);
        EXPECT_EQ(change_picked(width), 1);
        EXPECT_NEAR(value_of(width), 70.0, 1e-9);
        EXPECT_NEAR(x_of(lines[1]), 70.0, 1e-9) << "the far side follows";
        EXPECT_NEAR(x_of(lines[3]), 0.0, 1e-9) << "the near side stays";
        EXPECT_NEAR(y_of(lines[2]), 30.0, 1e-9);
        EXPECT_NEAR(value_of(item_of(dims[1])), 30.0, 1e-9);
        EXPECT_EQ(is_changed_entity(lines[1]), 1);
        EXPECT_EQ(is_changed_entity(dims[0]), 1);
        EXPECT_EQ(is_changed_entity(lines[3]), 0);
        EXPECT_EQ(value_change_state().last_edited_dimension.serial, width.serial);
        EXPECT_EQ(value_change_state().edit_active, 0);
        EXPECT_EQ(value_change_state().edited_item.serial, 0);
    });
    EXPECT_NE(transcript_text().find("Enter length <50.0000>: 70"), std::string::npos) << transcript_text();
}

// Esc at the prompt keeps nothing: the result is 0 and the last edited
// dimension is null.
TEST_F(ValueChangeTest, EscAtThePromptKeepsNothing) {
    run(plate(), {"70", "ESC"}, [] {
        const auto dims = records_of(EntityKind::DIMENSION);
        EXPECT_EQ(change_picked(item_of(dims[0])), 0);
        EXPECT_EQ(value_change_state().last_edited_dimension.serial, 0);
    });
}

// A width that breaks the part: the request of 100 is replaced by the
// closest good value the bisection finds at the display precision (4
// decimals): 66.66, where 66.6601 breaks. The far side follows it, the part
// regenerates without a warning, and the gap is printed.
TEST_F(ValueChangeTest, AWidthThatBreaksThePartTakesTheClosestGoodValue) {
    run(plate(), {"100", ""}, [] {
        const auto dims = records_of(EntityKind::DIMENSION);
        const ObjectRef width = item_of(dims[0]);
        ASSERT_EQ(eval_value(width).decimals, 4);
        g_module_plane = evaluators().plane;
        evaluators().plane = plane_that_breaks_past_66_66;
        const int result = change_picked(width);
        evaluators().plane = g_module_plane;
        EXPECT_EQ(result, 1);
        EXPECT_NEAR(value_of(width), 66.66, 1e-9);
        EXPECT_EQ(warning_count(), 0);
        EXPECT_NEAR(x_of(records_of(EntityKind::LINE)[1]), 66.66, 1e-9);
        EXPECT_NEAR(x_of(records_of(EntityKind::LINE)[3]), 0.0, 1e-9);
    });
    EXPECT_NE(transcript_text().find("Solver:"), std::string::npos) << transcript_text();
    EXPECT_NE(transcript_text().find("Solver:...................[+/-0.00000000]"), std::string::npos)
        << transcript_text();
    EXPECT_NE(transcript_text().find("Enter length <66.6600>: "), std::string::npos) << transcript_text();
}

// The limit search on its own: a good value next to the refused one (less
// than one unit of the last decimal apart) ends after one round, its rounded
// midpoint being the good end: the good value stays, with a gap of 0.
TEST_F(ValueChangeTest, ALimitOneDecimalAwayEndsAtOnce) {
    run(plate(), {}, [] {
        const ObjectRef width = item_of(records_of(EntityKind::DIMENSION)[0]);
        g_module_plane = evaluators().plane;
        evaluators().plane = plane_that_breaks_past_66_66;
        ValueRecord good = eval_value(width);
        good.value = good.secondary_value = 66.66;
        ValueRecord requested = good;
        requested.value = requested.secondary_value = 66.66004;
        EXPECT_EQ(find_value_limit(width, good, &requested), 1);
        EXPECT_EQ(requested.value, 66.66);
        EXPECT_EQ(warning_count(), 0);
        EXPECT_NEAR(x_of(records_of(EntityKind::LINE)[1]), 66.66, 1e-9);
        evaluators().plane = g_module_plane;
    });
    EXPECT_NE(transcript_text().find("Solver:[+/-0.00000000]"), std::string::npos) << transcript_text();
}

// Regeneration with a value reports on that value alone: a warning left
// over from an earlier pass is cleared first, so a good value leaves none
// and moves the far side, and a value that breaks the part leaves its own
// one warning, whose being the first of the pass freezes the part as saved.
TEST_F(ValueChangeTest, RegeneratingWithAValueClearsWarningsLeftOver) {
    struct Case {
        double width;
        std::int32_t warnings;
        double far_side;  // the far side's x after the pass
    };
    run(plate(), {}, [] {
        const ObjectRef width = item_of(records_of(EntityKind::DIMENSION)[0]);
        g_module_plane = evaluators().plane;
        evaluators().plane = plane_that_breaks_past_66_66;
        for (const Case c : {Case{60.0, 0, 60.0}, Case{80.0, 1, 50.0}, Case{65.0, 0, 65.0}}) {
            ValueRecord v = eval_value(width);
            v.value = v.secondary_value = c.width;
            record_warning(3, width, 0.0);
            regenerate_with(width, v);
            EXPECT_EQ(warning_count(), c.warnings) << c.width;
            EXPECT_NEAR(x_of(records_of(EntityKind::LINE)[1]), c.far_side, 1e-9) << c.width;
        }
        evaluators().plane = g_module_plane;
    });
}

// Undo inside the prompt steps back through the values given: the prompt
// shows the position, and Enter keeps the value stepped back to.
TEST_F(ValueChangeTest, UndoInThePromptStepsBackThroughTheValuesGiven) {
    run(plate(), {"70", "80", "U", ""}, [] {
        const auto dims = records_of(EntityKind::DIMENSION);
        EXPECT_EQ(change_picked(item_of(dims[0])), 1);
        EXPECT_NEAR(value_of(item_of(dims[0])), 70.0, 1e-9);
        EXPECT_NEAR(x_of(records_of(EntityKind::LINE)[1]), 70.0, 1e-9);
    });
    EXPECT_NE(transcript_text().find(" 2/3 Enter length"), std::string::npos) << transcript_text();
}

// Two changes in KVDIM, one undone: the model goes back to the first
// change only, the listing marks the values in force and lists the undone
// row below the N_UNDOS line; redo brings the second change back, and a
// further redo has nothing to reach.
TEST_F(ValueChangeTest, HistoryUndoRedoAndItsListing) {
    run(plate(), {"70", "", "40", ""}, [] {
        const auto lines = records_of(EntityKind::LINE);
        const auto dims = records_of(EntityKind::DIMENSION);
        const ObjectRef width = item_of(dims[0]);
        const ObjectRef height = item_of(dims[1]);
        EXPECT_EQ(change_in_kvdim(width), 1);
        EXPECT_EQ(change_in_kvdim(height), 1);
        EXPECT_NEAR(y_of(lines[2]), 40.0, 1e-9);
        EXPECT_NEAR(x_of(lines[1]), 70.0, 1e-9);
        const ChangeHistory& h = change_history();
        EXPECT_EQ(h.count, 2);
        EXPECT_EQ(h.undo_count, 2);

        EXPECT_EQ(step_history(-2), 1);
        EXPECT_EQ(h.count, 1);
        EXPECT_NEAR(y_of(lines[2]), 30.0, 1e-9) << "the height is undone";
        EXPECT_NEAR(x_of(lines[1]), 70.0, 1e-9) << "the width stays";
        const int d = eval_value(width).decimals;
        char expected[400];
        std::snprintf(expected, sizeof expected,
                      "Dimension Change History:\n"
                      "  1 <%d>: 1)%.*f 2>%.*f\n"
                      "-------------------- N_UNDOS 2\n"
                      "  2 (%d): 1)%.*f 2)%.*f\n",
                      width.serial, d, 50.0, d, 70.0, height.serial, d, 30.0, d, 40.0);
        EXPECT_EQ(change_history_text(), expected);

        EXPECT_EQ(step_history(2), 1);
        EXPECT_EQ(h.count, 2);
        EXPECT_NEAR(y_of(lines[2]), 40.0, 1e-9) << "the height is redone";
        EXPECT_EQ(step_history(2), 0);
        EXPECT_EQ(h.count, 2);
        pick_state().kvdim_active = 0;
    });
    EXPECT_NE(transcript_text().find("Nothing to redo: "), std::string::npos);
}

// The same dimension picked twice makes two rows; the second starts from
// the first row's last value.
TEST_F(ValueChangeTest, TheSameDimensionPickedTwice) {
    run(plate(), {"70", "", "80", ""}, [] {
        const ObjectRef width = item_of(records_of(EntityKind::DIMENSION)[0]);
        EXPECT_EQ(change_in_kvdim(width), 1);
        EXPECT_EQ(change_in_kvdim(width), 1);
        const ChangeHistory& h = change_history();
        ASSERT_EQ(h.count, 2);
        EXPECT_NEAR(h.rows[2].values[0].value, 70.0, 1e-9);
        EXPECT_NEAR(h.rows[2].values[1].value, 70.0, 1e-9);
        EXPECT_NEAR(h.rows[2].values[2].value, 80.0, 1e-9);
        EXPECT_NEAR(x_of(records_of(EntityKind::LINE)[1]), 80.0, 1e-9);
        pick_state().kvdim_active = 0;
    });
}

// After every step is undone the history is freed whole: no row is left for
// a redo to apply to the objects of the next command.
TEST_F(ValueChangeTest, FreeingAfterUndoingEveryStepLeavesNothingToRedo) {
    run(plate(), {"70", "", "40", ""}, [] {
        const auto dims = records_of(EntityKind::DIMENSION);
        EXPECT_EQ(change_in_kvdim(item_of(dims[0])), 1);
        EXPECT_EQ(change_in_kvdim(item_of(dims[1])), 1);
        EXPECT_EQ(step_history(-2), 1);
        EXPECT_EQ(step_history(-2), 1);
        ChangeHistory& h = change_history();
        EXPECT_EQ(h.count, 0);
        EXPECT_EQ(h.rows_made, 2);
        h.current_row = 2;
        free_change_history();
        EXPECT_EQ(h.rows_made, 0);
        EXPECT_TRUE(h.rows.empty());
        EXPECT_TRUE(h.items.empty());
        EXPECT_EQ(h.current_row, 0);
        EXPECT_EQ(step_history(2), 0);
        pick_state().kvdim_active = 0;
    });
}

// Outside KVDIM a letter that abbreviates a keyword is that keyword (D
// asks for DIMDEC, not row 4); any other row letter answers the prompt: B
// switches to row 2, whose item is then the one accepted.
TEST_F(ValueChangeTest, AKeywordLetterIsTheKeywordAndAnyOtherLetterPicksARow) {
    run(plate(), {"70", "", "40", "", "80", "", "45", "", "90", "", "D", "", "B", ""}, [] {
        const auto dims = records_of(EntityKind::DIMENSION);
        const ObjectRef width = item_of(dims[0]);
        const ObjectRef height = item_of(dims[1]);
        for (const ObjectRef item : {width, height, width, height, width}) EXPECT_EQ(change_in_kvdim(item), 1);
        pick_state().kvdim_active = 0;
        EXPECT_EQ(change_picked(width), 1);
        EXPECT_EQ(value_change_state().last_edited_dimension.serial, height.serial);
    });
    EXPECT_NE(transcript_text().find("New value for DIMDEC"), std::string::npos) << transcript_text();
}

// The regeneration of an undo step is off by one unit in x (planes normal
// to x answer one unit farther out), as a model that does not reproduce its
// drawing exactly would be.
PlaneValue plane_one_unit_out(ObjectRef ref) {
    PlaneValue p = g_module_plane(ref);
    if (std::fabs(p.direction.x) > 0.9) p.point = vec_add(p.point, vec_scale(p.direction, 1.0));
    return p;
}

// The x of the start point the drawing holds for a line.
double drawn_start_x(std::int32_t index) {
    resbuf* list = ads_entget(entity_record(index)->entity_name.words);
    double x = NAN;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == 10) x = rb->resval.rpoint[0];
    ads_relrb(list);
    return x;
}

// Undo writes the lines of the state it steps back to: undoing the second
// of two changes writes them as the first change left them (the width at
// 70), even where the step's regeneration places them elsewhere; undoing
// the first too writes the values they were read with, not what the
// regeneration makes of them.
TEST_F(ValueChangeTest, UndoWritesTheLinesOfTheStateItStepsBackTo) {
    run(plate(), {"70", "", "40", ""}, [] {
        const auto lines = records_of(EntityKind::LINE);
        const auto dims = records_of(EntityKind::DIMENSION);
        EXPECT_EQ(change_in_kvdim(item_of(dims[0])), 1);
        EXPECT_EQ(change_in_kvdim(item_of(dims[1])), 1);
        ASSERT_EQ(step_history(-1), 1);
        EXPECT_NEAR(drawn_start_x(lines[2]), 70.0, 1e-9) << "the top edge as the width's change left it";
        g_module_plane = evaluators().plane;
        evaluators().plane = plane_one_unit_out;
        ASSERT_EQ(step_history(-1), 1);
        evaluators().plane = g_module_plane;
        EXPECT_NEAR(drawn_start_x(lines[1]), 50.0, 1e-9) << "the right edge as read";
        EXPECT_NEAR(drawn_start_x(lines[2]), 50.0, 1e-9) << "the top edge as read";
        pick_state().kvdim_active = 0;
    });
}

// A linear dimension whose only tie to the part is the plane it lies in
// follows a change that moves that plane: its value item is marked too.
TEST_F(ValueChangeTest, ALinearDimensionFollowsThePlaneItLiesIn) {
    run(plate(), {}, [] {
        const auto dims = records_of(EntityKind::DIMENSION);
        const ObjectRef width = item_of(dims[0]);
        const ObjectRef moved = dimension_counterpart(width);
        ASSERT_NE(moved.serial, 0);
        EntityRecord& height = *entity_record(dims[1]);
        const EntityRecord as_read = height;
        const DimensionFields dimension_as_read = height.dimension();
        height.surface_1 = height.surface_2 = ObjectRef{};
        height.dimension().point_1 = height.dimension().point_2 = ObjectRef{};
        height.dimension().point_3 = height.dimension().point_4 = ObjectRef{};
        height.dimension().linked_entity_1 = height.dimension().linked_entity_2 = EntityLink{};
        mark_dependents(width, moved);
        EXPECT_EQ(is_object_edited(height.object), 0) << "nothing ties it to the width";
        height.dimension_plane = moved;
        mark_dependents(width, moved);
        EXPECT_EQ(is_object_edited(height.object), 1) << "the plane it lies in moves";
        height = as_read;
        height.dimension() = dimension_as_read;
    });
}

// A change that moves a line on a locked layer is refused with message 19;
// Enter then counts as Esc.
TEST_F(ValueChangeTest, ALockedLineThatWouldMoveRefusesTheChange) {
    run(plate("0", "LOCKED"), {"70", ""}, [] {
        const auto dims = records_of(EntityKind::DIMENSION);
        EXPECT_EQ(change_picked(item_of(dims[0])), 0);
        EXPECT_EQ(value_change_state().locked_count, 1);
        EXPECT_EQ(value_change_state().last_edited_dimension.serial, 0);
    });
    EXPECT_NE(transcript_text().find("Dimension cannot be changed, 1 objects on a locked layer."), std::string::npos)
        << transcript_text();
}

// A locked line the change does not move (the bottom, when the height
// changes) does not refuse it, also when a dimension written back by an
// earlier change (the width's) makes the whole model re-evaluate.
TEST_F(ValueChangeTest, ALockedLineThatStaysDoesNotRefuse) {
    for (const bool earlier_change : {false, true}) {
        SCOPED_TRACE(earlier_change ? "after an earlier change" : "first change");
        run(plate("LOCKED"), {"40", ""}, [&] {
            const auto dims = records_of(EntityKind::DIMENSION);
            if (earlier_change) entity_record(dims[0])->changed = 1;
            EXPECT_EQ(change_picked(item_of(dims[1])), 1);
            EXPECT_EQ(value_change_state().locked_count, 0);
            EXPECT_NEAR(y_of(records_of(EntityKind::LINE)[2]), 40.0, 1e-9);
            EXPECT_NEAR(y_of(records_of(EntityKind::LINE)[0]), 0.0, 1e-9);
        });
        EXPECT_EQ(transcript_text().find("locked layer"), std::string::npos) << transcript_text();
    }
}

// A value item of a display class that is neither a length nor an angle is
// read as a length, so that its prompt takes an answer and ends.
TEST_F(ValueChangeTest, AnItemOfAnotherDisplayClassIsReadAsALength) {
    run(plate(), {"70", ""}, [] {
        ObjectRef width = item_of(records_of(EntityKind::DIMENSION)[0]);
        ValueRecord r{};
        ASSERT_EQ(get_dimension_value(&width, &r), 1);
        r.display_class = 100;
        ASSERT_EQ(set_dimension_value(&width, &r), 1);
        ASSERT_EQ(get_saved_dimension_value(&width, &r), 1);
        r.display_class = 100;
        ASSERT_EQ(set_saved_dimension_value(&width, &r), 1);
        EXPECT_EQ(change_picked(width), 1);
        EXPECT_NEAR(value_of(width), 70.0, 1e-9);
        EXPECT_NEAR(x_of(records_of(EntityKind::LINE)[1]), 70.0, 1e-9);
    });
}

// The change list: with every entity counted as changed, only valid indices
// count.
TEST_F(ValueChangeTest, EveryEntityChangedCountsValidIndicesOnly) {
    run(plate(), {}, [] {
        reset_changed_entities();
        append_changed_entity(2);
        EXPECT_EQ(is_changed_entity(2), 1);
        EXPECT_EQ(is_changed_entity(3), 0);
        changed_entity_state().all_entities_changed = 1;
        EXPECT_EQ(is_changed_entity(3), 1);
        EXPECT_EQ(is_changed_entity(0), 0);
        EXPECT_EQ(is_changed_entity(entity_count() + 1), 0);
        reset_changed_entities();
        EXPECT_EQ(is_changed_entity(2), 0);
    });
}

// The stop tolerance follows the precision, clamped to 0..9 decimals.
TEST(ValueLimit, StopToleranceAndDecimals) {
    const struct {
        std::int32_t p;
        double tol;
    } cases[] = {{-3, 0.1}, {0, 0.1}, {1, 0.01}, {4, 1e-5}, {9, 1e-10}, {12, 1e-10}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(stop_tolerance(c.p), c.tol) << c.p;
}

// The sixteenth value pushed replaces the fifteenth; a push after a step
// back drops the values above.
TEST(ValueLimit, WorkingListKeepsFifteenValues) {
    reset_working_values();
    for (int i = 1; i <= 16; ++i) push_working_value(make_value_record(i, ValueKind::LINEAR));
    WorkingValueList& w = working_values();
    EXPECT_EQ(w.working_position, 15);
    EXPECT_EQ(w.working_count, 15);
    EXPECT_EQ(w.slots[15].value, 16.0);
    EXPECT_EQ(w.slots[14].value, 14.0);
    w.working_position = 3;
    push_working_value(make_value_record(99, ValueKind::LINEAR));
    EXPECT_EQ(w.working_position, 4);
    EXPECT_EQ(w.working_count, 4);
    reset_working_values();
}

// Typed angles: whole turns come off at once, so a huge angle ends; a whole
// number of turns is a full turn; message 17 only when a turn came off.
TEST(ValuePrompt, TypedAnglesAreBroughtIntoOneTurn) {
    // The message is fetched from the home folder's message file, when one.
    const kvtest::TempDir root{"typed_angles_root"};
    host::set_root(root.path());
    std::string out;
    set_print_sink([&](std::string_view text) { out += text; });
    const struct {
        ValueKind kind;
        double typed;
        double expected;
        bool message;
    } cases[] = {
        {ValueKind::ANGULAR, 725, 5, true},         {ValueKind::ANGULAR, 720, 360, true},
        {ValueKind::ANGULAR, 360, 360, false},      {ValueKind::ANGULAR, -30, 30, false},
        {ValueKind::ANGULAR, 1e300, -1, true},      {ValueKind::LINEAR, 725, 725, false},
        {ValueKind::DIAMETRAL, -12.5, 12.5, false},
    };
    for (const auto& c : cases) {
        out.clear();
        const double v = normalise_typed_value(c.kind, c.typed);
        if (c.expected >= 0) {
            EXPECT_DOUBLE_EQ(v, c.expected) << c.typed;
        } else {
            EXPECT_TRUE(v > 0.0 && v <= 360.0) << v;
        }
        EXPECT_EQ(out.find("Dimension reset between 0 and 360 degrees.") != std::string::npos, c.message) << c.typed;
    }
    set_print_sink(nullptr);
}

// Row letters: A to Q, S, V to Z, "_" beyond; outside KVDIM with more than
// one row each letter names its row, also the letters that abbreviate
// keywords (D, E, H, K, M).
TEST(ChangeHistory, RowLetters) {
    const std::string letters = "ABCDEFGHIJKLMNOPQSVWXYZ";
    for (std::int32_t n = 1; n <= 23; ++n) EXPECT_EQ(change_letter(n), letters[static_cast<std::size_t>(n - 1)]);
    EXPECT_EQ(change_letter(0), '_');
    EXPECT_EQ(change_letter(24), '_');
    reset_change_history();
    ChangeHistory& h = change_history();
    h.count = h.rows_made = 13;
    h.rows.resize(14);
    pick_state().kvdim_active = 0;
    const struct {
        char letter;
        std::int32_t row;
    } cases[] = {{'D', 4}, {'E', 5}, {'H', 8}, {'K', 11}, {'M', 13}, {'R', 0}, {'e', 0}, {'S', 18}};
    for (const auto& c : cases) EXPECT_EQ(row_of_letter(c.letter), c.row) << c.letter;
    pick_state().kvdim_active = 1;
    EXPECT_EQ(row_of_letter('D'), 0) << "KVDIM names no rows by letter";
    pick_state().kvdim_active = 0;
    reset_change_history();
}

}  // namespace
}  // namespace kv
