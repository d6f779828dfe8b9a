// The end of a model command in a host session, with the module's services
// installed as at load: a change kept with Enter is the final state and one
// undo of the user takes all of it back; Esc leaves the drawing as it was
// and the command's selection as the previous selection; a second end step
// (KVDATABASE ends twice) changes nothing.
#include "commands/ending/end_of_command.h"

#include <sstream>

#include "commands/ending/write_back.h"
#include "commands/flags/command_layer_state.h"
#include "commands/module_setup.h"
#include "commands/selection/selection.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/host_access/system_variables.h"
#include "host/include/ads_select.h"
#include "host/undo/undo_journal.h"
#include "model/value_tables.h"
#include "tests/support/drawing/write_fixture.h"
#include "tests/support/foundation/module_home.h"

namespace kv::test {
namespace {

using kvtest::without_handseed;

class EndOfCommandTest : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        kvtest::install_module_home(home_.path());
        initialise_module_services();
        reset_module_state();
    }
    void TearDown() override {
        reset_module_state();
        WriteTest::TearDown();
    }
    // The drawing opened and a model command begun on it: the bracket open,
    // the plate read into the model.
    std::vector<std::int32_t> begin() {
        open(drawing_with_tables({kvtest::line("1A", "0", 0, 0, 100, 0), kvtest::line("1B", "0", 100, 0, 100, 50),
                                  kvtest::circle("2A", "0", 30, 25, 10)}));
        host::undo_journal().set_control(host::UndoControl::All);
        colour_table().slot[kGeometryColour] = kGeometry;
        apply_colours();
        set_release_number(get_acad_version());
        original_ = without_handseed(saved());
        edit_bracket(1);
        EXPECT_EQ(sentinel_layer_exists(), 1);
        return read_all(read_by_kind);
    }
    // A change step of the edit loop: the right edge moved to x = 120.
    static void change_step(const std::vector<std::int32_t>& indices) {
        ObjectRef bottom = entity_record(indices[0])->object;
        ObjectRef right = entity_record(indices[1])->object;
        const LineValue b{{0, 0, 0}, {120, 0, 0}};
        const LineValue r{{120, 0, 0}, {0, 50, 0}};
        ASSERT_EQ(set_line(&bottom, &b), 1);
        ASSERT_EQ(set_line(&right, &r), 1);
        entity_record(indices[0])->changed = 1;
        entity_record(indices[1])->changed = 1;
        update_drawing_entities([](std::int32_t) { return 1; });
    }
    static double end_x(const char* handle) {
        resbuf* list = list_of(handle);
        const double x = find_group(list, 11)->resval.rpoint[0];
        ads_relrb(list);
        return x;
    }
    // The user's undo after the command: single steps take back the
    // variables the end restored and then the command's one group.
    void expect_one_change_to_undo() {
        const std::string result = without_handseed(saved());
        ASSERT_NE(result, original_);
        int steps = 0;
        while (without_handseed(saved()) == result && steps < 12 &&
               ads_command(RTSTR, "_.UNDO", RTSTR, "1", RTNONE) == RTNORM)
            ++steps;
        EXPECT_EQ(without_handseed(saved()), original_) << "after " << steps << " undo steps";
    }

    kvtest::TempDir home_{"end_of_command_home"};
    std::string original_;
};

TEST_F(EndOfCommandTest, EnterKeepsTheFinalStateAsOneUndoStep) {
    const auto indices = begin();
    change_step(indices);
    EXPECT_NE(layer_of("1A"), "0") << "the change step shows the state colour";
    command_layer_state().drawing_changed = 1;
    EXPECT_EQ(end_model_command(), 2);
    EXPECT_EQ(end_x("1A"), 120.0);
    EXPECT_EQ(end_x("1B"), 120.0);
    EXPECT_EQ(layer_of("1A"), "0") << "the final write gives no state colour";
    EXPECT_EQ(sentinel_layer_exists(), 0);
    EXPECT_EQ(ADS_tools_getvar_int("CMDECHO"), 1);
    EXPECT_EQ(ADS_tools_getvar_int("UNDOCTL"), 5);
    EXPECT_EQ(entity_count(), 0) << "the model is reset";
    EXPECT_EQ(command_layer_state().drawing_changed, 0);
    expect_one_change_to_undo();
}

TEST_F(EndOfCommandTest, EscLeavesTheDrawingAndMakesTheSelectionPrevious) {
    const auto indices = begin();
    for (const char* handle : {"1B", "2A"}) {
        ads_name name;
        ASSERT_EQ(ads_handent(handle, name), RTNORM);
        ASSERT_EQ(add_selected_entity(name), 1);
    }
    change_step(indices);  // drawn, then discarded by Esc
    EXPECT_EQ(end_model_command(), 0);
    EXPECT_EQ(without_handseed(saved()), original_);
    EXPECT_EQ(ADS_tools_getvar_int("CMDECHO"), 1);
    ads_name previous;
    ASSERT_EQ(ads_ssget("P", nullptr, nullptr, nullptr, previous), RTNORM);
    std::int32_t length = 0;
    ASSERT_EQ(ads_sslength(previous, &length), RTNORM);
    EXPECT_EQ(length, 2);
    ads_name first;
    ASSERT_EQ(ads_handent("1B", first), RTNORM);
    EXPECT_EQ(ads_ssmemb(first, previous), RTNORM);
    ads_ssfree(previous);
    EXPECT_EQ(selection().count, 0) << "the selection is freed";
}

// KVDATABASE ends its command twice: the second end finds nothing pending,
// an empty selection and no mark, and takes nothing back.
TEST_F(EndOfCommandTest, ASecondEndStepChangesNothing) {
    const auto indices = begin();
    change_step(indices);
    command_layer_state().drawing_changed = 1;
    end_model_command();
    const std::string after_first = saved();
    EXPECT_EQ(end_model_command(), 0);
    EXPECT_EQ(saved(), after_first);
    EXPECT_EQ(sentinel_layer_exists(), 0);
    EXPECT_EQ(ADS_tools_getvar_int("CMDECHO"), 1);
    expect_one_change_to_undo();
}

}  // namespace
}  // namespace kv::test
