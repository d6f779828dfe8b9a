// The evaluation protocol and the solver warnings: getters evaluate once per
// pass, busy objects break cycles, getters refuse objects of another type,
// the regeneration goes level by level, and the first warning freezes the
// rest of the pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "model/evaluation_reference.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

// A tiny set of constructions for the tests:
//  PLANE -2006 (base plane, value item): base shifted along its normal.
//  POINT -2008 (plane x, plane y): the point (x offset, y offset, 0); fails
//        with warning 13 when a plane's normal has no x or y part.
//  DIMENSION -2060 (value item): half of it.
std::map<std::int32_t, int> evaluations;
// The serials in the order of their first evaluation.
std::vector<std::int32_t> evaluation_order;

void note_evaluation(ObjectRef ref) {
    if (++evaluations[ref.serial] == 1) evaluation_order.push_back(ref.serial);
}

PlaneValue test_plane(ObjectRef ref) {
    note_evaluation(ref);
    PlaneValue stored;
    get_plane(&ref, &stored);
    if (object_construction(ref) != -2006) return stored;
    PlaneValue base = eval_plane(get_member_ref(1, ref));
    const ValueRecord v = eval_value(get_member_ref(2, ref));
    base.point = vec_add(base.point, vec_scale(base.direction, v.value));
    return base;
}

Vec3 test_point(ObjectRef ref) {
    note_evaluation(ref);
    Vec3 stored;
    get_point(&ref, &stored);
    if (object_construction(ref) != -2008) return stored;
    const PlaneValue px = eval_plane(get_member_ref(1, ref));
    const PlaneValue py = eval_plane(get_member_ref(2, ref));
    if (px.direction.x == 0.0 || py.direction.y == 0.0) {
        Vec3 saved;
        get_saved_point(&ref, &saved);
        record_warning(13, ref, 0.0);
        return saved;
    }
    return Vec3{px.point.x, py.point.y, 0.0};
}

ValueRecord test_value(ObjectRef ref) {
    note_evaluation(ref);
    ValueRecord stored;
    get_dimension_value(&ref, &stored);
    if (object_construction(ref) != -2060) return stored;
    ValueRecord half = eval_value(get_member_ref(1, ref));
    half.value /= 2.0;
    return half;
}

class EvaluationTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        evaluations.clear();
        evaluation_order.clear();
        evaluators().plane = test_plane;
        evaluators().point = test_point;
        evaluators().value = test_value;
        init_load_model();
    }

    ObjectRef value_item(double v) {
        ObjectRef ref = make_object(ModelType::DIMENSION);
        const ValueRecord r = make_value_record(v, ValueKind::LINEAR);
        add_dimension_value(&ref, &r);
        return ref;
    }
    ObjectRef offset_plane(ObjectRef base, ObjectRef value) {
        ObjectRef ref = make_object(ModelType::PLANE);
        PlaneValue p;
        get_plane(&base, &p);
        add_plane(&ref, &p);
        define(ref, -2006, {base, value});
        return ref;
    }
    ObjectRef corner(ObjectRef px, ObjectRef py) {
        ObjectRef ref = make_object(ModelType::POINT);
        const Vec3 v{};
        add_point(&ref, &v);
        define(ref, -2008, {px, py});
        return ref;
    }
    static Vec3 current_point(ObjectRef ref) {
        Vec3 v{};
        get_point(&ref, &v);
        return v;
    }
    // What the change loop does for one trial value.
    static void try_value(ObjectRef item, double v) {
        restore_all_geometry();
        const ValueRecord r = make_value_record(v, ValueKind::LINEAR);
        set_dimension_value(&item, &r);
        record_warning(0, ObjectRef{}, 0.0);
        init_model_objects();
    }
};

TEST_F(EvaluationTest, RegenerationRebuildsLevelByLevelAndEachObjectOnce) {
    const ObjectRef x_plane = object_ref_of_serial(2);
    const ObjectRef y_plane = object_ref_of_serial(3);
    const ObjectRef width = value_item(10.0);
    const ObjectRef height = value_item(4.0);
    const ObjectRef px = offset_plane(x_plane, width);
    const ObjectRef py = offset_plane(y_plane, height);
    const ObjectRef p = corner(px, py);
    init_model_objects();
    EXPECT_EQ(current_point(p).x, 10.0);
    EXPECT_EQ(current_point(p).y, 4.0);
    EXPECT_EQ(evaluations[px.serial], 1);
    EXPECT_EQ(evaluations[p.serial], 1);
    EXPECT_EQ(warning_count(), 0);
    EXPECT_EQ(is_value_valid(p), 1);
    save_all_geometry(1);

    // A change restores the saved model first, so every trial starts from
    // the loaded state.
    try_value(width, 25.0);
    EXPECT_EQ(current_point(p).x, 25.0);
    ObjectRef other = width;
    try_value(height, 7.0);
    EXPECT_EQ(current_point(p).x, 10.0) << "the earlier trial was rolled back";
    EXPECT_EQ(current_point(p).y, 7.0);
    ValueRecord w;
    get_dimension_value(&other, &w);
    EXPECT_EQ(w.value, 10.0);
    // Parents were ready from the level before, so no getter nested deeper
    // than one parent read.
    EXPECT_EQ(level_state().recursion_maximum, 2);
    EXPECT_EQ(level_state().recursion_depth, 0);
}

// Objects registered before the objects they are built on sit in lower
// slots than those: the pass still goes level by level, by slot within a
// level, as the walk over the levels does.
TEST_F(EvaluationTest, RegenerationOrderIsTheLevelWalksWhereSlotsAndLevelsDisagree) {
    const ObjectRef x_plane = object_ref_of_serial(2);
    const ObjectRef y_plane = object_ref_of_serial(3);
    ObjectRef early_point = make_object(ModelType::POINT);
    const Vec3 origin{};
    add_point(&early_point, &origin);
    ObjectRef early_half = value_item(0.0);
    const ObjectRef width = value_item(10.0);
    const ObjectRef height = value_item(4.0);
    const ObjectRef px = offset_plane(x_plane, width);
    const ObjectRef py = offset_plane(y_plane, height);
    define(early_point, -2008, {px, py});
    define(early_half, -2060, {width});
    const ObjectRef px_far = offset_plane(px, early_half);
    corner(px_far, py);
    const auto order_of = [](void (*pass)()) {
        evaluations.clear();
        evaluation_order.clear();
        pass();
        return evaluation_order;
    };
    const std::vector<std::int32_t> walked = order_of(init_model_objects_by_levels);
    ASSERT_LT(std::find(walked.begin(), walked.end(), px.serial) - walked.begin(),
              std::find(walked.begin(), walked.end(), early_point.serial) - walked.begin())
        << "the model mixes slots and levels";
    EXPECT_EQ(order_of(init_model_objects), walked);
}

TEST_F(EvaluationTest, ChangeMarkingInvalidatesOnlyEditedObjects) {
    const ObjectRef width = value_item(10.0);
    const ObjectRef px = offset_plane(object_ref_of_serial(2), width);
    const ObjectRef py = offset_plane(object_ref_of_serial(3), value_item(4.0));
    const ObjectRef p = corner(px, py);
    init_model_objects();
    evaluations.clear();
    set_change_marking_active(1);
    set_object_edited(px, 1);
    set_object_edited(p, 1);
    init_model_objects();
    EXPECT_EQ(evaluations[px.serial], 1);
    EXPECT_EQ(evaluations[p.serial], 1);
    EXPECT_EQ(evaluations[py.serial], 0);
}

TEST_F(EvaluationTest, FirstWarningKeepsStoredGeometryAndFreezesThePass) {
    const ObjectRef width = value_item(10.0);
    const ObjectRef px = offset_plane(object_ref_of_serial(2), width);
    const ObjectRef py = offset_plane(object_ref_of_serial(3), value_item(4.0));
    // This point uses the z plane as its "y" plane: it cannot be built.
    const ObjectRef broken = corner(px, object_ref_of_serial(4));
    const ObjectRef good = corner(px, py);
    ObjectRef half = make_object(ModelType::DIMENSION);
    const ValueRecord hv = make_value_record(5.0, ValueKind::LINEAR);
    add_dimension_value(&half, &hv);
    define(half, -2060, {width});
    Vec3 start{1, 2, 3};
    ObjectRef broken_key = broken;
    set_point(&broken_key, &start);
    save_all_geometry(1);

    try_value(width, 30.0);
    EXPECT_EQ(warning_count(), 1);
    EXPECT_EQ(first_warning(), 13);
    EXPECT_EQ(object_warning(broken), 13);
    EXPECT_EQ(warning_text(first_warning()), "WARNING 13: No intersection: 2 plns");
    const Vec3 kept = current_point(broken);
    EXPECT_EQ(kept.x, 1.0);
    EXPECT_EQ(kept.z, 3.0);
    // The broken point sits at level 2 with the good one; objects after it in
    // the pass keep their stored values although their parents moved.
    EXPECT_EQ(current_point(good).x, 0.0);
    EXPECT_EQ(evaluations[good.serial], 0);
    // Level 1 ran before the warning, so the half value followed the change.
    ValueRecord h;
    get_dimension_value(&half, &h);
    EXPECT_EQ(h.value, 15.0);

    // The next trial resets the warnings and evaluates again.
    try_value(width, 12.0);
    EXPECT_EQ(warning_count(), 1);
    EXPECT_EQ(object_warning(good), 0);
}

TEST_F(EvaluationTest, BusyObjectsBreakCyclesWithTheirStoredValue) {
    const ObjectRef a = value_item(8.0);
    ObjectRef self = make_object(ModelType::PLANE);
    const PlaneValue pv{{0, 0, 0}, {1, 0, 0}};
    add_plane(&self, &pv);
    define(self, -2006, {self, a});
    set_model_values_valid(1, 0);
    const PlaneValue out = eval_plane(self);
    EXPECT_EQ(evaluations[self.serial], 1) << "the inner request answered the stored value";
    EXPECT_EQ(out.point.x, 8.0);
    EXPECT_EQ(is_object_busy(self), 0);
}

TEST_F(EvaluationTest, GettersRefuseObjectsOfAnotherType) {
    ObjectRef plane = object_ref_of_serial(2);
    set_model_values_valid(1, 0);
    const Vec3 v = eval_point(plane);
    EXPECT_EQ(v.x, 0.0);
    EXPECT_EQ(evaluations.size(), 0u);
    EXPECT_EQ(is_value_valid(plane), 0) << "nothing marked valid";
    EXPECT_EQ(eval_value(plane).value, 0.0);
    EXPECT_EQ(eval_circle(ObjectRef{1, 999, 0, 0, 0}).kind, arc_default().kind);
    EXPECT_EQ(level_state().recursion_depth, 0);
}

TEST_F(EvaluationTest, AngleItemsAboveAStraightAngleAnswerTheSavedRecord) {
    ObjectRef base = value_item(100.0);
    ObjectRef angle = make_object(ModelType::DIMENSION);
    const ValueRecord start = make_value_record(60.0, ValueKind::ANGULAR);
    add_dimension_value(&angle, &start);
    define(angle, -2060, {base});
    set_object_bit12(angle, 1);
    save_all_geometry(1);
    try_value(base, 400.0);
    ValueRecord stored;
    get_dimension_value(&angle, &stored);
    EXPECT_EQ(stored.value, 200.0) << "the store keeps the evaluated record";
    EXPECT_EQ(first_warning(), 15);
    set_model_values_valid(1, 0);
    record_warning(0, ObjectRef{}, 0.0);
    EXPECT_EQ(eval_value(angle).value, 60.0) << "the caller gets the saved record";
}

TEST(SolverWarnings, CountsFirstCodeAndIgnoredCodes) {
    start_from_module_load();
    init_load_model();
    const ObjectRef a = make_object(ModelType::POINT), b = make_object(ModelType::POINT),
                    c = make_object(ModelType::POINT);
    record_warning(0, ObjectRef{}, 0.0);
    set_model_values_valid(1, 0);
    EXPECT_EQ(record_warning(2, a, 1.0), 0);
    EXPECT_EQ(warning_count(), 0);
    EXPECT_EQ(is_value_valid(a), 0) << "an ignored code freezes nothing";
    EXPECT_EQ(record_warning(11, a, 0.0), 1);
    EXPECT_EQ(is_value_valid(c), 1) << "the first warning marks every object valid";
    record_warning(12, b, 0.0);
    record_warning(14, c, 0.0);
    EXPECT_EQ(warning_count(), 3);
    EXPECT_EQ(first_warning(), 11);
    EXPECT_EQ(object_warning(b), 12);
    record_warning(0, ObjectRef{}, 0.0);
    EXPECT_EQ(object_warning(b), 0);
    EXPECT_EQ(first_warning(), 0);
    start_from_module_load();
}

TEST(SolverWarnings, TextsShowTheLatestValueWhole) {
    record_warning(16, ObjectRef{}, 12.345);
    EXPECT_EQ(warning_text(16), "WARNING 16: Taper angle error 12.3");
    record_warning(0, ObjectRef{}, 0.0);
    EXPECT_EQ(warning_text(16), "WARNING 16: Taper angle error  0.0");
    record_warning(0, ObjectRef{}, 1e300);
    const std::string big = warning_text(51);
    EXPECT_EQ(big.rfind("WARNING 51: Slider-Crank arm too short 1", 0), 0u);
    EXPECT_EQ(big.size(), std::string("WARNING 51: Slider-Crank arm too short ").size() + 301 + 2);
    EXPECT_EQ(warning_text(6), "WARNING 6: OCCURED");
    EXPECT_EQ(warning_text(9), "WARNING  9: Taper radius too large");
    EXPECT_EQ(warning_text(0), "WARNING  0: No problem, reset");
    EXPECT_EQ(warning_text(-3), "WARNING -3: OCCURED");
    record_warning(0, ObjectRef{}, 0.0);
}

}  // namespace
}  // namespace kv::test
