// Running dialogs from console lines: loading failures, tile values and
// modes, callbacks with nested dialogs, list and image tiles, positions.
#include "host/dcl/dialog_runner.h"

#include "ads_dialogs.h"
#include "host/console/line_input.h"
#include "host/files/path_map.h"
#include "host/slides/slide_file.h"
#include "tests/support/host_root.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace host::dcl {
namespace {

// The same sample file the parser tests load. The dialogs and tile keys used below, with their
// starting values, come from it.
const std::string kSample = std::string(KV_SOURCE_DIR) + "/tests/host/dcl/fixtures/sample.dcl";

// What the callbacks saw, and what the nested dialog ended with.
struct Seen {
    // One line for each callback, in the order they ran, so a test can check order as well as
    // content.
    std::vector<std::string> events;
    // No test expects -99, so a nested dialog that never ran cannot pass for one that ended.
    int nested_status = -99;
    std::string nested_value;
    int dcl_id = -1;
};
// The dialog callbacks are plain functions without captures and cannot reach the fixture, so what
// they see goes into this global. SetUp clears it for each fixture test.
Seen seen;

// Plays the user at the console: a test queues lines with answer(), and ads_start_dialog reads
// them through the input source until the dialog ends. Nested dialogs read from the same queue, so
// the lines must stand in the order in which the running dialogs will ask for them.
class DialogRunner : public ::testing::Test {
protected:
    void SetUp() override {
        // Dialog state outlives a single test, so it is cleared before the sample file is loaded.
        reset_dialogs();
        seen = Seen{};
        set_input_source([this](std::string_view) -> std::optional<std::string> {
            // An empty queue means the end of the input, which cancels the dialog. A test with too
            // few lines therefore ends instead of hanging.
            if (lines_.empty()) return std::nullopt;
            std::string line = lines_.front();
            lines_.pop_front();
            return line;
        });
        // A failed assertion here keeps the test body from running with an id that was never
        // loaded.
        ASSERT_EQ(ads_load_dialog(kSample.c_str(), &seen.dcl_id), RTNORM) << last_load_error();
    }
    void TearDown() override {
        // The source holds a pointer to this fixture and must be removed before the fixture is
        // destroyed.
        set_input_source(nullptr);
        reset_dialogs();
    }
    // The lines are copied into strings and added after those still unread, so the pointers need
    // to last only for the call.
    void answer(std::initializer_list<const char*> lines) { lines_.insert(lines_.end(), lines.begin(), lines.end()); }

    ads_hdlg open(const char* name, int x = -1, int y = -1) {
        ads_hdlg h = nullptr;
        // EXPECT is used because the function returns a value, which ASSERT does not allow. After
        // a failure the handle may be null.
        EXPECT_EQ(ads_new_positioned_dialog(name, seen.dcl_id, nullptr, x, y, &h), RTNORM);
        return h;
    }

    std::deque<std::string> lines_;
};

std::string tile_value(ads_hdlg h, const char* key) {
    char buf[64];
    // A refused read gives a text of its own, so it cannot be mistaken for a tile whose value is
    // empty. Values longer than 63 characters come back cut.
    return ads_get_tile(h, key, buf, sizeof buf) == RTNORM ? std::string(buf) : std::string("<error>");
}

void record(ads_callback_packet* p) {
    // Gives lines such as "length=7.5 reason 1". A button without a value leaves nothing after the
    // equals sign.
    seen.events.push_back(std::string(p->tile) + "=" + p->value + " reason " + std::to_string(p->reason));
}

// Runs inside the outer dialog's callback. ads_start_dialog returns only when the inner dialog has
// ended, so the inner one takes its lines from the queue first and the outer one goes on with what
// is left.
void open_nested(ads_callback_packet* p) {
    record(p);
    ads_hdlg inner = nullptr;
    if (ads_new_dialog("sample_nested", seen.dcl_id, nullptr, &inner) != RTNORM) return;
    ads_action_tile(inner, "inner_value", record);
    ads_start_dialog(inner, &seen.nested_status);
    // The outer dialog is still there after the nested one ended.
    seen.nested_value = tile_value(p->dialog, "length");
}

TEST(DialogLoading, MissingFileAndUnknownDialogAreRefused) {
    reset_dialogs();
    // Starts as a plausible id, so the check below shows that a failed load overwrites it with a
    // negative one.
    int id = 7;
    EXPECT_EQ(ads_load_dialog("/nonexistent/dir/none.dcl", &id), RTERROR);
    EXPECT_LT(id, 0);
    EXPECT_NE(last_load_error().find("none.dcl"), std::string::npos);

    ASSERT_EQ(ads_load_dialog(kSample.c_str(), &id), RTNORM);
    // Starts as a non-null value that is never used as a handle, so the null check proves that the
    // refused call cleared it.
    ads_hdlg h = reinterpret_cast<ads_hdlg>(1);
    EXPECT_EQ(ads_new_dialog("no_such_dialog", id, nullptr, &h), RTERROR);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(ads_new_dialog("not_a_dialog", id, nullptr, &h), RTERROR);  // a button, not a dialog
    // Unloading ends the id: no dialog can be made from it afterwards, and a second unload is
    // refused.
    EXPECT_EQ(ads_unload_dialog(id), RTNORM);
    EXPECT_EQ(ads_new_dialog("sample_settings", id, nullptr, &h), RTERROR);  // file gone
    EXPECT_EQ(ads_unload_dialog(id), RTERROR);
}

TEST(DialogLoading, PlainNameIsSearchedOnTheSupportPath) {
    const kvtest::HostRoot root;
    reset_dialogs();
    mount_drive('K', std::string(KV_SOURCE_DIR) + "/tests/host/dcl/fixtures");
    set_support_path({"K:\\"});
    int id = -1;
    EXPECT_EQ(ads_load_dialog("SAMPLE.DCL", &id), RTNORM) << last_load_error();  // found whatever its case
    EXPECT_GT(id, 0);
    set_support_path({});
    EXPECT_EQ(ads_load_dialog("sample.dcl", &id), RTERROR);  // not looked for in the working folder
    // The drive table is shared by the whole process, so the mapping is taken back for the tests
    // that follow.
    mount_drive('K', {});
}

TEST(DialogLoading, SyntaxErrorReportsFileAndLine) {
    const kvtest::TempDir dir;
    const auto path = dir / "broken.dcl";
    std::ofstream(path) << "broken : dialog {\n  : button { key = \"a\" }\n}\n";
    int id = 0;
    EXPECT_EQ(ads_load_dialog(path.string().c_str(), &id), RTERROR);
    EXPECT_NE(last_load_error().find(path.string() + ":2:"), std::string::npos) << last_load_error();
}

TEST_F(DialogRunner, TileValuesModesAndAttributes) {
    ads_hdlg h = open("sample_settings");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(tile_value(h, "length"), "2.5");
    EXPECT_EQ(tile_value(h, "snap"), "1");
    EXPECT_EQ(ads_set_tile(h, "length", "12.75"), RTNORM);
    // Room for three characters and the terminator, so "12.75" is cut to "12.".
    char small[4];
    EXPECT_EQ(ads_get_tile(h, "length", small, sizeof small), RTNORM);
    EXPECT_STREQ(small, "12.");  // cut to the buffer, always terminated
    EXPECT_EQ(ads_set_tile(h, "nope", "1"), RTERROR);
    EXPECT_EQ(tile_value(h, "nope"), "<error>");

    char attr[11];
    EXPECT_EQ(ads_get_attr_string(h, "more_options", "key", attr, sizeof attr), RTNORM);
    EXPECT_STREQ(attr, "more_optio");  // a ten-character buffer gets ten characters
    EXPECT_EQ(ads_get_attr_string(h, "length", "label", attr, sizeof attr), RTNORM);
    EXPECT_STREQ(attr, "Length:");
    EXPECT_EQ(ads_get_attr_string(h, "length", "no_attr", attr, sizeof attr), RTERROR);

    // A disabled tile cannot be changed or pressed from the console.
    EXPECT_EQ(ads_mode_tile(h, "length", 1), RTNORM);
    // An unknown mode is refused and must leave the tile disabled, which the console lines below
    // rely on.
    EXPECT_EQ(ads_mode_tile(h, "length", 9), RTERROR);
    // The action is set on the disabled tile on purpose: seen.events staying empty shows that
    // neither line for it got through.
    ads_action_tile(h, "length", record);
    // A disabled OK button cannot accept either, until an action enables it.
    ads_mode_tile(h, "accept", 1);
    // Reads length before the dialog ends, because the handle is no use afterwards, and then
    // enables OK so that the last line can accept.
    ads_action_tile(h, "more_options", [](ads_callback_packet* p) {
        seen.nested_value = tile_value(p->dialog, "length");
        ads_mode_tile(p->dialog, "accept", 0);
    });
    // Both lines for length are refused, and mode_b changes without an action to record it. The
    // first "accept" and "press accept" find OK disabled and leave the dialog open. Pressing
    // more_options enables OK, and only the last "accept" closes the dialog.
    answer({"length=3", "press length", "mode_b=1", "show", "accept", "press accept", "press more_options", "accept"});
    int status = -5;
    ASSERT_EQ(ads_start_dialog(h, &status), RTNORM);
    EXPECT_EQ(status, DLGOK);
    EXPECT_TRUE(seen.events.empty());
    // Still the value set by ads_set_tile: "length=3" did not get past the disabled tile.
    EXPECT_EQ(seen.nested_value, "12.75");
}

TEST_F(DialogRunner, RadioButtonSwitchesItsClusterAndCallbackSeesIt) {
    ads_hdlg h = open("sample_settings");
    // The callback reads the cluster and the other button, so the test fails if the switch happens
    // only after the callback has run.
    ads_action_tile(h, "mode_b", [](ads_callback_packet* p) {
        record(p);
        seen.events.push_back("mode=" + tile_value(p->dialog, "mode") + " a=" + tile_value(p->dialog, "mode_a"));
    });
    answer({"mode_b=1", "cancel"});
    int status = -5;
    ads_start_dialog(h, &status);
    EXPECT_EQ(status, DLGCANCEL);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"mode_b=1 reason 1", "mode=mode_b a=0"}));
}

TEST_F(DialogRunner, NestedDialogAcceptedWhileOuterIsCancelled) {
    ads_hdlg outer = open("sample_settings", 40, 30);
    ads_action_tile(outer, "more_options", open_nested);
    ads_action_tile(outer, "length", record);
    // The outer dialog takes the first two lines. The second opens the nested dialog, which takes
    // "inner_value=abc" and "accept", and "cancel" is left for the outer one.
    answer({"length=7.5", "press more_options", "inner_value=abc", "accept", "cancel"});
    int status = -5;
    ASSERT_EQ(ads_start_dialog(outer, &status), RTNORM);
    EXPECT_EQ(status, DLGCANCEL);
    EXPECT_EQ(seen.nested_status, DLGOK);
    // Read from the outer dialog after the nested one closed, so the edit made before it opened
    // has survived.
    EXPECT_EQ(seen.nested_value, "7.5");
    EXPECT_EQ(seen.events,
              (std::vector<std::string>{"length=7.5 reason 1", "more_options= reason 1", "inner_value=abc reason 1"}));
    // The nested dialog was opened without a position and is logged at 200,150, not at the outer
    // dialog's 40,30. It also closes first, each dialog with its own status.
    EXPECT_EQ(dialog_log(), (std::vector<std::string>{"open sample_settings at 40,30", "open sample_nested at 200,150",
                                                      "close sample_nested status 1 at 200,150",
                                                      "close sample_settings status 0 at 40,30"}));
    // The handle is dead once its dialog ended.
    EXPECT_EQ(ads_set_tile(outer, "length", "1"), RTERROR);
}

TEST_F(DialogRunner, CallbackEndsDialogWithItsOwnStatusAndPosition) {
    ads_hdlg h = open("sample_settings", 15, 25);
    // Static because a lambda without captures can still reach them. They receive the position at
    // which the dialog closed.
    static int x = 0, y = 0;
    ads_action_tile(h, "more_options",
                    [](ads_callback_packet* p) { ads_done_positioned_dialog(p->dialog, 5, &x, &y); });
    // "show" must stay unread. If the callback did not end the dialog, the input would run out
    // after it and the status would be a cancel, not 5.
    answer({"press more_options", "show"});
    int status = -5;
    ads_start_dialog(h, &status);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 25);
}

TEST_F(DialogRunner, CancelLeavesEvenWhenItsActionTakesNoStepAndAcceptMayBeRefused) {
    ads_hdlg h = open("sample_settings");
    // The recording action replaces what the button does and never closes the dialog itself, yet
    // cancel must still leave.
    ads_action_tile(h, "cancel", record);
    ads_action_tile(h, "accept", record);  // an accept action that does not close
    // Had "accept" closed the dialog, the status would be OK and the cancel event would be
    // missing.
    answer({"accept", "cancel"});
    int status = -5;
    ads_start_dialog(h, &status);
    EXPECT_EQ(status, DLGCANCEL);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"accept= reason 1", "cancel= reason 1"}));
}

// Enter (an empty line) presses the dialog's default button: OK where no
// other button is the default, else the one marked default, never a
// disabled one.
TEST_F(DialogRunner, EnterPressesTheDefaultButton) {
    int status = -5;
    // Nothing is queued yet, so this first run ends by cancelling and sets a baseline: the DLGOK
    // below can come only from the empty line.
    ads_start_dialog(open("sample_settings"), &status);
    ASSERT_EQ(status, DLGCANCEL) << "no lines: the end of the input cancels";

    answer({""});
    ads_start_dialog(open("sample_settings"), &status);
    EXPECT_EQ(status, DLGOK);

    // A disabled OK is not pressed: the dialog stays and takes the next lines.
    ads_hdlg h = open("sample_settings");
    ads_mode_tile(h, "accept", 1);
    ads_action_tile(h, "length", record);
    // The length event proves that the dialog was still open after Enter. Had the disabled OK been
    // pressed, "length=4" would never have been read.
    answer({"", "?", "length=4", "cancel"});
    ads_start_dialog(h, &status);
    EXPECT_EQ(status, DLGCANCEL);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"length=4 reason 1"}));

    // The button marked default, as often as Enter is given.
    seen.events.clear();
    h = open("sample_pages");
    ads_action_tile(h, "next", record);
    // The action on next only records, so the dialog stays open and the second Enter presses the
    // same button again.
    answer({"", "", "cancel"});
    ads_start_dialog(h, &status);
    EXPECT_EQ(status, DLGCANCEL);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"next= reason 1", "next= reason 1"}));
}

TEST_F(DialogRunner, EndOfInputCancelsAndTermDialogEndsAll) {
    ads_hdlg h = open("sample_settings");
    int status = -5;
    ads_start_dialog(h, &status);  // no lines at all
    EXPECT_EQ(status, DLGCANCEL);

    h = open("sample_settings");
    ads_action_tile(h, "more_options", [](ads_callback_packet*) {
        ads_hdlg inner = nullptr;
        ads_new_dialog("sample_nested", seen.dcl_id, nullptr, &inner);
        // Called from two levels down: it ends the inner dialog and also the outer one, whose
        // callback is still running.
        ads_action_tile(inner, "inner_value", [](ads_callback_packet*) { ads_term_dialog(); });
        ads_start_dialog(inner, &seen.nested_status);
    });
    // "show" is there for the outer dialog to read if it wrongly carried on. Both ads_start_dialog
    // calls must return DLGALLDONE.
    answer({"press more_options", "inner_value=1", "show"});
    ads_start_dialog(h, &status);
    EXPECT_EQ(seen.nested_status, DLGALLDONE);
    EXPECT_EQ(status, DLGALLDONE);
}

TEST_F(DialogRunner, ListTilesAreFilledChangedAndRecorded) {
    ads_hdlg h = open("sample_settings");
    // The third argument is the operation: 2 appends, 1 changes items from the index that follows,
    // and 3 starts a new list. Lists can be filled before the dialog is started.
    ASSERT_EQ(ads_start_list(h, "names", 2, 0), RTNORM);  // append to the file's list
    ads_add_list("third");
    ads_end_list();
    ASSERT_EQ(ads_start_list(h, "names", 1, 1), RTNORM);  // change from item 1 on
    ads_add_list("SECOND");
    ads_add_list("THIRD");
    // The change began at item 1 of three, so two additions reach the end. A change does not make
    // the list longer, and the third is refused.
    EXPECT_EQ(ads_add_list("beyond the end"), RTERROR);
    ads_end_list();
    // Items count from 0, so the last of the three is item 2.
    EXPECT_EQ(ads_start_list(h, "names", 1, 3), RTERROR);   // no item 3
    EXPECT_EQ(ads_start_list(h, "length", 3, 0), RTERROR);  // not a list
    // The refused starts opened no list, so there is nothing to add to.
    EXPECT_EQ(ads_add_list("nowhere"), RTERROR);
    EXPECT_EQ((recorded_list("sample_settings", "names")), (std::vector<std::string>{"first", "SECOND", "THIRD"}));

    ads_action_tile(h, "names", [](ads_callback_packet* p) {
        ads_start_list(p->dialog, "names", 3, 0);  // new list from a callback
        ads_add_list("only");
        ads_end_list();
    });
    // Choosing an item runs the callback, which replaces the list while the dialog is running.
    answer({"names=1", "accept"});
    int status = -5;
    ads_start_dialog(h, &status);
    // The record is found by dialog name and tile key and can still be read after the dialog has
    // closed.
    EXPECT_EQ((recorded_list("sample_settings", "names")), (std::vector<std::string>{"only"}));
}

TEST_F(DialogRunner, ImageTilesRecordDrawingAndWriteSvg) {
    const kvtest::TempDir dir;
    const auto slide_path = (dir / "image_test.sld").string();
    slides::Slide slide;
    slide.width = 100;
    slide.height = 50;
    // One line from corner to corner in colour 1. The 100 by 50 slide has the tile's proportions,
    // so both directions scale alike.
    slide.vectors = {{0, 0, 100, 50, 1}};
    std::string error;
    ASSERT_TRUE(slides::write_slide(slide_path, slide, error)) << error;

    ads_hdlg h = open("sample_settings");
    short cx = 0, cy = 0;
    ASSERT_EQ(ads_dimensions_tile(h, "preview", &cx, &cy), RTNORM);
    EXPECT_EQ(cx, 160);                                   // 20 characters
    EXPECT_EQ(cy, 80);                                    // width over an aspect ratio of 2
    EXPECT_EQ(ads_fill_image(0, 0, cx, cy, 0), RTERROR);  // no image open
    ASSERT_EQ(ads_start_image(h, "preview"), RTNORM);
    // A fill over the whole tile drops what was drawn before it. The inset fill covers only part
    // and keeps the first, so the four operations left are fill, fill, slide and vector.
    ads_vector_image(0, 0, 10, 10, 3);  // covered by the next fill
    ads_fill_image(0, 0, cx, cy, 0);
    ads_fill_image(4, 4, cx - 8, cy - 8, 5);
    ads_slide_image(0, 0, cx, cy, slide_path.c_str());
    ads_vector_image(1, 2, 3, 4, 2);
    // Missing and damaged slides are refused and leave the picture as it was.
    const auto bad_path = (dir / "bad_image.sld").string();
    // The vector line has two numbers where a vector needs two points and a colour.
    std::ofstream(bad_path) << "KORAVISTA-SLIDE 1\nsize 10 10\nv 1 2\nend\n";
    EXPECT_EQ(ads_slide_image(0, 0, cx, cy, bad_path.c_str()), RTERROR);
    EXPECT_EQ(ads_slide_image(0, 0, cx, cy, "/nonexistent/none.sld"), RTERROR);
    ASSERT_EQ(ads_end_image(), RTNORM);
    EXPECT_EQ(ads_start_image(h, "length"), RTERROR);  // not an image tile

    const auto image = recorded_image("sample_settings", "preview");
    ASSERT_TRUE(image.has_value());
    // Also shows that the two refused slides added nothing.
    ASSERT_EQ(image->ops.size(), 4u);
    EXPECT_EQ(image->ops[0].kind, ImageOp::Kind::Fill);
    EXPECT_EQ(image->ops[2].slide, slide_path);
    const std::string svg = image_to_svg(*image);
    EXPECT_NE(svg.find("width=\"160\" height=\"80\""), std::string::npos);
    // The slide's one vector, scaled by 1.6 into the tile, y flipped.
    EXPECT_NE(svg.find("<line x1=\"0\" y1=\"80\" x2=\"160\" y2=\"0\" stroke=\"#ff0000\"/>"), std::string::npos) << svg;
    // A vector drawn straight into the tile is already in tile pixels, so it is neither scaled nor
    // flipped as the slide's is.
    EXPECT_NE(svg.find("<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke=\"#ffff00\"/>"), std::string::npos);

    const auto svg_path = (dir / "image_test.svg").string();
    // The joined text is a temporary that lasts until the end of this statement, which is enough
    // because answer() copies it.
    answer({("svg preview " + svg_path).c_str(), "cancel"});
    int status = -5;
    ads_start_dialog(h, &status);
    std::ifstream in(svg_path);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The console command must write exactly what image_to_svg returns, so the checks above hold
    // for the file as well.
    EXPECT_EQ(written, svg);
}

}  // namespace
}  // namespace host::dcl
