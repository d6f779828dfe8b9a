// The editing bracket as transcripts of the exact commands it sends, for
// UNDOCTL 0, 3, 5 and an open group, with the sentinel layer already in the
// drawing, in paper space and with Esc pressed during the load or during the
// revert. After the revert the drawing is the original (apart from
// $HANDSEED), and no undo goes past the command.
#include "foundation/editing/editing_bracket.h"

#include <algorithm>
#include <sstream>

#include "foundation/colours/colours.h"
#include "foundation/core/run_flags.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/host_layer_services.h"
#include "host/include/ads_entities.h"
#include "host/screen/screen.h"
#include "host/undo/undo_journal.h"
#include "tests/support/foundation/host_session.h"

namespace kv {
namespace {

using Lines = std::vector<std::string>;

const std::string kSentinel =
    "_.LAYER \"_NEW\" \"KORA_CHECK\" \"_COLOR\" 6 \"KORA_CHECK\" \"_LTYPE\" \"CONTINUOUS\" \"KORA_CHECK\" \"\"";

using kvtest::without_handseed;

// A drawing with the tables a LAYER command needs (linetype CONTINUOUS
// unless left out), a line and a circle.
std::string drawing(bool with_sentinel = false) {
    using kvtest::append_groups;
    std::string s;
    kvtest::append_r12_header(s, "100");
    append_groups(s, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {70, "1"}});
    append_groups(s, kvtest::continuous_linetype());
    append_groups(s, {{0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {70, "2"}});
    append_groups(s, kvtest::layer_zero());
    if (with_sentinel) append_groups(s, {{0, "LAYER"}, {2, "KORA_CHECK"}, {70, "0"}, {62, "6"}, {6, "CONTINUOUS"}});
    append_groups(s, {{0, "ENDTAB"}, {0, "ENDSEC"}});
    kvtest::append_entities_section(s, {kvtest::line("1A", "0", 0, 0, 10, 0), kvtest::circle("1B", "0", 5, 5, 2)});
    return s;
}

// Commands as the transcript shows them.
const std::string kControlAll = "_.UNDO \"_CONTROL\" \"_ALL\"";
const std::string kMark = "_.UNDO \"_MARK\"";
const std::string kBack = "_.UNDO \"_BACK\"";
const std::string kStep = "_.UNDO \"1\"";
const std::string kBegin = "_.UNDO \"_BEGIN\"";
const std::string kEnd = "_.UNDO \"_END\"";
// The interim write-backs' ERASE, whatever entity name it shows.
const std::string kInterim = "_.ERASE";

class EditingBracket : public kvtest::HostSession {
protected:
    void SetUp() override {
        HostSession::SetUp();
        use(drawing());
    }
    void use(const std::string& dxf) {
        open(dxf);
        // The host keeps its undo control from drawing to drawing.
        host::undo_journal().set_control(host::UndoControl::All);
        reset_foundation_state();
        use_part_origin_colour(6);
        install_break_latch();
        set_release_number(14);
        original_ = saved();
        clear_logs();
    }

    // The part origin's colour as the colour file would give it.
    static void use_part_origin_colour(std::int16_t colour) {
        colour_table().slot[kPartOriginColour] = colour;
        apply_colours();
    }
    static std::string saved() { return without_handseed(db().to_bytes()); }
    static bool sentinel() { return db().find_record("LAYER", "KORA_CHECK") != 0; }
    static int undo(const char* option) { return ads_command(RTSTR, "_.UNDO", RTSTR, option, RTNONE); }
    static int undo(const char* option, const char* value) {
        return ads_command(RTSTR, "_.UNDO", RTSTR, option, RTSTR, value, RTNONE);
    }
    // The command lines with the interim write-backs shown as one mark.
    static Lines sent() {
        Lines out;
        for (const auto& line : commands()) out.push_back(line.rfind(kInterim, 0) == 0 ? kInterim : line);
        return out;
    }

    // Sets one coordinate of the line's point with the given group code.
    static void move_line(int code, double x) {
        ads_name line;
        ASSERT_EQ(ads_handent("1A", line), RTNORM);
        resbuf* list = ads_entget(line);
        for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
            if (rb->restype == code) rb->resval.rpoint[0] = x;
        ASSERT_EQ(ads_entmod(list), RTNORM);
        ads_relrb(list);
    }
    // What a model command draws while the user works: a line moved, a
    // circle erased, a line added.
    static void interim_write_backs() {
        move_line(10, 42.0);
        ads_name circle;
        ASSERT_EQ(ads_handent("1B", circle), RTNORM);
        ASSERT_EQ(ads_command(RTSTR, "_.ERASE", RTENAME, circle, RTSTR, "", RTNONE), RTNORM);
        const double a[3] = {1, 1, 0}, b[3] = {2, 3, 0};
        resbuf* made = ads_buildlist(RTDXF0, "LINE", 8, "0", 10, a, 11, b, 0);
        ASSERT_EQ(ads_entmake(made), RTNORM);
        ads_relrb(made);
    }
    // The final write-back: the line's end moved once.
    static void final_write_back() { move_line(11, 20.0); }
    // Begin, interim write-backs and the revert, which must give back the
    // original drawing.
    void begin_and_revert() {
        edit_bracket(1);
        interim_write_backs();
        edit_bracket(2);
        EXPECT_EQ(saved(), original_) << "after the revert";
    }
    // The final group and the end.
    static void finish_with_change() {
        undo_group_begin();
        final_write_back();
        undo_group_end();
        edit_bracket(3);
    }
    // The user's undo after the command: single steps take back the
    // variables the end restored and then the command's one group, which
    // leads to the drawing as it was before the command, not past it.
    void expect_one_change_to_undo() {
        const std::string result = saved();
        ASSERT_NE(result, original_);
        int steps = 0;
        while (saved() == result && steps < 12 && undo("1") == RTNORM) ++steps;
        EXPECT_EQ(saved(), original_) << "after " << steps << " undo steps";
    }

    std::string original_;
};

TEST_F(EditingBracket, UndoControl5) {
    begin_and_revert();
    finish_with_change();
    EXPECT_EQ(sent(),
              (Lines{kControlAll, kSentinel, kMark, kInterim, kBack, kStep, kBegin, kEnd, kControlAll, kControlAll}));
    // UCSICON went back with the revert, so only the echo is set again.
    EXPECT_EQ(sets(), (Lines{"CMDECHO", "UCSICON", "CMDECHO", "CMDECHO", "CMDECHO"}));
    EXPECT_EQ(ADS_tools_getvar_int("CMDECHO"), 1);
    EXPECT_EQ(ADS_tools_getvar_int("UNDOCTL"), 5);
    EXPECT_FALSE(sentinel());
    expect_one_change_to_undo();
}

TEST_F(EditingBracket, UndoControlOffAndOneCommandComeBack) {
    struct Case {
        const char* option;
        const char* value;
        int undoctl;
        std::string first, restore;
    };
    const Case cases[] = {
        {"_CONTROL", "_NONE", 0, "_.UNDO \"_ALL\"", "_.UNDO \"_CONTROL\" \"_NONE\""},
        {"_CONTROL", "_ONE", 3, "_.UNDO \"_CONTROL\" \"_ALL\"", "_.UNDO \"_CONTROL\" \"_ONE\""},
    };
    for (const auto& c : cases) {
        use(drawing());
        ASSERT_EQ(undo(c.option, c.value), RTNORM);
        ASSERT_EQ(ADS_tools_getvar_int("UNDOCTL"), c.undoctl);
        clear_logs();
        edit_bracket(1);
        interim_write_backs();
        edit_bracket(2);
        EXPECT_EQ(saved(), original_) << c.undoctl;
        undo_group_begin();
        final_write_back();
        undo_group_end();
        edit_bracket(3);
        EXPECT_EQ(sent(), (Lines{c.first, kSentinel, kMark, kInterim, kBack, kStep, kBegin, kEnd, c.restore}))
            << "UNDOCTL " << c.undoctl;
        EXPECT_EQ(ADS_tools_getvar_int("UNDOCTL"), c.undoctl);
    }
}

TEST_F(EditingBracket, AnOpenGroupIsClosedFirst) {
    ASSERT_EQ(undo("_CONTROL", "_ALL"), RTNORM);
    ASSERT_EQ(undo("_BEGIN"), RTNORM);
    ASSERT_GE(ADS_tools_getvar_int("UNDOCTL"), 8);
    clear_logs();
    begin_and_revert();
    EXPECT_EQ(sent(), (Lines{kEnd, kControlAll, kSentinel, kMark, kInterim, kBack, kStep}));
}

TEST_F(EditingBracket, ASentinelOfTheDrawingIsNeverUndone) {
    use(drawing(true));
    begin_and_revert();
    EXPECT_TRUE(sentinel());
    finish_with_change();
    EXPECT_EQ(sent(), (Lines{kControlAll, kMark, kInterim, kBack, kBegin, kEnd, kControlAll, kControlAll}));
    EXPECT_TRUE(sentinel());
    expect_one_change_to_undo();
}

TEST_F(EditingBracket, WithoutASentinelTheRevertStillGoesBackToTheMark) {
    // A colour the host refuses: the layer cannot be made.
    use_part_origin_colour(300);
    begin_and_revert();
    use_part_origin_colour(6);
    EXPECT_FALSE(sentinel());
    EXPECT_EQ(edit_bracket_state().sentinel_created, 0);
    const Lines lines = sent();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kBack), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kStep), 0);
}

TEST_F(EditingBracket, EscDuringTheLoadDoesNotCutTheRevertShort) {
    edit_bracket(1);
    interim_write_backs();
    host::console_add_script_lines({"ESC"});
    set_breaks_allowed(1);
    EXPECT_EQ(check_step_break(1201), 1);  // the load sees the break
    set_breaks_allowed(0);
    edit_bracket(2);
    EXPECT_EQ(saved(), original_);
    EXPECT_FALSE(sentinel());
}

TEST_F(EditingBracket, EscDuringTheRevertIsMadeGoodBeforeTheFinalGroup) {
    edit_bracket(1);
    interim_write_backs();
    // The first break is discarded as the revert starts, the second stops
    // the single steps.
    host::console_add_script_lines({"ESC", "ESC"});
    edit_bracket(2);
    EXPECT_TRUE(sentinel());
    EXPECT_EQ(edit_bracket_state().steps_pending, 1);
    undo_group_begin();
    EXPECT_FALSE(sentinel());
    EXPECT_EQ(saved(), original_);
    final_write_back();
    undo_group_end();
    edit_bracket(3);
    edit_bracket(3);  // a command that ends twice
    EXPECT_EQ(sent(), (Lines{kControlAll, kSentinel, kMark, kInterim, kBack, kStep, kBegin, kEnd, kControlAll,
                             kControlAll, kControlAll}));
    expect_one_change_to_undo();
}

TEST_F(EditingBracket, EndRetriesTheStepsWhenNoGroupWasOpened) {
    edit_bracket(1);
    interim_write_backs();
    host::console_add_script_lines({"ESC", "ESC"});
    edit_bracket(2);
    EXPECT_TRUE(sentinel());
    edit_bracket(2);  // a second revert does nothing
    edit_bracket(3);
    EXPECT_FALSE(sentinel());
    EXPECT_EQ(saved(), original_);
    const std::string after = saved();
    clear_logs();
    edit_bracket(3);
    EXPECT_EQ(sent(), Lines{kControlAll});
    EXPECT_EQ(saved(), after);
}

TEST_F(EditingBracket, ReopeningKeepsTheUsersEchoAndUndoControl) {
    ASSERT_EQ(undo("_CONTROL", "_ONE"), RTNORM);
    edit_bracket(1);
    interim_write_backs();
    edit_bracket(2);
    edit_bracket(1);  // the explode step reopens in the middle of the command
    EXPECT_EQ(edit_bracket_state().saved_cmdecho, 1);
    EXPECT_EQ(edit_bracket_state().saved_undoctl, 3);
    interim_write_backs();
    edit_bracket(2);
    EXPECT_EQ(saved(), original_);
    undo_group_begin();
    final_write_back();
    undo_group_end();
    edit_bracket(3);
    EXPECT_EQ(ADS_tools_getvar_int("CMDECHO"), 1);
    EXPECT_EQ(ADS_tools_getvar_int("UNDOCTL"), 3);
}

TEST_F(EditingBracket, ViewIsZoomedBackOnlyWhenItMovedAndNotInPaperSpace) {
    struct Case {
        bool paper;
        double shift;
        bool zoomed;
        bool own_ucs;
    };
    const Case cases[] = {
        {false, 0.5e-6, false, false}, {false, 1.0, true, false}, {false, 1.0, true, true}, {true, 1.0, false, false}};
    for (const auto& c : cases) {
        use(drawing());
        if (c.own_ucs) {
            const double origin[3] = {5, 5, 0};
            ASSERT_EQ(ads_command(RTSTR, "_.UCS", RTSTR, "_NEW", RT3DPOINT, origin, RTNONE), RTNORM);
        }
        if (c.paper) {
            host::ViewportConfig sheet;
            sheet.id = 1;
            host::set_paper_viewports({sheet});
        }
        edit_bracket(1);
        EXPECT_EQ(paper_space_flag(), c.paper ? 1 : 0);
        save_restore_view(1);
        const auto centre = host::sysvar_point("VIEWCTR");
        const double moved[3] = {centre[0] + c.shift, centre[1], centre[2]};
        ASSERT_EQ(ads_command(RTSTR, "_.ZOOM", RTSTR, "_C", RT3DPOINT, moved, RTREAL, ADS_tools_getvar_real("VIEWSIZE"),
                              RTNONE),
                  RTNORM);
        clear_logs();
        save_restore_view(0);
        EXPECT_EQ(commands().size(), c.zoomed ? 1u : 0u) << "paper " << c.paper << " shift " << c.shift;
        if (c.zoomed) {
            const auto back = host::sysvar_point("VIEWCTR");
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], centre[i], 1e-9) << "own UCS " << c.own_ucs;
        }
        EXPECT_EQ(edit_bracket_state().view_saved, 0);
        edit_bracket(2);
        edit_bracket(3);
        host::reset_screen();
    }
}

}  // namespace
}  // namespace kv
