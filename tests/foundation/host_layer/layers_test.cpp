// Layers against the host's drawing: the exact LAYER commands of make_layer
// (new colour layer, sentinel, locked or off layer, nothing for a usable
// one, nothing for a name that is no symbol name), the locked and off tests,
// linetypes of layers and entities, the search for an unlocked layer, the
// centre-line list and the counted selection-set add.
#include "foundation/host_layer/layers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ads.h"
#include "foundation/colours/colours.h"
#include "foundation/core/memory.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/state.h"
#include "host/console/transcript.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "tests/support/dxf_builder.h"

namespace kv {
namespace {

host::Database& db() { return host::current_drawing(); }

// Layers 0, WALLS, LOCKED (locked), OFFLAYER (off), all CONTINUOUS; the
// linetype DASHED; three lines, one on OFFLAYER and two on WALLS, one of
// them DASHED by itself.
void open_layered_drawing() {
    using kvtest::Groups;
    std::string dxf;
    kvtest::append_groups(dxf, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {70, "2"}});
    for (const char* ltype : {"CONTINUOUS", "DASHED"})
        kvtest::append_groups(dxf, {{0, "LTYPE"}, {2, ltype}, {70, "0"}, {3, ""}, {72, "65"}, {73, "0"}, {40, "0.0"}});
    kvtest::append_groups(dxf, {{0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {70, "4"}});
    const struct {
        const char* name;
        const char* flags;
        const char* colour;
    } layers[] = {{"0", "0", "7"}, {"WALLS", "0", "1"}, {"LOCKED", "4", "3"}, {"OFFLAYER", "0", "-5"}};
    for (const auto& l : layers)
        kvtest::append_groups(dxf, {{0, "LAYER"}, {2, l.name}, {70, l.flags}, {62, l.colour}, {6, "CONTINUOUS"}});
    kvtest::append_groups(dxf, {{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    Groups dashed = kvtest::line("A2", "WALLS", 0, 0, 1, 1);
    dashed.insert(dashed.begin() + 3, {6, "DASHED"});
    Groups by_layer = kvtest::line("A4", "WALLS", 0, 0, 3, 1);
    by_layer.insert(by_layer.begin() + 3, {6, "BYLAYER"});
    for (const Groups& e :
         {kvtest::line("A1", "OFFLAYER", 0, 0, 1, 0), dashed, kvtest::line("A3", "WALLS", 0, 0, 2, 1), by_layer})
        kvtest::append_groups(dxf, e);
    kvtest::append_groups(dxf, {{0, "ENDSEC"}, {0, "EOF"}});
    auto loaded = host::Database::load(dxf);
    ASSERT_TRUE(loaded.db) << loaded.error;
    host::install_session();
    host::use_session_drawing(std::move(loaded.db));
    host::transcript_clear();
}

std::string group_value(host::ObjectId id, int code) {
    for (const auto& t : db().tags(id))
        if (t.code == code) return t.value;
    return "<none>";
}

std::vector<std::string> commands_sent() {
    std::vector<std::string> out;
    for (const auto& line : host::transcript())
        if (line.rfind("Command: ", 0) == 0) out.push_back(line);
    return out;
}

std::string layer_group(const char* layer, int code) {
    const host::ObjectId id = db().find_record("LAYER", layer);
    return id == 0 ? "<no layer>" : group_value(id, code);
}

class Layers : public ::testing::Test {
protected:
    void SetUp() override {
        reset_layers();
        reset_ads_tools();
        uninstall_foundation_services();
        use_part_origin_colour(6);
        open_layered_drawing();
    }
    void TearDown() override {
        // Every list the helpers obtained was released under its site.
        for (int site = 12; site <= 21; ++site) EXPECT_EQ(ads_counters().net[site], 0) << "site " << site;
        reset_layers();
        reset_ads_tools();
        uninstall_foundation_services();
        reset_colour_state();
        host::transcript_clear();
    }
    // The part origin's colour as the colour file would give it.
    static void use_part_origin_colour(std::int16_t colour) {
        colour_table().slot[kPartOriginColour] = colour;
        apply_colours();
    }
    static void entity(const char* handle, ads_name out) { db().to_name(db().find_by_handle(handle), out); }
    // One LAYER command whose transcript the test does not look at.
    static void layer_command(const char* option, const char* names) {
        ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, option, RTSTR, names, RTSTR, "", RTNONE), RTNORM);
        host::transcript_clear();
    }
};

TEST_F(Layers, NewColourLayerGetsItsColourAndLinetype) {
    struct Case {
        std::int32_t code;
        const char* chosen;  // centre-line linetype found before, or ""
        const char* command;
    };
    const Case cases[] = {
        {4, "",
         R"(Command: _.LAYER "_NEW" "VUREZO_DOZAZ_4" "_COLOR" 4 "VUREZO_DOZAZ_4" "_LTYPE" "CONTINUOUS" )"
         R"("VUREZO_DOZAZ_4" "")"},
        {5, "DASHED",
         R"(Command: _.LAYER "_NEW" "VUREZO_DOZAZ_5" "_COLOR" 5 "VUREZO_DOZAZ_5" "_LTYPE" "CONTINUOUS" )"
         R"("VUREZO_DOZAZ_5" "")"},
        // The part-origin colour takes the chosen centre-line linetype.
        {6, "DASHED",
         R"(Command: _.LAYER "_NEW" "VUREZO_DOZAZ_6" "_COLOR" 6 "VUREZO_DOZAZ_6" "_LTYPE" "DASHED" )"
         R"("VUREZO_DOZAZ_6" "")"},
    };
    for (const auto& c : cases) {
        reset_layers();
        if (*c.chosen != '\0') {
            add_centerline_type(c.chosen);
            ASSERT_EQ(match_centerline_type(c.chosen), 2);
        }
        host::transcript_clear();
        char name[kNameBufferSize] = {};
        ASSERT_EQ(make_layer(c.code, name), 1) << c.code;
        EXPECT_EQ(std::string(name), "VUREZO_DOZAZ_" + std::to_string(c.code));
        EXPECT_EQ(commands_sent(), std::vector<std::string>{c.command}) << c.code;
        EXPECT_EQ(layer_group(name, 62), std::to_string(c.code));
        EXPECT_EQ(layer_group(name, 6), c.code == 6 ? "DASHED" : "CONTINUOUS");
        // Once it exists and is usable, nothing more is sent.
        host::transcript_clear();
        EXPECT_EQ(make_layer(c.code, name), 1);
        EXPECT_TRUE(commands_sent().empty()) << c.code;
    }
}

TEST_F(Layers, SentinelTakesThePartOriginColourAndContinuous) {
    use_part_origin_colour(2);
    add_centerline_type("DASHED");
    match_centerline_type("DASHED");
    char name[kNameBufferSize] = "KORA_CHECK";
    ASSERT_EQ(make_layer(1000, name), 1);
    EXPECT_STREQ(name, "KORA_CHECK");
    EXPECT_EQ(commands_sent(), std::vector<std::string>{R"(Command: _.LAYER "_NEW" "KORA_CHECK" "_COLOR" 2 )"
                                                        R"("KORA_CHECK" "_LTYPE" "CONTINUOUS" "KORA_CHECK" "")"});
    EXPECT_EQ(layer_group("KORA_CHECK", 62), "2");
}

TEST_F(Layers, LockedOrOffLayerIsMadeUsable) {
    for (const char* layer : {"LOCKED", "OFFLAYER"}) {
        host::transcript_clear();
        char name[kNameBufferSize] = {};
        std::snprintf(name, sizeof name, "%s", layer);
        ASSERT_EQ(make_layer(1000, name), 1) << layer;
        EXPECT_EQ(commands_sent(),
                  std::vector<std::string>{"Command: _.LAYER \"_THAW\" \"" + std::string(layer) + "\" \"_ON\" \"" +
                                           layer + "\" \"_UNLOCK\" \"" + layer + "\" \"\""})
            << layer;
        EXPECT_EQ(layer_is_locked(layer), 0) << layer;
        EXPECT_EQ(layer_is_on(layer), 1) << layer;
    }
}

TEST_F(Layers, FrozenLayerThatIsOnAndUnlockedIsUsable) {
    layer_command("_FREEZE", "WALLS");
    char name[kNameBufferSize] = "WALLS";
    EXPECT_EQ(make_layer(1000, name), 1);
    EXPECT_TRUE(commands_sent().empty());
}

TEST_F(Layers, NamesThatAreNoSymbolNamesAreNeverSent) {
    for (const char* bad : {"X _ERASE _ALL", "", "a\"b", "semi;colon"}) {
        char name[kNameBufferSize] = {};
        std::snprintf(name, sizeof name, "%s", bad);
        EXPECT_EQ(make_layer(1000, name), 0) << bad;
        EXPECT_EQ(add_centerline_type(bad), 0) << bad;
    }
    EXPECT_EQ(add_centerline_type(std::string(256, 'L').c_str()), 0);
    EXPECT_TRUE(commands_sent().empty());
    EXPECT_EQ(centerline_type_at(1, std::vector<char>(64).data()), 0);
    struct Case {
        const char* name;
        int valid;
    };
    for (const Case& c : {Case{"VUREZO_DOZAZ_6", 1}, Case{"$A-b_9", 1}, Case{"\xc3\xa4rger", 1}, Case{"a b", 0},
                          Case{"a*", 0}, Case{"a,b", 0}}) {
        EXPECT_EQ(valid_symbol_name(c.name), c.valid) << c.name;
    }
}

TEST_F(Layers, LockedAndOffTests) {
    struct Case {
        const char* layer;
        int locked, on;
    };
    const Case cases[] = {{"LOCKED", 1, 1}, {"OFFLAYER", 0, 0}, {"WALLS", 0, 1}, {"walls", 0, 1}, {"NOPE", 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(layer_is_locked(c.layer), c.locked) << c.layer;
        EXPECT_EQ(layer_is_on(c.layer), c.on) << c.layer;
    }
    EXPECT_EQ(record_is_locked(nullptr), 0);
    resbuf* no_flags = ads_buildlist(2, "X", 62, 3, 0);
    EXPECT_EQ(record_is_locked(no_flags), 0);
    ads_relrb(no_flags);

    ads_name line;
    entity("A1", line);
    EXPECT_EQ(entity_on_off_layer(line), 0);
    entity("A3", line);
    EXPECT_EQ(entity_on_off_layer(line), 1);
    const ads_name none = {0, 0};
    EXPECT_EQ(entity_on_off_layer(none), 1);
}

TEST_F(Layers, LinetypesOfLayersAndEntities) {
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_LTYPE", RTSTR, "DASHED", RTSTR, "OFFLAYER", RTSTR, "", RTNONE),
              RTNORM);
    char buffer[kNameBufferSize] = {};
    ASSERT_EQ(layer_linetype("WALLS", buffer), 1);
    EXPECT_STREQ(buffer, "CONTINUOUS");
    EXPECT_EQ(layer_linetype("NOPE", buffer), 0);

    struct Case {
        const char* handle;
        const char* linetype;
    };
    // Its own linetype (group 6) where it has one, else its layer's: A2
    // lies on a CONTINUOUS layer and is drawn DASHED itself, A4 names
    // BYLAYER.
    for (const Case& c :
         {Case{"A2", "DASHED"}, Case{"A3", "CONTINUOUS"}, Case{"A1", "DASHED"}, Case{"A4", "CONTINUOUS"}}) {
        ads_name line;
        entity(c.handle, line);
        ASSERT_EQ(entity_linetype(line, buffer), 1) << c.handle;
        EXPECT_STREQ(buffer, c.linetype) << c.handle;
    }
    const ads_name none = {0, 0};
    EXPECT_EQ(entity_linetype(none, buffer), 0);

    add_centerline_type("DASHED");
    EXPECT_EQ(layer_has_centerline_type("OFFLAYER"), 2);
    EXPECT_EQ(chosen_centerline_type(), "DASHED");
    EXPECT_EQ(layer_has_centerline_type("WALLS"), 1);
    EXPECT_EQ(layer_has_centerline_type("NOPE"), 1);
}

TEST_F(Layers, UnlockedLayerIsTheCurrentOneOrTheFirstUnlocked) {
    char* name = nullptr;
    ASSERT_EQ(use_unlocked_layer(&name), 1);
    EXPECT_STREQ(name, "0");
    layer_command("_SET", "LOCKED");
    layer_command("_LOCK", "0");
    // The current layer is locked: the first unlocked one of the table. The
    // string the pointer had is given back.
    const auto released = mem_site_stats(5004).released;
    ASSERT_EQ(use_unlocked_layer(&name), 1);
    EXPECT_STREQ(name, "WALLS");
    EXPECT_EQ(mem_site_stats(5004).released, released + 1);
    ASSERT_EQ(use_unlocked_layer(nullptr), 1);
    layer_command("_LOCK", "WALLS,OFFLAYER");
    EXPECT_EQ(use_unlocked_layer(&name), 0);
    EXPECT_STREQ(name, "WALLS");
    mem_free(5004, name);
    // Each walk counts its first record under one site, the rest under another.
    EXPECT_EQ(ads_counters().used[17], 6);
    EXPECT_EQ(ads_counters().used[16], 10);
}

TEST_F(Layers, CentreLineListKeepsNamesOnceAndExactly) {
    EXPECT_EQ(add_centerline_type("CENTER"), 1);
    EXPECT_EQ(add_centerline_type("CENTER"), 0);
    EXPECT_EQ(add_centerline_type("DASHED"), 1);
    EXPECT_EQ(match_centerline_type("center"), 1);
    EXPECT_EQ(is_centerline_linetype("CENTER"), 2);
    EXPECT_EQ(chosen_centerline_type(), "CENTER");
    clear_chosen_centerline_type();
    EXPECT_EQ(chosen_centerline_type(), "");
    EXPECT_EQ(remove_centerline_type("CENTER"), 1);
    char buffer[64];
    ASSERT_EQ(centerline_type_at(1, buffer), 1);
    EXPECT_STREQ(buffer, "DASHED");
    EXPECT_EQ(remove_centerline_type("DASHED"), 1);
    EXPECT_EQ(remove_centerline_type("DASHED"), 0);
    EXPECT_EQ(clear_centerline_types(), 0);
}

// Blocks granted and released at the sites of the centre-line list and of
// the chosen linetype since the figures were last taken.
class SiteFigures {
public:
    SiteFigures() { take(); }
    void take() {
        for (const SiteId site : {2048, 4031, 6036, 1015, 5002, 5006}) before_[site] = mem_site_stats(site);
    }
    std::int64_t granted(SiteId site) const { return mem_site_stats(site).granted - before_.at(site).granted; }
    std::int64_t released(SiteId site) const { return mem_site_stats(site).released - before_.at(site).released; }

private:
    std::map<SiteId, MemorySiteStats> before_;
};

TEST_F(Layers, CentreLineListAndChosenLinetypeAreBlocksOfTheMemoryManager) {
    SiteFigures figures;
    const std::int64_t live = mem_live_blocks();

    // The first name allocates the list, each later one grows it; a name
    // already listed changes nothing.
    ASSERT_EQ(add_centerline_type("CENTER"), 1);
    ASSERT_EQ(add_centerline_type("DASHED"), 1);
    ASSERT_EQ(add_centerline_type("CENTER"), 0);
    EXPECT_EQ(figures.granted(2048), 1);
    EXPECT_EQ(figures.granted(4031), 1);
    EXPECT_EQ(mem_live_blocks(), live + 1);

    // The chosen linetype is a heap copy; choosing again replaces it.
    ASSERT_EQ(match_centerline_type("DASHED"), 2);
    ASSERT_EQ(match_centerline_type("CENTER"), 2);
    ASSERT_EQ(match_centerline_type("HIDDEN"), 1);
    EXPECT_EQ(chosen_centerline_type(), "CENTER");
    EXPECT_EQ(figures.granted(1015), 2);
    EXPECT_EQ(figures.released(5002), 1);
    EXPECT_EQ(mem_live_blocks(), live + 2);

    // The end of a model command releases the chosen name and the list.
    edit_bracket(3);
    EXPECT_EQ(chosen_centerline_type(), "");
    EXPECT_EQ(figures.released(5006), 1);
    EXPECT_EQ(figures.released(6036), 1);
    EXPECT_EQ(mem_live_blocks(), live);

    // Removing the only name frees the list as well.
    figures.take();
    ASSERT_EQ(add_centerline_type("CENTER"), 1);
    ASSERT_EQ(remove_centerline_type("CENTER"), 1);
    EXPECT_EQ(figures.granted(2048), 1);
    EXPECT_EQ(figures.released(6036), 1);
    EXPECT_EQ(mem_live_blocks(), live);

    // Without memory nothing is appended and no name is chosen.
    ASSERT_EQ(add_centerline_type("CENTER"), 1);
    mem_set_refusal([](SiteId, std::size_t) { return true; });
    EXPECT_EQ(add_centerline_type("DASHED"), 0);
    EXPECT_EQ(match_centerline_type("CENTER"), 2);
    mem_set_refusal({});
    EXPECT_EQ(mem_failed(), 1);
    mem_reset_failure();
    reset_user_break();
    EXPECT_EQ(chosen_centerline_type(), "");
    char buffer[kNameBufferSize];
    EXPECT_EQ(centerline_type_at(2, buffer), 0);
    ASSERT_EQ(centerline_type_at(1, buffer), 1);
    EXPECT_STREQ(buffer, "CENTER");
    EXPECT_EQ(clear_centerline_types(), 1);
    EXPECT_EQ(mem_live_blocks(), live);
}

TEST_F(Layers, MakingALayerUsableCountsItsLockedAndOffLookUps) {
    struct Case {
        const char* layer;
        std::int32_t locked_lookups, on_lookups;
    };
    // Each look-up obtains and releases a record; a locked layer needs no
    // second look.
    const Case cases[] = {{"WALLS", 2, 2}, {"LOCKED", 2, 0}, {"OFFLAYER", 2, 2}};
    for (const Case& c : cases) {
        reset_ads_tools();
        char name[kNameBufferSize] = {};
        std::snprintf(name, sizeof name, "%s", c.layer);
        ASSERT_EQ(make_layer(1000, name), 1) << c.layer;
        EXPECT_EQ(ads_counters().used[14], c.locked_lookups) << c.layer;
        EXPECT_EQ(ads_counters().used[15], c.on_lookups) << c.layer;
    }
    host::transcript_clear();
    ADS_tools_memory_report(2);
    std::string report;
    for (const auto& line : host::transcript()) report += line + "\n";
    EXPECT_NE(report.find("| 14 |        0 |     2 |"), std::string::npos) << report;
    EXPECT_NE(report.find("| 15 |        0 |     2 |"), std::string::npos) << report;
    EXPECT_NE(report.find("Koravista: Memory is OK"), std::string::npos) << report;
}

TEST_F(Layers, SelectionSetAddCountsWhatItAdds) {
    ads_name set = {0, 0};
    std::int32_t count = 0;
    const ads_name bad[] = {{0, 1}, {1, 0}, {-3, 2}};
    for (const auto& name : bad) EXPECT_EQ(ADS_tools_ssadd(name, set, &count), 0);
    EXPECT_EQ(count, 0);
    ads_name a, b;
    entity("A1", a);
    entity("A2", b);
    ASSERT_EQ(ADS_tools_ssadd(a, set, &count), 1);
    ASSERT_EQ(ADS_tools_ssadd(b, set, &count), 1);
    EXPECT_EQ(count, 2);
    std::int32_t length = 0;
    ASSERT_EQ(ads_sslength(set, &length), RTNORM);
    EXPECT_EQ(length, 2);
    ads_ssfree(set);
}

}  // namespace
}  // namespace kv
