// Value constructions: every code rebuilt from a small configuration of
// parents, with the warning of each case that cannot be built, and the
// definers' type checks.
#include <cmath>

#include "foundation/geometry/cylinders.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/point_objects.h"
#include "model/objects/value_items.h"
#include "model/services/plane_chain_services.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

using ValueItems = ObjectTest;

// Makes an item whose saved and current values agree. Tests that need them to differ change the
// current one afterwards.
ObjectRef item(double v, ValueKind kind = ValueKind::LINEAR) {
    return create_value_item(1, make_value_record(v, kind));
}

// The current value moves; the saved one stays as it was made.
void change_value(ObjectRef ref, double v) {
    // The whole record is read back first so that kind, sign and tolerance survive; just the two
    // numbers are replaced.
    ValueRecord r = default_value_record();
    get_dimension_value(&ref, &r);
    r.value = v;
    r.secondary_value = v;
    set_dimension_value(&ref, &r);
}

// The ref is taken by value because the setter wants a pointer to one that is not const. Like
// `change_value`, it leaves the saved position for constructions to compare with.
void move_point(ObjectRef ref, Vec3 p) { set_point(&ref, &p); }

void move_plane(ObjectRef ref, Vec3 p, Vec3 n) {
    const PlaneValue v = make_axis(p, n);
    set_plane(&ref, &v);
}

// An item 5 that follows the change of a parent of the kind from 10 to 14.
ObjectRef difference_after_change(ValueKind kind) {
    // The item is defined while the parent is 10 and sees it grow by 4. A linear parent gives 5 +
    // 4 = 9; a diametral one counts by its radius, so 5 + 2 = 7.
    ObjectRef first = item(10.0, kind);
    ObjectRef x = item(5.0);
    define_value_difference(x, first, item(1.0));
    change_value(first, 14.0);
    return x;
}

// An item of proportion 0.5 whose parent moved from 10.
ObjectRef proportional_after_change(double parent) {
    // The result is the factor times the current parent: 0.5 * 30 = 15. The saved 10 serves for
    // the sign, and a parent that goes to -10 is refused, leaving 0.5.
    ObjectRef v = item(10.0);
    ObjectRef x = item(0.5);
    define_proportional_value(x, v);
    change_value(v, parent);
    return x;
}

// A free item tagged to keep the largest distance of a point from a plane;
// the point starts 5 away and moves to `to`.
ObjectRef growing_distance(Vec3 to) {
    ObjectRef x = item(5.0);
    ObjectRef p = point_at(make_vec(5, 0, 0));
    // Parents are attached to an item that stays undefined, so the tag decides what happens: the
    // larger of the old 5 and the new distance. A point at 3 leaves 5, one at -8 gives 8.
    define(x, CONSTRUCTION_UNDEFINED, {plane_at(O, X), p});
    set_dimension_value_tag(x, 5);
    move_point(p, to);
    return x;
}

// Sets the code by the plain `define`, past the type checks of the single definers, so a row can
// pair a code with parents that do not suit it. Returning the item keeps a row to one expression.
ObjectRef defined(ObjectRef x, std::int32_t code, std::initializer_list<ObjectRef> parents) {
    define(x, code, parents);
    return x;
}

// An item whose saved record carries the tangent variant in its sign.
ObjectRef tangent_of(std::int32_t variant, ObjectRef first, ObjectRef second) {
    // The first item is the base and the second is added or taken away twice: variant 3 gives 10 +
    // 2 * 2 = 14, and -1 gives 10 - 2 * 2 = 6. The minus does not change which variant is meant.
    // The record starts at 1.0, which is therefore what a refused variant must leave behind.
    ObjectRef x = item(0.0);
    ValueRecord r = make_value_record(1.0, ValueKind::LINEAR);
    r.sign = variant;
    set_dimension_value(&x, &r);
    // The variant is written to the saved record as well as the current one, since the saved sign
    // is where it is taken from.
    set_saved_dimension_value(&x, &r);
    define_tangent_value(x, first, second);
    return x;
}

// The first two planes stand `gap` apart, and that distance is what the angle acts on: at 45
// degrees and 10, mark 51 gives 10 * 1 and mark 52 twice that. The starting 1.0 shows through
// where a mark is unknown, while a refused angle gives 0.0.
ObjectRef taper_of(std::int32_t mark, double angle, double gap) {
    ObjectRef x = item(1.0);
    const ObjectRef p1 = plane_at(make_vec(gap, 0, 0), X);
    define_taper_value(mark, x, item(angle, ValueKind::ANGULAR), p1, plane_at(O, X), plane_at(O, Y), plane_at(O, Y));
    return x;
}

// Two sides a and b join P at the origin with Q, and the result is the angle at P. For 3, 4 and PQ
// = 5 half the perimeter s is 6, and the tangent of the half angle is sqrt((3 * 1) / (6 * 2)) =
// 0.5. The divisor s * (s - b) is zero when all sides are zero, and also when b = a + PQ as for 1,
// 3 and 2; both must be refused.
ObjectRef toggle_of(double a, double b, Vec3 q) {
    ObjectRef x = item(0.0, ValueKind::ANGULAR);
    define_toggle_value(x, item(a), item(b), point_at(O), point_at(q), plane_at(O, Y));
    return x;
}

// The crank turns about the origin and the slider stands `slider_height` above the plane y = 0, so
// the angle is the arcsine of height over arm. The slider's x of 3 has no part in it. The arm is
// handed out through the pointer for a caller that wants to refer to it.
ObjectRef slider_crank_of(double arm_length, double slider_height, ObjectRef* arm) {
    ObjectRef x = item(0.0, ValueKind::ANGULAR);
    *arm = item(arm_length);
    define_slider_crank_value(x, point_at(O), point_at(make_vec(3, slider_height, 0)), plane_at(O, Y), *arm);
    return x;
}

// A value outside the named kinds, so it can stand for no check without hiding a real kind.
constexpr ValueKind kAnyKind{-1};

// One row of the table. `value` and `warning` are checked for each row, `kind` unless it is
// `kAnyKind`, and `warning_value` when a warning is expected. A refused construction gives either
// 0.0 or the stored value, depending on the code, so `value` matters in those rows too.
struct ValueCase {
    const char* name;
    ObjectRef (*build)();
    double value;
    ValueKind kind;        // kAnyKind: not checked
    std::int32_t warning;  // the first warning of the pass, 0 for none
    double warning_value;
};

const ValueCase kValueCases[] = {
    {"parallel planes measure their distance",
     [] {
         // The planes x = 12 and x = 0 are 12 apart. The item was made linear, so the kind in the
         // result comes from the measurement.
         return defined(item(0.0), VALUE_MEASURED, {plane_at(make_vec(12, 0, 0), X), plane_at(O, X)});
     },
     12.0, ValueKind::LINEAR_SIZE, 0, 0.0},
    {"crossing planes measure their angle",
     [] {
         return defined(item(0.0), VALUE_MEASURED, {plane_at(O, X), plane_at(O, Y)});
     },
     90.0, ValueKind::ANGULAR_SIZE, 0, 0.0},
    {"a plane measured against itself gives the default record",
     [] {
         // One ref is used for both parents. The result is not the old 5 but a default record,
         // with value 0 and the null kind.
         const ObjectRef p = plane_at(O, X);
         return defined(item(5.0), VALUE_MEASURED, {p, p});
     },
     0.0, ValueKind::NULL_DIM, 0, 0.0},
    {"two circles give the taper angle between them",
     [] {
         // The radii differ by 2 and the centres are 4 apart, so the angle is arcsine(2 / 4) = 30
         // degrees.
         return defined(item(0.0), VALUE_MEASURED, {cylinder_at(O, 5.0), cylinder_at(make_vec(4, 0, 0), 3.0)});
     },
     30.0, ValueKind::ANGULAR_SIZE, 0, 0.0},
    {"a radius difference beyond the centre distance is refused",
     [] {
         // The ratio would be 2 / 1, which has no arcsine. The warning carries the radius
         // difference 2.
         return defined(item(0.0), VALUE_MEASURED, {cylinder_at(O, 5.0), cylinder_at(make_vec(1, 0, 0), 3.0)});
     },
     0.0, ValueKind::ANGULAR_SIZE, WARN_TAPER_RADIUS_FIRST, 2.0},
    {"the same with the smaller circle first",
     [] {
         // The order of the circles chooses the warning, but the difference it reports stays
         // positive.
         return defined(item(0.0), VALUE_MEASURED, {cylinder_at(O, 3.0), cylinder_at(make_vec(1, 0, 0), 5.0)});
     },
     0.0, ValueKind::ANGULAR_SIZE, WARN_TAPER_RADIUS_SECOND, 2.0},
    {"concentric circles have no taper",
     [] {
         // With the centres at distance 0 there is nothing to divide by, and this case has a
         // warning of its own.
         return defined(item(0.0), VALUE_MEASURED, {cylinder_at(O, 5.0), cylinder_at(O, 3.0)});
     },
     0.0, ValueKind::ANGULAR_SIZE, WARN_COAXIAL_TAPER, 0.0},
    {"a point measured from a plane takes the side as its sign",
     [] {
         // The point lies at x = -7, behind the plane. The value is the bare distance 7 and the
         // side goes into the sign of the record.
         return defined(item(1.0), VALUE_POINT_PLANE, {plane_at(O, X), point_at(make_vec(-7, 3, 0))});
     },
     7.0, kAnyKind, 0, 0.0},
    {"a cylinder measured from a plane",
     [] {
         // Measured from the axis at y = 6, not from the surface; the radius 1 does not count.
         return defined(item(1.0), VALUE_SURFACE_DISTANCE, {cylinder_at(make_vec(2, 6, 0), 1.0), plane_at(O, Y)});
     },
     6.0, kAnyKind, 0, 0.0},
    {"tangent variant 3 adds twice the second", [] { return tangent_of(3, item(10.0), item(2.0)); }, 14.0,
     ValueKind::LINEAR, 0, 0.0},
    {"tangent variant 1 takes twice the second away",
     [] { return tangent_of(-1, item(10.0, ValueKind::RADIAL), item(2.0)); }, 6.0, ValueKind::RADIAL, 0, 0.0},
    {"tangent variant 5 with equal circles would be concentric", [] { return tangent_of(5, item(4.0), item(4.0)); },
     1.0, kAnyKind, WARN_CONCENTRIC_TANGENT, 0.0},
    {"tangent variant 8 from a half angle", [] { return tangent_of(8, item(90.0, ValueKind::ANGULAR), item(10.0)); },
     20.0, ValueKind::LINEAR, 0, 0.0},
    {"tangent variant 7 at a zero angle is refused, not divided by zero",
     [] { return tangent_of(7, item(0.0, ValueKind::ANGULAR), item(10.0)); }, 1.0, kAnyKind, WARN_CONCENTRIC_TANGENT,
     0.0},
    {"tangent variant 6 at a zero angle is refused, not divided by zero",
     [] { return tangent_of(-6, item(0.0, ValueKind::ANGULAR), item(10.0)); }, 1.0, kAnyKind, WARN_CONCENTRIC_TANGENT,
     0.0},
    {"tangent variant 7 at 180 degrees is refused, not divided by zero",
     [] { return tangent_of(7, item(180.0, ValueKind::ANGULAR), item(10.0)); }, 1.0, kAnyKind, WARN_CONCENTRIC_TANGENT,
     0.0},
    {"two points measure their distance",
     [] {
         return defined(item(1.0), VALUE_POINT_DISTANCE, {point_at(O), point_at(make_vec(3, 4, 0))});
     },
     5.0, kAnyKind, 0, 0.0},
    {"a distance needs two points",
     [] {
         // A plane in place of the second point is no error to report: the item keeps its 1.0
         // silently.
         return defined(item(1.0), VALUE_POINT_DISTANCE, {point_at(O), plane_at(O, X)});
     },
     1.0, kAnyKind, 0, 0.0},
    {"a free item keeps its value",
     [] {
         ObjectRef x = item(3.5);
         define_free_value(x);
         return x;
     },
     3.5, ValueKind::LINEAR, 0, 0.0},
    {"a taper of mark 51 is the distance times tan(angle)", [] { return taper_of(51, 45.0, 10.0); }, 10.0,
     ValueKind::LINEAR, 0, 0.0},
    {"mark 52 doubles it", [] { return taper_of(52, 45.0, 10.0); }, 20.0, ValueKind::LINEAR, 0, 0.0},
    {"mark 40 divides by tan(angle)", [] { return taper_of(40, 45.0, 10.0); }, 10.0, ValueKind::LINEAR, 0, 0.0},
    {"mark 30 at a zero angle is refused", [] { return taper_of(30, 0.0, 10.0); }, 0.0, ValueKind::LINEAR,
     WARN_TAPER_ANGLE, 32.0},
    {"mark -40 at a right angle is refused", [] { return taper_of(-40, 90.0, 10.0); }, 0.0, ValueKind::LINEAR,
     WARN_TAPER_ANGLE, 4.3},
    {"an unknown mark keeps the saved value", [] { return taper_of(7, 45.0, 10.0); }, 1.0, ValueKind::LINEAR, 0, 0.0},
    {"a toggle gives the angle at P", [] { return toggle_of(3.0, 4.0, make_vec(5, 0, 0)); },
     2.0 * std::atan(0.5) * 57.29577951308232, kAnyKind, 0, 0.0},
    {"toggle sides shorter than PQ are refused", [] { return toggle_of(3.0, 4.0, make_vec(8, 0, 0)); }, 0.0, kAnyKind,
     WARN_TOGGLE_SIZES, 8.0},
    {"a toggle of zero sides is refused, not divided by zero", [] { return toggle_of(0.0, 0.0, O); }, 0.0, kAnyKind,
     WARN_TOGGLE_SUM, 0.0},
    {"a flat toggle with b along PQ is refused, not divided by zero",
     [] { return toggle_of(1.0, 3.0, make_vec(2, 0, 0)); }, 0.0, kAnyKind, WARN_TOGGLE_SIZES, 2.0},
    {"a slider-crank arm gives the crank angle",
     [] {
         ObjectRef arm;
         return slider_crank_of(10.0, 5.0, &arm);
     },
     30.0, kAnyKind, 0, 0.0},
    {"a slider beyond the arm is refused",
     [] {
         ObjectRef arm;
         // A height of 12 on an arm of 10 has no arcsine. The warning carries the arm length.
         return slider_crank_of(10.0, 12.0, &arm);
     },
     0.0, kAnyKind, WARN_SLIDER_CRANK_ARM, 10.0},
    {"a line of two points against a plane",
     [] {
         ObjectRef x = item(0.0, ValueKind::ANGULAR);
         // The line from the origin to (1, 1, 0) rises 45 degrees from the plane y = 0.
         define_two_point_plane_value(x, point_at(O), point_at(make_vec(1, 1, 0)), plane_at(O, Y), plane_at(O, Z));
         return x;
     },
     45.0, kAnyKind, 0, 0.0},
    {"a code of another type keeps the stored record",
     [] {
         // A code that value items do not handle leaves the record alone, even though all three
         // parents are usable.
         return defined(item(4.25), -2008, {plane_at(O, X), plane_at(O, Y), plane_at(O, Z)});
     },
     4.25, ValueKind::LINEAR, 0, 0.0},
};

TEST_F(ValueItems, EachConstructionCodeFromItsParents) {
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.name);
        // Warnings are held in shared state, so each row starts over; otherwise the first warning
        // of an earlier row would be compared here.
        start_from_module_load();
        start_model();
        const ObjectRef x = c.build();
        // Marks the values as not valid after the build, so that the evaluation below runs the
        // construction and does not answer with the stored record.
        set_model_values_valid(1, 0);
        const ValueRecord got = eval_value(x);
        EXPECT_NEAR(c.value, got.value, 1e-9);
        // A division by zero could leave the main value looking right and spoil just the second
        // number, so that one is tested in every row.
        EXPECT_TRUE(std::isfinite(got.secondary_value));
        if (c.kind != kAnyKind) {
            EXPECT_EQ(c.kind, got.dimension_kind);
        }
        EXPECT_EQ(c.warning, first_warning());
        // Without a warning the number in the state means nothing for the row, so it is compared
        // just when one is expected.
        if (c.warning != 0) {
            EXPECT_NEAR(c.warning_value, warning_state().value, 1e-9);
        }
    }
}

// These rows need a difference between saved and current values. A parent is changed after the
// definition, and the result depends on both states, which a table of freshly made parents could
// not show.
TEST_F(ValueItems, ConstructionsFollowTheirParentsSinceTheSavedState) {
    struct Moved {
        const char* name;
        // Builds the item, then moves its parents away from the saved state.
        ObjectRef (*build)();
        double value;
        std::int32_t warning;
    };
    const Moved cases[] = {
        {"a difference follows the change of its first parent",
         [] { return difference_after_change(ValueKind::LINEAR); }, 9.0, 0},
        {"a diametral parent moves the difference by its radius",
         [] { return difference_after_change(ValueKind::DIAMETRAL); }, 7.0, 0},
        {"a combination is the weighted ratio to its saved parts",
         [] {
             ObjectRef v1 = item(10.0);
             ObjectRef v2 = item(2.0);
             ValueRecord r = stored_value_record(v2);
             // The second part weighs half. The result is 1 * (12 - 0.5 * 4) / (10 - 0.5 * 2) = 10
             // / 9: current parts over saved parts, with the second one taken away.
             r.coefficient = 0.5;
             set_dimension_value(&v2, &r);
             // The 4 is prepared in the local record but written after the definition, so the item
             // is defined while the second part is still 2.
             r.value = r.secondary_value = 4.0;
             ObjectRef x = item(1.0);
             // The parents are counted from index 1, so the first entry is an empty filler and a
             // count of 2 goes with three entries.
             const ObjectRef parents[] = {ObjectRef{}, v1, v2};
             define_combined_value(x, 2, parents);
             change_value(v1, 12.0);
             set_dimension_value(&v2, &r);
             return x;
         },
         (12.0 - 2.0) / (10.0 - 1.0), 0},
        {"a combination over a zero saved weight keeps the saved value",
         [] {
             ObjectRef x = item(3.0);
             // The saved part is 0 and would be the divisor of the ratio. The item keeps 3.0, and
             // no warning is raised.
             const ObjectRef parents[] = {ObjectRef{}, item(0.0)};
             define_combined_value(x, 1, parents);
             return x;
         },
         3.0, 0},
        {"a proportional item scales with its parent", [] { return proportional_after_change(30.0); }, 15.0, 0},
        {"a proportional item whose parent changed sign is refused", [] { return proportional_after_change(-10.0); },
         0.5, WARN_PROPORTIONAL},
        {"a taper whose planes crossed is refused",
         [] {
             ObjectRef x = item(1.0);
             ObjectRef p1 = plane_at(make_vec(10, 0, 0), X);
             define_taper_value(51, x, item(45.0, ValueKind::ANGULAR), p1, plane_at(O, X), plane_at(O, Y),
                                plane_at(O, Y));
             // The plane goes from 10 in front of the other to 10 behind it. The distance is the
             // same in size, so it is the change of side against the saved state that is refused.
             move_plane(p1, make_vec(-10, 0, 0), X);
             return x;
         },
         0.0, WARN_TAPER_ANGLE},
        {"a slider that crossed its guide turns the crank's sign",
         [] {
             ObjectRef arm = item(10.0);
             ObjectRef slider = point_at(make_vec(3, 5, 0));
             ObjectRef x = item(0.0, ValueKind::ANGULAR);
             define_slider_crank_value(x, point_at(O), slider, plane_at(O, Y), arm);
             // The height goes from 5 to -5. The value must still be 30, not -30, because the side
             // belongs in the sign, which this row does not look at.
             move_point(slider, make_vec(3, -5, 0));
             return x;
         },
         30.0, 0},
        {"a line that turned past the second plane continues into the next quadrant",
         [] {
             ObjectRef x = item(0.0, ValueKind::ANGULAR);
             ObjectRef p2 = point_at(make_vec(1, 1, 0));
             define_two_point_plane_value(x, point_at(O), p2, plane_at(O, Y), plane_at(O, Z));
             // The direction (-1, 1, 0) makes the same 45 degrees with the plane y = 0 as before.
             // The angle must run on to 135 instead of folding back.
             move_point(p2, make_vec(-1, 1, 0));
             return x;
         },
         135.0, 0},
        {"a growing distance keeps its value while the point comes closer",
         [] { return growing_distance(make_vec(3, 0, 0)); }, 5.0, 0},
        {"and grows when it moves away", [] { return growing_distance(make_vec(-8, 0, 0)); }, 8.0, 0},
    };
    for (const Moved& c : cases) {
        SCOPED_TRACE(c.name);
        start_from_module_load();
        start_model();
        const ObjectRef x = c.build();
        set_model_values_valid(1, 0);
        EXPECT_NEAR(c.value, eval_value(x).value, 1e-9);
        EXPECT_EQ(c.warning, first_warning());
    }
}

TEST_F(ValueItems, HalfValueHalvesTheValueAndItsToleranceOnce) {
    // The display kind is shared state that value records are built and read under, so it is set
    // before the parent is made.
    value_record_state().display_kind = DISPLAY_MODEL;
    const ObjectRef parent =
        create_value_item(1, build_value_record(0, 20.0, 20.2, 19.9, ValueKind::LINEAR, TOL_DEVIATIONS));
    ObjectRef x = item(0.0);
    ASSERT_EQ(define_half_value(x, parent), 1);
    set_model_values_valid(1, 0);
    const ValueRecord got = eval_value(x);
    // The limits 20.2 and 19.9 around 20 are deviations of 0.2 and -0.1. Halved once they are 0.1
    // and -0.05; a second halving would give 0.05 and -0.025.
    EXPECT_NEAR(10.0, got.value, 1e-12);
    EXPECT_NEAR(10.0, got.secondary_value, 1e-12);
    EXPECT_NEAR(0.1, got.upper_deviation, 1e-12);
    EXPECT_NEAR(-0.05, got.lower_deviation, 1e-12);
    EXPECT_EQ(TOL_DEVIATIONS, got.tolerance_mode);
    // Half of an odd last digit needs one more place, as 0.1 becomes 0.05.
    EXPECT_EQ(stored_value_record(parent).decimals + 1, got.decimals);

    // Both diameter kinds give the radius, under either display kind.
    for (std::int32_t display : {DISPLAY_LOAD, DISPLAY_MODEL}) {
        for (ValueKind kind : {ValueKind::DIAMETRAL, ValueKind::DIAMETRAL_SIZE}) {
            SCOPED_TRACE(testing::Message() << "display " << display << " kind " << code_of(kind));
            value_record_state().display_kind = display;
            ObjectRef half = item(0.0);
            // A diameter of 20 must give 10. Turning it into a radius first and then halving that
            // would give 5.
            define_half_value(half, item(20.0, kind));
            set_model_values_valid(1, 0);
            EXPECT_NEAR(10.0, eval_value(half).value, 1e-12);
        }
    }
}

TEST_F(ValueItems, PlaneOffsetsOfACentreScaleToTheRadius) {
    // The centre of a circle stands on two planes offset by VA and VB; the
    // cylinder's radius item sets the length of (VA, VB).
    ObjectRef va = item(3.0), vb = item(4.0), radius = item(10.0);
    // The planes stand at the offsets 3 and 4, and the point where they meet is also the centre of
    // the cylinder made below.
    ObjectRef s1 = plane_at(make_vec(3, 0, 0), X), s2 = plane_at(make_vec(0, 4, 0), Y);
    ObjectRef centre = point_at(make_vec(3, 4, 0));
    define_point_3_surfaces(centre, s1, s2, plane_at(O, Z));
    ObjectRef cylinder = cylinder_at(make_vec(3, 4, 0), 10.0);
    // Static, so that the lambdas below can use them without capturing; they are assigned afresh
    // on each run.
    static ObjectRef plane_a, plane_b, value_a, value_b, radius_item;
    plane_a = s1, plane_b = s2, value_a = va, value_b = vb, radius_item = radius;
    PlaneChainServices& chains = plane_chain_services();
    // Answers yes for the two offset planes alone, so the drawing plane, which is the third
    // surface of the centre, is not taken for an offset.
    chains.cylinder_point_on_plane = [](ObjectRef, ObjectRef plane) {
        return plane.serial == plane_a.serial || plane.serial == plane_b.serial ? 1 : 0;
    };
    chains.plane_dimension_value = [](ObjectRef plane) {
        return plane.serial == plane_a.serial ? value_a : plane.serial == plane_b.serial ? value_b : ObjectRef{};
    };
    chains.cylinder_radius_value = [](ObjectRef) { return radius_item; };
    ObjectRef x = item(0.0);
    // This item has the same parents as the offset but belongs to neither plane, so it is the
    // control: it must measure the plain distance, here 0 because the axis passes through the
    // centre.
    define_surface_distance_value(x, cylinder, centre);
    define(va, VALUE_SURFACE_DISTANCE, {cylinder, centre});
    change_value(radius, 15.0);
    set_model_values_valid(1, 0);
    // The offsets (3, 4) have length 5 and are stretched to the new radius 15: 3 * 15 / 5 = 9 and
    // 4 * 15 / 5 = 12. Scaling by the change of the radius, 15 / 10, would give 4.5 instead.
    EXPECT_NEAR(9.0, eval_value(va).value, 1e-12);
    // The second offset is read from the store without being evaluated: working out one offset
    // must store the other and mark it valid, so the two never disagree.
    EXPECT_NEAR(12.0, stored_value_record(vb).value, 1e-12);
    EXPECT_EQ(1, is_value_valid(vb));
    EXPECT_NEAR(0.0, eval_value(x).value, 1e-12);  // not one of the two: its own value

    // Both offsets saved at zero: there is no direction to scale, the item
    // keeps its value.
    ValueRecord zero = make_value_record(0.0, ValueKind::LINEAR);
    for (ObjectRef v : {va, vb}) {
        set_dimension_value(&v, &zero);
        set_saved_dimension_value(&v, &zero);
    }
    ValueRecord seven = make_value_record(7.0, ValueKind::LINEAR);
    // Just the current value is set to 7. The saved pair stays (0, 0), which has no length to
    // divide by, so the 7 must come back exactly and without a warning.
    set_dimension_value(&va, &seven);
    set_model_values_valid(1, 0);
    const ValueRecord got = eval_value(va);
    EXPECT_NEAR(7.0, got.value, 0.0);
    EXPECT_EQ(0, warning_count());
}

TEST_F(ValueItems, WrongParentTypesDetachOrKeepTheStoredRecord) {
    ObjectRef a = item(2.0);
    // The point stands where the table above has the plane, and the second item lacks one parent.
    define_point_plane_value(a, point_at(O), plane_at(O, X));
    ObjectRef b = item(3.0);
    define_surface_distance_value(b, cylinder_at(O, 1.0), ObjectRef{});
    set_model_values_valid(1, 0);
    EXPECT_NEAR(2.0, eval_value(a).value, 0.0);
    EXPECT_NEAR(3.0, eval_value(b).value, 0.0);
    // Read after the evaluation, so it does not matter whether the item was detached when defined
    // or when evaluated.
    EXPECT_EQ(CONSTRUCTION_UNDEFINED, object_construction(a));
    EXPECT_EQ(CONSTRUCTION_UNDEFINED, object_construction(b));
}

// A distance that follows a radius and names itself as the item its
// difference was taken from is its own member: a cycle of one node. The
// level walks and the cycle test end on it and see no cycle (it stands
// where the same item without itself as member stands), and the item
// follows the radius.
TEST_F(ValueItems, AnItemThatIsItsOwnMemberFollowsItsRadiusWithoutHanging) {
    start_model();
    ObjectRef radius = item(8.0, ValueKind::RADIAL);
    ObjectRef x = item(4.0);
    ObjectRef plain = item(4.0);
    ASSERT_EQ(define_value_difference(x, radius, x), 1);
    // The control item differs just in its last member, so equal levels below show that naming
    // itself changes nothing.
    ASSERT_EQ(define_value_difference(plain, radius, radius), 1);
    for (const bool remembered : {true, false}) {
        SCOPED_TRACE(remembered ? "remembered walk" : "plain walk");
        // Clears what the earlier walk left, so that the second way of computing levels cannot
        // pass on the results of the first.
        reset_level_walks();
        if (remembered)
            compute_object_levels();
        else
            compute_object_levels_literal();
        EXPECT_EQ(is_on_cycle(x), 0);
        EXPECT_EQ(level_state().cycle_count, 0);
        EXPECT_EQ(object_level(x), object_level(plain));
    }
    change_value(radius, 11.0);
    set_model_values_valid(1, 0);
    // The radius grew from 8 to 11 and a radial parent counts in full: 4 + 3 = 7.
    EXPECT_NEAR(eval_value(x).value, 7.0, 1e-9);
    EXPECT_EQ(first_warning(), 0);
}

TEST_F(ValueItems, DefinersCheckTheTypesOfTheirParents) {
    const ObjectRef v = item(1.0), p = point_at(O), pl = plane_at(O, X);
    const ObjectRef x = item(0.0);
    // Each refused call has one parent, or the item itself, of the wrong type. They all use the
    // same x where they can, so a definition that slipped through would show in its construction
    // at the end.
    EXPECT_EQ(0, define_value_difference(x, v, p));
    EXPECT_EQ(0, define_proportional_value(p, v));
    EXPECT_EQ(0, define_free_value(p));
    // A count of 0 has to be turned down before the null array is touched.
    EXPECT_EQ(0, define_combined_value(x, 0, nullptr));
    EXPECT_EQ(0, define_taper_value(51, x, v, pl, pl, pl, p));
    EXPECT_EQ(0, define_toggle_value(p, v, v, p, p, pl));
    EXPECT_EQ(0, define_two_point_plane_value(x, p, pl, pl, pl));
    EXPECT_EQ(0, define_slider_crank_value(x, p, p, pl, p));
    std::int32_t mark = 0;
    // The refused taper above must not have left its mark behind.
    EXPECT_EQ(0, get_feature_mark(x, &mark));
    EXPECT_EQ(CONSTRUCTION_UNDEFINED, object_construction(x));
    // The same call as the refused taper except that the last parent is now a plane, so the type
    // of that parent was the sole reason for the refusal.
    EXPECT_EQ(1, define_taper_value(51, x, v, pl, pl, pl, pl));
    EXPECT_EQ(1, get_feature_mark(x, &mark));
    EXPECT_EQ(51, mark);
}

}  // namespace
}  // namespace kv::test
