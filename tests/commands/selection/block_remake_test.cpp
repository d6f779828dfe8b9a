// An exploded insert made into a block again at the end of the command:
// redefined under its own name, or made a new block (a new name from the
// naming dialog, or always for an anonymous block) whose insert replaces the
// old one; a block the host refuses never costs the old insert. The saved
// drawing is read back with ezdxf.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/ending/end_of_command.h"
#include "drawing/blocks/block_from_selection.h"
#include "drawing/selection/drawing_selection.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/options_timing.h"
#include "selection_fixture.h"
#include "tests/support/drawing/write_fixture.h"

namespace kv {
namespace {

using Lines = std::vector<std::string>;

// A block run of BLOCK, the given lines and ENDBLK.
void append_block(kvtest::Groups& g, const std::string& name, const std::vector<kvtest::Groups>& lines) {
    const int flags = !name.empty() && name[0] == '*' ? 1 : 0;
    g.insert(
        g.end(),
        {{0, "BLOCK"}, {8, "0"}, {2, name}, {70, std::to_string(flags)}, {10, "0"}, {20, "0"}, {30, "0"}, {3, name}});
    for (const auto& line : lines) g.insert(g.end(), line.begin(), line.end());
    g.insert(g.end(), {{0, "ENDBLK"}, {8, "0"}});
}

// Block `name` of two lines inserted once at (10, 5) as handle 1F, with
// further blocks of one line each.
std::string drawing(const std::string& name, const std::vector<std::string>& other_blocks = {}) {
    kvtest::Groups g = {{0, "SECTION"}, {2, "BLOCKS"}};
    append_block(g, name, {kvtest::line("", "0", 0, 0, 1, 0), kvtest::line("", "0", 1, 0, 1, 1)});
    for (const auto& other : other_blocks) append_block(g, other, {kvtest::line("", "0", 0, 0, 2, 0)});
    g.insert(g.end(), {{0, "ENDSEC"},
                       {0, "SECTION"},
                       {2, "ENTITIES"},
                       {0, "INSERT"},
                       {5, "1F"},
                       {8, "0"},
                       {2, name},
                       {10, "10"},
                       {20, "5"},
                       {30, "0"},
                       {0, "ENDSEC"},
                       {0, "EOF"}});
    return kvtest::dxf_text(g);
}

class BlockRemakeTest : public test::SelectionSessionTest {
protected:
    void TearDown() override {
        dialog_name() = "";
        block_making_services().block_name_dialog = BlockMakingServices{}.block_name_dialog;
        SelectionSessionTest::TearDown();
    }
    // Opens the drawing, explodes the insert as a model command's selection
    // does, undoes to the mark as the command's end does and moves the end
    // of the second part to (11, 8), as the write-back of a change would.
    void explode_and_edit(const std::string& dxf) {
        open_text(dxf);
        set_option(45, 1);
        host::set_implied_selection({id_of("1F")});
        edit_bracket(1);
        ASSERT_EQ(take_selection(1), 1);
        ASSERT_EQ(block_selection().active, 1);
        edit_bracket(2);
        ASSERT_EQ(selection().count, 2);
        ads_name part = {0, 0};
        selection_name(2, part);
        resbuf* list = ads_entget(part);
        ASSERT_NE(list, nullptr);
        for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
            if (rb->restype == 11) rb->resval.rpoint[1] = 8.0;
        }
        ASSERT_EQ(ads_entmod(list), RTNORM);
        ads_relrb(list);
    }
    // The naming dialog answers "this insert only" with the name given.
    static std::string& dialog_name() {
        static std::string name;
        return name;
    }
    static void answer_dialog_with(const std::string& name) {
        dialog_name() = name;
        block_making_services().block_name_dialog = [] {
            block_selection().name = dialog_name();
            return std::int32_t{1};
        };
    }
    static Lines saved_read_back() {
        return test::ezdxf_lines(host::current_drawing().to_bytes(), "tests/commands/selection/ezdxf_blocks.py");
    }
};

TEST_F(BlockRemakeTest, BlockExistsSearchesNamedBlocksOnly) {
    open_text(drawing("SQ", {"*U7", "A*B"}));
    const struct {
        const char* name;
        std::int32_t exists;
    } cases[] = {{"SQ", 1}, {"A*B", 1}, {"*U7", 0}, {"NONE", 0}};
    for (const auto& c : cases) EXPECT_EQ(block_exists(c.name), c.exists) << c.name;
    // The anonymous name is answered without a table search.
    const std::int32_t searches = ads_counters().used[60];
    EXPECT_EQ(block_exists("*U7"), 0);
    EXPECT_EQ(ads_counters().used[60], searches);
    // Every search's list is given back.
    EXPECT_EQ(ads_counters().net[60], 0);
}

TEST_F(BlockRemakeTest, OwnNamesTakeTheFirstFreeNumber) {
    open_text(drawing("SQ", {"DAVA_VUVEZ_1", "DAVA_VUVEZ_2"}));
    EXPECT_EQ(free_own_block_name(), "DAVA_VUVEZ_3");
}

TEST_F(BlockRemakeTest, OtherModesDoNothing) {
    explode_and_edit(drawing("SQ"));
    const std::string before = host::current_drawing().to_bytes();
    EXPECT_EQ(make_block_from_selection(1), 0);
    EXPECT_EQ(host::current_drawing().to_bytes(), before);
}

TEST_F(BlockRemakeTest, KeptNameRedefinesTheBlockInPlace) {
    explode_and_edit(drawing("SQ"));
    ads_name old_insert = {block_selection().insert[0], block_selection().insert[1]};
    EXPECT_EQ(make_block_from_selection(2), 1);
    EXPECT_EQ(block_selection().insert[0], old_insert[0]);
    EXPECT_EQ(block_selection().insert[1], old_insert[1]);
    const Lines read = saved_read_back();
    if (read.empty()) GTEST_SKIP() << "no ezdxf";
    EXPECT_EQ(read, (Lines{"INSERT SQ 10.0 5.0", "BLOCK SQ", "  LINE 10.0 5.0 11.0 5.0", "  LINE 11.0 5.0 11.0 8.0"}));
}

TEST_F(BlockRemakeTest, NewNameReplacesTheInsertByOneOfANewBlock) {
    explode_and_edit(drawing("SQ"));
    answer_dialog_with("DAVA_VUVEZ_1");
    EXPECT_EQ(make_block_from_selection(2), 1);
    EXPECT_EQ(block_selection().name, "DAVA_VUVEZ_1");
    const Lines read = saved_read_back();
    if (read.empty()) GTEST_SKIP() << "no ezdxf";
    EXPECT_EQ(read, (Lines{"INSERT DAVA_VUVEZ_1 10.0 5.0", "BLOCK SQ", "  LINE 0 0 1.0 0", "  LINE 1.0 0 1.0 1.0",
                           "BLOCK DAVA_VUVEZ_1", "  LINE 10.0 5.0 11.0 5.0", "  LINE 11.0 5.0 11.0 8.0"}));
}

TEST_F(BlockRemakeTest, AnAnonymousBlockBecomesABlockOfItsOwn) {
    // The host refuses a block made under the anonymous name: without the
    // new name the old insert would be deleted and nothing put in its place.
    explode_and_edit(drawing("*U3", {"DAVA_VUVEZ_1"}));
    EXPECT_EQ(make_block_from_selection(2), 1);
    EXPECT_EQ(block_selection().name, "DAVA_VUVEZ_2");
    const Lines read = saved_read_back();
    if (read.empty()) GTEST_SKIP() << "no ezdxf";
    EXPECT_EQ(read, (Lines{"INSERT DAVA_VUVEZ_2 10.0 5.0", "BLOCK *U3", "  LINE 0 0 1.0 0", "  LINE 1.0 0 1.0 1.0",
                           "BLOCK DAVA_VUVEZ_1", "  LINE 0 0 2.0 0", "BLOCK DAVA_VUVEZ_2", "  LINE 10.0 5.0 11.0 5.0",
                           "  LINE 11.0 5.0 11.0 8.0"}));
}

TEST_F(BlockRemakeTest, ARefusedBlockKeepsTheInsertAndTheParts) {
    explode_and_edit(drawing("SQ"));
    answer_dialog_with("NO<NAME");
    EXPECT_EQ(make_block_from_selection(2), 1);
    const Lines read = saved_read_back();
    if (read.empty()) GTEST_SKIP() << "no ezdxf";
    EXPECT_EQ(read, (Lines{"INSERT SQ 10.0 5.0", "LINE 10.0 5.0 11.0 5.0", "LINE 11.0 5.0 11.0 8.0", "BLOCK SQ",
                           "  LINE 0 0 1.0 0", "  LINE 1.0 0 1.0 1.0"}));
}

}  // namespace
}  // namespace kv
