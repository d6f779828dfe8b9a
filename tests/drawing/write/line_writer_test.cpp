// The line writer against small drawings: the model's value in the point
// groups of lines and construction lines, the lines it leaves alone, the
// erasure of a vanished line in the final write, the saved value while undo
// stepping, and new lines made and read at once.
#include "drawing/write/line_writer.h"

#include "model/object_registry.h"
#include "model/value_tables.h"
#include "tests/support/drawing/write_fixture.h"

namespace kv::test {
namespace {

kvtest::Groups xline(const char* handle, double x, double y, double dx, double dy) {
    return kvtest::infinite_line("XLINE", handle, "0", x, y, dx, dy);
}

// Reads one point group of the entity as the drawing now holds it. A missing entity group gives
// (-999, -999, -999), a value that no test here expects, so it fails the comparison instead of
// passing for a point at the origin.
Vec3 point_group(const char* handle, short code) {
    resbuf* list = WriteTest::list_of(handle);
    const resbuf* item = find_group(list, code);
    const Vec3 p = item != nullptr ? Vec3{item->resval.rpoint[0], item->resval.rpoint[1], item->resval.rpoint[2]}
                                   : Vec3{-999, -999, -999};
    // The coordinates were copied into p first, because item points into the list released here.
    ads_relrb(list);
    return p;
}

void expect_point(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-12) << what;
    EXPECT_NEAR(got.y, want.y, 1e-12) << what;
    EXPECT_NEAR(got.z, want.z, 1e-12) << what;
}

// Changes only the model; the drawing keeps its old points until write_line runs. A failed ASSERT
// here leaves this helper, not the test that called it.
void set_value(std::int32_t index, LineValue v) {
    ObjectRef object = entity_record(index)->object;
    ASSERT_EQ(set_line(&object, &v), 1);
}

class LineWriterTest : public WriteTest {};

TEST_F(LineWriterTest, TheModelValueGoesIntoThePointGroups) {
    const auto indices = load({kvtest::line("1A", "0", 0, 0, 10, 0), xline("1B", 1, 1, 1, 0)});
    ASSERT_EQ(indices.size(), 2u);
    // The second vector is a direction from the start, not an end point: group 11 must become
    // (2+5, 3+4) = (7, 7).
    set_value(indices[0], LineValue{{2, 3, 0}, {5, 4, 0}});
    set_value(indices[1], LineValue{{4, 5, 0}, {0, 3, 0}});  // length 3: written as a unit vector
    EXPECT_EQ(write_line(record(indices[0]).object), 1);
    EXPECT_EQ(write_line(record(indices[1]).object), 1);
    expect_point(point_group("1A", 10), {2, 3, 0}, "line start");
    expect_point(point_group("1A", 11), {7, 7, 0}, "line end");
    expect_point(point_group("1B", 10), {4, 5, 0}, "construction line base");
    expect_point(point_group("1B", 11), {0, 1, 0}, "construction line direction");
}

TEST_F(LineWriterTest, LinesWithoutAWritableEntityAreLeftAlone) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*prepare)(std::int32_t index);
    };
    const Case cases[] = {
        {"locked layer", [](std::int32_t i) { set_object_bit0(entity_record(i)->object, 1); }},
        {"entity erased", [](std::int32_t i) { ads_entdel(entity_record(i)->entity_name.words); }},
        {"no entity", [](std::int32_t i) { set_object_entity_index(entity_record(i)->object, 0); }},
    };
    for (const Case& c : cases) {
        reset();
        const auto indices = load({kvtest::line("1A", "0", 0, 0, 10, 0)});
        c.prepare(indices[0]);
        // Taken after prepare, which may itself change the drawing, so that the comparison below
        // covers write_line alone.
        const std::string before = saved();
        // The value differs from the drawn line, so a write that was not held back would show in
        // the saved text.
        set_value(indices[0], LineValue{{2, 3, 0}, {5, 4, 0}});
        EXPECT_EQ(write_line(record(indices[0]).object), 0) << c.what;
        EXPECT_EQ(saved(), before) << c.what;
    }
}

// A line that shrank to nothing is erased by the final write, once: a second
// final write does not bring it back. In the edit loop it is written with
// its end on its start.
TEST_F(LineWriterTest, AVanishedLineIsErasedOnlyByTheFinalWrite) {
    auto indices = load({kvtest::line("1A", "0", 0, 0, 10, 0)});
    set_value(indices[0], LineValue{{4, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(write_line(record(indices[0]).object), 1);
    expect_point(point_group("1A", 11), {4, 0, 0}, "end on start");

    final_write_back_flag() = 1;
    EXPECT_EQ(write_line(record(indices[0]).object), 0);
    EXPECT_TRUE(erased("1A"));
    // ads_entdel toggles: called on an erased entity it restores it. This repeated call catches a
    // writer that deletes without looking at the entity's state.
    EXPECT_EQ(write_line(record(indices[0]).object), 0);
    EXPECT_TRUE(erased("1A"));
}

TEST_F(LineWriterTest, UndoSteppingWritesTheSavedValue) {
    const auto indices = load({kvtest::line("1A", "0", 0, 0, 10, 0)});
    ObjectRef object = record(indices[0]).object;
    const LineValue saved_value{{1, 1, 0}, {2, 0, 0}};
    ASSERT_EQ(set_saved_line(&object, &saved_value), 1);
    // The two values have different ends, (1+2, 1+0) = (3, 1) saved and (5+1, 5+0) = (6, 5)
    // current, so group 11 tells which one was written.
    set_value(indices[0], LineValue{{5, 5, 0}, {1, 0, 0}});
    writer_services().restore_saved_pass = [] { return 1; };
    EXPECT_EQ(write_line(object), 1);
    expect_point(point_group("1A", 11), {3, 1, 0}, "saved end");
    // With the pass off again the current value must come back, which shows that writing the saved
    // one did not overwrite it in the model.
    writer_services().restore_saved_pass = [] { return 0; };
    EXPECT_EQ(write_line(object), 1);
    expect_point(point_group("1A", 11), {6, 5, 0}, "current end");
}

TEST_F(LineWriterTest, MadeLinesStandOnMylayerAndAreReadUnderTheCurrentMode) {
    load({kvtest::line("1A", "0", 0, 0, 10, 0)});
    // A zero direction makes no line, and the result is 0 instead of a record index.
    EXPECT_EQ(make_line_entity({1, 1, 0}, {0, 0, 0}), 0);

    const std::int32_t kept = make_line_entity({1, 1, 0}, {3, 4, 0});
    ASSERT_GT(kept, 0);
    EXPECT_EQ(record(kept).kind, EntityKind::LINE);
    EXPECT_NE(record(kept).object.serial, 0);
    ads_name last;
    ASSERT_EQ(ads_entlast(last), RTNORM);
    resbuf* list = ads_entget(last);
    const resbuf* layer = find_group(list, 8);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->resval.rstring, "MYLAYER");
    ads_relrb(list);

    // The direction (3, 4) is parallel to neither axis, so this mode does not keep the line: an
    // index is still returned, but its record is EMPTY.
    line_loader_state().mode = LineLoadMode::AXIS_LINES;
    const std::int32_t dropped = make_line_entity({1, 1, 0}, {3, 4, 0});
    // Set back before the checks, since a failing ASSERT would leave the test with the mode still
    // changed.
    line_loader_state().mode = LineLoadMode::ALL_LINES;
    ASSERT_GT(dropped, 0);
    EXPECT_EQ(record(dropped).kind, EntityKind::EMPTY);
}

}  // namespace
}  // namespace kv::test
