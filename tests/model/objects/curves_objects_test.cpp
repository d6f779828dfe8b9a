// CURVES objects: a chain of a line, an arc and a fitted curve follows its
// anchor point and its angle item, always recomputed from the saved shape.
#include <gtest/gtest.h>

#include "foundation/runtime/options_timing.h"
#include "model/curves_store.h"
#include "model/extents.h"
#include "model/members.h"
#include "model/objects/curves_objects.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

// Checks how a chain of curve members is carried along by the two things that place it, its anchor
// point and an angle item. SetUp builds one chain of three members, anchors it and saves the
// geometry, and that saved state is what later moves are measured from. A test then moves the
// anchor or changes the angle, calls evaluate, and reads the members back through member_line and
// member_arc. The last test covers member numbers outside the list, input too small to become a
// member, and extents.
class CurvesObjectTest : public ObjectTest {
protected:
    // A chain anchored at a point at the origin holding a line from (1,0,0)
    // to (2,0,0), a quarter arc of radius 1 about (5,0,0) and a three-point
    // curve; the model saved as after a load.
    void SetUp() override {
        ObjectTest::SetUp();
        anchor_ = point_at(O);
        chain_ = create_curves(1);
        curves_add_line(chain_, LineValue{{1, 0, 0}, {1, 0, 0}});
        // The three points lie at 0, 45 and 90 degrees on the unit circle about (5,0,0), which
        // makes the quarter arc.
        curves_add_arc(chain_, arc_through_three_points(Vec3{6, 0, 0}, Vec3{5 + std::sqrt(0.5), std::sqrt(0.5), 0},
                                                        Vec3{5, 1, 0}));
        CurveRecord c;
        // The record must be cleared before points are appended. It is freed once its points are
        // in the chain, whose third member is still read after that.
        curve_clear(&c);
        for (Vec3 p : {Vec3{0, 3, 0}, Vec3{1, 4, 0}, Vec3{2, 3, 0}}) curve_append_point(p, &c);
        curves_copy_members(chain_, c);
        curve_free(&c);
        ASSERT_EQ(define_curves_anchor(chain_, anchor_), 1);
        // Saving comes last so that the saved shape holds the three members together with the
        // anchor they belong to.
        save_all_geometry(1);
    }

    // An angle plane turning about the z axis through the origin, placed as
    // the chain's second member; its item saved at 0 degrees.
    ObjectRef angle_item(std::int32_t saved_sign) {
        // Base and turned plane start out identical, which matches an item value of 0. The item is
        // returned because changing it is how a test turns the chain.
        const ObjectRef base = plane_at(O, X);
        const ObjectRef item = value_item(0, saved_sign);
        const ObjectRef axis_point = point_at(O);
        const ObjectRef axis_plane = plane_at(O, Z);
        const ObjectRef turned = plane_at(O, X);
        define_angle_plane(turned, base, item, axis_point, axis_plane);
        set_member_of(2, chain_, turned);
        return item;
    }
    static void set_angle(ObjectRef item, double degrees) {
        // The current record is read first so that only the two values change and its other fields
        // survive. Value and secondary value are kept equal.
        ValueRecord r = default_value_record();
        get_dimension_value(&item, &r);
        r.value = r.secondary_value = degrees;
        set_dimension_value(&item, &r);
    }
    void evaluate() {
        // Clearing the flag first means that a valid flag seen afterwards was set by this
        // evaluation.
        set_value_valid(chain_, 0);
        eval_curves(chain_);
    }
    LineValue member_line() {
        LineValue l{};
        EXPECT_EQ(curves_member_curve(chain_, 1, nullptr, &l, nullptr, nullptr), MEMBER_LINE);
        return l;
    }
    ArcRecord member_arc() {
        ArcRecord a{};
        EXPECT_EQ(curves_member_curve(chain_, 2, nullptr, nullptr, &a, nullptr), MEMBER_ARC);
        return a;
    }

    ObjectRef anchor_;
    ObjectRef chain_;
};

TEST_F(CurvesObjectTest, EveryMemberMovesWithTheAnchor) {
    // A shift of 5 along x takes the line from 1 to 6, the arc centre from 5 to 10, the arc start
    // from 6 to 11, and the middle fit point from (1,4,0) to (6,4,0). Directions and the radius
    // must not change.
    Vec3 moved{5, 0, 0};
    set_point(&anchor_, &moved);
    evaluate();
    const LineValue l = member_line();
    expect_near(Vec3{6, 0, 0}, l.point);
    expect_near(Vec3{1, 0, 0}, l.direction);
    const ArcRecord a = member_arc();
    expect_near(Vec3{10, 0, 0}, a.centre);
    expect_near(Vec3{11, 0, 0}, a.start);
    EXPECT_NEAR(a.radius1, 1.0, 1e-12);
    CurveRecord s;
    curve_clear(&s);
    ASSERT_EQ(curves_member_curve(chain_, 3, nullptr, nullptr, nullptr, &s), MEMBER_SPLINE);
    expect_near(Vec3{6, 4, 0}, s.fit_points[1]);
    curve_free(&s);

    // Back again: the saved shape, exactly.
    set_point(&anchor_, &O);
    restore_all_geometry();
    evaluate();
    // Compared without a tolerance: a shape carried back by adding and subtracting offsets could
    // drift, one taken from the saved shape cannot.
    EXPECT_EQ(member_line().point.x, 1.0);
}

TEST_F(CurvesObjectTest, AnUnmovedChainIsNotRewritten) {
    // This line deliberately disagrees with the saved one. If evaluation rewrote an unmoved chain,
    // x would come back as 1 instead of 9.
    const LineValue odd_line{{9, 9, 9}, {1, 0, 0}};
    CurveMember odd = make_curve_member(MEMBER_LINE, nullptr, &odd_line, nullptr, nullptr);
    set_curves_member(chain_, 1, odd);
    free_curve_member(&odd);
    evaluate();
    EXPECT_EQ(is_value_valid(chain_), 1);
    EXPECT_EQ(member_line().point.x, 9.0) << "nothing moved, nothing written";
}

TEST_F(CurvesObjectTest, TheChainTurnsByTheChangeOfItsAngleItem) {
    struct Case {
        std::int32_t saved_sign;
        Vec3 start;
    };
    // A saved sign of 0 turns the chain by +90 degrees, so (1,0,0) goes to (0,1,0); a sign of -1
    // turns it the other way, to (0,-1,0).
    for (const Case& c : {Case{0, Vec3{0, 1, 0}}, Case{-1, Vec3{0, -1, 0}}}) {
        SCOPED_TRACE(c.saved_sign);
        // Both cases use the same chain, so the turn left by the first must be undone before the
        // second is set up.
        restore_all_geometry();
        const ObjectRef item = angle_item(c.saved_sign);
        // Saved while the item is at 0, so that setting it to 90 is a change of 90 degrees.
        save_all_geometry(1);
        set_angle(item, 90);
        evaluate();
        const LineValue l = member_line();
        expect_near(c.start, l.point);
        // Point plus direction is the far end of the line, because the direction carries its
        // length: (2,0,0) goes to (0,2,0) or (0,-2,0).
        expect_near(Vec3{0, 2 * c.start.y, 0}, vec_add(l.point, l.direction));
        const ArcRecord a = member_arc();
        expect_near(Vec3{0, 5 * c.start.y, 0}, a.centre);
        EXPECT_NEAR(a.radius1, 1.0, 1e-12);
        set_angle(item, 0);
    }
}

TEST_F(CurvesObjectTest, MembersOutsideTheListAndNothingToAdd) {
    // Members are numbered from 1, so 0 and 4 both fall outside this chain of three and read as
    // empty.
    EXPECT_EQ(curves_member_type(chain_, 4), MEMBER_EMPTY);
    EXPECT_EQ(curves_member_type(chain_, 0), MEMBER_EMPTY);
    EXPECT_EQ(curves_member_type(chain_, 3), MEMBER_SPLINE);
    EXPECT_EQ(first_parent(chain_).serial, anchor_.serial);

    set_extent_frames(Axis{O, X}, Axis{O, Y}, Axis{O, Z});
    const ObjectRef empty = create_curves(1);
    // A line of zero length, an arc of radius 0 and a curve with a single point are each dropped,
    // leaving the count at 0 and the extents unset.
    curves_add_line(empty, LineValue{{1, 1, 0}, {0, 0, 0}});
    curves_add_arc(empty, arc_from_circle(O, Z, 0));
    CurveRecord one_point;
    curve_clear(&one_point);
    curve_append_point(O, &one_point);
    curves_copy_members(empty, one_point);
    curve_free(&one_point);
    EXPECT_EQ(curves_member_count(empty), 0);
    EXPECT_EQ(registry_entry(find_object_slot(empty))->extents_valid, 0);
    define_curves_anchor(empty, anchor_);
    eval_curves(empty);
    EXPECT_EQ(is_value_valid(empty), 1) << "a chain of no members evaluates without effect";

    set_option(1, 1);
    const ObjectRef boxed = create_curves(1);
    curves_add_line(boxed, LineValue{{0, 0, 0}, {10, 0, 0}});
    // The point is the middle of the line from 0 to 10 along x, so it lies inside extents that
    // adding the line has to have set.
    EXPECT_EQ(extents_contain_point(1, boxed, Vec3{5, 0, 0}), 1);
}

}  // namespace
}  // namespace kv::test
