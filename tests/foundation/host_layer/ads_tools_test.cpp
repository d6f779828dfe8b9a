// Counted result-list wrappers: per-site counts and the KVMEM table, the
// release-14 strip of the bounds extended data by the sign of the site, the
// handle references cut from a list, and the KVLIST listing of a polyline
// that stops at its SEQEND.
#include "foundation/host_layer/ads_tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/runtime/host_release.h"
#include "foundation/state.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/db/database.h"
#include "host/include/ads_entities.h"
#include "host/sysvars/sysvar_table.h"
#include "tests/support/dxf_builder.h"

namespace kv {
namespace {

// Checks the counting wrappers around the host's result lists, mostly by reading the counters or
// the text printed to the console transcript. Getting a list adds one to its site's net count and
// releasing it takes one away, so a site in balance ends at 0, while its use count rises both
// times. The remaining tests cover lists edited in place, the collected entity names and the
// listing of entities. Counters, release and current drawing are process-wide, so the fixture
// resets them around each test.
std::string transcript_text() {
    std::string out;
    for (const auto& line : host::transcript()) out += line + "\n";
    return out;
}

// Collects the group codes in list order; a null list gives an empty vector. The lists are
// compared by code only, not by value.
std::vector<short> codes_of(const resbuf* list) {
    std::vector<short> codes;
    for (; list != nullptr; list = list->rbnext) codes.push_back(list->restype);
    return codes;
}

class AdsTools : public ::testing::Test {
protected:
    // The count of string characters and the release are remembered between calls. Both must be
    // forgotten here, or the exact texts expected below would depend on the tests run before.
    void SetUp() override {
        reset_ads_tools();
        reset_system_variables();
        reset_host_release();
        host::console_reset();
        host::transcript_clear();
    }
    void TearDown() override {
        reset_ads_tools();
        reset_host_release();
        host::set_current_drawing(nullptr);
        host::sysvars_reset();
        host::transcript_clear();
    }
    // The loaded database is moved to the host, which keeps it as the current drawing until
    // TearDown sets none. A failing ASSERT leaves only this helper, not the test that called it.
    void open(const std::string& dxf) {
        auto loaded = host::Database::load(dxf);
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::set_current_drawing(std::move(loaded.db));
    }
    // A null name asks the host for the first entity of the drawing. The helper returns nothing
    // because ASSERT_EQ can be used only in void functions.
    static void first_entity(ads_name name) { ASSERT_EQ(ads_entnext(nullptr, name), RTNORM); }
};

TEST_F(AdsTools, SitesCountIntoTheirSlots) {
    struct Case {
        std::int32_t site, delta;
        int slot;
    };
    // Sites 5 and 148 count in slots of their own. A negative site, or one from 149 up, shares two
    // slots chosen by the sign of the change: gets go to 150 and releases to 149.
    const Case cases[] = {{5, 1, 5}, {148, -1, 148}, {-11, 1, 150}, {-11, -1, 149}, {149, 1, 150}, {200, -1, 149}};
    for (const auto& c : cases) {
        // Two of the cases land in slot 150 and two in 149, so without this reset the use count
        // would be 2.
        reset_ads_tools();
        ADS_tools_count(c.site, c.delta);
        EXPECT_EQ(ads_counters().net[c.slot], c.delta) << "site " << c.site;
        EXPECT_EQ(ads_counters().used[c.slot], 1) << "site " << c.site;
    }
}

TEST_F(AdsTools, ClearRequestEmptiesOnlyOnce) {
    ADS_tools_count(7, 1);
    // Site 0 is not counted but asks for a clear. The first request takes the use count of site 7
    // back to 0, and the one further down leaves the new count standing.
    ADS_tools_count(0, 5);
    EXPECT_EQ(ads_counters().used[7], 0);
    ADS_tools_count(7, 1);
    ADS_tools_count(0, 0);  // later clears change nothing
    EXPECT_EQ(ads_counters().net[7], 1);
    EXPECT_EQ(ads_counters().used[7], 1);
}

TEST_F(AdsTools, GetAndReleaseUnderOneSiteIsClean) {
    open(kvtest::entities_drawing({kvtest::line("1A", "0", 0, 0, 10, 0)}));
    ads_name line;
    first_entity(line);
    resbuf* list = ADS_tools_entget(12, 0, line);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ads_counters().live, 1);
    // The release takes the address of the pointer and sets it to null, so a second release
    // through the same variable finds nothing to free and answers 0.
    EXPECT_EQ(ADS_tools_relrb(12, &list), 1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(ADS_tools_relrb(12, &list), 0);  // a null list counts nothing
    const ads_name none = {0, 0};
    // A get that finds no entity returns null and is not counted, so nothing has to be released
    // for site 13.
    EXPECT_EQ(ADS_tools_entget(13, 1, none), nullptr);
    EXPECT_EQ(ads_counters().net[12], 0);
    // One get and one release make two uses; the release of the null list adds none.
    EXPECT_EQ(ads_counters().used[12], 2);
    EXPECT_EQ(ads_counters().used[13], 0);
    EXPECT_EQ(ads_counters().total_got, 1);
    EXPECT_EQ(ads_counters().total_released, 1);

    host::transcript_clear();
    // Only site 12 gets a row in the table, because it is the only one that was used.
    ADS_tools_memory_report(2);
    EXPECT_EQ(transcript_text(),
              "\n       id = memory function location.\nmem_count = number of objects not deleted.\n"
              "-------------------------\n| id |mem_count |n_used |\n|----|----------|-------|\n"
              "| 12 |        0 |     2 |\n-------------------------\nKoravista: Memory is OK\n"
              // Release 14: the strings read from the host are counted, ACADVER's first.
              "Koravista: ads_getvar strings not removed: 4 chars\n");
}

TEST_F(AdsTools, ReportShowsALeakingSite) {
    // A get without its release leaves a net count of 1. The row shows it, and the closing line
    // that all is in order must not appear.
    ADS_tools_count(22, 1);
    ADS_tools_memory_report(2);
    const std::string text = transcript_text();
    EXPECT_NE(text.find("| 22 |        1 |     1 |"), std::string::npos) << text;
    EXPECT_EQ(text.find("Memory is OK"), std::string::npos) << text;
}

// A list with the bounds extended data of the host behind a layer group.
resbuf* bounds_list() { return ads_buildlist(8, "0", 62, 3, -3, 1001, "ACAD", 1000, "ASC_BOUNDS", 1040, 2.5, 0); }

TEST_F(AdsTools, EntmodStripsBoundsOnlyOnRelease14WithPositiveSite) {
    struct Case {
        int release;
        std::int32_t site;
        std::vector<short> codes;
    };
    // The cut takes the -3 group and everything after it, leaving the layer and colour groups in
    // front.
    const std::vector<short> stripped = {8, 62};
    const std::vector<short> whole = {8, 62, -3, 1001, 1000, 1040};
    // The list is cut only when both conditions hold: release 14 and a positive site. A negative
    // site keeps it whole even on release 14.
    const Case cases[] = {{14, 31, stripped}, {14, -41, whole}, {13, 31, whole}, {13, -41, whole}};
    for (const auto& c : cases) {
        set_release_number(c.release);
        resbuf* list = bounds_list();
        // The cut happens in the caller's own list, which is why its codes can be read afterwards,
        // and the caller still has to release it.
        ADS_tools_entmod(c.site, list);
        EXPECT_EQ(codes_of(list), c.codes) << "release " << c.release << " site " << c.site;
        ads_relrb(list);
    }
}

TEST_F(AdsTools, BoundsNeedAllThreeMarks) {
    // The string ASC_BOUNDS alone is not enough: under the application name KORA nothing is found
    // and all four groups stay.
    resbuf* other = ads_buildlist(8, "0", -3, 1001, "KORA", 1000, "ASC_BOUNDS", 0);
    EXPECT_EQ(strip_acad_bounds_xdata(other), 0);
    EXPECT_EQ(find_acad_bounds_xdata(other), 0);
    EXPECT_EQ(codes_of(other).size(), 4u);
    // The search also answers 1 for a group 102 that opens "{ACAD_REACTORS", without any extended
    // data in the list.
    resbuf* marked = ads_buildlist(8, "0", 102, "{ACAD_REACTORS", 0);
    EXPECT_EQ(find_acad_bounds_xdata(marked), 1);
    resbuf* bounds = bounds_list();
    EXPECT_EQ(find_acad_bounds_xdata(bounds), 1);
    ads_relrb(other);
    ads_relrb(marked);
    ads_relrb(bounds);
}

TEST_F(AdsTools, HandleCollectionGrowsByOne) {
    auto& refs = handle_refs();
    const ads_name a = {3, 9}, b = {4, 9};
    EXPECT_EQ(append_handle_ref(a, &refs.names, &refs.count), 1);
    EXPECT_EQ(append_handle_ref(b, &refs.names, &refs.count), 1);
    EXPECT_EQ(refs.count, 2);
    // Positions count from 1 in the order of adding, which leaves 0 free to mean that the name is
    // not in the collection.
    EXPECT_EQ(find_handle_ref(b, refs.names, refs.count), 2);
    EXPECT_EQ(find_handle_ref(a, refs.names, refs.count), 1);
    // This name shares its first word with `a` and differs in the second, so a comparison of the
    // first word alone would wrongly find it.
    const ads_name c = {3, 8};
    EXPECT_EQ(find_handle_ref(c, refs.names, refs.count), 0);
    free_handle_refs();
    EXPECT_EQ(refs.names, nullptr);
    EXPECT_EQ(refs.count, 0);
}

TEST_F(AdsTools, LineListsOnceWithCountOne) {
    open(kvtest::entities_drawing({kvtest::line("1A", "0", 0, 0, 10, 0)}));
    ads_name line;
    first_entity(line);
    ADS_tools_printdxf_list(line);
    const std::string text = transcript_text();
    EXPECT_NE(text.find("  1     0  | RTSTR:     LINE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("1 ========================== KVLIST end\nADS_tools_printdxf_list\n"), std::string::npos)
        << text;
    // A single entity is listed without a separator line.
    EXPECT_EQ(text.find("--------"), std::string::npos) << text;
    EXPECT_EQ(ads_counters().net[1], 0);
}

// An R12 polyline of two vertices and its SEQEND, then a line after it.
std::string polyline_drawing() {
    // The line with handle 24 follows the SEQEND on purpose: a listing that ran on past the end of
    // the polyline would include it and differ from the stored text.
    const std::vector<kvtest::Groups> entities = {
        {{0, "POLYLINE"}, {5, "20"}, {8, "0"}, {66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {70, "0"}},
        {{0, "VERTEX"}, {5, "21"}, {8, "0"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}},
        {{0, "VERTEX"}, {5, "22"}, {8, "0"}, {10, "3.5"}, {20, "4.0"}, {30, "0.0"}},
        {{0, "SEQEND"}, {5, "23"}, {8, "0"}},
        kvtest::line("24", "0", 0, 0, 1, 1)};
    return kvtest::entities_drawing(entities);
}

std::string read_file(const std::string& path) {
    // Binary mode keeps the line ends exactly as they are stored, since the text is compared as a
    // whole.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_F(AdsTools, PolylineListingStopsAtItsSeqend) {
    open(polyline_drawing());
    // Stands in for the service that tells the kind of an entity and gives the same answer for
    // each one asked about.
    host_layer_command_services().entity_kind_of = [](const ads_name) { return 7; };
    ads_name polyline;
    first_entity(polyline);
    ADS_tools_printdxf_list(polyline);
    // Removes the lambda installed above, so that it does not answer in later tests.
    uninstall_foundation_services();
    // The first word of an entity name numbers the drawing: the fixture
    // writes it as D.
    std::string text = transcript_text();
    const std::string word = "ENTITY_NAME: " + std::to_string(polyline[0]) + " ";
    // The replacement has a letter where the search text has a number, so the next search from the
    // same place can't find it again and the loop moves on.
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at))
        text.replace(at, word.size(), "ENTITY_NAME: D ");
    EXPECT_EQ(text, read_file(KV_SOURCE_DIR "/tests/foundation/host_layer/polyline_listing.txt"));
    EXPECT_EQ(ads_counters().net[1], 0);
    // No list may be left over after the vertices were walked through, whichever site obtained it.
    EXPECT_EQ(ads_counters().live, 0);
}

}  // namespace
}  // namespace kv
