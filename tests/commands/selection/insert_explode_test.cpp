// A lone block insert selected for editing: loaded as an insert while
// constraint option 45 is off, replaced by its exploded parts while it is
// on (the insert erased after the undo mark, so that undoing to the mark
// brings it back), never for a hatch or a name the host's commands refuse,
// and the parts erased again when no block is made of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/flags/command_layer_state.h"
#include "commands/selection/selection.h"
#include "drawing/selection/drawing_selection.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/runtime/options_timing.h"
#include "selection_fixture.h"

namespace kv {
namespace {

// One block of two lines and one insert of it; the insert's name and its
// extra groups as given.
std::string insert_drawing(const std::string& block, const kvtest::Groups& insert_extra = {}) {
    kvtest::Groups g = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"},  {2, block},
                        {70, "0"},      {10, "0"},     {20, "0"},    {30, "0"}, {3, block}};
    for (const auto& line : {kvtest::line("", "0", 0, 0, 1, 0), kvtest::line("", "0", 1, 0, 1, 1)}) {
        g.insert(g.end(), line.begin(), line.end());
    }
    kvtest::Groups rest = {{0, "ENDBLK"}, {8, "0"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"},
                           {5, "1F"},     {8, "0"}, {2, block},    {10, "10"},     {20, "5"},       {30, "0"}};
    g.insert(g.end(), rest.begin(), rest.end());
    g.insert(g.end(), insert_extra.begin(), insert_extra.end());
    kvtest::Groups end = {{0, "ENDSEC"}, {0, "EOF"}};
    g.insert(g.end(), end.begin(), end.end());
    return kvtest::dxf_text(g);
}

class InsertExplodeTest : public test::SelectionSessionTest {
protected:
    void open_text(const std::string& dxf) {
        SelectionSessionTest::open_text(dxf);
        name_of("1F", insert_);
    }
    // The command's bracket opens with the insert picked first.
    void select_insert_first() {
        host::set_implied_selection({id_of("1F")});
        edit_bracket(1);
    }
    static std::vector<std::string> selected_types() { return test::selected_texts(0); }
    static int live(const ads_name name) {
        resbuf* list = ads_entget(name);
        if (list == nullptr) return 0;
        ads_relrb(list);
        return 1;
    }
    ads_name insert_ = {0, 0};
};

TEST_F(InsertExplodeTest, OptionOffLoadsTheInsertItself) {
    open_text(insert_drawing("SQ"));
    select_insert_first();
    ASSERT_EQ(take_selection(1), 1);
    EXPECT_EQ(selected_types(), (std::vector<std::string>{"INSERT"}));
    EXPECT_EQ(block_selection().active, 0);
    EXPECT_EQ(block_selection().name, " ");
    edit_bracket(2);
}

TEST_F(InsertExplodeTest, OptionOnReplacesTheInsertByItsParts) {
    open_text(insert_drawing("SQ"));
    set_option(45, 1);
    select_insert_first();
    ASSERT_EQ(take_selection(1), 1);
    EXPECT_EQ(selected_types(), (std::vector<std::string>{"LINE", "LINE"}));
    EXPECT_EQ(block_selection().active, 1);
    EXPECT_EQ(block_selection().name, "SQ");
    EXPECT_DOUBLE_EQ(block_selection().base_point.x, 10.0);
    EXPECT_DOUBLE_EQ(block_selection().base_point.y, 5.0);
    EXPECT_EQ(get_counter(45), 1);
    EXPECT_EQ(command_layer_state().block_pending, 1);
    EXPECT_EQ(live(insert_), 0);

    // The end of the command undoes to the mark: the insert is back and the
    // parts stay until they are erased.
    edit_bracket(2);
    EXPECT_EQ(live(insert_), 1);
    std::vector<EntityName> parts = block_selection().parts;
    ASSERT_EQ(parts.size(), 2u);
    for (const EntityName& p : parts) {
        const ads_name n = {p.words[0], p.words[1]};
        EXPECT_EQ(live(n), 1);
    }
    EXPECT_EQ(erase_exploded_parts(), 2);
    for (const EntityName& p : parts) {
        const ads_name n = {p.words[0], p.words[1]};
        EXPECT_EQ(live(n), 0);
    }
    EXPECT_EQ(live(insert_), 1);
    // A second call finds nothing left to erase, and never brings a part back.
    EXPECT_EQ(erase_exploded_parts(), 0);
}

TEST_F(InsertExplodeTest, HatchesAndUnusableNamesAreNeverExploded) {
    const struct {
        std::string block;
        kvtest::Groups extra;
        const char* why;
    } cases[] = {
        {"HB", {{1001, "ACAD"}, {1000, "HATCH"}}, "a hatch drawn as an insert"},
        {std::string(300, 'N'), {}, "a block name longer than the host's commands take"},
    };
    for (const auto& c : cases) {
        reset();
        open_text(insert_drawing(c.block, c.extra));
        set_option(45, 1);
        select_insert_first();
        ASSERT_EQ(take_selection(1), 1) << c.why;
        EXPECT_EQ(selected_types(), (std::vector<std::string>{"INSERT"})) << c.why;
        EXPECT_EQ(block_selection().active, 0) << c.why;
        EXPECT_EQ(get_counter(45), 0) << c.why;
        EXPECT_EQ(live(insert_), 1) << c.why;
        edit_bracket(2);
    }
}

}  // namespace
}  // namespace kv
