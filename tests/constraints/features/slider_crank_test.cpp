// Slider-cranks on parts loaded by the module: a crank of 20 about (100,100)
// turned 60 degrees from a horizontal centre line by a drawn angle, a rod of
// 50 from the crank pin to a slider pin on the centre line. With the rod
// plane turned from the slide line (as the angle planes about the crank pin
// make it), the rod's angle becomes the slider-crank value of the crank
// centre, the crank pin, the slide line and the rod length, and follows the
// crank; chains that lack a part are left alone.
#include "constraints/features/slider_crank.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "commands/flags/command_layer_state.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/value_tables.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/model/value_change.h"

namespace kv {
namespace {

using kvtest::dimension;
using kvtest::item_of;
using kvtest::records_of;

constexpr double kDegrees = 180.0 / std::numbers::pi;

// The crank pin and the slider pin.
const double kPinX = 110;
const double kPinY = 100 + 20 * std::sin(60 / kDegrees);
const double kSliderX = kPinX + std::sqrt(50 * 50 - (kPinY - 100) * (kPinY - 100));

kvtest::Groups in_centre_lines(kvtest::Groups g) {
    g.push_back({6, "CENTER"});
    return g;
}

// What one drawing of the table changes of the slider-crank.
struct Variant {
    const char* what;
    bool slide_line_is_centre_line = true;
    bool slide_line_is_infinite = false;
    bool crank_angle_drawn = true;
    bool rod_from_crank_pin = true;
    // The rod plane placed at a distance from the slide line instead of
    // turned from it.
    bool rod_plane_offset = false;
};

std::vector<kvtest::Groups> slider_crank(const Variant& v) {
    kvtest::Groups slide = v.slide_line_is_infinite ? kvtest::infinite_line("XLINE", "", "0", 90, 100, 1, 0)
                                                    : kvtest::line("", "0", 90, 100, 170, 100);
    if (v.slide_line_is_centre_line) slide = in_centre_lines(slide);
    std::vector<kvtest::Groups> e{
        slide,
        kvtest::line("", "0", 100, 100, kPinX, kPinY),
        kvtest::line("", "0", kPinX, kPinY, kSliderX, 100),
        dimension(33,
                  {{10, {kPinX - 10, kPinY + 5}}, {11, {kPinX - 5, kPinY}}, {13, {100, 100}}, {14, {kPinX, kPinY}}}),
    };
    if (v.rod_from_crank_pin) {
        e.push_back(dimension(
            33, {{10, {kSliderX + 5, 110}}, {11, {kSliderX, 110}}, {13, {kPinX, kPinY}}, {14, {kSliderX, 100}}}));
    } else {
        e.push_back(dimension(
            33, {{10, {kSliderX + 5, 110}}, {11, {kSliderX, 110}}, {13, {kSliderX, 100}}, {14, {kPinX, kPinY}}}));
    }
    if (v.crank_angle_drawn) {
        e.push_back(dimension(34, {{13, {170, 100}},
                                   {14, {100, 100}},
                                   {15, {100, 100}},
                                   {10, {kPinX, kPinY}},
                                   {16, {115, 105}},
                                   {11, {118, 108}}}));
    }
    return e;
}

// The parts of the chain as the load made them.
struct Chain {
    std::int32_t crank = 0;
    std::int32_t rod = 0;
    ObjectRef slide_line;  // the own plane of the slide line
};

Chain chain_of() {
    const auto dims = records_of(EntityKind::DIMENSION);
    Chain c{dims[0], dims[1], ObjectRef{}};
    for (const std::int32_t i : records_of(EntityKind::LINE)) {
        ObjectRef own, other;
        if (get_end_members(entity_record(i)->object, &own, &other) == 1) {
            c.slide_line = own;
            break;
        }
    }
    return c;
}

// The rod plane turned from the base about the crank pin by a new angle item
// holding its present angle, as the angle planes about a point leave it; the
// item.
ObjectRef turn_rod_plane(const Chain& c, ObjectRef base) {
    const EntityRecord& rod = *entity_record(c.rod);
    const ObjectRef plane = rod.dimension().bottom_plane_1;
    const Vec3 axis = stored_plane(rod.dimension_plane).direction;
    const double a = signed_vector_angle(stored_plane(base).direction, stored_plane(plane).direction, axis);
    const ObjectRef item = create_value_item(current_model(), make_value_record(a, ValueKind::ANGULAR));
    clear_definition(plane);
    define_angle_plane(plane, base, item, rod.dimension().point_1, rod.dimension_plane);
    return item;
}

// The linetype CENTER counted as a centre-line linetype, as the settings
// of a user who draws centre lines in it have it.
void centre_lines_drawn_in_center() {
    auto& types = entity_table_state().linetypes;
    for (std::int32_t i = 1; i <= types.used(); ++i)
        if (std::string(types[i].name) == "CENTER") types[i].value = 2;
}

class SliderCrank : public kvtest::LoadedPartTest {};

// The rod's bottom planes as the load left them (one plane), or cleared so
// that the rod plane is looked up along the rod.
TEST_F(SliderCrank, TheRodAngleFollowsTheCrank) {
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "rod plane looked up" : "rod plane from the bottom planes");
        run_drawing(kvtest::drawing_with_centre_lines(slider_crank({"slider-crank"})), {}, [cleared] {
            centre_lines_drawn_in_center();
            const Chain c = chain_of();
            ASSERT_EQ(object_type(c.slide_line), ModelType::PLANE);
            EntityRecord& rod = *entity_record(c.rod);
            const ObjectRef plane = rod.dimension().bottom_plane_1;
            ASSERT_EQ(object_type(plane), ModelType::PLANE);
            ASSERT_EQ(rod.dimension().bottom_plane_2.serial, plane.serial);
            const ObjectRef angle = turn_rod_plane(c, c.slide_line);
            if (cleared) rod.dimension().bottom_plane_1 = rod.dimension().bottom_plane_2 = ObjectRef{};
            EXPECT_EQ(recognize_slider_crank(), 1);
            EXPECT_EQ(entity_record(c.rod)->dimension().bottom_plane_1.serial, plane.serial);
            EXPECT_EQ(entity_record(c.rod)->dimension().bottom_plane_2.serial, plane.serial);
            ASSERT_EQ(object_construction(angle), VALUE_SLIDER_CRANK);
            const EntityRecord& crank = *entity_record(c.crank);
            EXPECT_EQ(get_member(1, angle).serial, crank.dimension().point_1.serial) << "the crank centre";
            EXPECT_EQ(get_member(2, angle).serial, crank.dimension().point_2.serial) << "the crank pin";
            EXPECT_EQ(get_member(3, angle).serial, c.slide_line.serial);
            EXPECT_EQ(get_member(4, angle).serial, item_of(c.rod).serial) << "the rod length";
            // The crank at 30 degrees: its pin 10 above the slide line, the
            // rod of 50 leaves it at asin(10 / 50).
            const ObjectRef crank_angle = item_of(records_of(EntityKind::DIMENSION)[2]);
            EXPECT_EQ(test::change_value(crank_angle, 30.0), 0);
            EXPECT_NEAR(eval_value(angle).value, std::asin(10.0 / 50.0) * kDegrees, 1e-6);
            // The crank pin at (100 + 20 cos 30, 110); the rod keeps its
            // length and its slider pin stays on the slide line.
            const auto lines = records_of(EntityKind::LINE);
            const LineValue rod_line = eval_line(entity_record(lines[2])->object);
            const Vec3 pin = rod_line.point;
            const Vec3 slider = vec_add(rod_line.point, rod_line.direction);
            EXPECT_NEAR(pin.x, 100 + 20 * std::cos(30 / kDegrees), 1e-6);
            EXPECT_NEAR(pin.y, 110, 1e-6);
            EXPECT_NEAR(slider.y, 100, 1e-6) << "the slider pin stays on its line";
            EXPECT_NEAR(point_distance(pin, slider), 50, 1e-6);
        });
    }
}

TEST_F(SliderCrank, AChainWithoutOneOfItsPartsIsNoSliderCrank) {
    const Variant cases[] = {
        {"the slide line drawn continuous", false},
        {"the slide line an XLINE", true, true},
        {"the crank's angle not drawn", true, false, false},
        {"the rod measured towards the crank pin", true, false, true, false},
        {"the rod plane at a distance from the slide line", true, false, true, true, true},
    };
    for (const Variant& v : cases) {
        SCOPED_TRACE(v.what);
        run_drawing(kvtest::drawing_with_centre_lines(slider_crank(v)), {}, [&v] {
            centre_lines_drawn_in_center();
            const Chain c = chain_of();
            ObjectRef item;
            if (v.rod_plane_offset) {
                // A distance is no angle of the rod.
                item = create_value_item(current_model(), make_value_record(5.0, ValueKind::LINEAR));
                const ObjectRef plane = entity_record(c.rod)->dimension().bottom_plane_1;
                clear_definition(plane);
                ASSERT_EQ(define_offset_plane(3, plane, c.slide_line, item), 1);
            } else {
                // Turned from the crank's far extension plane, so that only
                // the missing part stops the recogniser.
                item = turn_rod_plane(c, entity_record(c.crank)->surface_2);
            }
            EXPECT_EQ(recognize_slider_crank(), 0);
            EXPECT_EQ(object_construction(item), CONSTRUCTION_UNDEFINED);
        });
    }
}

}  // namespace
}  // namespace kv
