// Value records: building by kind and tolerance mode, editing by mode, and
// the number effective_value reads under each display kind.
#include <gtest/gtest.h>

#include "model/value_records.h"

namespace kv {
namespace {

TEST(ValueRecords, MakeCarriesSignAndClassesByKind) {
    const ValueRecord r = make_value_record(-12.5, ValueKind::LINEAR);
    EXPECT_EQ(r.value, 12.5);
    EXPECT_EQ(r.sign, -1);
    EXPECT_EQ(r.tolerance_mode, TOL_NONE);
    EXPECT_EQ(r.limit_select, 132);
    EXPECT_EQ(r.secondary_value, 12.5);
    EXPECT_EQ(r.coefficient, 0.125);
    EXPECT_EQ(r.display_class, 102);
    EXPECT_EQ(effective_value(r, 141), -12.5);
    EXPECT_EQ(effective_value(r, 149), -12.5);
    const ValueRecord angle = make_value_record(30.0, ValueKind::ANGULAR);
    EXPECT_EQ(angle.display_class, 103);
    EXPECT_EQ(angle.unit_class, 122);
    EXPECT_EQ(angle.coefficient, 1.0);
    EXPECT_EQ(make_value_record(2.0, ValueKind::TAPER).display_class, 101);
}

TEST(ValueRecords, DiametralKindsKeepTheRadiusAsSecondaryValue) {
    const ValueRecord d = make_value_record(20.0, ValueKind::DIAMETRAL);
    EXPECT_EQ(d.secondary_value, 10.0);
    // Selector 149 depends on the kind, not just on the stored field: DIAMETRAL reads the full 20
    // although its secondary value is 10, while DIAMETRAL_SIZE built from the same 20 reads 10.
    EXPECT_EQ(effective_value(d, 149), 20.0);
    EXPECT_EQ(effective_value(make_value_record(20.0, ValueKind::DIAMETRAL_SIZE), 149), 10.0);
}

TEST(ValueRecords, LimitsAreMeasuredFromTheGivenValue) {
    // The stored value moves to the middle of the limits, (10.2 + 9.9) / 2 = 10.05, but the
    // deviations stay relative to the given 10.0, which makes them +0.2 and -0.1. They need a
    // tolerance because 10.2 - 10.0 is not exactly 0.2 in binary.
    const ValueRecord r = build_value_record(0, 10.0, 10.2, 9.9, ValueKind::LINEAR, TOL_LIMITS);
    EXPECT_DOUBLE_EQ(r.value, 10.05);
    EXPECT_NEAR(r.upper_deviation, 0.2, 1e-12);
    EXPECT_NEAR(r.lower_deviation, -0.1, 1e-12);
    EXPECT_EQ(r.limit_select, 131);
    EXPECT_NEAR(effective_value(r, 146), 10.25, 1e-12);
    // The stored value plus the mean of both deviations: 10.05 + (0.2 - 0.1) / 2 = 10.1.
    EXPECT_NEAR(effective_value(r, 143), 10.1, 1e-12) << "middle of the tolerance zone";
    EXPECT_NEAR(effective_value(r, 142), 10.25, 1e-12);
    EXPECT_NEAR(effective_value(r, 144), 9.95, 1e-12);
    EXPECT_EQ(effective_value(r, 150), 0.0);
}

TEST(ValueRecords, DefaultModeReadsTheBareValue) {
    ValueRecord r = default_value_record();
    r.value = 4.0;
    r.secondary_value = 3.0;
    // Nonzero deviations are planted so that a selector which added them would read 4.1 or 3.9
    // instead of 4.0.
    r.upper_deviation = 0.1;
    r.lower_deviation = -0.1;
    for (std::int32_t k : {141, 142, 143, 144, 146, 147}) EXPECT_EQ(effective_value(r, k), 4.0) << k;
    EXPECT_EQ(effective_value(r, 149), 3.0);
}

TEST(ValueRecords, SetValueByModeWritesWhatItReports) {
    struct Case {
        std::int32_t mode;
        double start;
        double wanted;
        std::int32_t changed;
    };
    // The magnitude decides what counts as a change: -5 over 1 stores 5, while -2 over 2 reports 0
    // because the magnitude is already there.
    for (const Case& c : {Case{TOL_DEFAULT, 1.0, -5.0, 1}, Case{TOL_DEFAULT, 5.0, 5.0, 0}, Case{TOL_NONE, 1.0, 2.0, 1},
                          Case{TOL_LIMITS, 2.0, -2.0, 0}, Case{TOL_DEVIATIONS, 2.0, 3.0, 1}}) {
        ValueRecord r = default_value_record();
        r.tolerance_mode = c.mode;
        r.value = c.start;
        // Neither -1 is an expected result, so a call that leaves an output unwritten fails the
        // comparison.
        std::int32_t changed = -1, failed = -1;
        set_value_by_mode(&r, c.wanted, &changed, &failed);
        EXPECT_EQ(changed, c.changed) << c.mode;
        EXPECT_EQ(failed, 0);
        // A reported change is a change made.
        EXPECT_EQ(r.value, c.changed ? std::abs(c.wanted) : c.start) << c.mode;
    }
}

TEST(ValueRecords, ChangeToleranceModeTable) {
    ValueRecord r = default_value_record();
    r.tolerance_mode = TOL_DEVIATIONS;
    r.upper_deviation = 0.3;
    r.lower_deviation = -0.1;
    std::int32_t changed = 0, failed = 1;
    // Going symmetric keeps the width of the zone and centres it: (0.3 + 0.1) / 2 = 0.2 on each
    // side.
    change_tolerance_mode(&r, TOL_SYMMETRIC, &changed, &failed);
    EXPECT_NEAR(r.upper_deviation, 0.2, 1e-12);
    EXPECT_NEAR(r.lower_deviation, -0.2, 1e-12);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(failed, 0);
    // The mode is set directly and changed is cleared, because the 1 from the previous call would
    // hide that leaving TOL_NONE for deviations switches the mode without reporting a change.
    r.tolerance_mode = TOL_NONE;
    changed = 0;
    change_tolerance_mode(&r, TOL_DEVIATIONS, &changed, &failed);
    EXPECT_EQ(r.tolerance_mode, TOL_DEVIATIONS);
    EXPECT_EQ(changed, 0);
    change_tolerance_mode(&r, TOL_DEFAULT, &changed, &failed);
    EXPECT_EQ(r.tolerance_mode, TOL_DEVIATIONS) << "180 keeps a real mode";
    // Dropping the tolerance clears the 0.2 left by the symmetric step, and this does count as a
    // change.
    change_tolerance_mode(&r, TOL_NONE, &changed, &failed);
    EXPECT_EQ(r.upper_deviation, 0.0);
    EXPECT_EQ(changed, 1);
}

TEST(ValueRecords, DeviationSettersBySign) {
    ValueRecord r = default_value_record();
    r.tolerance_mode = TOL_SYMMETRIC;
    std::int32_t changed = 0, failed = 0;
    // In symmetric mode one setter writes both sides: 0.05 gives -0.05 below and +0.05 above,
    // whatever sign the caller passed for the lower one.
    set_lower_deviation(&r, 0.05, &changed, &failed);
    EXPECT_EQ(r.lower_deviation, -0.05);
    EXPECT_EQ(r.upper_deviation, 0.05);
    r.tolerance_mode = TOL_DEVIATIONS;
    set_upper_deviation(&r, -0.2, &changed, &failed);
    EXPECT_EQ(r.upper_deviation, 0.2);
    // Without a tolerance the setter must ignore the request, so the 0.2 from the step before
    // survives.
    r.tolerance_mode = TOL_NONE;
    changed = 0;
    set_upper_deviation(&r, 0.7, &changed, &failed);
    EXPECT_EQ(r.upper_deviation, 0.2);
    EXPECT_EQ(changed, 0);
}

TEST(ValueRecords, KindNames) {
    EXPECT_EQ(value_kind_name(ValueKind::LINEAR_CENTER), "LINEAR_CENTER");
    EXPECT_EQ(value_kind_name(ValueKind::TAPER_ANGLE), "TAPER_ANGLE");
    // A number without a name still yields a printable string, made from the prefix and the number
    // itself.
    EXPECT_EQ(value_kind_name(ValueKind{170}), "name_id_170");
}

}  // namespace
}  // namespace kv
