// Entity helpers and direct database access: stepping to the SEQEND by
// release, deletion with the back-references of release 13, the break latch
// that the gates poll, point input, lightweight-polyline vertices, moving an
// entity to a layer and the class line of the KVLIST listing.
#include "foundation/host_layer/entity_helpers.h"

#include <cstring>

#include "foundation/core/run_flags.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/database_access.h"
#include "host/include/ads_entities.h"
#include "tests/support/foundation/host_session.h"

namespace kv {
namespace {

using kvtest::Groups;
using kvtest::HostSession;

// A heavy polyline is a run of records: header 30, vertices 31 and 32, then SEQEND 33. Group 66
// with value 1 says that vertices follow, and the SEQEND closes the run.
Groups polyline() {
    return {{0, "POLYLINE"}, {5, "30"}, {8, "0"},      {66, "1"}, {10, "0"},     {20, "0"}, {0, "VERTEX"},
            {5, "31"},       {8, "0"},  {10, "0"},     {20, "0"}, {0, "VERTEX"}, {5, "32"}, {8, "0"},
            {10, "4"},       {20, "0"}, {0, "SEQEND"}, {5, "33"}, {8, "0"}};
}

// Here all vertices sit in one entity: group 90 gives their number and must agree with the 10/20
// pairs. The bulge in group 42 belongs to the pair before it, so vertex 0 at (0,0) has 0.5, while
// vertices 1 and 2, at (4,0) and (4,3), have none.
Groups lwpolyline() {
    return {{0, "LWPOLYLINE"}, {5, "40"},   {8, "0"},  {90, "3"}, {70, "0"}, {10, "0"},
            {20, "0"},         {42, "0.5"}, {10, "4"}, {20, "0"}, {10, "4"}, {20, "3"}};
}

class EntityHelpers : public HostSession {
protected:
    void SetUp() override {
        HostSession::SetUp();
        open(kvtest::entities_drawing(
            {kvtest::line("1A", "0", 0, 0, 10, 0), kvtest::circle("1B", "0", 5, 5, 2), polyline(), lwpolyline()}));
        clear_logs();
    }
    static void by_handle(const char* handle, ads_name out) { ASSERT_EQ(ads_handent(handle, out), RTNORM); }
    // Copies the group 0 string before the list is released, as the string is part of the list.
    // When ads_entget gives no list, the loop does not run and the result is empty.
    static std::string type_of(const ads_name name) {
        resbuf* list = ads_entget(name);
        std::string type;
        for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
            if (rb->restype == 0 || rb->restype == RTDXF0) type = rb->resval.rstring;
        ads_relrb(list);
        return type;
    }
};

TEST_F(EntityHelpers, SkipToSeqendOnlyOnReleases12And13) {
    struct Case {
        int release;
        const char* from;
        const char* type_after;
    };
    // On release 13 the step from header 30 passes 31 and 32 and ends at 33; on release 12 it
    // starts at vertex 31. A name already at the SEQEND stays there, and release 14 leaves the
    // name at the header.
    const Case cases[] = {{13, "30", "SEQEND"}, {12, "31", "SEQEND"}, {13, "33", "SEQEND"}, {14, "30", "POLYLINE"}};
    for (const auto& c : cases) {
        set_release_number(c.release);
        ads_name name;
        by_handle(c.from, name);
        skip_to_seqend(name);
        EXPECT_EQ(type_of(name), c.type_after) << "release " << c.release << " from " << c.from;
    }
    EXPECT_EQ(ads_counters().live, 0);
}

TEST_F(EntityHelpers, EntnextStepsInPlace) {
    ads_name name;
    by_handle("1A", name);
    EXPECT_EQ(ADS_tools_entnext(name), RTNORM);
    EXPECT_EQ(type_of(name), "CIRCLE");
}

TEST_F(EntityHelpers, EntdelRefusesANameWithAWordBelowOne) {
    // One name fails on its first word, the other on its second, so both words have to be tested.
    const ads_name bad_first = {0, 1}, bad_second = {1, -1};
    EXPECT_EQ(ADS_tools_entdel(0, 1, bad_first), 0);
    EXPECT_EQ(ADS_tools_entdel(0, 1, bad_second), 0);
    ads_name circle;
    by_handle("1B", circle);
    EXPECT_EQ(ADS_tools_entdel(0, 0, circle), 1);
    EXPECT_EQ(ads_entget(circle), nullptr);
}

// Entity 1A refers to 1B in its extended data, and 1B counts one reference
// back to 1A: deleting 1A on release 13 takes that reference out of 1B.
TEST_F(EntityHelpers, DeletionOnRelease13RemovesTheBackReference) {
    ASSERT_EQ(ads_regapp("KORA"), RTNORM);
    ads_name a, b;
    by_handle("1A", a);
    by_handle("1B", b);
    auto add_xdata = [](const ads_name entity, resbuf* xdata) {
        resbuf* list = ads_entget(entity);
        resbuf* last = list;
        while (last->rbnext != nullptr) last = last->rbnext;
        // Once linked, the extended data is part of the list, so the one release below frees both.
        // It has to wait until ads_entmod has read the list.
        last->rbnext = xdata;
        ASSERT_EQ(ads_entmod(list), RTNORM);
        ads_relrb(list);
    };
    add_xdata(a, ads_buildlist(-3, 1001, "KORA", 1070, 1, 1005, "1B", 0));
    // 1B gets two counted groups: count 2 with 2F and 1A, then count 1 with 1A. Only the first of
    // them is to change.
    add_xdata(b, ads_buildlist(-3, 1001, "KORA", 1000, "x", 1070, 2, 1005, "2F", 1005, "1A", 1070, 1, 1005, "1A", 0));

    set_release_number(13);
    EXPECT_EQ(remove_handle_refs(a), 1);
    resbuf* apps = ads_buildlist(RTSTR, "KORA", 0);
    resbuf* list = ads_entgetx(b, apps);
    std::vector<std::string> xdata;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 1070) xdata.push_back(std::to_string(rb->resval.rint));
        if (rb->restype == 1005) xdata.push_back(rb->resval.rstring);
    }
    ads_relrb(list);
    ads_relrb(apps);
    // The first 1005 after a count that names 1A goes, and its count falls.
    EXPECT_EQ(xdata, (std::vector<std::string>{"1", "2F", "1", "1A"}));
    for (int site : {27, 28}) EXPECT_EQ(ads_counters().net[site], 0) << site;

    // 1B still names 1A in its second group, so the 0 comes from the release and not from a lack
    // of references.
    set_release_number(14);
    EXPECT_EQ(remove_handle_refs(a), 0);
}

TEST_F(EntityHelpers, BreakLatchHoldsUntilCleared) {
    // One ESC serves three polls: the first takes it from the host, the second is answered by the
    // latch, and the one after clearing finds nothing.
    host::console_add_script_lines({"ESC"});
    EXPECT_EQ(break_pending(), 1);
    EXPECT_EQ(break_pending(), 1);  // latched: the host has no break left
    EXPECT_EQ(clear_break_latch(), 0);
    EXPECT_EQ(break_pending(), 0);

    install_break_latch();
    host::console_add_script_lines({"ESC"});
    EXPECT_EQ(check_step_break(kRevertStepCode), 1);
    EXPECT_EQ(abort_flag(), 1);
}

TEST_F(EntityHelpers, PointInputComesBackInWorldCoordinates) {
    const double origin[3] = {5, 5, 0};
    ASSERT_EQ(ads_command(RTSTR, "_.UCS", RTSTR, "_NEW", RT3DPOINT, origin, RTNONE), RTNORM);
    // The first line answers the first request: (1,2) in a system with its origin at (5,5) is
    // (6,7) in world coordinates. The ESC is left for the second request, which must not touch p.
    host::console_add_script_lines({"1,2", "ESC"});
    Vec3 p{-1, -1, -1};
    EXPECT_EQ(get_point_ucs(&p), RTNORM);
    EXPECT_EQ(p.x, 6.0);
    EXPECT_EQ(p.y, 7.0);
    EXPECT_EQ(get_point_ucs(&p), RTCAN);
    EXPECT_EQ(p.x, 6.0);  // unchanged
}

TEST_F(EntityHelpers, LightweightPolylineVerticesByIndex) {
    ads_name lw, line;
    by_handle("40", lw);
    by_handle("1A", line);
    ads_point p = {9, 9, 9};
    EXPECT_EQ(get_polyline_vertex(lw, 2, p), 1);
    EXPECT_EQ(p[0], 4.0);
    EXPECT_EQ(p[1], 3.0);
    for (int index : {-1, 3}) EXPECT_EQ(get_polyline_vertex(lw, index, p), 0) << index;
    EXPECT_EQ(get_polyline_vertex(line, 0, p), 0);

    // All of them at once are the same points, in order.
    const std::vector<Vec3> all = get_polyline_vertices(lw);
    // The loop below indexes up to 2, so a wrong size has to end the test here.
    ASSERT_EQ(all.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(get_polyline_vertex(lw, i, p), 1);
        EXPECT_EQ(all[i].x, p[0]) << i;
        EXPECT_EQ(all[i].y, p[1]) << i;
        EXPECT_EQ(all[i].z, p[2]) << i;
    }
    EXPECT_TRUE(get_polyline_vertices(line).empty());
}

TEST_F(EntityHelpers, EntityMovesToAnExistingUnlockedLayer) {
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, "PARTS", RTSTR, "", RTNONE), RTNORM);
    ads_name line;
    by_handle("1A", line);
    EXPECT_EQ(set_entity_layer(line, "PARTS"), 1);
    EXPECT_EQ(set_entity_layer(line, "MISSING"), 0);
    // The line lies on PARTS by now, so the lock hits the layer it would leave, while the target 0
    // stays unlocked.
    ASSERT_EQ(ads_command(RTSTR, "_.LAYER", RTSTR, "_LOCK", RTSTR, "PARTS", RTSTR, "", RTNONE), RTNORM);
    EXPECT_EQ(set_entity_layer(line, "0"), 0);  // on a locked layer it cannot be changed
}

TEST_F(EntityHelpers, ClassLineEndsTheListing) {
    struct Case {
        const char* handle;
        const char* tail;
    };
    const Case cases[] = {
        {"1B", "AcDbCircle\n"},
        {"30", "AcDb2dPolyline\n"},
        {"40",
         " 0 :bulge    0.50000 :x    0.00000 y    0.00000 z   0.00000\n"
         "  1 :bulge    0.00000 :x    4.00000 y    0.00000 z   0.00000\n"
         "  2 :bulge    0.00000 :x    4.00000 y    3.00000 z   0.00000\n"},
    };
    for (const auto& c : cases) {
        ads_name name;
        by_handle(c.handle, name);
        clear_logs();
        ADS_tools_printdxf_list(name);
        const std::string text = transcript_text();
        // The lengths are unsigned: with a text shorter than the tail, the subtraction below would
        // wrap round.
        ASSERT_GE(text.size(), std::strlen(c.tail));
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.tail)), c.tail) << text;
    }
    ads_name lw;
    by_handle("40", lw);
    clear_logs();
    print_entity_class(lw);
    char header[80];
    std::snprintf(header, sizeof header, "AcDbPolyline: n_pts: 3 [0]%ld [1]%ld \n", static_cast<long>(lw[0]),
                  static_cast<long>(lw[1]));
    // A search by rfind from position 0 can match only at the front, so this tests a prefix.
    EXPECT_EQ(transcript_text().rfind(header, 0), 0u) << transcript_text();
    const ads_name gone = {0, 0};
    clear_logs();
    print_entity_class(gone);
    EXPECT_EQ(transcript_text(), "AcDbNull\n");
}

}  // namespace
}  // namespace kv
