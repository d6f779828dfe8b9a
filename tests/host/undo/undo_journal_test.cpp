// The undo journal through the UNDO command: marks, going back, single
// steps, groups, control modes, and a model-command-like edit that is taken
// back completely (the saved drawing is the original again, entity names and
// handles included). Steps that leave nothing to take back are not kept, and
// undoing a step gives the drawing back its modified flag.
#include "tests/host/commands/drawing_fixture.h"

#include "host/undo/undo_journal.h"

#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace kvtest;

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Groups sq{{0, "BLOCK"}, {8, "0"},    {2, "SQ"},   {70, "0"},     {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
                  {3, "SQ"},    {0, "LINE"}, {5, "90"},   {8, "0"},      {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
                  {11, "1.0"},  {21, "0.0"}, {31, "0.0"}, {0, "ENDBLK"}, {5, "92"},   {8, "0"}};
        Groups ins{{0, "INSERT"}, {5, "30"}, {8, "0"}, {2, "SQ"}, {10, "4.0"}, {20, "4.0"}, {30, "0.0"}};
        load_current(r12_drawing(
            {line("20", "0", 0, 0, 10, 0), circle("21", "WALLS", 5, 5, 1), line("22", "0", 0, 3, 3, 3), ins}, {sq}));
        original_ = db().to_bytes();
    }

    static int undo(const char* what) { return ads_command(RTSTR, "_.UNDO", RTSTR, what, RTNONE); }
    static bool layer_exists(const char* name) { return db().find_record("LAYER", name) != 0; }
    static short undoctl() { return host::sysvar_short("UNDOCTL"); }

    std::string original_;
};

TEST_F(UndoTest, BackWithoutMarkAndStepWithEmptyJournalAreRefused) {
    EXPECT_EQ(undo("_BACK"), RTERROR);
    EXPECT_EQ(undo("1"), RTERROR);
    EXPECT_EQ(db().to_bytes(), original_);
    // With one step done, "1" takes it back and a second "1" is refused.
    ASSERT_EQ(ads_command(RTSTR, "_.ERASE", RTSTR, "L", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(undo("_BACK"), RTERROR);  // still no mark: nothing is undone
    EXPECT_TRUE(db().erased(by_handle("30")));
    EXPECT_EQ(undo("1"), RTNORM);
    EXPECT_FALSE(db().erased(by_handle("30")));
    EXPECT_EQ(undo("1"), RTERROR);
    EXPECT_TRUE(same_drawing(db().to_bytes(), original_));
}

TEST_F(UndoTest, ModelCommandLikeEditIsTakenBackToTheOriginal) {
    ads_name line_name;
    name_of(by_handle("20"), line_name);
    // The bracket's begin: echo off, complete undo, sentinel layer, mark.
    resbuf echo{};
    echo.restype = RTSHORT;
    echo.resval.rint = 0;
    ASSERT_EQ(ads_setvar("CMDECHO", &echo), RTNORM);
    ASSERT_EQ(ads_command(RTSTR, "_.UNDO", RTSTR, "_CONTROL", RTSTR, "_ALL", RTNONE), RTNORM);
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "KORA_CHECK", RTSTR, "_COLOR", RTSHORT, 1, RTSTR,
                          "KORA_CHECK", RTSTR, "_LTYPE", RTSTR, "CONTINUOUS", RTSTR, "KORA_CHECK", RTSTR, "", RTNONE),
              RTNORM);
    ASSERT_EQ(undo("_MARK"), RTNORM);
    const std::string at_mark = db().to_bytes();
    resbuf icon{};
    icon.restype = RTSHORT;
    icon.resval.rint = 0;
    ASSERT_EQ(ads_setvar("UCSICON", &icon), RTNORM);

    // Interim write-backs of every kind.
    resbuf* l = ads_entget(line_name);
    ASSERT_NE(l, nullptr);
    for (resbuf* rb = l; rb; rb = rb->rbnext) {
        if (rb->restype == 10) rb->resval.rpoint[0] = 42.0;
    }
    ASSERT_EQ(ads_entmod(l), RTNORM);
    ads_relrb(l);
    ads_point a{1, 1, 0}, b{2, 2, 0};
    resbuf* made = ads_newrb(0);
    made->resval.rstring = static_cast<char*>(std::malloc(5));
    std::memcpy(made->resval.rstring, "LINE", 5);
    made->rbnext = ads_buildlist(8, "0", 10, a, 11, b, 0);
    ASSERT_EQ(ads_entmake(made), RTNORM);
    ads_relrb(made);
    ads_name circle_name;
    name_of(by_handle("21"), circle_name);
    ASSERT_EQ(ads_entdel(circle_name), RTNORM);
    ads_name ss;
    ASSERT_EQ(ads_ssadd(line_name, nullptr, ss), RTNORM);
    ASSERT_EQ(
        ads_command(RTSTR, "_.CHANGE", RTPICKS, ss, RTSTR, "", RTSTR, "_PROPERTIES", RTSTR, "_COLOR", RTSTR, "_BYLAYER",
                    RTSTR, "_LTYPE", RTSTR, "_BYLAYER", RTSTR, "_LAYER", RTSTR, "KORA_CHECK", RTSTR, "", RTNONE),
        RTNORM);
    ads_ssfree(ss);
    ads_name last;
    ASSERT_EQ(ads_entlast(last), RTNORM);
    ASSERT_EQ(ads_ssadd(last, nullptr, ss), RTNORM);
    ads_point base{0, 0, 0};
    ASSERT_EQ(ads_command(RTSTR, "_.BLOCK", RTSTR, "NEWB", RT3DPOINT, base, RTPICKS, ss, RTSTR, "", RTNONE), RTNORM);
    ads_ssfree(ss);
    ASSERT_EQ(ads_command(RTSTR, "_.INSERT", RTSTR, "NEWB", RT3DPOINT, base, RTSTR, "", RTSTR, "", RTSTR, "", RTNONE),
              RTNORM);
    ads_name ins;
    name_of(by_handle("30"), ins);
    ASSERT_EQ(ads_ssadd(ins, nullptr, ss), RTNORM);
    ASSERT_EQ(ads_command(RTSTR, "_.EXPLODE", RTPICKS, ss, RTNONE), RTNORM);
    ads_ssfree(ss);
    ASSERT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_DIMASZ", RTREAL, 0.5, RTSTR, "_EXIT", RTNONE), RTNORM);
    ASSERT_NE(db().to_bytes(), at_mark);

    // The revert: back to the mark, then single steps until the sentinel is gone.
    ASSERT_EQ(undo("_BACK"), RTNORM);
    EXPECT_TRUE(same_drawing(db().to_bytes(), at_mark));
    EXPECT_EQ(host::sysvar_short("UCSICON"), 1);
    EXPECT_DOUBLE_EQ(host::sysvar_real("DIMASZ"), 0.18);
    int steps = 0;
    while (layer_exists("KORA_CHECK") && steps < 10) {
        ASSERT_EQ(undo("1"), RTNORM);
        ++steps;
    }
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(same_drawing(db().to_bytes(), original_));
    // Same names, same handles.
    EXPECT_EQ(db().from_name(line_name), by_handle("20"));
    EXPECT_EQ(db().from_name(ins), by_handle("30"));
    EXPECT_FALSE(db().erased(by_handle("21")));
    EXPECT_EQ(db().find_block("NEWB"), nullptr);
    // The mark was consumed.
    EXPECT_EQ(undo("_BACK"), RTERROR);
}

TEST_F(UndoTest, GroupIsOneStepAndShowsInUndoctl) {
    EXPECT_EQ(undoctl(), 5);
    ASSERT_EQ(undo("_BEGIN"), RTNORM);
    EXPECT_EQ(undoctl(), 13);
    ASSERT_EQ(ads_command(RTSTR, "_.ERASE", RTSTR, "L", RTSTR, "", RTNONE), RTNORM);
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "G1", RTSTR, "", RTNONE), RTNORM);
    ASSERT_EQ(undo("_END"), RTNORM);
    EXPECT_EQ(undoctl(), 5);
    ASSERT_EQ(undo("1"), RTNORM);
    EXPECT_FALSE(layer_exists("G1"));
    EXPECT_FALSE(db().erased(by_handle("30")));
    EXPECT_EQ(undo("1"), RTERROR);
    // R12's spelling of the same.
    ASSERT_EQ(undo("_GROUP"), RTNORM);
    EXPECT_EQ(undoctl(), 13);
    ASSERT_EQ(undo("_END"), RTNORM);
}

TEST_F(UndoTest, ControlModes) {
    ASSERT_EQ(ads_command(RTSTR, "_.UNDO", RTSTR, "_CONTROL", RTSTR, "_ONE", RTNONE), RTNORM);
    EXPECT_EQ(undoctl(), 3);
    EXPECT_EQ(undo("_MARK"), RTERROR);
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "O1", RTSTR, "", RTNONE), RTNORM);
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "O2", RTSTR, "", RTNONE), RTNORM);
    ASSERT_EQ(undo("1"), RTNORM);
    EXPECT_TRUE(layer_exists("O1"));  // only the last command can be undone
    EXPECT_FALSE(layer_exists("O2"));
    EXPECT_EQ(undo("1"), RTERROR);

    ASSERT_EQ(ads_command(RTSTR, "_.UNDO", RTSTR, "_CONTROL", RTSTR, "_NONE", RTNONE), RTNORM);
    EXPECT_EQ(undoctl(), 0);
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "N1", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(undo("1"), RTERROR);
    EXPECT_EQ(undo("_BEGIN"), RTERROR);
    EXPECT_TRUE(layer_exists("N1"));
    // A refused command still leaves nothing behind with undo switched off.
    EXPECT_EQ(
        ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "N2", RTSTR, "_SET", RTSTR, "MISSING", RTSTR, "", RTNONE),
        RTERROR);
    EXPECT_FALSE(layer_exists("N2"));

    ASSERT_EQ(undo("_ALL"), RTNORM);  // the bracket's way when UNDOCTL was 0
    EXPECT_EQ(undoctl(), 5);
    EXPECT_EQ(undo("_BOGUS"), RTERROR);
}

TEST_F(UndoTest, SystemVariableAndEntityCallsAreStepsOfTheirOwn) {
    resbuf v{};
    v.restype = RTREAL;
    v.resval.rreal = 2.5;
    ASSERT_EQ(ads_setvar("DIMSCALE", &v), RTNORM);
    ads_name n;
    name_of(by_handle("22"), n);
    ASSERT_EQ(ads_entdel(n), RTNORM);
    ASSERT_EQ(undo("1"), RTNORM);
    EXPECT_FALSE(db().erased(by_handle("22")));
    EXPECT_DOUBLE_EQ(host::sysvar_real("DIMSCALE"), 2.5);
    ASSERT_EQ(undo("1"), RTNORM);
    EXPECT_DOUBLE_EQ(host::sysvar_real("DIMSCALE"), 1.0);
    // Read-only variables stay out of reach, undo or not.
    EXPECT_EQ(undo("1"), RTERROR);
}

TEST_F(UndoTest, EntmodThatMakesItsLayerIsOneStep) {
    ads_name n;
    name_of(by_handle("22"), n);
    resbuf* data = ads_entget(n);
    ASSERT_NE(data, nullptr);
    for (resbuf* rb = data; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype != 8) continue;
        std::free(rb->resval.rstring);
        rb->resval.rstring = strdup("FRESH");
    }
    ASSERT_EQ(ads_entmod(data), RTNORM);
    ads_relrb(data);
    ASSERT_NE(db().find_record("LAYER", "FRESH"), 0u);
    ASSERT_EQ(undo("1"), RTNORM);
    EXPECT_EQ(db().find_record("LAYER", "FRESH"), 0u) << "the layer entmod made goes with the same step";
    EXPECT_EQ(db().layer(by_handle("22")), "0");
    EXPECT_EQ(undo("1"), RTERROR);
}

// A command that edits the same entities again and again keeps what each
// was before it once; taking the step back gives the drawing back, and so
// does taking back a group whose edits of one entity are mixed with an erase
// and a layer made for it.
TEST_F(UndoTest, RepeatedEditsOfAnEntityInOneStepAreTakenBackExactly) {
    ASSERT_EQ(ads_command(RTSTR, "_.CHANGE", RTSTR, "ALL", RTSTR, "", RTSTR, "_PROPERTIES", RTSTR, "_COLOR", RTSHORT, 1,
                          RTSTR, "_LTYPE", RTSTR, "DASHED", RTSTR, "_LAYER", RTSTR, "WALLS", RTSTR, "", RTNONE),
              RTNORM);
    ASSERT_FALSE(host::undo_journal().steps().empty());
    EXPECT_EQ(host::undo_journal().steps().back().records.size(), 4u) << "one record per entity changed";
    EXPECT_EQ(db().layer(by_handle("20")), "WALLS");
    ASSERT_EQ(undo("1"), RTNORM);
    EXPECT_TRUE(same_drawing(db().to_bytes(), original_));

    ads_name n;
    name_of(by_handle("22"), n);
    auto entmod_group = [&n](int code, const char* value) {
        resbuf* data = ads_entget(n);
        ASSERT_NE(data, nullptr);
        for (resbuf* rb = data; rb != nullptr; rb = rb->rbnext) {
            if (rb->restype != code) continue;
            std::free(rb->resval.rstring);
            rb->resval.rstring = strdup(value);
        }
        ASSERT_EQ(ads_entmod(data), RTNORM);
        ads_relrb(data);
    };
    ASSERT_EQ(undo("_BEGIN"), RTNORM);
    entmod_group(8, "FRESH");
    ASSERT_EQ(ads_entdel(n), RTNORM);
    ASSERT_EQ(ads_entdel(n), RTNORM);
    entmod_group(8, "WALLS");
    ASSERT_EQ(ads_command(RTSTR, "_.CHANGE", RTSTR, "L", RTSTR, "", RTSTR, "_PROPERTIES", RTSTR, "_COLOR", RTSHORT, 3,
                          RTSTR, "", RTNONE),
              RTNORM);
    ASSERT_EQ(undo("_END"), RTNORM);
    ASSERT_EQ(undo("1"), RTNORM);
    EXPECT_EQ(db().find_record("LAYER", "FRESH"), 0u);
    EXPECT_TRUE(same_drawing(db().to_bytes(), original_));
    EXPECT_EQ(undo("1"), RTERROR);
}

// CHANGE of many entities at once (each with its own mix of colour,
// linetype and layer groups): each keeps the handle it is found by, and
// one UNDO gives every entity back its groups exactly, in order.
TEST_F(UndoTest, ChangeOfManyEntitiesIsTakenBackGroupForGroup) {
    std::vector<Groups> lines;
    const char* layers[] = {"0", "WALLS", "OFFLAYER"};
    for (int i = 0; i < 240; ++i) {
        const std::string handle = std::to_string(100 + i);
        Groups g{{0, "LINE"}, {5, handle}, {8, layers[i % 3]}};
        if (i % 4 == 1) g.emplace_back(6, "DASHED");
        if (i % 5 != 0) g.emplace_back(62, std::to_string(i % 7 + 1));
        for (const Group& p :
             {Group{10, std::to_string(i)}, Group{20, "0.0"}, Group{11, std::to_string(i)}, Group{21, "1.0"}})
            g.push_back(p);
        lines.push_back(std::move(g));
    }
    load_current(r12_drawing(lines));
    const std::string before = db().to_bytes();
    std::vector<std::pair<std::string, host::dxf::TagList>> groups;
    for (host::ObjectId id : live_of_type("LINE")) groups.emplace_back(db().handle(id), db().tags(id));
    ASSERT_EQ(groups.size(), lines.size());

    ASSERT_EQ(
        ads_command(RTSTR, "_.CHANGE", RTSTR, "ALL", RTSTR, "", RTSTR, "_PROPERTIES", RTSTR, "_COLOR", RTSTR,
                    "_BYLAYER", RTSTR, "_LTYPE", RTSTR, "_BYLAYER", RTSTR, "_LAYER", RTSTR, "WALLS", RTSTR, "", RTNONE),
        RTNORM);
    for (const auto& [handle, tags] : groups) {
        const host::ObjectId id = by_handle(handle.c_str());
        ASSERT_NE(id, 0u) << "handle " << handle << " still names its line";
        EXPECT_EQ(db().handle(id), handle);
        EXPECT_EQ(db().layer(id), "WALLS");
        EXPECT_EQ(value(id, 62), "<none>");
        EXPECT_EQ(value(id, 6), "<none>");
    }
    ASSERT_EQ(undo("1"), RTNORM);
    for (const auto& [handle, tags] : groups) {
        const host::ObjectId id = by_handle(handle.c_str());
        ASSERT_NE(id, 0u) << "handle " << handle;
        const host::dxf::TagList now = db().tags(id);
        ASSERT_EQ(now.size(), tags.size()) << "handle " << handle;
        for (std::size_t t = 0; t < tags.size(); ++t) {
            EXPECT_EQ(now[t].code, tags[t].code) << "handle " << handle;
            EXPECT_EQ(now[t].value.view(), tags[t].value.view()) << "handle " << handle;
            EXPECT_EQ(now[t].source, tags[t].source) << "handle " << handle << ": written back as it was read";
        }
    }
    EXPECT_EQ(db().to_bytes(), before);
    EXPECT_EQ(undo("1"), RTERROR);
}

TEST_F(UndoTest, AnotherDrawingStartsWithAnEmptyJournal) {
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "OLD", RTSTR, "", RTNONE), RTNORM);
    ASSERT_EQ(undo("_MARK"), RTNORM);
    load_current(r12_drawing({line("20", "0", 0, 0, 1, 1)}));
    EXPECT_EQ(undo("_BACK"), RTERROR);
    EXPECT_EQ(undo("1"), RTERROR);
    EXPECT_EQ(undoctl(), 5);
}

// The user's erase of the INSERT, then something that leaves the drawing as
// it was: one UNDO takes back the erase, and nothing is left after it.
class NothingToUndoTest : public UndoTest {
protected:
    void erase_insert() { ASSERT_EQ(ads_command(RTSTR, "_.ERASE", RTSTR, "L", RTSTR, "", RTNONE), RTNORM); }
    void expect_only_the_erase_left() {
        EXPECT_EQ(undo("1"), RTNORM);
        EXPECT_FALSE(db().erased(by_handle("30"))) << "one UNDO takes back the user's erase";
        EXPECT_EQ(undo("1"), RTERROR) << "no step of its own is left behind";
        EXPECT_TRUE(same_drawing(db().to_bytes(), original_));
    }
    static void set_short(const char* name, int value) {
        resbuf v{};
        v.restype = RTSHORT;
        v.resval.rint = static_cast<short>(value);
        ASSERT_EQ(ads_setvar(name, &v), RTNORM);
    }
};

TEST_F(NothingToUndoTest, CommandsThatChangeNothingLeaveNoStep) {
    const std::vector<std::vector<host::Token>> unchanged{
        {S("_.REDRAWALL")},
        {S("_.LAYER"), S("_ON"), S("WALLS"), S("")},  // already on
        {S("_.SELECT"), S("L"), S("")},
        {S("_.UNDO"), S("_BEGIN")},  // an empty group
        {S("_.UNDO"), S("_END")},
        {S("_.ERASE"), S("")},  // nothing selected
    };
    erase_insert();
    for (const auto& command : unchanged) {
        const int rc = run(command);
        EXPECT_TRUE(rc == RTNORM || rc == RTERROR) << command.front().text;
    }
    // Settings of the program are no change to the drawing either.
    set_short("CMDECHO", 0);
    set_short("CMDECHO", 1);
    set_short("ERRNO", 7);
    expect_only_the_erase_left();
}

TEST_F(NothingToUndoTest, StepsWhoseChangesWereTakenBackLeaveNoStep) {
    erase_insert();
    // A group that sets a variable and sets it back.
    ASSERT_EQ(undo("_BEGIN"), RTNORM);
    resbuf v{};
    v.restype = RTREAL;
    v.resval.rreal = 2.5;
    ASSERT_EQ(ads_setvar("DIMSCALE", &v), RTNORM);
    v.resval.rreal = 1.0;
    ASSERT_EQ(ads_setvar("DIMSCALE", &v), RTNORM);
    ASSERT_EQ(undo("_END"), RTNORM);
    // A group that erases a line and brings it back.
    ads_name n;
    name_of(by_handle("22"), n);
    ASSERT_EQ(undo("_BEGIN"), RTNORM);
    ASSERT_EQ(ads_entdel(n), RTNORM);
    ASSERT_EQ(ads_entdel(n), RTNORM);
    ASSERT_EQ(undo("_END"), RTNORM);
    // A model command's bracket: sentinel layer, mark, work, back to the
    // mark and one step back over the sentinel.
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "KORA_CHECK", RTSTR, "", RTNONE), RTNORM);
    ASSERT_EQ(undo("_MARK"), RTNORM);
    ASSERT_EQ(ads_command(RTSTR, "_.ERASE", RTSTR, "ALL", RTSTR, "", RTNONE), RTNORM);
    ASSERT_EQ(undo("_BACK"), RTNORM);
    ASSERT_EQ(undo("1"), RTNORM);
    ASSERT_FALSE(layer_exists("KORA_CHECK"));
    expect_only_the_erase_left();
}

// Only what each thing was when a group began tells whether the group
// changed it: a variable set back (in any case of its name) does not count,
// a later change of something else does, whatever was recorded first.
TEST_F(NothingToUndoTest, AGroupIsKeptByWhatItsThingsWereWhenItBegan) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> dimscale;  // set in turn, before the erase
        bool erase;
        bool kept;
    };
    const std::vector<Case> cases{
        {"set and set back", {{"DIMSCALE", 2.5}, {"DIMSCALE", 1.0}}, false, false},
        {"set and set back by another case", {{"dimscale", 2.5}, {"DimScale", 3.0}, {"DIMSCALE", 1.0}}, false, false},
        {"set back, then a line erased", {{"DIMSCALE", 2.5}, {"DIMSCALE", 1.0}}, true, true},
        {"set, then a line erased", {{"DIMSCALE", 2.5}}, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        erase_insert();
        ads_name n;
        name_of(by_handle("22"), n);
        ASSERT_EQ(undo("_BEGIN"), RTNORM);
        for (const auto& [name, v] : c.dimscale) {
            resbuf value{};
            value.restype = RTREAL;
            value.resval.rreal = v;
            ASSERT_EQ(ads_setvar(name, &value), RTNORM) << c.what;
        }
        if (c.erase) {
            ASSERT_EQ(ads_entdel(n), RTNORM) << c.what;
        }
        ASSERT_EQ(undo("_END"), RTNORM);
        if (c.kept) {
            ASSERT_EQ(undo("1"), RTNORM) << c.what;
            EXPECT_FALSE(db().erased(by_handle("22"))) << c.what;
            EXPECT_DOUBLE_EQ(host::sysvar_real("DIMSCALE"), 1.0) << c.what;
        }
        expect_only_the_erase_left();
    }
}

TEST_F(NothingToUndoTest, UndoGivesBackTheModifiedFlag) {
    auto dbmod = [] { return host::sysvar_short("DBMOD", -1); };
    ASSERT_EQ(dbmod(), 0);
    erase_insert();
    EXPECT_EQ(dbmod(), 1);
    EXPECT_EQ(undo("1"), RTNORM);
    EXPECT_EQ(dbmod(), 0) << "the drawing is as it was read";
    // A refused command and a step that nets to nothing leave the flag alone.
    EXPECT_EQ(
        ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "N2", RTSTR, "_SET", RTSTR, "MISSING", RTSTR, "", RTNONE),
        RTERROR);
    EXPECT_EQ(dbmod(), 0);
    ASSERT_EQ(
        ads_command(RTSTR, "_.LAYER", RTSTR, "_OFF", RTSTR, "WALLS", RTSTR, "_ON", RTSTR, "WALLS", RTSTR, "", RTNONE),
        RTNORM);
    EXPECT_EQ(dbmod(), 0);
    // A save in between: taking back a step made before it changes the
    // drawing against the saved file.
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "KEPT", RTSTR, "", RTNONE), RTNORM);
    kvtest::TempDir dir;
    std::string error;
    ASSERT_TRUE(db().save(dir / "saved.dxf", error)) << error;
    EXPECT_EQ(dbmod(), 0);
    EXPECT_EQ(undo("1"), RTNORM);
    EXPECT_FALSE(layer_exists("KEPT"));
    EXPECT_EQ(dbmod(), 1);
}

}  // namespace
