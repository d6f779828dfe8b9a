// The arc, circle and ellipse writer against small drawings: centres in the
// entity's own system, an ellipse keeping its axis ratio whatever its radii
// become, erasures that happen once, closed arcs remade as circles, and the
// circles and arcs the writer makes.
#include "drawing/write/arc_writer.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_access/coordinates.h"
#include "foundation/host_access/system_variables.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/value_tables.h"
#include "tests/support/drawing/write_fixture.h"

namespace kv::test {
namespace {

constexpr double kPi = std::numbers::pi;

kvtest::Groups arc(const char* handle, double x, double y, double r, double a1, double a2, double nz = 1.0) {
    kvtest::Groups g = kvtest::arc(handle, "0", x, y, r, a1, a2);
    g.insert(g.end(), {{210, "0.0"}, {220, "0.0"}, {230, kvtest::number(nz)}});
    return g;
}

kvtest::Groups ellipse(const char* handle, double major, double ratio) {
    return kvtest::ellipse(handle, "0", 0.0, 0.0, major, ratio, "0.0", "6.283185307179586");
}

double real_group(resbuf* list, short code) {
    const resbuf* item = find_group(list, code);
    return item != nullptr ? item->resval.rreal : -999.0;
}

Vec3 point_group(resbuf* list, short code) {
    const resbuf* item = find_group(list, code);
    if (item == nullptr) return Vec3{-999, -999, -999};
    return Vec3{item->resval.rpoint[0], item->resval.rpoint[1], item->resval.rpoint[2]};
}

void expect_point(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

void set_record(std::int32_t index, const ArcRecord& r) {
    ObjectRef object = entity_record(index)->object;
    ASSERT_EQ(set_arc(&object, &r), 1);
}

ArcRecord moved(ArcRecord r, Vec3 d) {
    for (Vec3* p : {&r.centre, &r.ref0, &r.ref90, &r.start, &r.mid, &r.end}) *p = vec_add(*p, d);
    return r;
}

class ArcWriterTest : public WriteTest {};

TEST_F(ArcWriterTest, ACircleTakesItsNewCentreAndRadius) {
    const auto indices = load({kvtest::circle("2A", "0", 5, 5, 2)});
    ObjectRef object = record(indices[0]).object;
    set_record(indices[0], arc_from_circle({8, 6, 0}, {0, 0, 1}, 2));
    EXPECT_EQ(write_arc(object), 1);
    resbuf* list = list_of("2A");
    expect_point(point_group(list, 10), {8, 6, 0}, "moved");
    EXPECT_EQ(real_group(list, 40), 2.0);
    ads_relrb(list);

    set_record(indices[0], arc_from_circle({8, 6, 0}, {0, 0, 1}, 2.5));
    EXPECT_EQ(write_arc(object), 1);
    list = list_of("2A");
    EXPECT_EQ(real_group(list, 40), 2.5);
    ads_relrb(list);
}

// An arc drawn with its normal down keeps that normal: its centre is
// written in its own system and its angles about its own normal.
TEST_F(ArcWriterTest, AnArcWithItsNormalDownKeepsItsOwnSystem) {
    // Centre (-5,0) in the arc's system is (5,0) in the world.
    const auto indices = load({arc("3A", -5, 0, 2, 90, 180, -1.0), arc("3B", 0, 0, 1, 90, 180)});
    ASSERT_EQ(record(indices[0]).kind, EntityKind::ARC);
    const ArcRecord read = eval_circle(record(indices[0]).object);
    expect_point(read.centre, {5, 0, 0}, "read centre");
    set_record(indices[0], moved(read, {1, 2, 0}));
    EXPECT_EQ(write_arc(record(indices[0]).object), 1);
    resbuf* list = list_of("3A");
    expect_point(point_group(list, 10), {-6, 2, 0}, "centre in the arc's system");
    expect_point(point_group(list, 210), {0, 0, -1}, "normal");
    EXPECT_NEAR(real_group(list, 50), kPi / 2, 1e-9);
    EXPECT_NEAR(real_group(list, 51), kPi, 1e-9);
    ads_relrb(list);

    // A record that turns the other way about the arc's own normal is
    // written reversed: the same arc, its angles about the entity's normal.
    const ArcRecord up = eval_circle(record(indices[1]).object);
    set_record(indices[1], arc_through_three_points(up.end, up.mid, up.start));
    EXPECT_EQ(write_arc(record(indices[1]).object), 1);
    list = list_of("3B");
    EXPECT_NEAR(real_group(list, 50), kPi / 2, 1e-9);
    EXPECT_NEAR(real_group(list, 51), kPi, 1e-9);
    expect_point(point_group(list, 210), {0, 0, 1}, "normal");
    ads_relrb(list);
}

TEST_F(ArcWriterTest, AnEllipseKeepsAnAxisRatioWhateverItsRadiiBecome) {
    struct Case {
        double minor;
        Vec3 major_axis;
        double ratio, start;
    };
    const Case cases[] = {
        {10.0, {10, 0, 0}, 1.0, 0.0},                  // radii equal: still an ellipse
        {12.5, {0, 12.5, 0}, 10.0 / 12.5, 1.5 * kPi},  // the other axis leads
    };
    for (const Case& c : cases) {
        reset();
        const auto indices = load({ellipse("4A", 10, 0.5)});
        ASSERT_EQ(record(indices[0]).kind, EntityKind::ELLIPSE);
        set_record(indices[0], arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, c.minor, 0, 360));
        EXPECT_EQ(write_arc(record(indices[0]).object), 1) << c.minor;
        resbuf* list = list_of("4A");
        expect_point(point_group(list, 11), c.major_axis, "major axis");
        EXPECT_NEAR(real_group(list, 40), c.ratio, 1e-12) << c.minor;
        EXPECT_NEAR(real_group(list, 41), c.start, 1e-9) << c.minor;
        EXPECT_NEAR(real_group(list, 42), c.start + 2 * kPi, 1e-9) << c.minor;
        ads_relrb(list);
    }
}

// The host's erase toggles: a vanished ellipse is erased at the change step
// that shrank it and stays erased through the next ones.
TEST_F(ArcWriterTest, AShrunkEllipseIsErasedOnce) {
    const auto indices = load({ellipse("4A", 10, 0.5)});
    const double lo = geometry_tolerances().lo_length;
    set_record(indices[0], arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, lo, 0, 360));
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(write_arc(record(indices[0]).object), 0);
        EXPECT_TRUE(erased("4A")) << "step " << step;
    }
}

TEST_F(ArcWriterTest, ATinyArcIsErasedOnlyByTheFinalWrite) {
    const auto indices = load({arc("3A", 0, 0, 2, 0, 90)});
    const double r = geometry_tolerances().lo_length / 2;
    set_record(indices[0], arc_through_three_points({r, 0, 0}, {r / std::sqrt(2.0), r / std::sqrt(2.0), 0}, {0, r, 0}));
    EXPECT_EQ(write_arc(record(indices[0]).object), 1);
    EXPECT_FALSE(erased("3A"));
    final_write_back_flag() = 1;
    EXPECT_EQ(write_arc(record(indices[0]).object), 0);
    EXPECT_TRUE(erased("3A"));
    EXPECT_EQ(write_arc(record(indices[0]).object), 0);
    EXPECT_TRUE(erased("3A"));
}

TEST_F(ArcWriterTest, AClosedArcBecomesACircleOnMylayerInTheFinalWrite) {
    const auto indices = load({arc("3A", 5, 5, 3, 0, 270)});
    set_record(indices[0], arc_from_circle({5, 5, 0}, {0, 0, 1}, 3));
    record(indices[0]).became_circle = 1;
    EXPECT_EQ(write_arc(record(indices[0]).object), 1);  // not in the edit loop
    EXPECT_FALSE(erased("3A"));
    final_write_back_flag() = 1;
    EXPECT_EQ(write_arc(record(indices[0]).object), 0);
    EXPECT_TRUE(erased("3A"));
    ads_name last;
    ASSERT_EQ(ads_entlast(last), RTNORM);
    resbuf* list = ads_entget(last);
    EXPECT_STREQ(find_group(list, 0)->resval.rstring, "CIRCLE");
    EXPECT_STREQ(find_group(list, 8)->resval.rstring, "MYLAYER");
    expect_point(point_group(list, 10), {5, 5, 0}, "circle centre");
    EXPECT_NEAR(real_group(list, 40), 3.0, 1e-12);
    ads_relrb(list);
}

// A made circle whose normal is not +Z carries its centre in its own
// system, so that the world centre is where the record has it.
TEST_F(ArcWriterTest, AMadeCircleCarriesItsCentreInItsOwnSystem) {
    load({kvtest::line("1A", "0", 0, 0, 10, 0)});
    struct Case {
        Vec3 normal, in_own_system;
    };
    const Case cases[] = {{{0, 0, 1}, {3, 4, 0}}, {{0, 0, -1}, {-3, 4, 0}}};
    for (const Case& c : cases) {
        make_circle_entity(arc_from_circle({3, 4, 0}, c.normal, 2));
        ads_name last;
        ASSERT_EQ(ads_entlast(last), RTNORM);
        resbuf* list = ads_entget(last);
        expect_point(point_group(list, 10), c.in_own_system, "centre");
        expect_point(point_group(list, 210), c.normal, "normal");
        ads_relrb(list);
        const std::optional<Vec3> world = entity_point_to_world(last, c.in_own_system);
        ASSERT_TRUE(world.has_value());
        expect_point(*world, {3, 4, 0}, "world centre");
    }
}

TEST_F(ArcWriterTest, AMadeArcIsReadAndLeavesOsmodeAsItWas) {
    load({kvtest::line("1A", "0", 0, 0, 10, 0)});
    ASSERT_EQ(ADS_tools_setvar_int("OSMODE", 37), RTNORM);
    const ArcRecord made = arc_through_three_points({12, 0, 0}, {10, 2, 0}, {8, 0, 0});
    const std::int32_t index = make_arc_entity(made);
    EXPECT_EQ(ADS_tools_getvar_int("OSMODE"), 37);
    ASSERT_GT(index, 0);
    EXPECT_EQ(record(index).kind, EntityKind::ARC);
    const ArcRecord read = eval_circle(record(index).object);
    EXPECT_NEAR(read.radius1, 2.0, 1e-9);
    expect_point(read.centre, {10, 0, 0}, "centre");
    EXPECT_EQ(make_arc_entity(ArcRecord{}), 0);
}

}  // namespace
}  // namespace kv::test
