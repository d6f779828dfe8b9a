// Radius and diameter dimensions: read through the DIMENSION reader from a
// plate with a hole and fitted to the hole's cylinder before the geometry
// is read, as the load does; a change of the dimension's item through the
// model moves the hole. Dimensions of one cylinder linked to each other's
// items, the current points of records built by hand, and the radial
// dimensions of the corpus drawings.
#include "dimensions/radial/radial_dimensions.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ads.h"
#include "dimensions/points/definition_points.h"
#include "drawing/complete/geometry_completion.h"
#include "drawing/ends/curve_end_points.h"
#include "drawing/origin/part_origin.h"
#include "foundation/core/memory.h"
#include "foundation/core/run_flags.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/evaluation.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/value_items.h"
#include "model/services/drawing_services.h"
#include "model/solver_warnings.h"
#include "tests/dimensions/readers/dimension_reader_fixture.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

using kvtest::Groups;

Groups point_groups(int code, Vec3 p) {
    return {{code, kvtest::number(p.x)}, {code + 10, kvtest::number(p.y)}, {code + 20, kvtest::number(p.z)}};
}

// A radius (type 4: group 10 the centre, 15 the arc point) or diameter
// (type 3: groups 10 and 15 the two ends) dimension with its text at 11.
Groups radial_dimension(int type, Vec3 g10, Vec3 g15, Vec3 g11) {
    Groups g{{0, "DIMENSION"}, {8, "0"}};
    for (const auto& [code, p] : {std::pair{10, g10}, {11, g11}, {15, g15}}) {
        const Groups pg = point_groups(code, p);
        g.insert(g.end(), pg.begin(), pg.end());
    }
    g.insert(g.end(), {{70, std::to_string(type)}, {1, "<>"}, {40, "5"}});
    return g;
}

// The plate 200 by 100 with its hole of radius 10 about (100, 50).
const Vec3 kHole{100, 50, 0};
std::vector<Groups> plate_with_hole() {
    return {line_xy(0, 0, 200, 0), line_xy(200, 0, 200, 100), line_xy(200, 100, 0, 100), line_xy(0, 100, 0, 0),
            circle_xy(kHole.x, kHole.y, 10)};
}
Groups hole_radius() { return radial_dimension(4, kHole, {106, 58, 0}, {120, 70, 0}); }
Groups hole_diameter() { return radial_dimension(3, {90, 50, 0}, {110, 50, 0}, {125, 45, 0}); }
// The dimensions first, then the plate.
std::vector<Groups> with_plate(std::vector<Groups> dimensions) {
    for (const Groups& g : plate_with_hole()) dimensions.push_back(g);
    return dimensions;
}

ObjectRef& loaded_xy_plane() {
    static ObjectRef plane;
    return plane;
}

class RadialDimensionsTest : public DimensionReadTest {
protected:
    void SetUp() override {
        DimensionReadTest::SetUp();
        GeometryTolerances& t = geometry_tolerances();
        t.lo_length = 1e-6;
        t.up_length = 1e-4;
        t.geometry_tolerance = t.up_length;
    }
    void TearDown() override {
        uninstall_drawing_services();
        DimensionReadTest::TearDown();
    }

    // The load up to the evaluated model: the part origin and the UCS
    // planes, the dimensions read and fitted in table order, then the
    // lines and circles with their points and surfaces.
    void load(const std::vector<Groups>& entities) {
        open_entities(entities);
        load_part_origin();
        loaded_xy_plane() = make_ucs_frame_objects();
        drawing_services().ucs_xy_plane = [] { return loaded_xy_plane(); };
        dimensions_ = read_dimensions();
        for (const std::int32_t i : dimensions_) fit(i);
        curves_ = read_all(read_by_kind);
        add_points_to_curves();
        complete_geometry();
        record_warning(0, ObjectRef{}, 0.0);
        init_model_objects();
        save_all_geometry(1);
    }

    // The load stage fits the records the reader kept.
    static void fit(std::int32_t index) {
        if (record(index).kind != EntityKind::DIMENSION) return;
        if (record(index).dimension().dimension_type == 4) load_radius_dimension(index);
        if (record(index).dimension().dimension_type == 3) load_diameter_dimension(index);
    }

    // What a change of a dimension does: back to the saved model, the item
    // given the radius (its value the diameter for a DIAMETRAL item; the
    // secondary value of both is the radius), everything evaluated again.
    static void change_radius(ObjectRef item, double radius) {
        restore_all_geometry();
        ValueRecord r;
        ASSERT_EQ(get_dimension_value(&item, &r), 1);
        r.value = r.dimension_kind == ValueKind::DIAMETRAL ? 2.0 * radius : radius;
        r.secondary_value = radius;
        set_dimension_value(&item, &r);
        record_warning(0, ObjectRef{}, 0.0);
        init_model_objects();
        EXPECT_EQ(warning_count(), 0);
    }

    static ValueRecord value_of(ObjectRef item) {
        ValueRecord r;
        EXPECT_EQ(get_dimension_value(&item, &r), 1);
        return r;
    }

    // The circle the readers made of the hole.
    ObjectRef hole_arc() const {
        for (const std::int32_t i : curves_)
            if (record(i).kind == EntityKind::CIRCLE) return record(i).object;
        ADD_FAILURE() << "no circle read";
        return ObjectRef{};
    }

    // A radius or diameter record made by hand, its plane the XY plane
    // through its text.
    static std::int32_t radial_record(int type, Vec3 g10, Vec3 g15, Vec3 g11) {
        static int next_name = 1;
        const std::int32_t index = add_entity(EntityName{{next_name++, 11}});
        EntityRecord& r = record(index);
        set_entity_kind(index, EntityKind::DIMENSION);
        r.dimension().dimension_type = type;
        set_entity_point(index, 0, g10);
        set_entity_point(index, 1, g11);
        set_entity_point(index, 5, g15);
        r.dimension().text_point = g11;
        r.dimension_plane = plane_at(g11, Z);
        r.size = point_distance(g10, g15);
        return index;
    }

    // A text box of the height along y at the text point, as the text-box
    // reader stores it.
    static void add_text_box(std::int32_t index, Vec3 at, double height) {
        TextFields& text = record(index).text;
        auto* boxes = static_cast<TextLineBox*>(mem_realloc(1005, text.text_boxes, sizeof(TextLineBox)));
        ASSERT_NE(boxes, nullptr);
        boxes[0] = TextLineBox{
            {at, vec_add(at, Vec3{4, 0, 0}), vec_add(at, Vec3{4, height, 0}), vec_add(at, Vec3{0, height, 0})}};
        text.text_boxes = boxes;
        text.text_box_count = 1;
    }

    std::vector<std::int32_t> dimensions_;
    std::vector<std::int32_t> curves_;
};

void expect_on_cylinder_of_hole(ObjectRef cylinder, double radius, const char* what) {
    ASSERT_EQ(object_type(cylinder), ModelType::CYLINDER) << what;
    const CylinderRecord c = eval_cylinder(cylinder);
    EXPECT_NEAR(c.radius1, radius, 1e-9) << what;
    EXPECT_NEAR(point_line_distance(kHole, c.axis.point, c.axis.direction), 0.0, 1e-9) << what;
}

// --- Reading ---------------------------------------------------------------

TEST_F(RadialDimensionsTest, ReadingMeasuresTheRadiusOrDiameterAndPlacesTheLeaderEnd) {
    load(std::vector<Groups>{hole_radius(), hole_diameter(), radial_dimension(4, kHole, kHole, {120, 70, 0})});
    ASSERT_EQ(dimensions_.size(), 3u);
    const EntityRecord& radius = record(dimensions_[0]);
    const EntityRecord& diameter = record(dimensions_[1]);
    EXPECT_NEAR(radius.size, 10.0, 1e-9);
    expect_near({106 + 5 * 0.6, 58 + 5 * 0.8, 0}, radius.point_block[6], 1e-9);
    EXPECT_NEAR(diameter.size, 20.0, 1e-9);
    expect_near({115, 50, 0}, diameter.point_block[6], 1e-9);
    EXPECT_EQ(record(dimensions_[2]).kind, EntityKind::DELETE) << "a radius of length 0";
}

TEST_F(RadialDimensionsTest, ReadingKeepsTheValueTheTextGave) {
    open_entities({});
    const std::int32_t index = radial_record(4, {0, 0, 0}, {10, 0, 0}, {14, 3, 0});
    record(index).size = 10.5;
    read_radius_dimension(index, {0, 0, 0}, {10, 0, 0}, 2.0);
    EXPECT_EQ(record(index).size, 10.5);
    expect_near({12, 0, 0}, record(index).point_block[6]);
    record(index).size = 0.0;
    read_diameter_dimension(index, {0, 0, 0}, {10, 0, 0}, 2.0);
    EXPECT_EQ(record(index).size, 10.0);
    const std::int32_t tiny = radial_record(3, {0, 0, 0}, {1e-5, 0, 0}, {14, 3, 0});
    read_diameter_dimension(tiny, {0, 0, 0}, {1e-5, 0, 0}, 2.0);
    EXPECT_EQ(record(tiny).kind, EntityKind::DELETE) << "below the length tolerance";
}

// --- The plate with a hole ----------------------------------------------------

// The radius dimension, fitted first, sizes the hole; the diameter
// dimension follows its item at twice its value.
TEST_F(RadialDimensionsTest, TheRadiusDimensionSizesTheHoleAndTheDiameterFollowsIt) {
    load(with_plate({hole_radius(), hole_diameter()}));
    ASSERT_EQ(dimensions_.size(), 2u);
    const EntityRecord& radius = record(dimensions_[0]);
    const EntityRecord& diameter = record(dimensions_[1]);
    const ObjectRef r_item = radius.object;
    const ObjectRef d_item = diameter.object;
    ASSERT_EQ(object_type(r_item), ModelType::DIMENSION);
    ASSERT_EQ(object_type(d_item), ModelType::DIMENSION);
    EXPECT_EQ(value_of(r_item).dimension_kind, ValueKind::RADIAL);
    EXPECT_NEAR(value_of(r_item).value, radius.size, 1e-9);
    EXPECT_EQ(value_of(d_item).dimension_kind, ValueKind::DIAMETRAL);
    EXPECT_NEAR(value_of(d_item).value, diameter.size, 1e-9);
    EXPECT_EQ(object_entity_index(r_item), dimensions_[0]);
    EXPECT_EQ(object_entity_index(d_item), dimensions_[1]);
    EXPECT_EQ(object_construction(d_item), VALUE_EQUAL);
    EXPECT_EQ(equal_value_master(d_item).serial, r_item.serial);

    expect_on_cylinder_of_hole(radius.surface_1, 10.0, "radius");
    EXPECT_EQ(diameter.surface_1.serial, radius.surface_1.serial);
    EXPECT_EQ(radius.surface_2.serial, radius.dimension_plane.serial);
    EXPECT_EQ(cylinder_radius_value(radius.surface_1).serial, r_item.serial);
    EXPECT_EQ(arc_cylinder(hole_arc()).serial, radius.surface_1.serial) << "the circle stands on the dimension's";

    change_radius(r_item, 12.0);
    expect_on_cylinder_of_hole(radius.surface_1, 12.0, "after the change");
    EXPECT_NEAR(stored_arc(hole_arc()).radius1, 12.0, 1e-9);

    Vec3 centre, arc_point, text, line_end;
    ASSERT_EQ(radius_dimension_points(dimensions_[0], &centre, &arc_point, &text, &line_end), 1);
    expect_near(kHole, centre);
    expect_near({100 + 12 * 0.6, 50 + 12 * 0.8, 0}, arc_point);
    // the text keeps its offset from the arc point
    expect_near(vec_add(arc_point, Vec3{14, 12, 0}), text);
}

// Fitted first, the diameter dimension sizes the hole by its diameter.
TEST_F(RadialDimensionsTest, TheDiameterDimensionSizesTheHoleAndTheRadiusFollowsIt) {
    load(with_plate({hole_diameter(), hole_radius()}));
    ASSERT_EQ(dimensions_.size(), 2u);
    const ObjectRef d_item = record(dimensions_[0]).object;
    const ObjectRef r_item = record(dimensions_[1]).object;
    EXPECT_NEAR(value_of(d_item).value, 20.0, 1e-9);
    EXPECT_NEAR(value_of(r_item).value, 10.0, 1e-9) << "a radius, not half of it";
    EXPECT_EQ(value_of(r_item).dimension_kind, ValueKind::RADIAL);
    EXPECT_EQ(equal_value_master(r_item).serial, d_item.serial);
    expect_on_cylinder_of_hole(record(dimensions_[0]).surface_1, 10.0, "diameter");
    EXPECT_EQ(arc_cylinder(hole_arc()).serial, record(dimensions_[0]).surface_1.serial);

    change_radius(d_item, 15.0);
    EXPECT_NEAR(value_of(d_item).value, 30.0, 1e-9);
    EXPECT_NEAR(stored_arc(hole_arc()).radius1, 15.0, 1e-9);

    Vec3 first, centre, second, text, line_end;
    ASSERT_EQ(diameter_dimension_points(dimensions_[0], &first, &centre, &second, &text, &line_end), 1);
    expect_near({85, 50, 0}, first);
    expect_near(kHole, centre);
    expect_near({115, 50, 0}, second);
    // the text keeps its offset from the second end
    expect_near({130, 45, 0}, text);
}

// --- Dimensions of one cylinder -------------------------------------------------

// Two dimensions of one circle, each pair on a circle of its own: the second
// gets an item of its own kind holding its own measure, defined equal to
// the first; the first sizes the cylinder.
TEST_F(RadialDimensionsTest, ASecondDimensionOfACylinderGetsItsOwnMeasureAndIsLinkedToTheFirst) {
    open_entities({});
    struct Case {
        const char* label;
        int first, second;  // dimension types: 4 radius, 3 diameter
    };
    const Case cases[] = {
        {"radius, radius", 4, 4},
        {"radius, diameter", 4, 3},
        {"diameter, radius", 3, 4},
        {"diameter, diameter", 3, 3},
    };
    auto make = [](int type, Vec3 c) {
        return type == 4 ? radial_record(4, c, vec_add(c, Vec3{6, 8, 0}), vec_add(c, Vec3{20, 20, 0}))
                         : radial_record(3, vec_add(c, Vec3{-10, 0, 0}), vec_add(c, Vec3{10, 0, 0}),
                                         vec_add(c, Vec3{25, -5, 0}));
    };
    struct Made {
        std::int32_t first, second;
    };
    std::vector<Made> made;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Vec3 centre{100.0 * static_cast<double>(k), 0, 0};
        const std::int32_t a = make(cases[k].first, centre);
        const std::int32_t b = make(cases[k].second, centre);
        fit(a);
        fit(b);
        made.push_back({a, b});
    }
    auto measure = [](int type, double radius) { return type == 4 ? radius : 2.0 * radius; };
    auto kind = [](int type) { return type == 4 ? ValueKind::RADIAL : ValueKind::DIAMETRAL; };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const EntityRecord& a = record(made[k].first);
        const EntityRecord& b = record(made[k].second);
        EXPECT_NEAR(value_of(a.object).value, measure(c.first, 10.0), 1e-9) << c.label;
        EXPECT_EQ(value_of(a.object).dimension_kind, kind(c.first)) << c.label;
        EXPECT_NEAR(value_of(b.object).value, measure(c.second, 10.0), 1e-9) << c.label;
        EXPECT_EQ(value_of(b.object).dimension_kind, kind(c.second)) << c.label;
        EXPECT_EQ(object_construction(b.object), VALUE_EQUAL) << c.label;
        EXPECT_EQ(equal_value_master(b.object).serial, a.object.serial) << c.label;
        EXPECT_EQ(object_entity_index(b.object), made[k].second) << c.label;
        EXPECT_EQ(b.surface_1.serial, a.surface_1.serial) << c.label;
    }
    save_all_geometry(1);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        change_radius(record(made[k].first).object, 12.0);
        EXPECT_NEAR(eval_cylinder(record(made[k].first).surface_1).radius1, 12.0, 1e-9) << c.label;
    }
}

// The fit runs once per record: a second fit leaves the item (a radius is
// not halved again), and a record without its points gets none.
TEST_F(RadialDimensionsTest, ARecordIsFittedOnlyOnceAndOnlyWithItsPoints) {
    open_entities({});
    const std::int32_t index = radial_record(4, {0, 0, 0}, {6, 8, 0}, {20, 20, 0});
    load_radius_dimension(index);
    const ObjectRef item = record(index).object;
    load_radius_dimension(index);
    EXPECT_EQ(record(index).object.serial, item.serial);
    EXPECT_NEAR(value_of(item).value, 10.0, 1e-12);
    EXPECT_NEAR(value_of(item).secondary_value, 10.0, 1e-12);
    ValueRecord saved;
    ObjectRef key = item;
    ASSERT_EQ(get_saved_dimension_value(&key, &saved), 1);
    EXPECT_NEAR(saved.value, 10.0, 1e-12);
    EXPECT_EQ(saved.dimension_kind, ValueKind::RADIAL);

    const std::int32_t bare = add_entity(EntityName{{901, 11}});
    set_entity_kind(bare, EntityKind::DIMENSION);
    record(bare).dimension().dimension_type = 4;
    load_radius_dimension(bare);
    load_diameter_dimension(bare);
    EXPECT_EQ(record(bare).object.serial, 0);
    load_radius_dimension(9999);  // a bad index: nothing
}

// --- Current points ----------------------------------------------------------

TEST_F(RadialDimensionsTest, RadiusPointsKeepTheTextFractionInsideAndItsOffsetOutside) {
    open_entities({});
    Vec3 centre, arc_point, text, line_end;
    // Text inside at 0.6 of the radius 10; the item says 20.
    const std::int32_t inside = radial_record(4, {0, 0, 0}, {10, 0, 0}, {6, 0, 0});
    record(inside).object = sized_item(20.0, ValueKind::RADIAL);
    ASSERT_EQ(radius_dimension_points(inside, &centre, &arc_point, &text, &line_end), 1);
    expect_near({0, 0, 0}, centre);
    expect_near({20, 0, 0}, arc_point);
    expect_near({12, 0, 0}, text);
    expect_near(arc_point, line_end);

    // Text outside, along (0.6, 0.8); a DIAMETRAL item of 40 is a radius of 20.
    const std::int32_t outside = radial_record(4, {0, 0, 0}, {6, 8, 0}, {10, 12, 0});
    record(outside).object = sized_item(40.0, ValueKind::DIAMETRAL);
    ASSERT_EQ(radius_dimension_points(outside, &centre, &arc_point, &text, &line_end), 1);
    expect_near({12, 16, 0}, arc_point);
    expect_near({16, 20, 0}, text);
    // no text box: the line ends at the arc
    expect_near(arc_point, line_end);
    add_text_box(outside, {16, 20, 0}, 2.5);
    ASSERT_EQ(radius_dimension_points(outside, &centre, &arc_point, &text, &line_end), 1);
    // where the radial line meets the text's baseline
    expect_near({15, 20, 0}, line_end);

    // On a cylinder: the centre is where its axis meets the dimension's plane.
    record(outside).surface_1 = cylinder_at({5, 5, 3}, 20.0);
    ASSERT_EQ(radius_dimension_points(outside, &centre, &arc_point, &text, &line_end), 1);
    expect_near({5, 5, 0}, centre);
    expect_near({17, 21, 0}, arc_point);

    // Without an item the read radius stands.
    const std::int32_t plain = radial_record(4, {0, 0, 0}, {10, 0, 0}, {6, 0, 0});
    ASSERT_EQ(radius_dimension_points(plain, &centre, &arc_point, &text, &line_end), 1);
    expect_near({10, 0, 0}, arc_point);
    expect_near({6, 0, 0}, text);
}

TEST_F(RadialDimensionsTest, DiameterPointsTakeTheItemsDiameterAndKeepTheTextOffset) {
    open_entities({});
    struct Case {
        const char* label;
        ValueKind kind;
        double value;
    };
    const Case cases[] = {
        {"a DIAMETRAL item", ValueKind::DIAMETRAL, 30.0},
        {"a RADIAL item holds the radius", ValueKind::RADIAL, 15.0},
        {"a negative item counts by its size", ValueKind::DIAMETRAL, -30.0},
    };
    for (const Case& c : cases) {
        const std::int32_t index = radial_record(3, {-10, 0, 0}, {10, 0, 0}, {14, 2, 0});
        record(index).object = sized_item(c.value, c.kind);
        Vec3 first, centre, second, text, line_end;
        ASSERT_EQ(diameter_dimension_points(index, &first, &centre, &second, &text, &line_end), 1) << c.label;
        expect_near({-15, 0, 0}, first);
        expect_near({0, 0, 0}, centre);
        expect_near({15, 0, 0}, second);
        expect_near({19, 2, 0}, text);
        expect_near(second, line_end);
    }
    // Across the text's baseline: the line through the ends meets it.
    const std::int32_t slanted = radial_record(3, {-6, -8, 0}, {6, 8, 0}, {10, 12, 0});
    add_text_box(slanted, {10, 12, 0}, 2.5);
    Vec3 first, centre, second, text, line_end;
    ASSERT_EQ(diameter_dimension_points(slanted, &first, &centre, &second, &text, &line_end), 1);
    // the read size without an item
    expect_near({6, 8, 0}, second);
    expect_near({9, 12, 0}, line_end);
}

TEST_F(RadialDimensionsTest, PointsOfARecordWithoutItsPointsOrOfABadIndexAreNotComputed) {
    open_entities({});
    const std::int32_t bare = add_entity(EntityName{{902, 11}});
    set_entity_kind(bare, EntityKind::DIMENSION);
    record(bare).dimension().dimension_type = 4;
    Vec3 a, b, c, d, e;
    EXPECT_EQ(radius_dimension_points(bare, &a, &b, &c, &d), 0);
    EXPECT_EQ(diameter_dimension_points(bare, &a, &b, &c, &d, &e), 0);
    EXPECT_EQ(radius_dimension_points(9999, &a, &b, &c, &d), 0);
    EXPECT_EQ(diameter_dimension_points(9999, &a, &b, &c, &d, &e), 0);
    EXPECT_EQ(update_radius_centre_mark(bare), 0);
    EXPECT_EQ(update_diameter_centre_mark(bare), 0);
}

// --- Centre marks before the write-back ------------------------------------------

TEST_F(RadialDimensionsTest, CentreMarkUpdatesSetDimcenFromTheMarkAtTheCentre) {
    open_entities({});
    resbuf dimcen{};
    // A diameter of 30 now, read as 20 about (0, 0), with a cross of half size 1.5 there.
    const std::int32_t diameter = radial_record(3, {-10, 0, 0}, {10, 0, 0}, {14, 2, 0});
    record(diameter).object = sized_item(30.0, ValueKind::DIAMETRAL);
    append_entity_vertex(diameter, {-1.5, 0, 0}, {1.5, 0, 0}, EntityName{});
    append_entity_vertex(diameter, {0, -1.5, 0}, {0, 1.5, 0}, EntityName{});
    EXPECT_EQ(update_diameter_centre_mark(diameter), 1);
    EXPECT_NEAR(record(diameter).size, 30.0, 1e-12);
    ASSERT_EQ(ads_getvar("DIMCEN", &dimcen), RTNORM);
    EXPECT_NEAR(dimcen.resval.rreal, 1.5, 1e-12);

    // A radius about (50, 0) with centre lines after its cross.
    const std::int32_t radius = radial_record(4, {50, 0, 0}, {60, 0, 0}, {70, 5, 0});
    append_entity_vertex(radius, {49, 0, 0}, {51, 0, 0}, EntityName{});
    append_entity_vertex(radius, {50, -1, 0}, {50, 1, 0}, EntityName{});
    append_entity_vertex(radius, {52, 0, 0}, {62, 0, 0}, EntityName{});
    EXPECT_EQ(update_radius_centre_mark(radius), 1);
    EXPECT_NEAR(record(radius).size, 10.0, 1e-12) << "a radius keeps its size";
    EXPECT_NEAR(record(radius).dimension().centre_mark_size, -1.0, 1e-12);
    ASSERT_EQ(ads_getvar("DIMCEN", &dimcen), RTNORM);
    EXPECT_NEAR(dimcen.resval.rreal, -1.0, 1e-12);
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// The corpus drawings that hold radius or diameter dimensions: each one the
// reader keeps is fitted to a cylinder of its measure about its centre, its
// item of its own kind holding that measure.
TEST_F(RadialDimensionsTest, CorpusRadialDimensionsAreFittedToCylindersOfTheirMeasure) {
    const char* const files[] = {
        "qcad_flange.dxf",
        "skydxf_issue42_param_part_r12.dxf",
        "librecad_dim_sample.dxf",
        "openscad_dim-all.dxf",
        "libredwg_r2.6_dim.dxf",
        "acadsharp_sample_AC1015_ascii.dxf",
        "acadsharp_sample_AC1009_ascii.dxf",
    };
    int opened = 0, fitted = 0;
    for (const char* file : files) {
        reset();
        reset_dimensions_state();
        set_release_number(14);
        if (!open_corpus(file)) continue;
        ++opened;
        for (const std::int32_t i : read_dimensions()) {
            const EntityRecord& r = record(i);
            const std::int32_t type = r.dimension().dimension_type;
            if (r.kind != EntityKind::DIMENSION || (type != 3 && type != 4)) continue;
            fit(i);
            const std::string at = std::string(file) + " record " + std::to_string(i);
            const double measure = point_distance(r.point_block[0], r.point_block[5]);
            ASSERT_EQ(object_type(r.object), ModelType::DIMENSION) << at;
            const ValueRecord v = value_of(r.object);
            EXPECT_EQ(v.dimension_kind, type == 4 ? ValueKind::RADIAL : ValueKind::DIAMETRAL) << at;
            EXPECT_NEAR(v.value, measure, 1e-6) << at;
            ASSERT_EQ(object_type(r.surface_1), ModelType::CYLINDER) << at;
            const CylinderRecord c = eval_cylinder(r.surface_1);
            EXPECT_NEAR(c.radius1, type == 4 ? measure : measure / 2.0, 1e-4) << at;
            EXPECT_LE(point_line_distance(get_dimension_point(i, 7), c.axis.point, c.axis.direction), 1e-4) << at;
            ++fitted;
        }
    }
    if (opened == 0) GTEST_SKIP() << "the corpus is absent";
    EXPECT_GT(fitted, 0);
}

// --- The cylinder search ---------------------------------------------------------

// The search answers what a walk of the registry that evaluates every
// cylinder answers, also when the cylinders' values are not valid and the
// stored ones are stale: each cylinder here evaluates to its centre point
// and radius item, whatever its stored record says.
TEST_F(RadialDimensionsTest, TheCylinderSearchAnswersWhatEvaluatingEveryCylinderAnswers) {
    ObjectTest::start_model();
    const ObjectRef axis_plane = plane_at(O, Z);
    struct Built {
        ObjectRef cylinder, item;
        Vec3 centre;
        double radius;
    };
    std::vector<Built> built;
    const Vec3 centres[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 5}};
    const double radii[] = {1.0, 2.0, 3.0};
    for (int i = 0; i < 36; ++i) {
        const Vec3 c = centres[i % 4];
        const double r = radii[(i / 4) % 3];
        // Stored: the right record, one of another radius, or one moved off
        // its centre by more than the tolerance.
        CylinderRecord stored = make_cylinder_record(r, c, vec_add(c, Z));
        if (i % 3 == 1) stored.radius1 = stored.radius2 = r + 0.5;
        if (i % 3 == 2) stored.axis.point.x += 0.01;
        const ObjectRef item = value_item(r);
        const ObjectRef cylinder = create_cylinder(1, stored);
        define_cylinder(cylinder, point_at(c), item, axis_plane);
        built.push_back({cylinder, item, c, r});
        // Freed registry slots let later cylinders stand before earlier ones.
        if (i % 5 == 0) {
            ObjectRef spare = make_object(ModelType::POINT);
            unregister_object(&spare);
        }
    }
    const auto expected = [&](Vec3 centre, double radius) {
        std::int32_t cursor = 0;
        ObjectRef c;
        while (next_object_of_type(ModelType::CYLINDER, &cursor, &c) == 1)
            for (const Built& b : built)
                if (b.cylinder.serial == c.serial && std::fabs(b.radius - radius) <= 1e-4 &&
                    point_line_distance(centre, b.centre, Z) <= 1e-4)
                    return c.serial;
        return 0;
    };
    const auto check = [&](const char* when) {
        for (const Vec3& c : centres)
            for (const double r : {1.0, 2.0, 2.5, 3.0, 3.5, 4.0})
                for (const Vec3 at : {c, vec_add(c, Vec3{0, 0, 7}), vec_add(c, Vec3{0, 5e-5, 0})})
                    EXPECT_EQ(matching_cylinder(at, r).serial, expected(at, r))
                        << when << ": r " << r << " at (" << at.x << ", " << at.y << ", " << at.z << ")";
    };
    set_model_values_valid(1, 0);
    check("nothing valid");
    check("evaluated once");
    // New radii for some items: their cylinders move once evaluated again.
    for (std::size_t i = 0; i < built.size(); i += 4) {
        built[i].radius += 1.0;
        ValueRecord v = default_value_record();
        ObjectRef item = built[i].item;
        get_dimension_value(&item, &v);
        v.value = v.secondary_value = built[i].radius;
        set_dimension_value(&item, &v);
    }
    set_model_values_valid(1, 0);
    check("after new radii");
    // A user break answers no cylinder.
    set_breaks_allowed(1);
    set_abort_flag(1);
    EXPECT_EQ(matching_cylinder(centres[0], 1.0).serial, 0);
    set_abort_flag(0);
    set_breaks_allowed(0);
}

}  // namespace
}  // namespace kv::test
