// The overlay of changed objects on the host's screen: what is drawn for
// change-marked lines, arcs and dimensions, in which colour, what is left
// out (points, objects edited by the current change, unmarked objects), and
// nothing before the first mark of a load.
#include <string>

#include "drawing/marking/change_marking.h"
#include "drawing/services.h"
#include "foundation/colours/colours.h"
#include "foundation/geometry/arcs.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/line_objects.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/services/services.h"
#include "model/setup/install.h"
#include "model/setup/state.h"
#include "tests/support/foundation/overlay_fixture.h"

namespace kv {
namespace {

using kvtest::Strokes;
using kvtest::strokes_in;

// Compares what draw_changed_objects puts on the screen with the same shapes drawn by hand, stroke
// by stroke and colour by colour. Each object gets an entity record, is marked with
// mark_object_changed and is then picked up by the walk over the entity table. Dimensions go
// another way: a service hook notes their record index instead of drawing. The hooks and lists are
// shared static state, so the fixture resets them around each test.
constexpr std::int32_t kSite = 7;

// The hook is a lambda without captures, so it reaches the list through this function; the list
// outlives a test and is cleared in SetUp.
std::vector<std::int32_t>& text_boxes_drawn() {
    static std::vector<std::int32_t> drawn;
    return drawn;
}

class ChangeOverlay : public kvtest::OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        reset_model_state();
        // Services are uninstalled before the hooks below are assigned, so each test starts with
        // just the hooks set here.
        uninstall_drawing_services();
        uninstall_model_services();
        create_model("part", 150);
        set_registry_current_model(1);
        text_boxes_drawn().clear();
        change_overlay_services().draw_dimension_text_boxes = [](std::int32_t index) {
            text_boxes_drawn().push_back(index);
        };
        // CENTER is the configured centre-line type.
        host_layer_services().is_centerline_linetype = [](const char* name) {
            // The answer 2 stands for a centre line and 1 for another line type; the colour of a
            // marked line depends on it.
            return std::string(name) == "CENTER" ? 2 : 1;
        };
    }
    void TearDown() override {
        uninstall_drawing_services();
        uninstall_model_services();
        reset_model_state();
        OverlayTest::TearDown();
    }
    // A record whose main object is the object; its index.
    static std::int32_t record_of(ObjectRef object, const char* linetype = "CONTINUOUS") {
        // The counter runs on across tests, so entity names do not repeat even though the table is
        // reset.
        static std::int32_t next_name = 100;
        ++next_name;
        const std::int32_t index = add_entity(EntityName{{next_name, 1}});
        entity_record(index)->object = object;
        // Record and object are linked both ways: the record holds the object, and the object
        // holds the record's index.
        set_object_entity_index(object, index);
        register_entity_linetype(index, linetype);
        return index;
    }
    static ObjectRef line(Vec3 p, Vec3 d) { return create_line(1, LineValue{p, d}); }
    static int colour(std::int32_t code) { return draw_colour_number(code); }
};

// A quarter circle of radius 2 about (5, 5), from (7, 5) to (5, 7).
const ArcRecord kQuarter = arc_from_angles({5, 5, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, 2.0, 0.0, 90.0);

TEST_F(ChangeOverlay, ChangedLinesArcsAndDimensionsAreDrawnInTheirColours) {
    // If two of these codes led to the same colour number, the stroke comparison could not notice
    // a wrong choice between them.
    ASSERT_NE(colour(geometry_colour()), colour(part_origin_colour()));
    ASSERT_NE(colour(geometry_colour()), colour(highlight_colour()));

    const ObjectRef outline = line({0, 0, 0}, {10, 0, 0});
    record_of(outline);
    const ObjectRef centre_line = line({5, -1, 0}, {0, 12, 0});
    record_of(centre_line, "CENTER");
    const ObjectRef arc = create_circle_item(1, kQuarter);
    record_of(arc);
    const ObjectRef picked = line({0, 10, 0}, {10, 0, 0});
    record_of(picked);
    // An empty value is enough, as the test checks the index handed to the text-box hook and not
    // the dimension's contents.
    const ObjectRef width = create_value_item(1, ValueRecord{});
    const std::int32_t dimension = record_of(width);
    const ObjectRef unmarked = line({0, 20, 0}, {3, 0, 0});
    record_of(unmarked);
    const ObjectRef point = create_point(1, {1, 1, 0});
    record_of(point);
    const ObjectRef edited = line({0, 30, 0}, {4, 0, 0});
    record_of(edited);
    for (const ObjectRef object : {outline, centre_line, arc, picked, width, point, edited})
        mark_object_changed(kSite, object);
    // The object was marked like the others, so its absence from the strokes comes from the edited
    // flag and not from a missing mark.
    set_object_edited(edited, 1);
    // Static, because the lambda has no captures and must still find the picked object.
    static ObjectRef highlighted;
    highlighted = picked;
    change_overlay_services().is_pick_highlight = [](ObjectRef object) {
        return object.serial == highlighted.serial ? 1 : 0;
    };

    draw_changed_objects();
    // The strokes are copied before redraw_all clears the screen for the hand-drawn set.
    const Strokes drawn = strokes_in(2);
    EXPECT_EQ(text_boxes_drawn(), std::vector<std::int32_t>{dimension});

    // The same shapes drawn by hand, record by record.
    host::redraw_all();
    // The order follows the records: outline, centre line, arc, picked line. The point, the
    // unmarked line and the edited line have no counterpart here.
    set_draw_colour(geometry_colour());
    draw_vector({0, 0, 0}, {10, 0, 0});
    set_draw_colour(part_origin_colour());
    draw_vector({5, -1, 0}, {0, 12, 0});
    set_draw_colour(geometry_colour());
    draw_arc(kQuarter);
    set_draw_colour(highlight_colour());
    draw_vector({0, 10, 0}, {10, 0, 0});
    const Strokes expected = strokes_in(2);
    // Four shapes give at least four strokes, so two empty sets cannot pass as equal.
    ASSERT_GT(expected.size(), 3u);
    EXPECT_EQ(drawn, expected);
}

TEST_F(ChangeOverlay, NothingIsDrawnBeforeTheFirstMarkOfTheLoad) {
    const ObjectRef outline = line({0, 0, 0}, {10, 0, 0});
    record_of(outline);
    // A flag left from before the load does not count.
    set_change_marked(outline, 1);
    draw_changed_objects();
    EXPECT_TRUE(strokes_in(2).empty());
    EXPECT_TRUE(text_boxes_drawn().empty());

    // Without an entity table there is nothing to walk.
    reset_entity_table();
    // The line has no record, but marking it gives the load its first mark; the blank screen is
    // then due to the empty table rather than to the missing mark.
    mark_object_changed(kSite, line({0, 5, 0}, {1, 0, 0}));
    draw_changed_objects();
    EXPECT_TRUE(strokes_in(2).empty());
}

}  // namespace
}  // namespace kv
