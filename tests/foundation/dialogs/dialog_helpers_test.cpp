// Opening and closing dialogs at the remembered position, the failure
// message, colour swatches and the host's colour picker, the logo tile and
// the help report.
#include "foundation/dialogs/dialog_helpers.h"

#include <filesystem>
#include <optional>
#include <string>

#include "host/console/help_file.h"
#include "host/console/transcript.h"
#include "tests/support/foundation/dialog_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

// Fixture for the dialog helpers. A test hands run() a DialogSession, a dialog name, a callback
// for the "accept" tile and the console answers. run() opens the dialog, queues the answers and
// starts it, and the callback ends it through close_dialog. The status then comes back as run()'s
// result, while the position log, the printed text and the recorded images show the side effects.
class DialogHelpers : public kvtest::DialogTest {
protected:
    // A callback receives only the packet, so the session to close comes from session_. The two
    // callbacks differ only in status: 1 unloads the dialog file, 2 leaves it loaded.
    static void close_ok(ads_callback_packet*) { close_dialog(1, *session_); }
    static void close_keep(ads_callback_packet*) { close_dialog(2, *session_); }

    // Opens a dialog whose OK closes it with the given status through
    // close_dialog, and runs it on the given answers.
    int run(const char* name, DialogSession& session, CLIENTFUNC on_ok, std::initializer_list<const char*> lines) {
        // Must be set before the dialog starts, because the callback dereferences it. It points at
        // the caller's object, which has to outlive the run.
        session_ = &session;
        // -99 is no status used here, so a dialog that failed to open or never set a status cannot
        // pass for one that closed with 1 or 2.
        if (open_dialog(name, session) != 1) return -99;
        ads_action_tile(session.handle, "accept", on_ok);
        // The answers are queued before the start, since ads_start_dialog returns only when the
        // dialog has ended.
        answer(lines);
        int status = -99;
        ads_start_dialog(session.handle, &status);
        return status;
    }

    // Static because the callbacks are plain function pointers without an object. Not owned.
    static DialogSession* session_;
};
DialogSession* DialogHelpers::session_ = nullptr;

TEST_F(DialogHelpers, DialogsOpenWhereTheLastOneWasClosed) {
    install_shipped_dialogs();
    DialogSession first;
    DialogSession second;
    EXPECT_EQ(run("kvabout", first, close_ok, {"accept"}), 1);
    EXPECT_EQ(first.file_id, -1) << "status 1 unloads the dialog file";
    EXPECT_EQ(run("kvslide", second, close_keep, {"accept"}), 2);
    const int kept = second.file_id;
    EXPECT_GE(kept, 0) << "status 2 keeps the dialog file loaded";
    // The same session is opened again after status 2 left its file loaded, and this time status 1
    // closes it. The log below therefore holds three open and close pairs, all at one position.
    EXPECT_EQ(run("kvslide", second, close_ok, {"accept"}), 1);
    EXPECT_EQ(dialog_log(), (std::vector<std::string>{"open kvabout at 200,150", "close kvabout status 1 at 200,150",
                                                      "open kvslide at 200,150", "close kvslide status 2 at 200,150",
                                                      "open kvslide at 200,150", "close kvslide status 1 at 200,150"}));
    int x = 0, y = 0;
    dialog_position(x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
    // Forgetting brings x back to -1, the value that stands for no remembered position.
    forget_dialog_position();
    dialog_position(x, y);
    EXPECT_EQ(x, -1);
}

TEST_F(DialogHelpers, FailuresAreReportedWithTheirCode) {
    DialogSession session;
    // No dialog file is installed yet, so the load itself fails with 31. Once the file is there,
    // an unknown dialog name gives 32 instead.
    EXPECT_EQ(open_dialog("kvcolor", session), 0);
    EXPECT_EQ(printed_, "Error <31> loading file DIALOG_NAME <koravix.dcl>.\n");
    install_shipped_dialogs();
    // The message is compared whole, so the first one has to go before the second is printed.
    printed_.clear();
    EXPECT_EQ(open_dialog("kvnothing", session), 0);
    EXPECT_EQ(printed_, "Error <32> loading file DIALOG_NAME <koravix.dcl>.\n");
    // A failed open leaves no file id behind, even when the file was found and only the dialog was
    // missing.
    EXPECT_EQ(session.file_id, -1);
}

TEST_F(DialogHelpers, SwatchesLogoAndColourPicker) {
    install_shipped_dialogs();
    DialogSession session;
    ASSERT_EQ(open_dialog("kvcolor", session), 1);
    // Images are drawn between opening and starting: the tiles exist only once the dialog is open,
    // and the handle is finished when the dialog ends.
    set_colour_swatch(session.handle, "geomcol", 4);
    show_logo_tile(session.handle);
    answer({"cancel"});
    ads_start_dialog(session.handle, nullptr);
    const auto swatch = host::dcl::recorded_image("kvcolor", "geomcol");
    ASSERT_TRUE(swatch);
    // A swatch takes two fills: the background over the whole tile, then the colour inside a
    // border. For a tile 40 wide the second fill is recorded with x1 = 4 and x2 = 32.
    ASSERT_EQ(swatch->ops.size(), 2u);
    EXPECT_EQ(swatch->ops[0].x2, swatch->width);
    EXPECT_EQ(swatch->ops[0].colour, tile_background_colour());
    EXPECT_EQ(swatch->ops[1].x1, 4);
    EXPECT_EQ(swatch->ops[1].x2, swatch->width - 8);
    EXPECT_EQ(swatch->ops[1].y2, swatch->height - 8);
    EXPECT_EQ(swatch->ops[1].colour, 4);
    const auto logo = host::dcl::recorded_image("kvcolor", "kvlogo");
    ASSERT_TRUE(logo);
    ASSERT_EQ(logo->ops.size(), 2u);
    // The order counts here too: the slide goes on after the fill, which would otherwise cover it.
    EXPECT_EQ(logo->ops[0].colour, 255);
    EXPECT_EQ(logo->ops[1].kind, host::dcl::ImageOp::Kind::Slide);

    int colour = 4;
    // A number that is picked returns 1 and is written to colour. The empty answer returns 0 and
    // leaves the 12 from the first pick in place.
    answer({"12"});
    EXPECT_EQ(pick_colour(colour, RTNIL), 1);
    EXPECT_EQ(colour, 12);
    answer({""});  // Enter keeps the colour
    EXPECT_EQ(pick_colour(colour, RTNIL), 0);
    EXPECT_EQ(colour, 12);
}

TEST_F(DialogHelpers, HelpIsReportedFromTheHomeDirectoryOnly) {
    struct Case {
        const char* platform;
        int topic;
        const char* printed;
    };
    // Both Windows strings lead to koravix.hlp and MS-DOS to kvhelp.ahp, while the IRIX string
    // prints nothing although show_help still returns 1. Topics 1, 101 and 102 all have an empty
    // name and differ only in the command: 0, 3 and 261.
    const Case cases[] = {
        {"Microsoft Windows NT Version 4.00 (x86)", 2,
         "\nHelp file \"C:\\KORA\\koravix.hlp\", topic \"Color_Settings\", command 0.\n"},
        {"Microsoft Windows Version 4.00 (x86)", 8,
         "\nHelp file \"C:\\KORA\\koravix.hlp\", topic \"Koravista_CenterLine_Dialog\", command 0.\n"},
        {"Microsoft Windows NT Version 4.00 (x86)", 1,
         "\nHelp file \"C:\\KORA\\koravix.hlp\", topic \"\", command 0.\n"},
        {"Microsoft Windows NT Version 4.00 (x86)", 101,
         "\nHelp file \"C:\\KORA\\koravix.hlp\", topic \"\", command 3.\n"},
        {"Microsoft Windows NT Version 4.00 (x86)", 102,
         "\nHelp file \"C:\\KORA\\koravix.hlp\", topic \"\", command 261.\n"},
        {"MS-DOS", 6, "\nHelp file \"C:\\KORA\\kvhelp.ahp\", topic \"KVTUTOR\", command 0.\n"},
        {"Silicon Graphics IRIX", 2, ""},
    };
    // Both files must exist, because a help file missing from the home directory is reported with
    // an empty name. Their content plays no part in the printed line.
    write_home("koravix.hlp", "help");
    write_home("kvhelp.ahp", "help");
    for (const Case& c : cases) {
        set_platform(c.platform);
        printed_.clear();
        EXPECT_EQ(show_help(c.topic), 1);
        EXPECT_EQ(printed_, c.printed) << c.platform << " " << c.topic;
    }
    // Without the help file in the home directory the file is empty.
    set_platform("Microsoft Windows NT Version 4.00 (x86)");
    host_remove("C:\\KORA\\koravix.hlp");
    // The topic name is looked up independently of the file, so it is still filled in when the
    // file is gone.
    EXPECT_EQ(help_request(3).file, "");
    EXPECT_EQ(help_request(3).topic, "Tips_For_Effective_Use");
}

// The help file shipped with the module holds a text for every topic the
// module asks for; the host shows that text. Without the file the host
// says so.
TEST_F(DialogHelpers, EveryHelpTopicShowsItsTextFromTheShippedFile) {
    const std::string shipped = kvtest::read_text(std::filesystem::path(KV_SOURCE_DIR) / "support" / "koravix.hlp");
    // Stops here if the shipped file could not be read, rather than failing once for every topic
    // below.
    ASSERT_FALSE(shipped.empty());
    write_home("koravix.hlp", shipped);
    set_platform("Microsoft Windows NT Version 4.00 (x86)");
    // Joins the transcript into one string with a newline after each line, so a search can include
    // the end of a line.
    const auto shown = [] {
        std::string text;
        for (const std::string& line : host::transcript()) text += line + "\n";
        return text;
    };
    struct Case {
        int topic;
        const char* first_line;
    };
    const Case cases[] = {
        {2, "The colour dialog (KVCOLOR)."},
        {3, "Tips for effective use."},
        {4, "Frequent questions."},
        {5, "Support."},
        {6, "Tutorial: change one dimension of a part (KVDIM)."},
        {7, "The settings dialog (KVSET)."},
        {8, "The centre-line dialog (Center lines in KVSET)."},
        {1, "Koravista help: the topics."},
        {101, "Koravista help: the topics."},
        {102, "Koravista help: the topics."},
        {103, "How to use this help."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        // Without this, the text of an earlier topic would satisfy the search: 101 would pass on
        // what topic 1 had shown.
        host::transcript_clear();
        EXPECT_EQ(show_help(c.topic), 1);
        const std::string text = shown();
        EXPECT_NE(text.find(std::string(c.first_line) + "\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("has no topic"), std::string::npos) << text;
    }
    // Every topic of a command or a dialog says what Esc does there.
    for (const char* topic :
         {"Tutorial", "Koravista_Settings_Dialog", "Koravista_CenterLine_Dialog", "Color_Settings"}) {
        // Reads the topic straight from the file's text, without going through show_help or the
        // transcript.
        const std::optional<std::string> text = host::help_topic_text(shipped, topic);
        ASSERT_TRUE(text.has_value()) << topic;
        EXPECT_NE(text->find("Esc"), std::string::npos) << topic;
    }

    host_remove("C:\\KORA\\koravix.hlp");
    host::transcript_clear();
    show_help(3);
    EXPECT_NE(shown().find("Help file not found."), std::string::npos) << shown();
}

// The host's reading of a help file: topics by name in any case, comments
// left out, a topic ending at the next one; an unknown topic is nullopt.
TEST(HelpFile, TopicsAreReadByName) {
    // The sample mixes line endings and puts a comment inside a topic. "One" keeps the indent of
    // its second line but loses the comment and the blank line before "[Two]"; "Two" comes back
    // with a plain newline.
    const std::string file = "; comment\n[One]\nfirst\n; not shown\n  second\n\n[Two]\r\nother\r\n";
    EXPECT_EQ(host::help_topic_text(file, "One"), "first\n  second\n");
    EXPECT_EQ(host::help_topic_text(file, "two"), "other\n");
    EXPECT_EQ(host::help_topic_text(file, "Three"), std::nullopt);
    EXPECT_EQ(host::help_topic_text("", "One"), std::nullopt);
}

}  // namespace
}  // namespace kv
