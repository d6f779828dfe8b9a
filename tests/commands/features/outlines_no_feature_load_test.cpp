// Outlines that look like a flange or a belt drive but are none, loaded
// whole by the module's own command (KVDATABASE in the in-process host)
// with the centre-line linetype taken from kvset.dat: pulleys of equal
// radius, crossed tangents, and outlines drawn in the centre-line linetype.
// No feature step takes them and no circle is marked as a feature's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "constraints/driver/dimension_constraints.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/constraints/feature_drawings.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/foundation/module_home.h"

namespace kv {
namespace {

using kvtest::records_of;

std::vector<kvtest::Groups> flange_with(const std::vector<kvtest::Groups>& outline, const kvtest::Flange& f) {
    std::vector<kvtest::Groups> out{kvtest::circle(f.lug_a), kvtest::circle(f.lug_b), kvtest::circle(f.hub)};
    out.insert(out.end(), outline.begin(), outline.end());
    return out;
}

class OutlinesNoFeature : public kvtest::LoadedPartTest {};

TEST_F(OutlinesNoFeature, NoFeatureStepTakesThem) {
    const kvtest::Flange f = kvtest::flange_at(100);
    const kvtest::Circle equal_large{150, 100, 10};
    struct Case {
        const char* what;
        std::vector<kvtest::Groups> entities;
        int centre_lines;  // lines the load reads as centre lines
    };
    const Case cases[] = {
        {"pulleys of equal radius", kvtest::belt_drive(kvtest::kSmallPulley, equal_large), 0},
        {"a belt crossed between the pulleys",
         kvtest::belt_drive(kvtest::kSmallPulley, kvtest::kLargePulley, {.crossed = true}), 0},
        {"belts drawn as centre lines",
         kvtest::belt_drive(kvtest::kSmallPulley, kvtest::kLargePulley, {.belt_linetype = "CENTER"}), 2},
        {"a flange outline of crossed tangents", flange_with(kvtest::flange_outline(f, true), f), 0},
        {"a flange outline drawn as centre lines", flange_with(kvtest::flange_outline(f, false, "CENTER"), f), 4},
    };
    ASSERT_TRUE(kvtest::write_host_file("C:\\KORA\\kvset.dat", "KVSET 1\nCENTER_LINE CENTER\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run_drawing(kvtest::drawing_with_centre_lines(c.entities), {}, [&c] {
            int centre_lines = 0;
            for (const std::int32_t i : records_of(EntityKind::LINE))
                if (entity_linetype_class(i) == 2) ++centre_lines;
            EXPECT_EQ(centre_lines, c.centre_lines) << "the linetype as the settings class it";
            const auto& steps = constraint_step_results();
            EXPECT_EQ(steps[2], 0) << "flanges";
            EXPECT_EQ(steps[3], 0) << "pulleys";
            EXPECT_LE(steps[6], 0) << "fillets";
            std::int32_t cursor = 0;
            ObjectRef cylinder;
            while (next_object_of_type(ModelType::CYLINDER, &cursor, &cylinder) == 1)
                EXPECT_EQ(kvtest::feature_mark_of(cylinder), 0);
        });
    }
}

}  // namespace
}  // namespace kv
