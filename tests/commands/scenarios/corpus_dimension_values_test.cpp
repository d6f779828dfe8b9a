// The part drawings of the corpus loaded by the module's own load: every
// dimension that was given a value item offers the value it measures in the
// drawing, whatever the later load steps tied to it (within the length
// tolerance: a dimension that another chain of the part drives may differ
// from its drawn value by what the draftsman rounded).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/commands/loaded_part.h"

namespace kv {
namespace {

using CorpusDimensionValues = kvtest::LoadedPartTest;

// The default lower length tolerance: the corpus parts are drawn to it.
constexpr double kDrawnPrecision = 1e-5;

TEST_F(CorpusDimensionValues, EveryItemIsWhatItsDimensionMeasures) {
    for (const char* file : {"qcad_example01_turned_part.dxf", "qcad_flange.dxf", "skydxf_issue42_param_part_r12.dxf",
                             "openscad_example009_fan_dims.dxf"}) {
        SCOPED_TRACE(file);
        const std::string text = kvtest::read_text(std::string(KV_SHARED_DIR) + "/corpus/" + file);
        if (text.empty()) GTEST_SKIP() << "the corpus is not available";
        run_drawing(text, {}, [&] {
            int items = 0;
            for (const std::int32_t index : kvtest::records_of(EntityKind::DIMENSION)) {
                const EntityRecord& r = *entity_record(index);
                if (r.object.serial == 0) continue;
                ++items;
                // The size keeps the sign of the measuring direction; an
                // angle is measured in degrees.
                EXPECT_NEAR(kvtest::value_of(r.object), std::fabs(r.size), kDrawnPrecision)
                    << "record " << index << ", type " << r.dimension.dimension_type;
            }
            EXPECT_GT(items, 3);
        });
    }
}

}  // namespace
}  // namespace kv
