// The centre-line dialog driven from console lines on drawings with a few
// and with many linetypes: rows and their previews, the slider, toggles and
// preview clicks that change the centre-line list at once, reset and clear,
// a picked object's linetype, and the kvset.dat written only when accepted.
// The dash previews and the slider's arithmetic are checked on their own.
#include "commands/dialogs/centre_line_dialog.h"

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/colours/colours.h"
#include "foundation/host_layer/layers.h"
#include "host/db/database.h"
#include "host/dcl/dialog_runner.h"
#include "host/session/session.h"
#include "tests/commands/dialogs/shown_tiles.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/foundation/dialog_fixture.h"

namespace kv {
namespace {

// "LT01", "LT02", ...
std::string numbered_linetype(int n) {
    // Padding is to at least two digits, so 7 gives "LT07" while 113 gives "LT113"; the long-list
    // test relies on the three-digit form.
    char name[16];
    std::snprintf(name, sizeof name, "LT%02d", n);
    return name;
}

// The centre-line list belongs to the program and not to the drawing or to one run of the dialog,
// and it outlives a cancel. Each test therefore starts and ends with a reset, or names ticked in
// one test would show up as listed in the next.
class CentreLineDialog : public kvtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        reset_centre_line_dialog();
        reset_layers();
        install_shipped_dialogs();
    }
    void TearDown() override {
        reset_centre_line_dialog();
        reset_layers();
        host::new_session_drawing();
        DialogTest::TearDown();
    }
    // A drawing whose LTYPE table holds the linetypes in this order (the
    // host adds none of its own to a table that is given), and one line on a
    // layer drawn in linetype DOT.
    static void open_linetypes(const std::vector<kvtest::Groups>& linetypes) {
        std::string dxf;
        kvtest::append_groups(dxf, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
        kvtest::append_groups(
            dxf, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {70, std::to_string(linetypes.size())}});
        for (const kvtest::Groups& linetype : linetypes) kvtest::append_groups(dxf, linetype);
        kvtest::append_groups(dxf, {{0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {70, "2"}});
        kvtest::append_groups(dxf, kvtest::layer_zero());
        kvtest::append_groups(dxf, {{0, "LAYER"}, {2, "DOTS"}, {70, "0"}, {62, "1"}, {6, "DOT"}});
        kvtest::append_groups(dxf, {{0, "ENDTAB"}, {0, "ENDSEC"}});
        kvtest::append_entities_section(dxf, {kvtest::line("A1", "DOTS", 0, 0, 10, 0)});
        auto loaded = host::Database::load(dxf);
        // A failed ASSERT returns from this helper only, not from the test that called it. The
        // test body then goes on without the new drawing, so the load error printed here is the
        // message to read first.
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::install_session();
        host::use_session_drawing(std::move(loaded.db));
    }
    // In a DXF linetype a positive dash length is a stroke, a negative one a gap and zero a dot.
    // Group 73 is taken from the vector so that it agrees with the number of 49 groups that
    // follow; without dashes it is 0 and the line is solid.
    static kvtest::Groups linetype(const std::string& name, const std::vector<const char*>& dashes = {}) {
        kvtest::Groups groups{
            {0, "LTYPE"}, {2, name}, {70, "0"}, {3, ""}, {72, "65"}, {73, std::to_string(dashes.size())}, {40, "1.0"}};
        for (const char* dash : dashes) groups.push_back({49, dash});
        return groups;
    }
    // CONTINUOUS, CENTER, DOT and HIDDEN: fewer than the eight rows.
    static void open_four() {
        // The table order fixes the row numbers the tests use: CENTER is row 2, DOT row 3 and
        // HIDDEN row 4. Inserting a linetype before these shifts every tile name below.
        open_linetypes({kvtest::continuous_linetype(), kvtest::center_linetype(), linetype("DOT", {"0", "-0.25"}),
                        linetype("HIDDEN", {"0.25", "-0.125"})});
    }
    static void open_numbered(int count) {
        std::vector<kvtest::Groups> linetypes;
        for (int n = 1; n <= count; ++n) linetypes.push_back(linetype(numbered_linetype(n)));
        open_linetypes(linetypes);
    }
    // The marker keeps a file that was never written apart from one that was written empty.
    std::string settings_file() const { return home_has("kvset.dat") ? read_home("kvset.dat") : "<none>"; }
    static std::vector<std::string> centre_lines() {
        std::vector<std::string> out;
        char name[64];
        // The index starts at 1, and the first call returning 0 ends the list.
        for (std::int32_t i = 1; centerline_type_at(i, name) != 0; ++i) out.emplace_back(name);
        return out;
    }
    // The colours of the vectors last drawn in a row's preview.
    static std::vector<int> preview_colours(int row) {
        // Without a recorded image the result is empty, and a loop over it then checks nothing. A
        // test that depends on the colours has to assert first that there are some.
        std::vector<int> out;
        const auto image = host::dcl::recorded_image("kvcen", "kvclpic" + std::to_string(row));
        if (!image) return out;
        for (const host::dcl::ImageOp& op : image->ops) {
            if (op.kind == host::dcl::ImageOp::Kind::Vector) out.push_back(op.colour);
        }
        return out;
    }
    static int slot_colour(int slot) { return colour_table().slot[slot]; }
};

TEST_F(CentreLineDialog, FewerLinetypesThanRows) {
    open_four();
    answer({"show", "cancel"});
    EXPECT_EQ(centre_line_dialog(), 0);
    EXPECT_EQ(kvtest::shown_tile("ltype_1"), "CONTINUOUS");
    EXPECT_EQ(kvtest::shown_tile("ltype_4"), "HIDDEN");
    EXPECT_EQ(kvtest::shown_tile("kvcltog4"), "0");
    // Four names fit in eight rows, so there is nothing to scroll and the slider rests disabled at
    // its top value, 100. Rows 5 to 8 stay in the layout, with an empty value and disabled.
    EXPECT_EQ(kvtest::shown_tile("Slider"), "100 (disabled)");
    EXPECT_EQ(kvtest::shown_tile("kvcltog5"), " (disabled)");
    EXPECT_EQ(kvtest::shown_tile("kvcltog8"), " (disabled)");
    EXPECT_EQ(kvtest::shown_tile("ltype_5"), "");
    // CONTINUOUS has no dashes: one line over the whole tile.
    const auto image = host::dcl::recorded_image("kvcen", "kvclpic1");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->ops.size(), 2u);
    EXPECT_EQ(image->ops[1].x1, 0);
    EXPECT_EQ(image->ops[1].x2, image->width);
    EXPECT_EQ(image->ops[1].y1, image->height / 2);
}

TEST_F(CentreLineDialog, AToggledRowIsWrittenOnlyWhenAccepted) {
    open_four();
    answer({"kvcltog2=1", "kvcltog4=1", "kvcltog4=0", "show", "accept"});
    EXPECT_EQ(centre_line_dialog(), 1);
    // A count of zero shows that the dialog read all the lines, the "accept" included, and did not
    // close early.
    EXPECT_EQ(unread_answers(), 0u);
    EXPECT_EQ(centre_lines(), std::vector<std::string>{"CENTER"});
    // The line end in the searched text makes the match cover the whole name, so a longer name
    // that only begins with CENTER would not pass.
    EXPECT_NE(settings_file().find("CENTER_LINE CENTER\n"), std::string::npos) << settings_file();
    EXPECT_EQ(settings_file().find("CENTER_LINE HIDDEN"), std::string::npos) << settings_file();
    // The error tile names the linetype toggled last, even though that toggle took it off the
    // list.
    EXPECT_EQ(kvtest::shown_tile("error"), "HIDDEN");
    EXPECT_EQ(kvtest::shown_tile("kvcltog2"), "1");
    // A listed linetype is previewed in the part-origin colour.
    for (int colour : preview_colours(2)) {
        EXPECT_TRUE(colour == slot_colour(kPartOriginColour) || colour == slot_colour(kBackgroundColour)) << colour;
    }
}

TEST_F(CentreLineDialog, APreviewClickFlipsItsRow) {
    open_four();
    // The list was emptied in SetUp, so CENTER can only be listed because opening the dialog reads
    // this file. The click on row 2 then removes it and the click on row 3 adds DOT.
    write_home("kvset.dat", "KVSET 1\nCENTER_LINE CENTER\n");
    answer({"press kvclpic2", "show", "press kvclpic3", "show", "cancel"});
    EXPECT_EQ(centre_line_dialog(), 0);
    EXPECT_EQ(centre_lines(), std::vector<std::string>{"DOT"});
    EXPECT_EQ(kvtest::shown_tile("kvcltog2"), "0");
    // This value is true only at the second "show", so the tiles compared here are those of the
    // latest one.
    EXPECT_EQ(kvtest::shown_tile("kvcltog3"), "1");
    const std::vector<int> colours = preview_colours(2);
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.front(), slot_colour(kGeometryColour)) << "repainted as not listed";
    EXPECT_EQ(settings_file(), "KVSET 1\nCENTER_LINE CENTER\n") << "cancelled: nothing written";
}

TEST_F(CentreLineDialog, ClearAndResetOfTheList) {
    open_four();
    const std::string file = "KVSET 1\nCENTER_LINE CENTER\nCENTER_LINE DOT\n";
    write_home("kvset.dat", file);
    // HIDDEN is added first so that the reset has something to undo: the stored list replaces the
    // current one, and the name on the error tile goes too.
    answer({"kvcltog4=1", "press kvcenreset", "show", "cancel"});
    EXPECT_EQ(centre_line_dialog(), 0);
    EXPECT_EQ(centre_lines(), (std::vector<std::string>{"CENTER", "DOT"})) << "the stored list is back";
    EXPECT_EQ(kvtest::shown_tile("kvcltog4"), "0");
    EXPECT_EQ(kvtest::shown_tile("error"), "");

    // Clearing takes effect at once and cancel does not bring the names back. Only the file keeps
    // them, as its unchanged text shows.
    answer({"press kvcenclear", "show", "cancel"});
    EXPECT_EQ(centre_line_dialog(), 0);
    EXPECT_TRUE(centre_lines().empty()) << "the list stays empty after cancel";
    EXPECT_EQ(kvtest::shown_tile("kvcltog2"), "0");
    EXPECT_EQ(settings_file(), file);
}

TEST_F(CentreLineDialog, ThePickedObjectsLinetypeJoinsTheList) {
    open_four();
    // The first pick misses, the second hits the line drawn in DOT.
    answer({"press kvselect", "50,50", "press kvselect", "5,0", "show", "accept"});
    // The line runs from 0,0 to 10,0, so 50,50 is far off it and 5,0 is its middle. A miss leaves
    // the dialog open, or the second press would remain unread.
    EXPECT_EQ(centre_line_dialog(), 1);
    EXPECT_EQ(unread_answers(), 0u);
    EXPECT_EQ(centre_lines(), std::vector<std::string>{"DOT"});
    EXPECT_EQ(kvtest::shown_tile("error"), "DOT");
    EXPECT_EQ(kvtest::shown_tile("kvcltog3"), "1");
    EXPECT_NE(settings_file().find("CENTER_LINE DOT\n"), std::string::npos) << settings_file();
}

TEST_F(CentreLineDialog, TheSliderScrollsTheRows) {
    open_numbered(20);
    // With 20 names in 8 rows, slider 0 puts name 13 in row 1 and name 20 in row 8, so the toggle
    // lists LT20. Back at 100, row 8 holds LT08 and is unticked: the tick follows the name, not
    // the row.
    answer({"show", "Slider=0", "show", "kvcltog8=1", "Slider=100", "show", "cancel"});
    EXPECT_EQ(centre_line_dialog(), 0);
    EXPECT_EQ(kvtest::shown_tile("ltype_1"), "LT01");
    EXPECT_EQ(kvtest::shown_tile("ltype_8"), "LT08");
    EXPECT_EQ(kvtest::shown_tile("kvcltog8"), "0");
    EXPECT_EQ(centre_lines(), std::vector<std::string>{"LT20"}) << "row 8 showed the last name";
}

TEST_F(CentreLineDialog, TheSliderBottomShowsTheEndOfALongList) {
    // Down at 0 the slider's arithmetic asks for 114 with 120 names in 8
    // rows; the list ends at 113, and the last row shows the last name.
    open_numbered(120);
    answer({"Slider=0", "show", "cancel"});
    EXPECT_EQ(centre_line_dialog(), 0);
    EXPECT_EQ(kvtest::shown_tile("ltype_1"), "LT113");
    EXPECT_EQ(kvtest::shown_tile("ltype_8"), "LT120");
}

TEST_F(CentreLineDialog, APickedNameIsScrolledIntoView) {
    std::vector<kvtest::Groups> linetypes;
    // DOT becomes name 20, outside the first eight rows. The last possible first row is 20 - 8 + 1
    // = 13, which places DOT in row 8.
    for (int n = 1; n <= 19; ++n) linetypes.push_back(linetype(numbered_linetype(n)));
    linetypes.push_back(linetype("DOT", {"0", "-0.25"}));
    open_linetypes(linetypes);
    answer({"press kvselect", "5,0", "show", "cancel"});
    EXPECT_EQ(centre_line_dialog(), 0);
    EXPECT_EQ(kvtest::shown_tile("ltype_1"), "LT13");
    EXPECT_EQ(kvtest::shown_tile("ltype_8"), "DOT");
    EXPECT_EQ(kvtest::shown_tile("kvcltog8"), "1");
}

TEST_F(CentreLineDialog, ALayoutWithoutRowsOpensNothing) {
    open_four();
    // This layout has the dialog's name but none of its rows. It must be written after SetUp has
    // installed the shipped dialogs, and the empty log shows that the dialog was never opened.
    write_home("koravix.dcl", "kvcen : dialog { label = \"no rows\"; ok_cancel; }\n");
    EXPECT_EQ(centre_line_dialog(), 0);
    EXPECT_TRUE(dialog_log().empty());
}

TEST(CentreLineScrolling, FirstIndexOfTheSliderAndOfAPickedName) {
    struct Case {
        std::int32_t value, count, rows, first;
    };
    // The slider counts downwards: 100 is the top of the list and 0 its end. For 20 names in 8
    // rows the first index runs from 1 to 13, and 50 gives 7, halfway. Values outside the range
    // act as the nearest end, so 150 gives 1 and -20 gives 13.
    for (const Case& c : {Case{100, 20, 8, 1}, Case{0, 20, 8, 13}, Case{50, 20, 8, 7}, Case{0, 120, 8, 113},
                          Case{1, 120, 8, 113}, Case{2, 120, 8, 111}, Case{150, 20, 8, 1}, Case{-20, 20, 8, 13}}) {
        EXPECT_EQ(first_index_for_slider(c.value, c.count, c.rows), c.first)
            << c.value << " " << c.count << " " << c.rows;
    }
    // The wanted name goes to the top row unless that would leave empty rows at the end: 3 stays
    // 3, but 19 is held at 13 and appears in row 7. When all names fit, as 5 do in 8 rows, the
    // answer is 1.
    for (const Case& c : {Case{3, 20, 8, 3}, Case{13, 20, 8, 13}, Case{19, 20, 8, 13}, Case{2, 5, 8, 1}}) {
        EXPECT_EQ(first_index_showing(c.value, c.count, c.rows), c.first) << c.value << " " << c.count;
    }
}

TEST(CentreLinePreview, DashPatterns) {
    using Strokes = std::vector<DashStroke>;
    const auto same = [](const Strokes& have, const Strokes& want) {
        // The sizes are compared first because the loop indexes both lists by the length of one.
        if (have.size() != want.size()) return false;
        for (std::size_t i = 0; i < have.size(); ++i) {
            if (have[i].x1 != want[i].x1 || have[i].x2 != want[i].x2 || have[i].drawn != want[i].drawn) return false;
        }
        return true;
    };
    // Dots of 2 pixels, 11 apart; the last gap cut at the end.
    EXPECT_TRUE(same(dash_strokes({0.0, -0.25}, 0, 30),
                     {{0, 2, true}, {2, 13, false}, {13, 15, true}, {15, 26, false}, {26, 28, true}, {28, 30, false}}));
    EXPECT_TRUE(same(dash_strokes({}, 0, 128), {{0, 128, true}}));
    // One unit is 44 pixels: 1.25 gives 55 and 0.75 gives 33, so the gap ends at 88. The next dash
    // would reach 143 and is cut at the right edge, 100.
    EXPECT_TRUE(same(dash_strokes({1.25, -0.75}, 0, 100), {{0, 55, true}, {55, 88, false}, {88, 100, true}}));
    // Elements under a pixel end as one line instead of never ending.
    EXPECT_TRUE(same(dash_strokes({0.001, -0.001}, 0, 128), {{0, 128, true}}));
    // A dash of 0.001 rounds to no pixels and is dropped, unlike a length of exactly 0, which is
    // drawn as a 2-pixel dot. Only the 22-pixel gaps remain.
    EXPECT_TRUE(same(dash_strokes({0.001, -0.5}, 0, 30), {{0, 22, false}, {22, 30, false}}));
    // Only the first 15 lengths count.
    std::vector<double> sixteen(15, -0.5);
    // Fifteen gaps of 22 pixels end at 330, so in a width of 400 a sixteenth length would be
    // reached and drawn if it counted. A width of 330 or less would prove nothing.
    sixteen.push_back(1.0);
    for (const DashStroke& stroke : dash_strokes(sixteen, 0, 400)) EXPECT_FALSE(stroke.drawn);
}

}  // namespace
}  // namespace kv
