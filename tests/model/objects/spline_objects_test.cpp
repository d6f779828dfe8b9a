// SPLINE objects: the saved curve carried onto moved end points (rigidly for
// an open curve, shifted for a closed one), never accumulating over repeated
// changes, and every curve handed out being the caller's own.
#include <gtest/gtest.h>

#include "model/objects/spline_objects.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

CurveRecord arch() {
    CurveRecord c;
    curve_clear(&c);
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 1, 0}, Vec3{2, 0, 0}}) curve_append_point(p, &c);
    return c;
}

class SplineObjectTest : public ObjectTest {
protected:
    // A spline over the arch between two points, open (flag 0x80 set) unless
    // both ends are one point.
    ObjectRef spline_between(ObjectRef start, ObjectRef end) {
        CurveRecord c = arch();
        const ObjectRef s = create_spline(1, c);
        curve_free(&c);
        set_object_bit7(s, start.serial == end.serial ? 0 : 1);
        EXPECT_EQ(define_spline(s, start, end), 1);
        return s;
    }
    static void move(ObjectRef p, Vec3 to) { set_point(&p, &to); }
    static std::vector<Vec3> evaluated(ObjectRef s) {
        set_value_valid(s, 0);
        CurveRecord c = eval_spline(s);
        std::vector<Vec3> points(c.fit_points, c.fit_points + c.last_index + 1);
        curve_free(&c);
        return points;
    }
};

TEST_F(SplineObjectTest, AnOpenCurveIsCarriedRigidlyOntoItsMovedEnds) {
    const ObjectRef a = point_at(O);
    const ObjectRef b = point_at(Vec3{2, 0, 0});
    const ObjectRef s = spline_between(a, b);

    move(b, Vec3{4, 0, 0});
    std::vector<Vec3> got = evaluated(s);
    ASSERT_EQ(got.size(), 3u);
    expect_near(Vec3{4, 0, 0}, got[2]);
    expect_near(Vec3{2, 2, 0}, got[1]);  // the chord doubled, so did the arch

    // Turned a quarter about the start: the arch turns with it.
    move(b, Vec3{0, 2, 0});
    got = evaluated(s);
    expect_near(Vec3{-1, 1, 0}, got[1]);

    // The chord turned exactly round: the interior is reflected through the
    // start.
    move(b, Vec3{-2, 0, 0});
    got = evaluated(s);
    expect_near(Vec3{-1, -1, 0}, got[1]);

    // Back where it was: the saved shape, not an accumulation of refits.
    move(b, Vec3{2, 0, 0});
    got = evaluated(s);
    expect_near(Vec3{1, 1, 0}, got[1], 1e-12);
}

TEST_F(SplineObjectTest, AClosedCurveIsShiftedWhateverItsOpenMarkSays) {
    const ObjectRef p = point_at(O);
    CurveRecord loop;
    curve_clear(&loop);
    for (Vec3 v : {O, Vec3{1, 1, 0}, Vec3{2, 0, 0}, O}) curve_append_point(v, &loop);
    const ObjectRef s = create_spline(1, loop);
    curve_free(&loop);
    set_object_bit7(s, 1);
    define_spline(s, p, p);

    move(p, Vec3{1, 0, 0});
    const std::vector<Vec3> got = evaluated(s);
    ASSERT_EQ(got.size(), 4u);
    expect_near(Vec3{1, 0, 0}, got[0]);
    expect_near(Vec3{2, 1, 0}, got[1]);
    expect_near(Vec3{3, 0, 0}, got[2]);
}

TEST_F(SplineObjectTest, TheGetterStoresItsResultAndHandsOutCopies) {
    const ObjectRef a = point_at(O);
    const ObjectRef b = point_at(Vec3{2, 0, 0});
    const ObjectRef s = spline_between(a, b);
    move(b, Vec3{4, 0, 0});
    set_value_valid(s, 0);
    CurveRecord first = eval_spline(s);
    ASSERT_EQ(is_value_valid(s), 1);
    move(b, Vec3{6, 0, 0});  // not invalidated: the stored curve answers
    CurveRecord second = eval_spline(s);
    EXPECT_NE(first.fit_points, second.fit_points);
    expect_near(first.fit_points[2], second.fit_points[2]);
    expect_near(Vec3{4, 0, 0}, second.fit_points[2]);
    curve_free(&first);
    curve_free(&second);

    ObjectRef key = s;
    CurveRecord stored;
    curve_clear(&stored);
    ASSERT_EQ(get_spline(&key, &stored), 1);
    expect_near(Vec3{4, 0, 0}, stored.fit_points[2]);  // freeing the copies left the table's own
    curve_free(&stored);
}

TEST_F(SplineObjectTest, UndefinedSplinesKeepTheirCurveAndHaveNoParents) {
    CurveRecord c = arch();
    const ObjectRef s = create_spline(1, c);
    curve_free(&c);
    ObjectRef start{9, 9, 9, 9, 9};
    ObjectRef end = start;
    EXPECT_EQ(spline_parents(s, &start, &end), 0);
    EXPECT_EQ(start.serial, 9);
    EXPECT_EQ(end.serial, 9);
    const std::vector<Vec3> got = evaluated(s);
    ASSERT_EQ(got.size(), 3u);
    expect_near(Vec3{1, 1, 0}, got[1]);

    const ObjectRef a = point_at(O);
    const ObjectRef b = point_at(Vec3{2, 0, 0});
    const ObjectRef defined = spline_between(a, b);
    ASSERT_EQ(spline_parents(defined, &start, &end), 1);
    EXPECT_EQ(start.serial, a.serial);
    EXPECT_EQ(end.serial, b.serial);
}

}  // namespace
}  // namespace kv::test
