// The command line itself: typed tokens stay whole, names with "_" and "."
// prefixes, several commands in one call, refused commands leave the
// drawing as it was, console answers, the transcript.
#include "drawing_fixture.h"

#include "host/console/line_input.h"
#include "host/undo/undo_journal.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <string>

namespace {

using namespace kvtest;

// Commands enter as typed arguments through ads_command or as text through run_command_line, and
// the tests compare the result code, the drawing and the transcript. The current drawing, the
// transcript, the undo journal and the input source are reached through the host rather than held
// by the fixture. SetUp therefore loads a fresh drawing, and TearDown clears the input source,
// whose function may refer to locals of a finished test. Tests outside the fixture load a drawing
// themselves where they need one.
class CommandLineTest : public ::testing::Test {
protected:
    // Later tests rely on this content: handle 20 for the line, WALLS as a layer that can be set,
    // and exactly one LINE.
    void SetUp() override { load_current(r12_drawing({line("20", "0", 0, 0, 10, 0), circle("21", "WALLS", 5, 5, 1)})); }
    void TearDown() override { host::set_input_source({}); }
};

TEST_F(CommandLineTest, StringTokenIsNeverSplitAgain) {
    const std::string before = db().to_bytes();
    // Split at its blanks, the third string would answer X and then go on to _ERASE and _ALL.
    // Hence both the drawing and CLAYER are checked, not just the result code.
    EXPECT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_SET", RTSTR, "X _ERASE _ALL", RTSTR, "", RTNONE), RTERROR);
    EXPECT_TRUE(same_drawing(db().to_bytes(), before));
    EXPECT_EQ(host::sysvar_string("CLAYER"), "0");
    // The reason is shown while the command runs; the command's line is
    // recorded when it ends.
    ASSERT_GE(host::transcript().size(), 3u);
    EXPECT_EQ(host::transcript()[0], "Layer X _ERASE _ALL not found.");
    EXPECT_EQ(host::transcript()[1], "Command: _.LAYER \"_SET\" \"X _ERASE _ALL\"");
    EXPECT_EQ(host::transcript()[2], "*Invalid*");
    // The same odd name as an object selection is refused too.
    EXPECT_EQ(ads_command(RTSTR, "_.ERASE", RTSTR, "X _ERASE _ALL", RTSTR, "", RTNONE), RTERROR);
    EXPECT_EQ(live_of_type("LINE").size(), 1u);
}

TEST_F(CommandLineTest, NamePrefixesAndUnknownCommands) {
    // One underscore and one dot are taken in either order, and letter case does not matter. A
    // second underscore, as in "__LAYER" below, makes the name unknown.
    for (const char* name : {"_.LAYER", "._LAYER", "_LAYER", ".layer", "LAYER"}) {
        EXPECT_EQ(ads_command(RTSTR, name, RTSTR, "_SET", RTSTR, "WALLS", RTSTR, "", RTNONE), RTNORM) << name;
    }
    host::transcript_clear();
    EXPECT_EQ(ads_command(RTSTR, "_.NOSUCH", RTNONE), RTERROR);
    EXPECT_EQ(host::transcript().back(), "Unknown command \"_.NOSUCH\".");
    EXPECT_EQ(ads_command(RTSTR, "__LAYER", RTNONE), RTERROR);
}

TEST_F(CommandLineTest, SeveralCommandsInOneCallRunInTurnAndStopAtAFailure) {
    // The empty string is the Enter that ends the first LAYER. Without it the second "_.LAYER"
    // would be taken as an answer to the first instead of as a new command.
    EXPECT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "A1", RTSTR, "", RTSTR, "_.LAYER", RTSTR, "_SET",
                          RTSTR, "A1", RTSTR, "", RTNONE),
              RTNORM);
    EXPECT_EQ(host::sysvar_string("CLAYER"), "A1");
    ASSERT_EQ(host::transcript().size(), 2u);
    EXPECT_EQ(host::transcript()[1], "Command: _.LAYER \"_SET\" \"A1\" \"\"");
    // The second command fails: the first stays done, the third never runs.
    EXPECT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "A2", RTSTR, "", RTSTR, "_.LAYER", RTSTR, "_SET",
                          RTSTR, "NOPE", RTSTR, "", RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "A3", RTSTR, "", RTNONE),
              RTERROR);
    // A2 stays although the whole call returned RTERROR: a failure takes back the failing command
    // alone, not those finished before it in the same call.
    EXPECT_NE(db().find_record("LAYER", "A2"), 0u);
    EXPECT_EQ(db().find_record("LAYER", "A3"), 0u);
}

TEST_F(CommandLineTest, TypedArgumentsOfEveryKindReachTheCommand) {
    std::vector<host::Token> seen;
    // The handler gathers tokens until Enter or the end of the input. The empty string arrives as
    // Enter and is not stored, so the seven arguments below leave six tokens in seen.
    host::register_command("PROBE", [&](host::CommandInput& in) {
        for (;;) {
            auto t = in.next("");
            if (!t || t->is_enter()) return RTNORM;
            seen.push_back(*t);
        }
    });
    ads_point p{1.5, 2.5, 3.5};
    ads_name n{7, 9};
    // Each type code says how the argument after it is read, so the C++ type must match the code;
    // the cast makes that explicit for RTLONG. 70000 does not fit into 16 bits, so a value cut
    // down to a short would show.
    EXPECT_EQ(ads_command(RTSTR, "PROBE", RTSHORT, 6, RTREAL, 0.25, RT3DPOINT, p, RTPOINT, p, RTENAME, n, RTLONG,
                          static_cast<std::int32_t>(70000), RTSTR, "", RTNONE),
              RTNORM);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].kind, host::TokenKind::Int);
    EXPECT_EQ(seen[0].integer, 6);
    EXPECT_EQ(seen[1].real, 0.25);
    EXPECT_EQ(seen[2].point[2], 3.5);
    // The same p is passed as RT3DPOINT and as RTPOINT. In the second case its 3.5 must be
    // dropped: z reads 0.0, and the transcript shows two coordinates instead of three.
    EXPECT_TRUE(seen[3].point2d);
    EXPECT_EQ(seen[3].point[2], 0.0);
    EXPECT_EQ(seen[4].name[1], 9);
    EXPECT_EQ(seen[5].integer, 70000);
    EXPECT_EQ(host::transcript().back(), "Command: PROBE 6 0.25 (1.5,2.5,3.5) (1.5,2.5) <Entity name: 7 9> 70000 \"\"");
    // A type the command line does not take refuses the whole call.
    EXPECT_EQ(ads_command(RTSTR, "PROBE", RTLB, RTNONE), RTERROR);
}

// The transcript writes entity names in hexadecimal and selection sets by
// their number, for every value a name can hold.
TEST_F(CommandLineTest, TranscriptWritesNamesAndSetsForAnyNumber) {
    struct Case {
        int type;
        std::int32_t words[2];
        const char* written;
    };
    // Both words of an entity name are written as unsigned 32-bit hexadecimal without leading
    // zeros, so 15 and 16 give "f 10" and -1 gives "ffffffff". For a selection set the first word,
    // 3 in these cases, is not shown, and the second is written in signed decimal, so -12 stays
    // "-12".
    const Case cases[] = {
        {RTENAME, {0, 0}, "<Entity name: 0 0>"},
        {RTENAME, {15, 16}, "<Entity name: f 10>"},
        {RTENAME, {0x1a2b3c4d, 0x7fffffff}, "<Entity name: 1a2b3c4d 7fffffff>"},
        {RTENAME, {-1, std::numeric_limits<std::int32_t>::min()}, "<Entity name: ffffffff 80000000>"},
        {RTPICKS, {3, 0}, "<Selection set: 0>"},
        {RTPICKS, {3, 4096}, "<Selection set: 4096>"},
        {RTPICKS, {3, -12}, "<Selection set: -12>"},
        {RTPICKS, {3, std::numeric_limits<std::int32_t>::min()}, "<Selection set: -2147483648>"},
    };
    // One token is taken and no Enter is asked for, so the recorded line ends right after the name
    // or set.
    host::register_command("TAKEONE", [](host::CommandInput& in) { return in.next("") ? RTNORM : RTCAN; });
    for (const Case& c : cases) {
        EXPECT_EQ(ads_command(RTSTR, "TAKEONE", c.type, c.words, RTNONE), RTNORM) << c.written;
        EXPECT_EQ(host::transcript().back(), std::string("Command: TAKEONE ") + c.written);
    }
}

TEST_F(CommandLineTest, RefusedCommandTakesBackWhatItChanged) {
    // The handler erases an existing object and adds a new one before it fails, so the rollback
    // has to undo both kinds of change.
    host::register_command("HALFWAY", [](host::CommandInput&) {
        host::Database& d = host::current_drawing();
        const host::ObjectId id = d.find_by_handle("20");
        d.set_erased(id, true);
        d.add_entity({{0, "POINT"}, {8, "0"}, {10, "1"}, {20, "1"}, {30, "0"}});
        return RTERROR;
    });
    const std::string before = db().to_bytes();
    // The count is taken beforehand because a refused command must not leave a step of its own,
    // which a later UNDO would then spend itself on.
    const std::size_t steps = host::undo_journal().step_count();
    EXPECT_EQ(ads_command(RTSTR, "HALFWAY", RTNONE), RTERROR);
    EXPECT_TRUE(same_drawing(db().to_bytes(), before));
    EXPECT_EQ(host::undo_journal().step_count(), steps);
}

TEST_F(CommandLineTest, ConsoleLineReadsFurtherAnswersFromTheInput) {
    // The first command uses "_NEW", "CONSOLE" and one empty answer. The second empty answer is
    // left for the Enter that ends LAYER _SET CONSOLE, so the third command finds the queue empty.
    std::deque<std::string> answers{"_NEW", "CONSOLE", "", ""};
    host::set_input_source([&](std::string_view) -> std::optional<std::string> {
        // No value means the end of the input and cancels the command, whereas an empty string is
        // an Enter. The two must stay distinct.
        if (answers.empty()) return std::nullopt;
        std::string a = answers.front();
        answers.pop_front();
        return a;
    });
    EXPECT_EQ(host::run_command_line("layer"), RTNORM);
    EXPECT_NE(db().find_record("LAYER", "CONSOLE"), 0u);
    EXPECT_EQ(host::transcript().back(), "Command: layer \"_NEW\" \"CONSOLE\" \"\"");
    // Blank-separated answers on the command line itself; the last answer
    // (Enter) comes from the input.
    EXPECT_EQ(host::run_command_line("LAYER _SET CONSOLE"), RTNORM);
    EXPECT_EQ(host::sysvar_string("CLAYER"), "CONSOLE");
    // The end of the input cancels the command and takes it back.
    EXPECT_EQ(host::run_command_line("LAYER _NEW LATE"), RTCAN);
    EXPECT_EQ(db().find_record("LAYER", "LATE"), 0u);
    EXPECT_EQ(host::transcript().back(), "*Cancel*");
}

TEST_F(CommandLineTest, ShellIsRefusedAndLogged) {
    EXPECT_EQ(ads_command(RTSTR, "_.SHELL", RTSTR, "C:\\KORA\\DEMO.EXE", RTNONE), RTERROR);
    bool logged = false;
    for (const auto& l : host::transcript()) logged = logged || l.find("SHELL refused") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(TokenPoint, ParsesAbsoluteAndRelativeText) {
    // All three coordinates differ from zero to show where a missing z comes from. "@1,1" gives
    // (1+1, 2+1, 3) and keeps the last z, while the absolute "4,5" gets z 0 and ignores the last
    // point.
    const std::array<double, 3> last{1.0, 2.0, 3.0};
    struct Case {
        const char* text;
        bool ok;
        std::array<double, 3> p;
    } cases[] = {
        {"4,5", true, {4, 5, 0}},  {"4,5,6", true, {4, 5, 6}},
        {"@1,1", true, {2, 3, 3}}, {" -1.5 , 2e1", true, {-1.5, 20, 0}},
        {"4", false, {}},          {"4,5,6,7", false, {}},
        {"a,b", false, {}},        {"", false, {}},
        {"4,,5", false, {}},
    };
    for (const Case& c : cases) {
        auto p = host::token_point(host::Token::str(c.text), last);
        EXPECT_EQ(p.has_value(), c.ok) << c.text;
        // Refused texts carry only a placeholder point, so the comparison is left out for them.
        // Exact equality holds because every expected coordinate is a double without rounding.
        if (p && c.ok) {
            EXPECT_EQ(*p, c.p) << c.text;
        }
    }
}

// What a command reports about its selection is echo: a program that set
// CMDECHO to 0 does not have it shown; refusals are shown all the same.
TEST(CommandEcho, ProgramCommandsReportOnlyWhileEchoIsOn) {
    struct Case {
        short cmdecho;
        bool reports_shown;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        // ALL picks up both objects, giving "2 found", and the line on LOCKED accounts for the "1
        // was on a locked layer." message. CHANGE still returns RTNORM with one object locked.
        load_current(r12_drawing({line("20", "LOCKED", 0, 0, 10, 0), circle("21", "WALLS", 5, 5, 1)}));
        host::sysvar_put("CMDECHO", host::VarValue::of_short(c.cmdecho));
        ASSERT_EQ(ads_command(RTSTR, "_.CHANGE", RTSTR, "ALL", RTSTR, "", RTSTR, "_PROPERTIES", RTSTR, "_COLOR", RTSTR,
                              "_BYLAYER", RTSTR, "", RTNONE),
                  RTNORM);
        EXPECT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_SET", RTSTR, "MISSING", RTSTR, "", RTNONE), RTERROR);
        bool found = false, locked = false, refusal = false;
        for (const auto& l : host::transcript()) {
            found = found || l == "2 found";
            locked = locked || l == "1 was on a locked layer.";
            refusal = refusal || l.find("MISSING") != std::string::npos;
        }
        EXPECT_EQ(found, c.reports_shown) << "CMDECHO " << c.cmdecho;
        EXPECT_EQ(locked, c.reports_shown) << "CMDECHO " << c.cmdecho;
        EXPECT_TRUE(refusal) << "CMDECHO " << c.cmdecho;
    }
    // The last case leaves CMDECHO at 0; echo is turned on again for whatever runs next in this
    // process.
    host::sysvar_put("CMDECHO", host::VarValue::of_short(1));
}

// A layer's colour turned off and on again is written as the file had it.
TEST(CommandEcho, LayerTurnedOffAndOnKeepsItsColourAsWritten) {
    std::string text = r12_drawing({line("20", "0", 0, 0, 10, 0)});
    // A negative colour number marks a layer that is off. The extra blanks put in below make the
    // file's own spelling differ from a plainly written -5.
    const std::string read = "62\n-5\n";
    const std::string padded = "62\n    -5\n";
    // Without a match, replace would be called with npos and throw instead of reporting a failed
    // check.
    ASSERT_NE(text.find(read), std::string::npos);
    text.replace(text.find(read), read.size(), padded);
    load_current(text);
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_ON", RTSTR, "OFFLAYER", RTSTR, "", RTNONE), RTNORM);
    // The padded text must be gone while the layer is on. Otherwise finding it after _OFF would
    // prove nothing, as it might never have changed.
    EXPECT_EQ(db().to_bytes().find(padded), std::string::npos);
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_OFF", RTSTR, "OFFLAYER", RTSTR, "", RTNONE), RTNORM);
    EXPECT_NE(db().to_bytes().find(padded), std::string::npos);
}

}  // namespace
