// Reading the selection by kind: each selected entity is read once by the
// step of its own kind, the settings keep polylines and inserts out, and a
// refused entity leaves no record at the table's end.
#include "commands/loading/entity_loading.h"

#include <gtest/gtest.h>

#include "commands/selection/selection.h"
#include "commands/state.h"
#include "foundation/settings/settings.h"
#include "model/object_registry.h"
#include "tests/support/drawing/reader_fixture.h"

namespace kv {
namespace {

class EntityLoadingTest : public test::ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        reset_commands_state();
    }
    void TearDown() override {
        reset_commands_state();
        ReaderTest::TearDown();
    }
    static void select(std::initializer_list<const char*> handles) {
        for (const char* h : handles) {
            ads_name name;
            ASSERT_EQ(ads_handent(h, name), RTNORM) << h;
            ASSERT_EQ(add_selected_entity(name), 1) << h;
        }
    }
    static void name_of(const char* handle, ads_name out) { ASSERT_EQ(ads_handent(handle, out), RTNORM); }
    static kvtest::Groups arc(const char* handle) {
        return {{0, "ARC"}, {5, handle}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "2"}, {50, "0"}, {51, "90"}};
    }
    static kvtest::Groups insert(const char* handle) {
        return {{0, "INSERT"}, {5, handle}, {8, "0"}, {2, "NONE"}, {10, "0"}, {20, "0"}, {30, "0"}};
    }
};

TEST_F(EntityLoadingTest, EachEntityIsReadOnceByTheStepOfItsKind) {
    open_entities({kvtest::line("A1", "0", 0, 0, 10, 0), arc("A2"), kvtest::circle("A3", "0", 5, 5, 1),
                   kvtest::line("A4", "0", 0, 0, 0, 10)});
    select({"A4", "A3", "A2", "A1"});
    EXPECT_EQ(load_entities_of_kind(EntityKind::CIRCLE), 1);
    EXPECT_EQ(load_entities_of_kind(EntityKind::LINE), 2);
    // Offered again (as the origin-line step and the line step both do).
    EXPECT_EQ(load_entities_of_kind(EntityKind::LINE), 0);
    EXPECT_EQ(load_entities_of_kind(EntityKind::ARC), 1);
    EXPECT_EQ(entity_count(), 4);
    EXPECT_EQ(record(1).kind, EntityKind::CIRCLE);
    EXPECT_EQ(record(2).kind, EntityKind::LINE);
    EXPECT_EQ(object_type(record(2).object), ModelType::LINE);
    EXPECT_EQ(record(4).kind, EntityKind::ARC);
    EXPECT_EQ(object_type(record(4).object), ModelType::ARC);
}

TEST_F(EntityLoadingTest, AnEntityOfAnotherKindIsNotTaken) {
    open_entities({arc("A2"), kvtest::line("A1", "0", 0, 0, 10, 0)});
    ads_name name;
    name_of("A2", name);
    EXPECT_EQ(load_entity(EntityKind::CIRCLE, name), 0);
    // No step reads POINT entities.
    EXPECT_EQ(load_entity(EntityKind{12}, name), 0);
    EXPECT_EQ(entity_count(), 0);
    EXPECT_EQ(load_entity(EntityKind::ARC, name), 1);
    EXPECT_EQ(entity_count(), 1);
}

TEST_F(EntityLoadingTest, RefusedLastRecordLeavesTheCountAsItWas) {
    // Off the UCS XY plane: the line reader refuses it.
    kvtest::Groups off_plane = {{0, "LINE"}, {5, "B1"}, {8, "0"},  {10, "0"}, {20, "0"},
                                {30, "5"},   {11, "1"}, {21, "0"}, {31, "5"}};
    open_entities({kvtest::line("A1", "0", 0, 0, 10, 0), off_plane});
    select({"A1", "B1"});
    ads_name good, refused;
    name_of("A1", good);
    name_of("B1", refused);
    ASSERT_EQ(load_entity(EntityKind::LINE, good), 1);
    ASSERT_EQ(entity_count(), 1);
    EXPECT_EQ(load_entity(EntityKind::LINE, refused), 1);
    EXPECT_EQ(entity_count(), 1);
    EXPECT_EQ(record(1).kind, EntityKind::LINE);
    // The refused entity has no record, so a later offer reads it again.
    EXPECT_EQ(find_entity(EntityName{{refused[0], refused[1]}}), 0);
}

TEST_F(EntityLoadingTest, InsertsAndPolylinesFollowTheirSettings) {
    kvtest::Groups polyline = {{0, "LWPOLYLINE"}, {5, "C1"}, {8, "0"},  {90, "2"}, {70, "0"},
                               {10, "0"},         {20, "0"}, {10, "1"}, {20, "1"}};
    open_entities({insert("B2"), polyline});
    ads_name block, poly;
    name_of("B2", block);
    name_of("C1", poly);
    SettingSwitches& switches = settings_state().active.switches;
    switches.block_flag = 0;
    switches.polyl_flag = 0;
    EXPECT_EQ(load_entity(EntityKind::INSERT, block), 0);
    EXPECT_EQ(load_entity(EntityKind::LWPOLYLINE, poly), 0);
    EXPECT_EQ(entity_count(), 0);
    switches.block_flag = 1;
    switches.polyl_flag = 1;
    // The insert's record keeps only its kind; the two-vertex polyline is
    // read segment by segment: its record and the LINE of its segment.
    EXPECT_EQ(load_entity(EntityKind::INSERT, block), 1);
    EXPECT_EQ(load_entity(EntityKind::LWPOLYLINE, poly), 1);
    ASSERT_EQ(entity_count(), 3);
    EXPECT_EQ(record(1).kind, EntityKind::INSERT);
    EXPECT_EQ(record(2).kind, EntityKind::POLYCURVE);
    EXPECT_EQ(record(3).kind, EntityKind::LINE);
}

}  // namespace
}  // namespace kv
