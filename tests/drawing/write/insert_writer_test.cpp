// The insert writer against a small drawing: an insert moved and turned to
// its chain's anchor, each move starting where the last one left it (the
// saved position in the final write-back), object snaps off during the move,
// and an insert whose chain has no anchor left where it is.
#include "drawing/write/insert_writer.h"

#include <cmath>
#include <numbers>

#include "drawing/readers/insert_reader.h"
#include "foundation/host_access/system_variables.h"
#include "model/objects/curves_objects.h"
#include "model/objects/point_objects.h"
#include "model/value_tables.h"
#include "tests/support/drawing/write_fixture.h"

namespace kv::test {
namespace {

constexpr double kPi = std::numbers::pi;

Vec3 point_group(resbuf* list, short code) {
    const resbuf* item = find_group(list, code);
    if (item == nullptr) return Vec3{-999, -999, -999};
    return Vec3{item->resval.rpoint[0], item->resval.rpoint[1], item->resval.rpoint[2]};
}

double real_group(resbuf* list, short code) {
    const resbuf* item = find_group(list, code);
    return item != nullptr ? item->resval.rreal : -999.0;
}

void expect_point(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

class InsertWriterTest : public WriteTest {
protected:
    // A drawing of one insert "2A" of a block with a line, turned by 30
    // degrees at (10, 10); the insert read. The chain.
    ObjectRef load_insert_drawing() {
        install_services();
        const kvtest::Groups block{{0, "BLOCK"}, {8, "0"},    {2, "B"},    {70, "0"},   {10, "0.0"},   {20, "0.0"},
                                   {30, "0.0"},  {3, "B"},    {0, "LINE"}, {8, "0"},    {10, "0.0"},   {20, "0.0"},
                                   {30, "0.0"},  {11, "5.0"}, {21, "0.0"}, {31, "0.0"}, {0, "ENDBLK"}, {8, "0"}};
        const kvtest::Groups insert{{0, "INSERT"}, {5, "2A"},   {8, "0"},    {2, "B"},    {10, "10.0"},
                                    {20, "10.0"},  {30, "0.0"}, {41, "1.0"}, {42, "1.0"}, {50, "30.0"}};
        open(drawing_with_tables({insert}, {block}));
        set_release_number(get_acad_version());
        host::transcript_clear();
        ads_name name;
        EXPECT_EQ(ads_handent("2A", name), RTNORM);
        index_ = add_entity(EntityName{{name[0], name[1]}});
        set_entity_kind(index_, EntityKind::INSERT);
        resbuf* list = ads_entget(name);
        load_insert(name, find_group(list, 0), index_);
        ads_relrb(list);
        return record(index_).object;
    }

    static ObjectRef anchor_at(ObjectRef chain, Vec3 p) {
        const ObjectRef anchor = create_point(1, p);
        define_curves_anchor(chain, anchor);
        return anchor;
    }

    static void move_anchor(ObjectRef anchor, Vec3 p) { ASSERT_EQ(set_point(&anchor, &p), 1); }

    // The insert's insertion point and rotation (radians) in the drawing.
    static std::pair<Vec3, double> placed() {
        resbuf* list = list_of("2A");
        const std::pair<Vec3, double> out{point_group(list, 10), real_group(list, 50)};
        ads_relrb(list);
        return out;
    }

    std::int32_t index_ = 0;
};

// The MOVE the writer sent, as the command line shows it.
std::string move_sent(const std::vector<std::string>& commands) {
    for (const std::string& c : commands)
        if (c.rfind("_.MOVE", 0) == 0) return c.substr(c.find('"'));
    return "";
}

// Two changes in the loop: each writes the anchor's position and keeps the
// rotation as read; the second move starts from where the first wrote, not
// from the saved position; the final write-back starts from the saved
// position again. Object snaps are the user's again afterwards.
TEST_F(InsertWriterTest, MovesStartWhereTheLastOneEndedOrFromTheSavedPosition) {
    const ObjectRef chain = load_insert_drawing();
    const ObjectRef anchor = anchor_at(chain, {10, 10, 0});
    ASSERT_EQ(ADS_tools_setvar_int("OSMODE", 37), RTNORM);
    struct Step {
        Vec3 target;
        int final_write;
        const char* move;
    };
    const Step steps[] = {
        {{15, 10, 0}, 0, "\"\" (10.0,10.0,0.0) (15.0,10.0,0.0)"},
        {{15, 22, 0}, 0, "\"\" (15.0,10.0,0.0) (15.0,22.0,0.0)"},
        {{20, 22, 0}, 1, "\"\" (10.0,10.0,0.0) (20.0,22.0,0.0)"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.move);
        final_write_back_flag() = step.final_write;
        move_anchor(anchor, step.target);
        host::transcript_clear();
        ASSERT_EQ(move_insert(chain), 1);
        EXPECT_EQ(move_sent(commands()), step.move);
        const auto [at, rotation] = placed();
        expect_point(at, step.target, "insertion point");
        EXPECT_NEAR(rotation, kPi / 6, 1e-12);
        expect_point(insert_written_position(chain), step.target, "position written");
        EXPECT_EQ(ADS_tools_getvar_int("OSMODE"), 37);
    }
}

// Without an anchor point the chain has no position: the insert stays.
TEST_F(InsertWriterTest, ChainWithoutAnchorLeavesTheInsertInPlace) {
    const ObjectRef chain = load_insert_drawing();
    move_insert(chain);
    const auto [at, rotation] = placed();
    expect_point(at, {10, 10, 0}, "insertion point");
    EXPECT_NEAR(rotation, kPi / 6, 1e-12);
}

}  // namespace
}  // namespace kv::test
