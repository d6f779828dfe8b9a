// Colour feedback on small drawings: the state colour of each kind of
// record, the CHANGE command and its colour range, an insert with its
// block's contents, and the colour layer put into a list on the releases
// that need it.
#include "drawing/colours/colour_feedback.h"

#include "foundation/editing/editing_bracket.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/layers.h"
#include "host/include/ads_select.h"
#include "host/sysvars/sysvar_table.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/objects/point_objects.h"
#include "tests/support/drawing/write_fixture.h"

namespace kv::test {
namespace {

// Adds nothing to WriteTest; it gives these tests a name of their own.
class ColourFeedbackTest : public WriteTest {};

// Two loaded records serve for all the kinds: each case changes the kind of one, prepares its
// state, asks for the colour and puts everything back. A result of -1 means that the record gets
// no state colour.
TEST_F(ColourFeedbackTest, EachKindHasTheColourOfItsState) {
    const auto indices = load({kvtest::line("1A", "0", 0, 0, 10, 0), kvtest::circle("2A", "0", 5, 5, 2)});
    const std::int32_t line = indices[0];
    const std::int32_t circle = indices[1];
    struct Case {
        const char* what;
        EntityKind kind;
        // Runs after the kind is set and brings about the state under test, on the record, on its
        // object or in a global flag.
        void (*prepare)(std::int32_t index);
        std::int32_t colour;
    };
    const auto nothing = [](std::int32_t) {};
    const Case cases[] = {
        {"line", EntityKind::LINE, nothing, kGeometry},
        {"arc", EntityKind::ARC, nothing, kGeometry},
        {"dimension without construction", EntityKind::DIMENSION, nothing, kGeometry},
        {"polycurve", EntityKind::POLYCURVE, nothing, -1},
        {"part origin", EntityKind::PART_ORIGIN, nothing, kCentreLine},
        {"centre mark with its point", EntityKind::CENTRE_MARK, nothing, kCentreLine},
        {"centre mark without", EntityKind::CENTRE_MARK, [](std::int32_t i) { entity_record(i)->object = ObjectRef{}; },
         kNeutral},
        {"deleted", EntityKind::DELETE, nothing, kNeutral},
        {"locked layer", EntityKind::LINE, [](std::int32_t i) { set_object_bit0(entity_record(i)->object, 1); }, -1},
        {"change-marked", EntityKind::ARC,
         [](std::int32_t i) {
             // The count and the mark on the object are set together, and both are cleared again
             // after the case.
             change_marking_state().changed_count = 1;
             set_change_marked(entity_record(i)->object, 1);
         },
         kNeutral},
        {"final write", EntityKind::LINE, [](std::int32_t) { final_write_back_flag() = 1; }, -1},
    };
    for (const Case& c : cases) {
        const std::int32_t index = c.kind == EntityKind::LINE ? line : circle;
        // A copy, not a reference, as the record itself is about to change.
        const EntityRecord saved_record = record(index);
        set_entity_kind(index, c.kind);
        c.prepare(index);
        EXPECT_EQ(entity_color(index), c.colour) << c.what;
        // The flags are cleared through the saved object, because a case may have emptied the
        // record's own. Without this clean-up a locked, change-marked or final-write state would
        // carry over into the cases that follow.
        set_object_bit0(saved_record.object, 0);
        set_change_marked(saved_record.object, 0);
        change_marking_state().changed_count = 0;
        final_write_back_flag() = 0;
        record(index).kind = saved_record.kind;
        record(index).object = saved_record.object;
    }
    // Two entities were loaded, so 0 and 99 are both outside the records and give -1 instead of a
    // colour.
    EXPECT_EQ(entity_color(0), -1);
    EXPECT_EQ(entity_color(99), -1);
}

// Only colours 1 to 255 name a colour layer: 0 (BYBLOCK), 256 (BYLAYER) and
// anything else send no command.
TEST_F(ColourFeedbackTest, ColoursOutside1To255SendNoCommand) {
    load({kvtest::line("1A", "0", 0, 0, 10, 0)});
    ads_name line;
    ASSERT_EQ(ads_handent("1A", line), RTNORM);
    ads_name set;
    // With no set to add to, ads_ssadd makes a new one holding the line. The same set serves for
    // all the colours and is freed after the last one.
    ASSERT_EQ(ads_ssadd(line, nullptr, set), RTNORM);
    // -1 is also what entity_color answers for a record without a state colour, so passing that on
    // sends nothing.
    for (const std::int32_t colour : {0, 256, -1, 1000}) {
        change_entities_color(set, colour);
        EXPECT_TRUE(commands().empty()) << colour;
    }
    change_entities_color(set, 5);
    ads_ssfree(set);
    // One command in all: the four refused colours before it have added none.
    ASSERT_EQ(change_commands(), 1);
    // The comparison starts at the first empty string in the command, so what comes before it is
    // not checked. Colour and linetype go to BYLAYER along with the layer change, which lets the
    // entity show the look of its colour layer.
    EXPECT_EQ(
        commands().back().substr(commands().back().find("\"\"")),
        "\"\" \"_PROPERTIES\" \"_COLOR\" \"_BYLAYER\" \"_LTYPE\" \"_BYLAYER\" \"_LAYER\" \"VUREZO_DOZAZ_5\" \"\"");
    EXPECT_EQ(layer_of("1A"), "VUREZO_DOZAZ_5");
    EXPECT_EQ(layer_exists("VUREZO_DOZAZ_5"), 1);
}

// Releases 12 and 13 colour through the list handed to the host; release 14
// moves the entity after its update instead; the final write colours
// nothing.
TEST_F(ColourFeedbackTest, TheColourLayerGoesIntoTheListOnReleases12And13) {
    struct Case {
        std::int32_t release;
        int final_write;
        const char* layer;
    };
    // The last case repeats release 13 with the final write on, so the flag alone accounts for the
    // layer staying "0".
    const Case cases[] = {{13, 0, "VUREZO_DOZAZ_3"}, {12, 0, "VUREZO_DOZAZ_3"}, {14, 0, "0"}, {13, 1, "0"}};
    for (const Case& c : cases) {
        reset();
        const auto indices = load({kvtest::line("1A", "0", 0, 0, 10, 0)});
        // The release and the flag are set after loading, so that they apply to the colouring and
        // not to the reading.
        set_release_number(c.release);
        final_write_back_flag() = c.final_write;
        resbuf* list = list_of("1A");
        resbuf* layer = find_group(list, 8);
        // Takes the address of the string pointer in the group 8 item, so the name can be
        // exchanged within the list. The check below reads it from the list again.
        set_color_layer_in_list(1, indices[0], &layer->resval.rstring);
        EXPECT_STREQ(layer->resval.rstring, c.layer) << c.release << " " << c.final_write;
        ads_relrb(list);
    }
}

// An insert of an anonymous block goes onto the colour layer with the lines,
// arcs, circles, polylines and texts of its block; other contents stay. An
// insert made from a block on release 12 keeps its colour and layer.
TEST_F(ColourFeedbackTest, AnInsertTakesTheContentsOfItsAnonymousBlockAlong) {
    // The block holds a line, handle 30, and a point, handle 31: one entity of a kind that goes
    // along and one of a kind that stays.
    const kvtest::Groups block = {{0, "BLOCK"}, {8, "0"},    {2, "*U1"},  {70, "1"},   {10, "0.0"}, {20, "0.0"},
                                  {30, "0.0"},  {3, "*U1"},  {0, "LINE"}, {5, "30"},   {8, "0"},    {10, "0.0"},
                                  {20, "0.0"},  {30, "0.0"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"}, {0, "POINT"},
                                  {5, "31"},    {8, "0"},    {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {0, "ENDBLK"},
                                  {5, "32"},    {8, "0"}};
    const kvtest::Groups insert = {{0, "INSERT"}, {5, "40"},   {8, "0"},   {2, "*U1"},
                                   {10, "5.0"},   {20, "5.0"}, {30, "0.0"}};
    struct Case {
        std::int32_t release;
        bool from_block;
        const char* layer;
    };
    // The second and third cases differ in the release alone, and so do not share a result
    // although both inserts are made from a block.
    const Case cases[] = {{14, false, "VUREZO_DOZAZ_3"}, {12, true, "0"}, {14, true, "VUREZO_DOZAZ_3"}};
    for (const Case& c : cases) {
        reset();
        install_services();
        open(drawing_with_tables({kvtest::line("1A", "0", 0, 0, 10, 0), insert}, {block}));
        ads_name name;
        ASSERT_EQ(ads_handent("40", name), RTNORM);
        // The insert's record is built by hand: its kind, and a point at its insertion point (5,
        // 5) as its object. That object also carries the from-block mark, so it has to exist
        // before set_from_block.
        const std::int32_t index = add_entity(EntityName{{name[0], name[1]}});
        set_entity_kind(index, EntityKind::INSERT);
        record(index).object = create_point(1, Vec3{5, 5, 0});
        set_from_block(record(index).object, c.from_block ? 1 : 0);
        set_release_number(c.release);
        // The colour is handed in directly here, so entity_color has no part in the result;
        // kGeometry leads to the layer ending in 3.
        set_entity_color_or_layer(1, index, kGeometry);
        EXPECT_EQ(layer_of("40"), c.layer) << c.release;
        // The line in the block shares the insert's fate in each case, also when release 12 leaves
        // the insert where it was.
        EXPECT_EQ(layer_of("30"), c.layer) << c.release;
        EXPECT_EQ(layer_of("31"), "0") << c.release;
    }
}

}  // namespace
}  // namespace kv::test
