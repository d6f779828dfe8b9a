// The block-naming dialog driven from console lines on a drawing with
// blocks: the proposed name, all inserts or this insert only, typed names,
// anonymous blocks, the remembered choice with the kvset.dat it writes, and
// a proposal that never takes the name of an existing block.
#include "commands/dialogs/block_name_dialog.h"

#include <memory>
#include <string>
#include <vector>

#include "drawing/selection/drawing_selection.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "tests/commands/dialogs/shown_tiles.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/foundation/dialog_fixture.h"

namespace kv {
namespace {

class BlockNameDialog : public kvtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        reset_block_name_dialog();
        reset_drawing_selection();
        install_shipped_dialogs();
    }
    void TearDown() override {
        reset_block_name_dialog();
        reset_drawing_selection();
        host::new_session_drawing();
        DialogTest::TearDown();
    }
    // A drawing whose BLOCK table holds the blocks, each one line.
    static void open_blocks(const std::vector<std::string>& names) {
        std::vector<kvtest::Groups> blocks;
        for (const std::string& name : names) {
            blocks.push_back({{0, "BLOCK"},
                              {8, "0"},
                              {2, name},
                              {70, "0"},
                              {10, "0"},
                              {20, "0"},
                              {30, "0"},
                              {3, name},
                              {0, "LINE"},
                              {8, "0"},
                              {10, "0"},
                              {20, "0"},
                              {30, "0"},
                              {11, "1"},
                              {21, "0"},
                              {31, "0"},
                              {0, "ENDBLK"},
                              {8, "0"}});
        }
        std::string dxf;
        kvtest::append_r12_header(dxf, "FFFF");
        kvtest::append_blocks_section(dxf, blocks);
        kvtest::append_entities_section(dxf, {});
        auto loaded = host::Database::load(dxf);
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::install_session();
        host::use_session_drawing(std::move(loaded.db));
    }
    static std::vector<std::string> numbered(int first, int last) {
        std::vector<std::string> out;
        for (int n = first; n <= last; ++n) out.push_back("DAVA_VUVEZ_" + std::to_string(n));
        return out;
    }
    static std::string& current() { return block_selection().name; }
    std::string settings_file() const { return home_has("kvset.dat") ? read_home("kvset.dat") : "<none>"; }
};

TEST_F(BlockNameDialog, ThisInsertOnlyTakesTheFirstFreeNumberedName) {
    open_blocks({"BOLT", "DAVA_VUVEZ_1", "DAVA_VUVEZ_2"});
    current() = "BOLT";
    answer({"show", "accept"});
    EXPECT_EQ(block_name_dialog(), 1);
    EXPECT_EQ(current(), "DAVA_VUVEZ_3");
    EXPECT_EQ(kvtest::shown_tile("kvOldName"), "BOLT (disabled)");
    EXPECT_EQ(kvtest::shown_tile("kvOne"), "1");
    EXPECT_EQ(kvtest::shown_tile("kvAll"), "0");
    EXPECT_EQ(kvtest::shown_tile("kvName"), "DAVA_VUVEZ_3");
    EXPECT_EQ(settings_file(), "<none>") << "the choice did not change";

    // A name the drawing does not hold is proposed as it stands.
    current() = "WASHER";
    EXPECT_EQ(propose_block_name("WASHER"), "WASHER");
}

TEST_F(BlockNameDialog, AllInsertsKeepsTheNameAndIsRemembered) {
    open_blocks({"BOLT"});
    current() = "BOLT";
    answer({"press kvAll", "show", "accept"});
    EXPECT_EQ(block_name_dialog(), 1);
    EXPECT_EQ(current(), "BOLT") << "the block is redefined";
    EXPECT_EQ(kvtest::shown_tile("kvName"), "DAVA_VUVEZ_1 (disabled)");
    EXPECT_EQ(block_name_mode(), 1);
    EXPECT_NE(settings_file(), "<none>") << "a changed choice writes the settings";

    // The next use starts from all inserts; without a change nothing is
    // written.
    host_remove("C:\\KORA\\kvset.dat");
    answer({"accept"});
    EXPECT_EQ(block_name_dialog(), 1);
    EXPECT_EQ(current(), "BOLT");
    EXPECT_EQ(settings_file(), "<none>");
}

TEST_F(BlockNameDialog, CancelLeavesTheNameAsItWas) {
    open_blocks({"BOLT"});
    current() = "BOLT";
    answer({"press kvOne", "cancel"});
    EXPECT_EQ(block_name_dialog(), 0);
    EXPECT_EQ(current(), "BOLT");
    EXPECT_EQ(settings_file(), "<none>");
}

TEST_F(BlockNameDialog, TypedNamesAreTakenOnlyWhenFree) {
    open_blocks({"BOLT", "NUT"});
    current() = "BOLT";
    answer({"kvName=NUT", "show", "kvName=SCREW", "accept"});
    EXPECT_EQ(block_name_dialog(), 1);
    EXPECT_EQ(kvtest::shown_tile("kvName"), "DAVA_VUVEZ_1") << "a taken name is refused";
    EXPECT_EQ(current(), "SCREW");
}

// A typed name that cannot be a new block's name is refused with a message
// on the dialog's error line, and the proposal in force stays; a good name
// after it clears the message and is taken.
TEST_F(BlockNameDialog, HostileTypedNamesAreRefusedWithAMessage) {
    const std::string long_name(300, 'L');
    const char* characters = "A block name cannot hold quotes, control characters or < > / \\ : ; ? * | , = `.";
    struct Case {
        std::string typed;
        std::string error;
    };
    const Case cases[] = {
        {"", "Type a name for the new block."},
        {long_name, "A block name has at most 31 characters."},
        {std::string(32, 'X'), "A block name has at most 31 characters."},
        {"../../etc/passwd", characters},
        {"C:\\KORAVIX\\KVSET", characters},
        {"A<B>C", characters},
        {"NAME;1", characters},
        {"NUT", "The drawing has a block named NUT; type another name."},
        {"nut", "The drawing has a block named nut; type another name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 40));
        reset_block_name_dialog();
        open_blocks({"BOLT", "NUT"});
        current() = "BOLT";
        const std::string typed = "kvName=" + c.typed;
        answer({typed.c_str(), "show", "accept"});
        EXPECT_EQ(block_name_dialog(), 1);
        EXPECT_EQ(kvtest::shown_tile("error"), c.error);
        EXPECT_EQ(kvtest::shown_tile("kvName"), "DAVA_VUVEZ_1");
        EXPECT_EQ(current(), "DAVA_VUVEZ_1");
    }
    // A good name after a refused one: the message goes, the name is taken.
    reset_block_name_dialog();
    current() = "BOLT";
    const std::string good = "kvName=" + std::string(31, 'S');
    answer({"kvName=A/B", good.c_str(), "show", "accept"});
    EXPECT_EQ(block_name_dialog(), 1);
    EXPECT_EQ(kvtest::shown_tile("error"), "");
    EXPECT_EQ(current(), std::string(31, 'S'));
}

TEST_F(BlockNameDialog, AnAnonymousBlockOffersOnlyANewName) {
    open_blocks({"BOLT"});
    set_block_name_mode(1);
    current() = "*U4";
    answer({"show", "accept"});
    EXPECT_EQ(block_name_dialog(), 1);
    EXPECT_EQ(kvtest::shown_tile("kvAll"), "0 (disabled)");
    EXPECT_EQ(kvtest::shown_tile("kvOne"), "1");
    EXPECT_EQ(current(), "DAVA_VUVEZ_1");

    // A typed name beginning with "*" turns a named block's dialog to this
    // insert only as well.
    current() = "BOLT";
    answer({"press kvOne", "kvName=*X", "press kvAll", "show", "accept"});
    EXPECT_EQ(block_name_dialog(), 1);
    EXPECT_EQ(kvtest::shown_tile("kvAll"), "0 (disabled)");
    EXPECT_EQ(current(), "DAVA_VUVEZ_1");
}

TEST_F(BlockNameDialog, TheProposalNeverTakesAnExistingBlock) {
    // Every numbered name up to 101 is taken: the search goes on.
    std::vector<std::string> names = numbered(1, 101);
    names.push_back("BOLT");
    open_blocks(names);
    current() = "BOLT";
    answer({"accept"});
    EXPECT_EQ(block_name_dialog(), 1);
    EXPECT_EQ(current(), "DAVA_VUVEZ_102") << "DAVA_VUVEZ_101 would redefine an existing block";
    EXPECT_EQ(block_name_is_free("DAVA_VUVEZ_101"), 0);
    EXPECT_EQ(block_name_is_free("*U1"), 0);
    EXPECT_EQ(block_name_is_free(""), 0);
    EXPECT_EQ(block_name_is_free("DAVA_VUVEZ_102"), 1);
}

}  // namespace
}  // namespace kv
