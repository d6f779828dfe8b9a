// Dimension values as the host writes them and texts read back, in a host
// session: lengths by the units given or the drawing's default linear units
// (times the scale), angles in degrees by the angular units, and a text that
// does not read keeping the record's value.
#include "dimensions/styles/value_text.h"

#include <string>

#include "dimensions/styles/dimension_defaults.h"
#include "dimensions/styles/dimension_variables.h"
#include "tests/support/foundation/host_session.h"

namespace kv {
namespace {

class ValueText : public kvtest::HostSession {
protected:
    void SetUp() override {
        HostSession::SetUp();
        reset_dimension_variables();
        // The drawing's own units (LUNITS, AUNITS) differ from the dimension
        // units captured as the defaults (DIMUNIT, DIMAUNIT).
        put("LUNITS", 2);
        put("AUNITS", 0);
        put("DIMUNIT", 5);
        put("DIMAUNIT", 2);
        sync_dimension_variables(2);
    }
    void TearDown() override {
        reset_dimension_variables();
        HostSession::TearDown();
    }
    static void put(const char* name, short v) { host::sysvar_put(name, host::VarValue::of_short(v)); }

    static ValueRecord length(double value, std::int32_t decimals) {
        ValueRecord r = make_value_record(value, ValueKind::LINEAR);
        r.decimals = decimals;
        return r;
    }
    static ValueRecord angle(double degrees, std::int32_t decimals) {
        ValueRecord r = make_value_record(degrees, ValueKind::ANGULAR);
        r.decimals = decimals;
        return r;
    }
};

TEST_F(ValueText, ValuesAreWrittenInTheUnitsGivenOrTheDefaults) {
    ASSERT_EQ(default_linear_units(), 5);
    ASSERT_EQ(default_angular_units(), 2);
    struct Case {
        std::int32_t units;
        ValueRecord record;
        double scale;
        const char* text;
    };
    const Case cases[] = {
        {2, length(2.5, 3), 1.0, "2.500"},        {2, length(2.5, 3), 2.0, "5.000"},  // lengths are scaled
        {4, length(14.75, 2), 1.0, "1'-2 3/4\""},                                     // architectural
        {9, length(2.5, 1), 1.0, "2 1/2"},  // not a length format: the default, fractional
        {0, length(2.5, 1), 1.0, "2 1/2"},        {0, angle(45.0, 2), 2.0, "45.00"},  // angles are not scaled
        {9, angle(45.0, 2), 1.0, "50.00g"},                                           // the default, grads
        {1, angle(45.5, 2), 1.0, "45d30'"},       {3, angle(180.0, 4), 1.0, "3.1416r"},
    };
    for (const Case& c : cases) {
        std::string text = "old";
        EXPECT_EQ(value_to_text(c.units, c.record, text, c.scale), RTNORM) << c.text;
        EXPECT_EQ(text, c.text) << "units " << c.units;
    }
}

TEST_F(ValueText, TextsAreReadInTheUnitsGivenOrAFixedDefault) {
    struct Case {
        std::int32_t units;
        ValueRecord record;
        const char* text;
        double value;
    };
    const Case cases[] = {
        {2, length(1.0, 2), "2.75", 2.75},  {4, length(1.0, 2), "1'-2 3/4\"", 14.75},
        {9, length(1.0, 2), "3/4", 0.75},                                    // units outside 1..5 read as decimal
        {2, length(7.5, 2), "abc", 7.5},                                     // does not read: the record's value
        {2, length(7.5, 2), "", 7.5},       {0, angle(1.0, 2), "90", 90.0},  // degrees back
        {2, angle(1.0, 2), "100", 90.0},                                     // grads
        {9, angle(1.0, 2), "45", 45.0},  // units outside 0..4: degrees/minutes/seconds, not the default
        {1, angle(1.0, 2), "45d30'", 45.5}, {0, angle(12.0, 2), "north", 12.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(text_to_value(c.units, c.record, c.text), c.value, 1e-9) << c.text;
}

}  // namespace
}  // namespace kv
