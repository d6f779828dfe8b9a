// The entity table: the shared index check, growth by 1000 and its failure,
// per-record lists, the layer and linetype name tables with hide_layer,
// highlighting, change marking and reset_all.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "commands/flags/command_layer_state.h"
#include "commands/services.h"
#include "dimensions/services.h"
#include "dimensions/styles/current_dimension.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

// Calls received by record_layer_command, in order, as option and name. The list outlives a single
// test, so SetUp empties it.
std::vector<std::pair<std::string, std::string>> layer_commands;
// Names the fake host reports as off; a name that is not listed counts as on.
std::vector<std::string> layers_off;

// Logs the call and acts on nothing, so a test can compare the exact sequence of options and
// names.
int record_layer_command(const char* option, const char* name) {
    layer_commands.emplace_back(option, name);
    return 5100;
}
// Compares whole names, so two names that differ only in their last character get separate
// answers.
int layer_on_unless_listed(const char* name) {
    for (const std::string& off : layers_off) {
        if (off == name) return 0;
    }
    return 1;
}
// Answers 2 for exactly "CENTER" and 1 for any other name. The linetype test reads these two
// values back through entity_linetype_class.
int centre_lines(const char* name) { return std::string(name) == "CENTER" ? 2 : 1; }

// Base set-up runs first, then the two file-scope lists are emptied and the three layer hooks
// point at the fakes above. The load model is not initialised here; tests that need it call
// init_load_model themselves.
class EntityTableTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        layer_commands.clear();
        layers_off.clear();
        host_layer_services().send_layer_command = record_layer_command;
        host_layer_services().layer_is_on = layer_on_unless_listed;
        host_layer_services().is_centerline_linetype = centre_lines;
    }
    // Only the first word varies and the second is fixed at 1, so EntityName{{700, 2}} differs
    // from name(700) in the second word alone.
    static EntityName name(int a) { return EntityName{{a, 1}}; }
};

TEST_F(EntityTableTest, IndexCheckAndGrowthByAThousand) {
    EXPECT_EQ(entity_index_ok(9901, 1), 0) << "no table: every index fails";
    EXPECT_EQ(entity_capacity(), 0);
    // Indices start at 1 and are handed out in order, so the returned index equals the loop
    // counter. The thousandth add still fits the first block.
    for (int i = 1; i <= 1000; ++i) ASSERT_EQ(add_entity(name(i)), i);
    EXPECT_EQ(entity_capacity(), 1000);
    // One entity more than the block holds: the count becomes 1001 while the capacity jumps by a
    // whole 1000, to 2000.
    EXPECT_EQ(add_entity(name(1001)), 1001);
    EXPECT_EQ(entity_capacity(), 2000);
    struct Case {
        std::int32_t site;
        std::int32_t index;
        int ok;
    };
    // The upper bound is the count, not the capacity: with 1001 records, 1001 passes and 1002
    // fails although there is room for 2000. Zero and negative indices fail too, and the differing
    // sites do not affect the answer.
    for (const Case& c :
         {Case{9901, 0, 0}, Case{9902, 1, 1}, Case{-102, 1001, 1}, Case{9915, 1002, 0}, Case{3101, -1, 0}}) {
        EXPECT_EQ(entity_index_ok(c.site, c.index), c.ok) << c.site << " " << c.index;
    }
    EXPECT_EQ(find_entity(name(700)), 700);
    EXPECT_EQ(find_entity(EntityName{{700, 2}}), 0) << "both words are compared";
    const EntityRecord* r = entity_record(5);
    ASSERT_NE(r, nullptr);
    // Adding sets no kind, yet the dimension part can already be read with its defaults. Its index
    // fields start at -1, not 0.
    EXPECT_EQ(r->kind, EntityKind::EMPTY);
    EXPECT_EQ(r->dimension().tolerance_mode, 181);
    EXPECT_EQ(r->dimension().extension_line_index_1, -1);
    EXPECT_EQ(r->dimension().linked_entity_2.line, -1);
}

TEST_F(EntityTableTest, FindFollowsRecordsDroppedAndTablesReset) {
    for (int i = 1; i <= 3; ++i) add_entity(name(i));
    // A refused last record: gone, and its index taken by the next entity.
    drop_entity_record(3);
    // Dropping the last record lowers the count from 3 to 2, which is why the next add gets index
    // 3 again.
    EXPECT_EQ(entity_count(), 2);
    EXPECT_EQ(find_entity(name(3)), 0);
    EXPECT_EQ(add_entity(name(4)), 3);
    EXPECT_EQ(find_entity(name(4)), 3);
    // A refused record inside the table stays as an empty one.
    drop_entity_record(2);
    // The count stays at 3 because record 3 is still in use behind the dropped one. The dropped
    // name must no longer be found, while its neighbour keeps its index.
    EXPECT_EQ(entity_count(), 3);
    EXPECT_EQ(find_entity(name(2)), 0);
    EXPECT_EQ(entity_record(2)->kind, EntityKind::EMPTY);
    EXPECT_EQ(find_entity(name(1)), 1);
    reset_entity_table();
    EXPECT_EQ(find_entity(name(1)), 0);
    // name(4) sat at index 3 before the reset and is now at 1, so a lookup entry left over from
    // the old table would show up as a wrong answer.
    EXPECT_EQ(add_entity(name(4)), 1);
    EXPECT_EQ(find_entity(name(4)), 1);
}

// The column of kinds answers what each record holds through every way a
// record is made, retyped, refused, reused and released; an index outside
// the table reads as empty.
TEST_F(EntityTableTest, TheKindColumnReadsWhatEveryRecordHolds) {
    // Runs from -1 to two past the count, so both ends outside the table are checked along with
    // the records. A failing ASSERT leaves only this lambda, not the test that called it.
    auto expect_column_matches = [](const char* stage) {
        for (std::int32_t i = -1; i <= entity_count() + 2; ++i) {
            const EntityRecord* r = entity_record(i);
            const EntityKind held = r != nullptr ? EntityKind(r->kind) : EntityKind::EMPTY;
            ASSERT_EQ(entity_kind(i), held) << stage << ", record " << i;
        }
    };
    expect_column_matches("no table");
    // The last value has no name of its own (entity_kind_name prints it as "ENT 42"), so the
    // column has to carry plain numbers as well as named kinds.
    const EntityKind kinds[] = {EntityKind::LINE, EntityKind::ARC, EntityKind::DIMENSION, EntityKind::CIRCLE,
                                static_cast<EntityKind>(42)};
    // 2500 adds pass the capacities 1000 and 2000, so the column has to survive two growths.
    for (int i = 1; i <= 2500; ++i) {
        const std::int32_t index = add_entity(name(i));
        // Multiples of 7 stay untyped. Record 8, for example, gets kinds[3], a CIRCLE, while
        // record 7 stays EMPTY.
        if (i % 7 != 0) set_entity_kind(index, kinds[i % 5]);
    }
    expect_column_matches("filled past two growths");
    // Records 10 to 13 and 2500 were typed above, since none is a multiple of 7: LINE, ARC,
    // DIMENSION, CIRCLE and LINE. Each call below therefore has an old kind to replace or clear.
    mark_entity_deleted(1, 10, 0.0);
    set_entity_kind(11, EntityKind::CIRCLE);
    init_entity_record(12);
    drop_entity_record(13);
    // This is the last record, so it leaves the table and the count falls to 2499. Record 13 lies
    // inside and is only emptied.
    drop_entity_record(2500);
    expect_column_matches("retyped, cleared and refused");
    const std::int32_t reused = add_entity(name(9000));
    ASSERT_EQ(reused, 2500);
    EXPECT_EQ(entity_kind(reused), EntityKind::EMPTY) << "a reused slot starts empty";
    const ObjectRef line = make_object(ModelType::LINE);
    // A silhouette gets its kind inside the add, without a call to set_entity_kind, so that path
    // has to update the column too. Both surfaces are null here.
    const std::int32_t silhouette = add_silhouette_entity(line, ObjectRef{}, ObjectRef{});
    EXPECT_EQ(entity_kind(silhouette), EntityKind::SILHOUETTE);
    expect_column_matches("reused and silhouette");
    reset_entity_table();
    expect_column_matches("reset");
    ASSERT_EQ(add_entity(name(1)), 1);
    // Record 1 was an ARC before the reset (1 % 5 picks kinds[1]), so a column that was not
    // cleared would answer ARC here.
    EXPECT_EQ(entity_kind(1), EntityKind::EMPTY) << "nothing of the released table shows through";
    expect_column_matches("refilled");
}

TEST_F(EntityTableTest, FailedGrowthFailsTheAddAndKeepsTheRecords) {
    for (int i = 1; i <= 1000; ++i) add_entity(name(i));
    set_entity_name(1000, "last");
    // Only the request made at site 3008, where a plain add grows the table, is refused; other
    // allocations still succeed.
    mem_set_refusal([](SiteId site, std::size_t) { return site == 3008; });
    EXPECT_EQ(add_entity(name(1001)), 0);
    EXPECT_EQ(entity_count(), 1000);
    EXPECT_EQ(entity_capacity(), 1000);
    // The name was written before the refused growth. Reading it back from the last slot shows
    // that the old block is still in place and whole.
    EXPECT_STREQ(entity_record(1000)->name, "last");
}

TEST_F(EntityTableTest, SilhouettesTakeTheirRoomUnderTheirOwnSites) {
    int drawn = 0;
    // The lambda below captures nothing, so it reaches the local variable through this static
    // pointer, which is set again on each run.
    static int* drawn_at = nullptr;
    drawn_at = &drawn;
    command_services().draw_entity_overlay = [](std::int32_t index) { *drawn_at = index; };
    // Clears the site counters so that the numbers checked below come from this test alone.
    mem_clear_stats();
    const ObjectRef line{1, 9, 0, 0, 0};
    const ObjectRef s1{1, 3, 0, 0, 0};
    const ObjectRef s2{1, 4, 0, 0, 0};
    ASSERT_EQ(add_silhouette_entity(line, s1, s2), 1);
    EXPECT_EQ(drawn, 1);
    // The silhouette is the first entity, so it creates the table, and the request is counted at
    // site 1011 instead of 1009.
    EXPECT_EQ(mem_site_stats(1011).granted, 1);
    EXPECT_EQ(mem_site_stats(1009).calls, 0);
    const EntityRecord* r = entity_record(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, EntityKind::SILHOUETTE);
    EXPECT_STREQ(r->name, "SILHOUETTE_LINE");
    EXPECT_EQ(r->surface_2.serial, 4);
    // Fills the first block exactly, to 1000 records including the silhouette, so that the next
    // add of either sort has to grow the table.
    for (int i = 2; i <= 1000; ++i) ASSERT_EQ(add_entity(name(i)), i);
    EXPECT_EQ(mem_site_stats(1009).calls, 0) << "the table already exists";

    // A full table grows under the silhouette's own growth site; refusing
    // that site fails the silhouette and draws nothing, while a plain add
    // still grows under its own.
    drawn = 0;
    mem_set_refusal([](SiteId site, std::size_t) { return site == 3009; });
    EXPECT_EQ(add_silhouette_entity(line, s1, s2), 0);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(entity_capacity(), 1000);
    mem_set_refusal({});
    mem_reset_failure();
    // Index 1001 shows that the refused silhouette used up no index.
    EXPECT_EQ(add_entity(name(1001)), 1001);
    EXPECT_EQ(mem_site_stats(3008).granted, 1);
    EXPECT_EQ(entity_capacity(), 2000);
}

TEST_F(EntityTableTest, ListsGrowTogetherOrNotAtAll) {
    const std::int32_t i = add_entity(name(1));
    append_entity_vertex(i, Vec3{1, 0, 0}, Vec3{0, 1, 0}, name(10));
    // The second argument chooses the list: 2 raises point_count_2, while 3 raises neither of the
    // two counts checked below.
    append_entity_point(i, 2, Vec3{4, 4, 4});
    append_entity_point(i, 3, Vec3{5, 5, 5});
    append_entity_arc(i, arc_default());
    // The index is zero-based: the point given for 6 is read back from point_block[6].
    set_entity_point(i, 6, Vec3{7, 0, 0});
    set_entity_point(i, 7, Vec3{8, 0, 0});
    // This pointer is kept through the appends below. They grow lists inside this one record and
    // add no entity to the table.
    EntityRecord* r = entity_record(i);
    EXPECT_EQ(r->vertices.vertex_count, 1);
    EXPECT_EQ(r->point_lists.point_count_2, 1);
    EXPECT_EQ(r->point_lists.point_count_1, 0);
    EXPECT_EQ(r->arc_list.arc_count, 1);
    EXPECT_EQ(r->point_block[6].x, 7);
    // A vertex is spread over parallel lists (two points and a name) that share one count. If some
    // lists took the entry when another could not grow, the parts at one position would belong to
    // different vertices.
    mem_set_refusal([](SiteId site, std::size_t) { return site == 3003; });
    append_entity_vertex(i, Vec3{2, 0, 0}, Vec3{0, 2, 0}, name(11));
    EXPECT_EQ(r->vertices.vertex_count, 1) << "one list could not grow: no list got the vertex";
    EXPECT_EQ(r->vertices.vertex_points[0].x, 1);
    EXPECT_EQ(r->vertices.vertex_names[0].words[0], 10);
    mem_set_refusal({});
    mem_reset_failure();
    // The retry lands at position 1, directly after the first vertex. Its y of 3, not 2, shows
    // that nothing of the refused vertex was left behind.
    append_entity_vertex(i, Vec3{3, 0, 0}, Vec3{0, 3, 0}, name(12));
    EXPECT_EQ(r->vertices.vertex_count, 2);
    EXPECT_EQ(r->vertices.vertex_points_2[1].y, 3);
    append_entity_vertex(99, Vec3{}, Vec3{}, name(1));  // fails the index check quietly
}

TEST_F(EntityTableTest, LayerAndLinetypeTablesKeepWholeNames) {
    // The names differ only after 120 equal characters, so storing or comparing a shortened name
    // would merge the two layers.
    const std::string prefix(120, 'L');
    layers_off.push_back(prefix + "B");
    const std::int32_t a = add_entity(name(1));
    const std::int32_t b = add_entity(name(2));
    const std::int32_t c = add_entity(name(3));
    register_entity_layer(a, (prefix + "A").c_str());
    register_entity_layer(b, (prefix + "B").c_str());
    register_entity_layer(c, (prefix + "A").c_str());
    // Registering a known name again reuses its layer index, so three registrations leave two
    // layers.
    EXPECT_EQ(entity_record(a)->layer, entity_record(c)->layer);
    EXPECT_NE(entity_record(a)->layer, entity_record(b)->layer) << "long names never merge";
    EXPECT_EQ(layer_name_at(entity_record(b)->layer), prefix + "B");
    EXPECT_EQ(layer_count(), 2);
    EXPECT_EQ(entity_linetype_class(a), 1) << "no linetype yet";
    register_entity_linetype(a, "CENTER");
    register_entity_linetype(b, "DASHED");
    EXPECT_EQ(entity_linetype_class(a), 2);
    EXPECT_EQ(entity_linetype_class(b), 1);
    // Index 0 is no record, and the answer falls back to 1, the same as for an entity without a
    // linetype.
    EXPECT_EQ(entity_linetype_class(0), 1);
}

TEST_F(EntityTableTest, HideLayerSendsEachNameAsOneToken) {
    // The first name contains blanks and words that look like options. It has to reach the hook as
    // one argument, not split into further commands.
    layers_off = {"X _ERASE _ALL", "walls"};
    const std::int32_t e = add_entity(name(1));
    // The three names are registered on one entity, yet the table keeps them all: hiding goes
    // through the layer table, not through the entity's current layer. Layer "0" is not listed as
    // off, so no command is sent for it.
    register_entity_layer(e, "0");
    register_entity_layer(e, "X _ERASE _ALL");
    register_entity_layer(e, "walls");
    EXPECT_EQ(hide_unflagged_layers(), 1);
    using Call = std::pair<std::string, std::string>;
    // A layer that is off gets _ON and then _OFF, so two such layers give four calls, in the order
    // in which they were registered.
    EXPECT_EQ(
        layer_commands,
        (std::vector<Call>{{"_ON", "X _ERASE _ALL"}, {"_OFF", "X _ERASE _ALL"}, {"_ON", "walls"}, {"_OFF", "walls"}}));
    // Only three names are registered, so 4 lies past the end of the table and is refused.
    EXPECT_EQ(hide_layer(4), 0);
    layer_commands.clear();
    // After the reset only "0" is registered again, and it is on. A command here would mean that a
    // name from before the reset had survived.
    reset_all();
    layers_off.clear();
    register_entity_layer(add_entity(name(1)), "0");
    EXPECT_EQ(hide_unflagged_layers(), 0);
    EXPECT_TRUE(layer_commands.empty());
}

// Makes every object its own counterpart, so highlighting works without a second, paired
// dimension.
ObjectRef counterpart_is_self(ObjectRef o) { return o; }
int related_on() { return 1; }

TEST_F(EntityTableTest, HighlightMarksSidesAndMakesTheDimensionCurrent) {
    init_load_model();
    const ObjectRef item = make_object(ModelType::DIMENSION);
    const ObjectRef other = make_object(ModelType::DIMENSION);
    const std::int32_t dim = add_entity(name(1));
    const std::int32_t line = add_entity(name(2));
    set_entity_kind(dim, EntityKind::DIMENSION);
    entity_record(dim)->object = item;
    // The link is set both ways: the record names its object, and the object carries the index of
    // its record.
    set_object_entity_index(item, dim);
    set_entity_kind(line, EntityKind::LINE);
    // The line meets the item on side 2 only and another object on side 1, so exactly one of its
    // two side marks may change.
    entity_record(line)->surface_2 = item;
    entity_record(line)->surface_1 = other;
    command_services().highlight_related_on = related_on;
    command_services().dimension_counterpart = counterpart_is_self;
    install_dimensions_services();
    highlight_object(item, 1);
    EXPECT_EQ(entity_record(dim)->dimension().highlight, 1);
    EXPECT_EQ(entity_record(line)->side_2_highlight, 1);
    EXPECT_EQ(entity_record(line)->side_1_highlight, 0);
    EXPECT_EQ(current_dimension(), dim);
    // Switching the highlight off sets the current dimension back to 0, which is no entity index.
    highlight_object(item, 0);
    EXPECT_EQ(entity_record(dim)->dimension().highlight, 0);
    EXPECT_EQ(current_dimension(), 0);
}

// Set by the hook below. Zero is never a valid entity index, so a value of 0 means the hook was
// not called.
std::int32_t excluded_index = 0;
void note_excluded(std::int32_t index) { excluded_index = index; }

// The listings only read: the tag of each dimension's value item is fetched
// (items without a value record, null objects and records of other kinds
// included) and none is changed.
TEST_F(EntityTableTest, ListingsFetchDimensionTagsAndChangeNothing) {
    init_load_model();
    ObjectRef tagged = make_object(ModelType::DIMENSION);
    ValueRecord v = make_value_record(5.0, ValueKind::LINEAR);
    v.tag = 4;
    add_dimension_value(&tagged, &v);
    const ObjectRef untagged = make_object(ModelType::DIMENSION);
    // This array and the next are read by position: the third entry pairs a DIMENSION with a null
    // object, and the fourth puts the tagged object under an MTEXT record.
    const ObjectRef objects[] = {tagged, untagged, ObjectRef{}, tagged};
    const EntityKind kinds[] = {EntityKind::DIMENSION, EntityKind::DIMENSION, EntityKind::DIMENSION, EntityKind::MTEXT};
    for (int i = 0; i < 4; ++i) {
        const std::int32_t e = add_entity(name(i + 1));
        set_entity_kind(e, kinds[i]);
        entity_record(e)->object = objects[i];
    }
    list_entities();
    list_dimension_tags();
    EXPECT_EQ(entity_count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entity_record(i + 1)->kind, kinds[i]);
        EXPECT_EQ(entity_record(i + 1)->object.serial, objects[i].serial);
    }
    EXPECT_EQ(get_dimension_value_tag(tagged), 4);
    // A dimension without a value record reads as tag 0 instead of failing.
    EXPECT_EQ(get_dimension_value_tag(untagged), 0);
    // The listings also have to run when there is no table at all.
    reset_entity_table();
    list_entities();
    list_dimension_tags();
    EXPECT_EQ(entity_count(), 0);
}

TEST_F(EntityTableTest, ExcludedDimensionsAreNotToBeDimensioned) {
    dimension_services().mark_dimension_variables_excluded = note_excluded;
    excluded_index = 0;
    const std::int32_t e = add_entity(name(1));
    // Index e + 1 is past the only record, so the call must stop before it reaches the hook.
    exclude_dimension(e + 1);
    EXPECT_EQ(excluded_index, 0);
    exclude_dimension(e);
    EXPECT_EQ(excluded_index, e);
    // Excluding does two things: it passes the index to the hook and sets the flag on the record.
    EXPECT_NE(entity_record(e)->flags & ENTITY_NOT_TO_DIMENSION, 0u);
    // The last argument is the new state, and 0 clears the flag that exclude_dimension set.
    set_entity_not_to_dim(0, e, 0);
    EXPECT_EQ(entity_record(e)->flags & ENTITY_NOT_TO_DIMENSION, 0u);
    // The record stays readable at its index. Its kind becomes DELETE, it is marked as changed,
    // and the given 2.5 is stored as its size.
    mark_entity_deleted(7, e, 2.5);
    EXPECT_EQ(entity_record(e)->kind, EntityKind::DELETE);
    EXPECT_EQ(entity_record(e)->changed, 1);
    EXPECT_EQ(entity_record(e)->size, 2.5);
    EXPECT_EQ(entity_kind_name(EntityKind::DELETE), ".DELETE");
    // The leading dot and the trailing blank belong to the stored name. A kind without a name is
    // printed as its number.
    EXPECT_EQ(entity_kind_name(EntityKind{101}), ".CEN MARK ");
    EXPECT_EQ(entity_kind_name(EntityKind{42}), "ENT 42");
}

TEST_F(EntityTableTest, ChangeMarkingFlagsObjectAndRecordOnce) {
    init_load_model();
    const ObjectRef p = make_object(ModelType::POINT);
    const std::int32_t e = add_entity(name(1));
    set_object_entity_index(p, e);
    // While marking is suspended, a call that would otherwise mark the point leaves no trace.
    change_marking_state().suspended = 1;
    mark_object_changed(101, p);
    EXPECT_EQ(is_change_marked(p), 0);
    change_marking_state().suspended = 0;
    // A first argument of 0 marks nothing either, even with marking active again.
    mark_object_changed(0, p);
    EXPECT_EQ(change_marking_state().changed_count, 0);
    mark_object_changed(101, p);
    // The second call finds the point already marked, so the count stays at 1.
    mark_object_changed(101, p);
    EXPECT_EQ(is_change_marked(p), 1);
    EXPECT_EQ(change_marking_state().changed_count, 1);
    // The mark reaches the record through the entity index stored on the object, and it uses the
    // same flag as exclude_dimension.
    EXPECT_NE(entity_record(e)->flags & ENTITY_NOT_TO_DIMENSION, 0u);
}

TEST_F(EntityTableTest, AChangedSurfaceMarksTheEntitiesWhosePointsItDefines) {
    init_load_model();
    const ObjectRef p = make_object(ModelType::PLANE), q = make_object(ModelType::PLANE),
                    r = make_object(ModelType::PLANE);
    const ObjectRef a = make_object(ModelType::POINT), b = make_object(ModelType::POINT),
                    c = make_object(ModelType::POINT);
    // Only point a is defined by plane p; b and c use q and r alone.
    define(a, -2008, {p, q, r});
    define(b, -2008, {q, r, r});
    define(c, -2008, {q, r, r});
    const ObjectRef on_p = make_object(ModelType::LINE), off_p = make_object(ModelType::LINE);
    // The line on_p reaches p through its second point, a, so testing only the first point would
    // miss it. Neither point of off_p leads to p.
    define(on_p, -2098, {b, a});
    define(off_p, -2098, {b, c});
    const std::int32_t e1 = add_entity(name(1)), e2 = add_entity(name(2)), e3 = add_entity(name(3));
    set_entity_kind(e1, EntityKind::LINE);
    entity_record(e1)->object = on_p;
    set_entity_kind(e2, EntityKind::LINE);
    entity_record(e2)->object = off_p;
    // This record holds the same object as e1 and differs only in kind, so the kind alone keeps it
    // unmarked.
    set_entity_kind(e3, EntityKind::DIMENSION);
    entity_record(e3)->object = on_p;
    // Plane p has no entity of its own. The mark has to be found by going from an entity to its
    // line, to the line's points, and to the planes defining them.
    mark_object_changed(102, p);
    EXPECT_EQ(is_change_marked(p), 1);
    EXPECT_NE(entity_record(e1)->flags & ENTITY_NOT_TO_DIMENSION, 0u);
    EXPECT_EQ(entity_record(e2)->flags & ENTITY_NOT_TO_DIMENSION, 0u);
    EXPECT_EQ(entity_record(e3)->flags & ENTITY_NOT_TO_DIMENSION, 0u) << "only arcs, circles, lines";
}

int origins_cleared = 0;
int picks_cleared = 0;
void clear_origins() { ++origins_cleared; }
void clear_picks() { ++picks_cleared; }

// A record's side record is destroyed with it, whatever layer hung it there,
// and its block goes back to the counted memory.
TEST_F(EntityTableTest, ReleasingARecordDestroysItsSideRecord) {
    // The destructor is reached through a SideRecord pointer. Returning the block without running
    // it would leave the counter at 0 and leak the string's own heap memory.
    struct Probe : SideRecord {
        explicit Probe(int* destroyed) : destroyed(destroyed) {}
        ~Probe() override { ++*destroyed; }
        int* destroyed;
        std::string text = std::string(64, 'x');  // owns heap memory of its own
    };
    const std::int32_t e = add_entity(name(1));
    // Taken after the entity is added, so the table's own blocks are included and only the side
    // record's block can make a difference.
    const auto live = mem_live_blocks();
    int destroyed = 0;
    // The object is built inside a block from mem_alloc, so its release takes two steps: run the
    // destructor, then give the block back. A plain delete would not match this allocation.
    entity_record(e)->side_record = new (mem_alloc(1099, sizeof(Probe))) Probe(&destroyed);
    free_entity_record(e);
    EXPECT_EQ(destroyed, 1);
    // Clearing the pointer is what lets the second release below find nothing to destroy.
    EXPECT_EQ(entity_record(e)->side_record, nullptr);
    free_entity_record(e);
    EXPECT_EQ(destroyed, 1) << "a second release is harmless";
    EXPECT_EQ(mem_live_blocks(), live);
}

TEST_F(EntityTableTest, ResetAllReturnsEveryTableToItsInitialState) {
    // Resetting first gives a baseline count of live blocks that the second reset can be measured
    // against.
    reset_all();
    const std::int64_t live = mem_live_blocks();
    init_load_model();
    ObjectRef p = make_object(ModelType::POINT);
    const Vec3 v{1, 2, 3};
    add_point(&p, &v);
    ObjectRef d = make_object(ModelType::DIMENSION);
    const ValueRecord r = make_value_record(3, ValueKind::LINEAR);
    add_dimension_value(&d, &r);
    // The calls from here on fill one table or list after another and move settings off their
    // defaults, so a table that the reset skips shows up in the block count or in a check below.
    define(p, -2008, {d, d});
    save_all_geometry(1);
    const std::int32_t e = add_entity(name(1));
    append_entity_vertex(e, Vec3{}, Vec3{}, name(2));
    append_entity_point(e, 1, Vec3{});
    set_entity_point(e, 0, Vec3{});
    register_entity_layer(e, "walls");
    register_entity_linetype(e, "CENTER");
    entity_record(e)->side_record = new (mem_alloc(1099, sizeof(SideRecord))) SideRecord{};
    text_frame_state().frames.resize(3);
    text_frame_state().count = 2;
    command_layer_state().model_loaded = 1;
    command_layer_state().drawing_changed = 1;
    command_layer_state().write_back_mode = 2;
    install_commands_services();
    // The two counting hooks are set after the services are installed, so the installation cannot
    // replace them.
    plane_chain_services().clear_part_origins = clear_origins;
    command_services().clear_pick_list = clear_picks;
    origins_cleared = picks_cleared = 0;

    EXPECT_EQ(reset_all(), 0);
    EXPECT_EQ(mem_live_blocks(), live) << "every block released";
    EXPECT_EQ(origins_cleared, 1);
    EXPECT_EQ(picks_cleared, 1);
    EXPECT_EQ(entity_count(), 0);
    EXPECT_EQ(entity_capacity(), 0);
    EXPECT_EQ(layer_count(), 0);
    EXPECT_EQ(linetype_count(), 0);
    EXPECT_FALSE(object_registry().table.exists());
    // The registry's block is gone, but its capacity reads 10, the starting value, and not 0.
    EXPECT_EQ(registry_capacity(), 10);
    EXPECT_EQ(level_state().levels_computed, 0);
    EXPECT_FALSE(model_table_state().table.exists());
    EXPECT_EQ(value_tables().points.count(), 0);
    EXPECT_EQ(value_tables().dimension_values.saved_flag(), 0);
    EXPECT_TRUE(text_frame_state().frames.empty());
    EXPECT_EQ(text_frame_state().count, 0);
    EXPECT_EQ(command_layer_state().model_loaded, 0);
    EXPECT_EQ(command_layer_state().drawing_changed, 0);
    // The initial write-back mode is 1, so simply zeroing the state would be wrong.
    EXPECT_EQ(command_layer_state().write_back_mode, 1);
    // The entity table can be used straight after the reset and numbers from 1 again.
    EXPECT_EQ(add_entity(name(5)), 1);
}

}  // namespace
}  // namespace kv::test
