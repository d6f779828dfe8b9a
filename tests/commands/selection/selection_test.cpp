// The command's selection: kinds of type names, the database-order and kind
// sort with its ranges, what the implied selection drops, the prompts of the
// pending selection commands, and the selection step of a load (implied,
// prompted, cancelled).
#include "commands/selection/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/flags/command_layer_state.h"
#include "commands/session/command_setup.h"
#include "foundation/core/memory.h"
#include "selection_fixture.h"

namespace kv {
namespace {

using test::SelectionSessionTest;

// Group 5 of an entity is its handle, so the tests below can compare the order of a selection as a
// plain list of handles.
std::vector<std::string> selected_handles() { return test::selected_texts(5); }

// A name without a kind code gives 0, whether it is a prefix ("LIN"), a longer word ("LINES"),
// another case ("Line") or empty. SPLINE is among them, which the sorting tests rely on.
TEST(EntityKindCode, TypeNamesCompareWholeAndCaseSensitive) {
    const struct {
        const char* name;
        std::int32_t kind;
    } cases[] = {{"DIMENSION", 2}, {"VERTEX", 3}, {"ARC", 4},         {"LINE", 6},
                 {"XLINE", 20},    {"RAY", 21},   {"LWPOLYLINE", 22}, {"SILHOUETTE_LINE", 99},
                 {"Line", 0},      {"LINES", 0},  {"LIN", 0},         {"HATCH", 0},
                 {"SPLINE", 0},    {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(entity_kind_code(c.name), c.kind) << c.name;
}

class SelectionTest : public SelectionSessionTest {
protected:
    // Database order: line, proportional dimension, spline, circle, plain
    // dimension, second line.
    void open_mixed() {
        kvtest::Groups spline = {{0, "SPLINE"}, {5, "B1"}, {8, "0"}, {70, "8"}, {71, "3"}};
        // D1 has an extra pair of brackets round its "<>" and so counts as proportional; D2 is
        // plain. D1 comes first in the database, so a sort that ignored the mark would leave it
        // ahead of D2.
        open({kvtest::line("A1", "0", 0, 0, 10, 0), dimension("D1", "<<>>"), spline, kvtest::circle("C1", "0", 5, 5, 2),
              dimension("D2", "<>"), kvtest::line("A2", "0", 0, 1, 10, 1)});
    }
    // The expected 1 means success and is not a running count, as it holds for every entity added.
    // A failed ASSERT leaves only this helper; the calling test goes on.
    static void add(const char* handle) {
        ads_name name;
        name_of(handle, name);
        ASSERT_EQ(add_selected_entity(name), 1) << handle;
    }
};

// The proportional mark is a "<" before the value and a ">" after it: the
// ">" of "<>" closes nothing.
TEST_F(SelectionTest, ProportionalMarkNeedsBothBrackets) {
    // D4 shows that the brackets need not touch the value: the "<" before "2" and the ">" after
    // "mm" enclose "<>". D2 lacks the closing one and D5 the opening one.
    const struct {
        const char* handle;
        const char* text;
        int proportional;
    } cases[] = {{"D1", "<<>>", 1}, {"D2", "< <>", 0}, {"D3", "<>", 0}, {"D4", "x<2 <> mm>", 1}, {"D5", "<> >", 0}};
    std::vector<kvtest::Groups> dims;
    for (const auto& c : cases) dims.push_back(dimension(c.handle, c.text));
    open(dims);
    for (const auto& c : cases) {
        ads_name name;
        name_of(c.handle, name);
        EXPECT_EQ(is_proportional_dimension(name), c.proportional) << c.text;
    }
}

TEST_F(SelectionTest, SortPutsPlainDimensionsFirstThenKindsInDatabaseOrder) {
    open_mixed();
    // Added in neither database nor kind order, so the expected result can only come from the
    // sort.
    for (const char* h : {"A2", "C1", "B1", "D2", "A1", "D1"}) add(h);
    sort_selection(0);
    // Dimensions lead, with plain D2 before proportional D1, then the circle, then the lines. A1
    // precedes A2 although it was added later, because database order decides within a kind. The
    // spline has no kind and goes last.
    EXPECT_EQ(selected_handles(), (std::vector<std::string>{"D2", "D1", "C1", "A1", "A2", "B1"}));
    EXPECT_EQ(selection().count, 6);
    EXPECT_EQ(count_selected_of_kind(code_of(EntityKind::DIMENSION)), 2);
    EXPECT_EQ(count_selected_of_kind(code_of(EntityKind::CIRCLE)), 1);
    EXPECT_EQ(count_selected_of_kind(code_of(EntityKind::LINE)), 2);
    // Ranges count from 1 and include both ends: D2, D1 and C1 take places 1 to 3, so the lines
    // hold 4 and 5.
    EXPECT_EQ(selection_range(code_of(EntityKind::LINE))->first, 4);
    EXPECT_EQ(selection_range(code_of(EntityKind::LINE))->last, 5);
    EXPECT_EQ(count_selected_of_kind(3), 0);  // VERTEX has no range
    EXPECT_EQ(count_selected_of_kind(code_of(EntityKind::ARC)), 0);
    EXPECT_EQ(has_selected_of_kind(code_of(EntityKind::ARC)), 0);
    EXPECT_EQ(has_selected_of_kind(code_of(EntityKind::CIRCLE)), 1);
}

TEST_F(SelectionTest, EntriesWithoutAKindFollowInDatabaseOrderOnce) {
    kvtest::Groups spline_a = {{0, "SPLINE"}, {5, "B1"}, {8, "0"}, {70, "8"}, {71, "3"}};
    kvtest::Groups spline_b = {{0, "SPLINE"}, {5, "B2"}, {8, "0"}, {70, "8"}, {71, "3"}};
    open({spline_a, kvtest::line("A1", "0", 0, 0, 1, 0), spline_b, kvtest::circle("C1", "0", 0, 0, 1)});
    for (const char* h : {"B2", "C1", "B1", "A1"}) add(h);
    sort_selection(0);
    // B1 precedes B2 although B2 was added first. Together with the count of 4 this shows that the
    // entries without a kind are neither lost nor appended twice.
    EXPECT_EQ(selected_handles(), (std::vector<std::string>{"C1", "A1", "B1", "B2"}));
    EXPECT_EQ(selection().count, 4);
}

TEST_F(SelectionTest, WithoutWorkArraysTheSelectionStaysInDatabaseOrderWithoutRanges) {
    open_mixed();
    for (const char* h : {"C1", "A1"}) add(h);
    // Only requests from site 1019 are refused; other allocations go on, so the selection itself
    // can still be read.
    mem_set_refusal([](SiteId site, std::size_t) { return site == 1019; });
    sort_selection(0);
    // The refusal and the recorded failure are both global state and must be cleared before
    // anything else allocates or checks for a failure.
    mem_set_refusal({});
    mem_reset_failure();
    // The sort by kind would give C1 before A1, as the next test shows.
    EXPECT_EQ(selected_handles(), (std::vector<std::string>{"A1", "C1"}));
    EXPECT_EQ(selection().sorted, 1);
    // The counts come from the ranges, so they are 0 here although a line and a circle are
    // selected.
    EXPECT_EQ(count_selected_of_kind(code_of(EntityKind::LINE)), 0);
    EXPECT_EQ(count_selected_of_kind(code_of(EntityKind::CIRCLE)), 0);
}

TEST_F(SelectionTest, SortedOnceUntilTheNextViewSetUp) {
    open_mixed();
    for (const char* h : {"A1", "C1"}) add(h);
    sort_selection(0);
    ASSERT_EQ(selected_handles(), (std::vector<std::string>{"C1", "A1"}));
    // Entries start at index 1, so this swaps the first and second. The wrong order serves as a
    // marker: it survives the next call only if that call sorts nothing.
    std::swap(selection().names[1], selection().names[2]);
    sort_selection(0);
    EXPECT_EQ(selected_handles(), (std::vector<std::string>{"A1", "C1"}));
    // The view set-up keeps the entries but lets the next sort run again, which puts the circle
    // back in front.
    setup_view();
    sort_selection(0);
    EXPECT_EQ(selected_handles(), (std::vector<std::string>{"C1", "A1"}));
}

TEST_F(SelectionTest, ImpliedSelectionDropsViewportsAndTheOtherSpace) {
    kvtest::Groups paper_line = kvtest::line("E1", "0", 0, 0, 1, 0);
    // Group 67 with value 1 puts the line in paper space, while the other line and the circle stay
    // in model space.
    paper_line.push_back({67, "1"});
    kvtest::Groups viewport = {{0, "VIEWPORT"}, {5, "F1"},  {8, "0"},   {10, "0"}, {20, "0"},
                               {30, "0"},       {40, "10"}, {41, "10"}, {69, "2"}};
    open({kvtest::line("A1", "0", 0, 0, 1, 0), paper_line, viewport, kvtest::circle("C1", "0", 0, 0, 1)});
    std::vector<host::ObjectId> ids;
    for (const char* h : {"A1", "E1", "F1", "C1"}) {
        // An id of 0 means the handle was not found, and such an id must not reach the host's
        // selection.
        if (id_of(h) != 0) ids.push_back(id_of(h));
    }
    host::set_implied_selection(ids);
    EXPECT_EQ(take_implied_selection(), 2);
    EXPECT_EQ(selection().count, 2);
    // A1 still precedes C1, so taking the implied selection does not by itself sort by kind.
    EXPECT_EQ(selected_handles(), (std::vector<std::string>{"A1", "C1"}));
}

TEST_F(SelectionTest, PromptFollowsThePendingSelectionCommand) {
    const struct {
        std::int32_t CommandLayerState::*flag;
        int id;
    } cases[] = {{&CommandLayerState::kvref_pending, 170},  {&CommandLayerState::kvunref_pending, 171},
                 {&CommandLayerState::kvprop_pending, 172}, {&CommandLayerState::kvunprop_pending, 173},
                 {&CommandLayerState::centre_pending, 174}, {&CommandLayerState::kvorder_pending, 175},
                 {&CommandLayerState::kvlist_pending, 176}};
    EXPECT_EQ(selection_prompt_id(), -1);
    for (const auto& c : cases) {
        // Without the reset, flags from earlier rows would stay set and the one tested first would
        // hide the others.
        reset_command_layer_state();
        command_layer_state().*c.flag = 1;
        EXPECT_EQ(selection_prompt_id(), c.id);
    }
    // KVREF wins over the ones tested after it.
    command_layer_state().kvref_pending = 1;
    // The last row left kvlist_pending set, so two flags compete here and 170 wins over 176.
    EXPECT_EQ(selection_prompt_id(), 170);
}

TEST_F(SelectionTest, LoadTakesThePendingSelectionWithoutAPrompt) {
    open_mixed();
    host::set_implied_selection({id_of("A1"), id_of("D2")});
    select_implied();
    ASSERT_EQ(take_selection(1), 1);
    EXPECT_EQ(command_layer_state().selection_taken, 1);
    // D2 leads although A1 was passed first: the load leaves the selection sorted, plain
    // dimensions in front.
    EXPECT_EQ(selected_handles(), (std::vector<std::string>{"D2", "A1"}));
    EXPECT_EQ(transcript_text().find("Select objects"), std::string::npos) << transcript_text();
}

TEST_F(SelectionTest, LoadPromptsWhenNothingIsSelected) {
    // Mode 1 asks for objects to edit. In mode 0 the pending command chooses the prompt, and the
    // last row shows the text used when none is pending.
    const struct {
        std::int32_t mode;
        std::int32_t CommandLayerState::*pending;
        const char* prompt;
    } cases[] = {{1, nullptr, "Select objects for editing: "},
                 {0, &CommandLayerState::kvref_pending, "Select objects to make reference: "},
                 {0, &CommandLayerState::kvlist_pending, "Select objects to list dxf codes : "},
                 {0, nullptr, "Select another object to modify: "}};
    for (const auto& c : cases) {
        reset();
        open_mixed();
        if (c.pending != nullptr) command_layer_state().*c.pending = 1;
        // The first line answers the prompt with two handles and the empty one ends the selecting.
        host::console_add_script_lines({"H C1 A2", ""});
        ASSERT_EQ(take_selection(c.mode), 1) << c.prompt;
        EXPECT_EQ(selected_handles(), (std::vector<std::string>{"C1", "A2"}));
        EXPECT_NE(transcript_text().find(c.prompt), std::string::npos) << c.prompt << "\n" << transcript_text();
    }
}

TEST_F(SelectionTest, EndOfInputEndsThePromptWithoutASelection) {
    open_mixed();
    // No script lines are queued, so the prompt meets the end of input at once. The result 0 and
    // the unset selection_taken both tell the caller that nothing was chosen.
    EXPECT_EQ(take_selection(1), 0);
    EXPECT_EQ(command_layer_state().selection_taken, 0);
    EXPECT_EQ(selection().count, 0);
}

TEST_F(SelectionTest, KeptSelectionIsUsedWithoutAPrompt) {
    open_mixed();
    command_layer_state().keep_selection = 1;
    EXPECT_EQ(take_selection(1), 1);
    EXPECT_EQ(command_layer_state().selection_taken, 1);
    // A kept selection is accepted as it stands, even an empty one, so a result of 1 from
    // take_selection does not promise any entries.
    EXPECT_EQ(selection().count, 0);
}

}  // namespace
}  // namespace kv
