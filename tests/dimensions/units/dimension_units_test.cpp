// The dimension layer's units services, and the foundation's defaults for
// them: a module whose dimension layer is not installed yet must get the
// same answers.
#include "dimensions/units/dimension_units.h"

#include <gtest/gtest.h>

#include "dimensions/styles/dimension_variables.h"
#include "foundation/state.h"
#include "foundation/units/unit_services.h"
#include "foundation/units/units.h"
#include "model/setup/install.h"

namespace kv {
namespace {

class DimensionUnits : public ::testing::Test {
protected:
    void SetUp() override {
        reset_units();
        reset_dimension_units();
    }
    void TearDown() override {
        reset_units();
        reset_dimension_units();
        uninstall_model_services();
        uninstall_foundation_services();
    }
};

TEST_F(DimensionUnits, FixedAnswers) {
    int32_t system = 0;
    double mm = 0;
    get_unit_system(&system, &mm);
    EXPECT_EQ(system, 2);
    EXPECT_EQ(mm, 25.4);
    int32_t p = 0;
    get_display_precision(&p);
    EXPECT_EQ(p, 8);
    EXPECT_EQ(units_state().decimal_precision, 8);
    EXPECT_EQ(current_dimlfac(), 1.0);
}

TEST_F(DimensionUnits, DefaultsAnswerAsTheInstalledServices) {
    struct Answers {
        int32_t system = 0;
        double mm = 0;
        int32_t shown = 0;
        int32_t kept = 0;
        double dimlfac = 0;
    };
    auto ask = [] {
        reset_units();
        Answers a;
        unit_services().unit_system(&a.system, &a.mm);
        unit_services().display_precision(&a.shown);
        a.kept = units_state().decimal_precision;
        a.dimlfac = unit_services().current_dimlfac();
        return a;
    };
    uninstall_foundation_services();
    const Answers absent = ask();
    // The scale factor of the dimension being handled comes from the
    // dimension variables, which answer the captured one while no dimension
    // is handled.
    install_unit_services();
    install_dimension_variable_services();
    const Answers installed = ask();
    EXPECT_EQ(absent.system, installed.system);
    EXPECT_EQ(absent.mm, installed.mm);
    EXPECT_EQ(absent.shown, installed.shown);
    EXPECT_EQ(absent.kept, installed.kept);
    EXPECT_EQ(absent.dimlfac, installed.dimlfac);

    // Once installed, the captured scale factor is what the units code sees.
    set_captured_dimlfac(2.0);
    EXPECT_EQ(unit_services().current_dimlfac(), 2.0);
}

}  // namespace
}  // namespace kv
