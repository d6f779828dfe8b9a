// Chains of offset planes: re-rooting a chain at its last plane, the test
// whether two planes hang on one chain, and the combination of a chain
// closed by a size whose largest member is the sum of the others.
#include "dimensions/linear/offset_chains.h"

#include "model/members.h"
#include "model/object_chains.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_chains.h"
#include "model/objects/value_items.h"
#include "tests/support/model/object_fixture.h"
#include "tests/support/model/value_change.h"

namespace kv::test {
namespace {

class OffsetChains : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        set_registry_current_model(1);
    }
    // A plane the value's distance from the base along its normal, defined
    // as its offset.
    static ObjectRef offset(ObjectRef base, ObjectRef item, std::int32_t mode = 0) {
        ValueRecord r;
        get_dimension_value(&item, &r);
        const ObjectRef p = create_plane(1, axis_shift_along(stored_plane(base), effective_value(r, DISPLAY_LOAD)));
        define_offset_plane(mode, p, base, item);
        return p;
    }
    static double x_of(ObjectRef plane) { return stored_plane(plane).point.x; }
    static void evaluate() {
        init_model_objects();
        save_all_geometry(1);
    }
    static void change(ObjectRef item, double v) { change_value(item, v); }
};

TEST_F(OffsetChains, AFreePlaneIsItsOwnRoot) {
    const ObjectRef p = plane_at(O, X);
    EXPECT_EQ(follow_dimension_chain(p), 1);
    EXPECT_EQ(object_construction(p), CONSTRUCTION_UNDEFINED);
    EXPECT_EQ(x_of(p), 0.0);
}

// P = Q + 10, Q = R + 20, R free: afterwards R = Q - 20 and Q = P - 10, with
// both sides negated in the current and the saved record, and P free; the
// planes stay where they were and a change of P's old value now moves Q and
// R while P stays.
TEST_F(OffsetChains, AChainEndingAtAFreePlaneIsReRootedAtItsStart) {
    const ObjectRef r = plane_at(O, X);
    const ObjectRef vq = sized_item(20.0, ValueKind::LINEAR, 1);
    const ObjectRef q = offset(r, vq);
    const ObjectRef vp = sized_item(10.0, ValueKind::LINEAR, 1);
    const ObjectRef p = offset(q, vp);
    evaluate();
    ASSERT_EQ(x_of(p), 30.0);

    ASSERT_EQ(follow_dimension_chain(p), 1);
    EXPECT_EQ(object_construction(p), CONSTRUCTION_UNDEFINED);
    EXPECT_EQ(get_member(1, q).serial, p.serial);
    EXPECT_EQ(get_member(2, q).serial, vp.serial);
    EXPECT_EQ(get_member(1, r).serial, q.serial);
    EXPECT_EQ(get_member(2, r).serial, vq.serial);
    for (const ObjectRef item : {vp, vq}) {
        EXPECT_EQ(stored_value_record(item).sign, -1);
        EXPECT_EQ(saved_value_record(item).sign, -1);
    }
    evaluate();
    EXPECT_NEAR(x_of(p), 30.0, 1e-12);
    EXPECT_NEAR(x_of(q), 20.0, 1e-12);
    EXPECT_NEAR(x_of(r), 0.0, 1e-12);

    change(vp, 15.0);
    EXPECT_NEAR(x_of(p), 30.0, 1e-12);
    EXPECT_NEAR(x_of(q), 15.0, 1e-12);
    EXPECT_NEAR(x_of(r), -5.0, 1e-12);
}

TEST_F(OffsetChains, AnAnchoredChainIsLeftAsItIs) {
    const ObjectRef origin = plane_at(O, X);
    set_part_origins(point_at(O), origin, plane_at(O, Y), plane_at(O, Z));
    const ObjectRef vq = sized_item(20.0, ValueKind::LINEAR, 1);
    const ObjectRef q = offset(origin, vq);
    const ObjectRef vp = sized_item(10.0, ValueKind::LINEAR, 1);
    const ObjectRef p = offset(q, vp);
    EXPECT_EQ(follow_dimension_chain(p), 0);
    EXPECT_EQ(get_member(1, p).serial, q.serial);
    EXPECT_EQ(get_member(1, q).serial, origin.serial);
    EXPECT_EQ(stored_value_record(vp).sign, 1);
}

// A damaged model: P hangs on Q, and Q and R hang on each other. The walk
// from P never comes back to P; it gives up and changes nothing.
TEST_F(OffsetChains, AnOffsetCycleThatAvoidsTheStartEndsTheWalk) {
    const ObjectRef q = plane_at(make_vec(10, 0, 0), X);
    const ObjectRef r = plane_at(make_vec(20, 0, 0), X);
    const ObjectRef vr = sized_item(10.0, ValueKind::LINEAR, 1);
    const ObjectRef vq = sized_item(10.0, ValueKind::LINEAR, -1);
    ASSERT_EQ(define_offset_plane(21, r, q, vr), 1);
    ASSERT_EQ(define_offset_plane(21, q, r, vq), 1);
    const ObjectRef vp = sized_item(5.0, ValueKind::LINEAR, 1);
    const ObjectRef p = create_plane(1, make_axis(make_vec(15, 0, 0), X));
    ASSERT_EQ(define_offset_plane(21, p, q, vp), 1);

    EXPECT_EQ(follow_dimension_chain(p), 0);
    EXPECT_EQ(get_member(1, p).serial, q.serial);
    EXPECT_EQ(get_member(1, q).serial, r.serial);
    EXPECT_EQ(get_member(1, r).serial, q.serial);
    EXPECT_EQ(stored_value_record(vp).sign, 1);
}

TEST_F(OffsetChains, PlanesShareAChainWhenOneIsBelowTheOtherOrTheyMeet) {
    const ObjectRef base = plane_at(O, X);
    const ObjectRef a = offset(base, sized_item(10.0, ValueKind::LINEAR, 1));
    const ObjectRef b = offset(base, sized_item(25.0, ValueKind::LINEAR, 1));
    const ObjectRef c = offset(b, sized_item(5.0, ValueKind::LINEAR, 1));
    const ObjectRef other = plane_at(make_vec(100, 0, 0), X);
    const ObjectRef d = offset(other, sized_item(5.0, ValueKind::LINEAR, 1));
    struct Case {
        const char* what;
        ObjectRef a, b;
        std::int32_t want;
    };
    const Case cases[] = {
        {"itself", a, a, 1},
        {"offsets of one base", a, b, 1},
        {"two steps apart", c, base, 1},
        {"base and its offset", base, a, 1},
        {"separate chains", a, d, 0},
        {"two free planes", base, other, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(planes_share_chain(k.a, k.b), k.want) << k.what;
}

// Three driving dimensions 10, 20 and 30 in a row plus a size of 60 across
// them: no chain value exceeds the size, nothing is combined.
TEST_F(OffsetChains, ARowClosedByItsSumCombinesNothing) {
    const ObjectRef a = plane_at(O, X);
    const ObjectRef p1 = offset(a, sized_item(10.0, ValueKind::LINEAR, 1));
    const ObjectRef p2 = offset(p1, sized_item(20.0, ValueKind::LINEAR, 1));
    const ObjectRef b = offset(p2, sized_item(30.0, ValueKind::LINEAR, 1));
    const ObjectRef w = sized_item(60.0, ValueKind::LINEAR_SIZE);
    define_measured_value(w, a, b);
    const std::int32_t items = registry_used();
    EXPECT_EQ(combine_chain_values(w, a, b), 0);
    EXPECT_EQ(registry_used(), items);
}

class ClosedChain : public OffsetChains {
protected:
    // X = O + 10, B = X + 20, A = O + 60, and a size of 30 between A and B.
    void SetUp() override {
        OffsetChains::SetUp();
        o = plane_at(O, X);
        v10 = sized_item(10.0, ValueKind::LINEAR, 1);
        v20 = sized_item(20.0, ValueKind::LINEAR, 1);
        v60 = sized_item(60.0, ValueKind::LINEAR, 1);
        for (const ObjectRef item : {v10, v20, v60}) set_object_bit7(item, 0);
        const ObjectRef x = offset(o, v10);
        b = offset(x, v20);
        a = offset(o, v60);
        w = sized_item(30.0, ValueKind::LINEAR_SIZE);
        define_measured_value(w, a, b);
    }
    // The combined item made last.
    static ObjectRef combined() {
        std::int32_t cursor = 0;
        ObjectRef item, last;
        while (next_object_of_type(ModelType::DIMENSION, &cursor, &item) == 1)
            if (object_construction(item) == VALUE_COMBINED) last = item;
        return last;
    }
    ObjectRef o, a, b, w, v10, v20, v60;
};

TEST_F(ClosedChain, TheLargestValueAndTheOthersAreCombined) {
    ASSERT_EQ(combine_chain_values(w, a, b), 1);
    const ObjectRef k = combined();
    ASSERT_EQ(member_count(k), 3);
    EXPECT_EQ(get_member(1, k).serial, v60.serial);
    EXPECT_EQ(get_member(2, k).serial, v20.serial);
    EXPECT_EQ(get_member(3, k).serial, v10.serial);
    // Each part is the first of a group of one.
    EXPECT_EQ(stored_value_record(v20).coefficient, 1.0);
    EXPECT_EQ(stored_value_record(v10).coefficient, 1.0);
}

TEST_F(ClosedChain, AProportionalMemberFollowsTheCombinationInstead) {
    set_object_bit7(v20, 1);
    ASSERT_EQ(combine_chain_values(w, a, b), 1);
    const ObjectRef k = combined();
    ASSERT_EQ(member_count(k), 2);
    EXPECT_EQ(get_member(1, k).serial, v60.serial);
    EXPECT_EQ(get_member(2, k).serial, v10.serial);
    EXPECT_EQ(object_construction(v20), VALUE_PROPORTIONAL);
    EXPECT_EQ(get_member(1, v20).serial, k.serial);
}

}  // namespace
}  // namespace kv::test
