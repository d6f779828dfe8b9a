// The host session: switching drawings starts the drawing's state afresh,
// and a call into the host whose inside throws answers RTERROR instead of
// letting the exception through; CMDACTIVE follows the input.
#include "tests/host/commands/drawing_fixture.h"

#include "host/api/api_edge.h"
#include "host/console/console.h"
#include "host/console/line_input.h"
#include "host/session/session.h"
#include "host/undo/undo_journal.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

using namespace kvtest;

bool transcript_has(const std::string& line) {
    const auto& t = host::transcript();
    return std::find(t.begin(), t.end(), line) != t.end();
}

TEST(Session, SwitchingDrawingsForgetsSelectionSetsJournalAndVariables) {
    load_current(r12_drawing({line("20", "0", 0, 0, 10, 0), circle("21", "WALLS", 5, 5, 1)}));
    ads_name all;
    ASSERT_EQ(ads_ssget("X", nullptr, nullptr, nullptr, all), RTNORM);
    ASSERT_EQ(ads_command(RTSTR, "_.ERASE", RTPICKS, all, RTSTR, "", RTNONE), RTNORM);
    resbuf layer{};
    layer.restype = RTSTR;
    layer.resval.rstring = const_cast<char*>("WALLS");
    ASSERT_EQ(ads_setvar("CLAYER", &layer), RTNORM);
    ASSERT_GT(host::undo_journal().step_count(), 0u);

    host::new_session_drawing();
    std::int32_t n = -1;
    EXPECT_EQ(ads_sslength(all, &n), RTERROR);
    EXPECT_EQ(host::undo_journal().step_count(), 0u);
    EXPECT_EQ(host::sysvar_string("CLAYER"), "0");
    EXPECT_EQ(ads_command(RTSTR, "_.UNDO", RTSTR, "1", RTNONE), RTERROR);  // nothing of the old drawing to undo

    // The journal still follows the new drawing: an edit in it is one step.
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "AFTER", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(host::undo_journal().step_count(), 1u);
    EXPECT_EQ(ads_command(RTSTR, "_.UNDO", RTSTR, "1", RTNONE), RTNORM);
    EXPECT_EQ(db().find_record("LAYER", "AFTER"), 0u);
}

TEST(Session, OpeningAMissingFileKeepsTheSession) {
    load_current(r12_drawing({line("20", "0", 0, 0, 10, 0)}));
    ads_name all;
    ASSERT_EQ(ads_ssget("X", nullptr, nullptr, nullptr, all), RTNORM);
    std::string error;
    EXPECT_FALSE(host::open_session_drawing("/nonexistent/none.dxf", error));
    EXPECT_FALSE(error.empty());
    std::int32_t n = 0;
    EXPECT_EQ(ads_sslength(all, &n), RTNORM);
    EXPECT_EQ(n, 1);
}

TEST(ApiEdge, WhatIsThrownInsideBecomesRTERROR) {
    EXPECT_EQ(host::at_api_edge([]() -> int { throw std::bad_alloc(); }), RTERROR);
    EXPECT_EQ(host::at_api_edge([]() -> resbuf* { throw std::runtime_error("x"); }), nullptr);
    EXPECT_EQ(host::at_api_edge([](int a, int b) { return a + b; }, 2, 3), 5);
}

TEST(ApiEdge, EntryPointsAnswerRTERRORWhenTheirInsideThrows) {
    host::install_session();
    host::set_sysvar_validator("ATTREQ", [](const host::VarValue&) -> bool { throw std::bad_alloc(); });
    host::set_sysvar_provider("DIMCEN", []() -> host::VarValue { throw std::runtime_error("no value"); });
    resbuf v{};
    v.restype = RTSHORT;
    v.resval.rint = 0;
    EXPECT_EQ(ads_setvar("ATTREQ", &v), RTERROR);
    EXPECT_EQ(ads_getvar("DIMCEN", &v), RTERROR);
    host::set_sysvar_validator("ATTREQ", {});
    host::set_sysvar_provider("DIMCEN", {});
    EXPECT_EQ(ads_setvar("ATTREQ", &v), RTNORM);
}

TEST(CommandRunner, SaysWhyACommandFailed) {
    load_current(r12_drawing({}));
    host::register_command("KVTHROWS", [](host::CommandInput&) -> int { throw std::runtime_error("disk full"); });
    EXPECT_EQ(ads_command(RTSTR, "KVTHROWS", RTNONE), RTERROR);
    EXPECT_TRUE(transcript_has("KVTHROWS failed: disk full"));
    EXPECT_TRUE(transcript_has("*Invalid*"));
}

}  // namespace

// CMDACTIVE tells a program whether a script supplies the input (bit 4): in
// batch mode, and while lines of a script are unread; never for the answers
// of an installed source, nor once the script has run out.
TEST(Session, CmdactiveShowsWhetherAScriptSuppliesTheInput) {
    host::install_session();
    host::console_reset();
    EXPECT_EQ(host::sysvar_short("CMDACTIVE", -1), 0);
    host::console_add_script_lines({"LINE"});
    EXPECT_EQ(host::sysvar_short("CMDACTIVE", -1), 4);
    host::set_input_source([](std::string_view) -> std::optional<std::string> { return std::nullopt; });
    EXPECT_EQ(host::sysvar_short("CMDACTIVE", -1), 0) << "a source answers before the script";
    host::set_input_source(nullptr);
    host::console_reset();
    host::console_set_batch(true);
    EXPECT_EQ(host::sysvar_short("CMDACTIVE", -1), 4);
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = 0;
    EXPECT_NE(ads_setvar("CMDACTIVE", &value), RTNORM) << "read-only";
    host::console_reset();
}
