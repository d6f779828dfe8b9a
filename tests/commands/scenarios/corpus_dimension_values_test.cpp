// The part drawings of the corpus loaded by the module's own load: every
// dimension that was given a value item offers the value it measures in the
// drawing; the blocks the host draws for a drawing that came without them
// are read as the multiline texts they hold, whatever the later load steps tied to it (within the length
// tolerance: a dimension that another chain of the part drives may differ
// from its drawn value by what the draftsman rounded).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dimensions/styles/dimension_variables.h"
#include "foundation/geometry/vectors.h"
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
                    << "record " << index << ", type " << r.dimension().dimension_type;
            }
            EXPECT_GT(items, 3);
        });
    }
}

// The fan's dimensions came without blocks; the host drew them with
// multiline texts along the (vertical) dimension lines. Each text box lies
// along its line, centred on the dimension's text point, and the text
// placement measured from it is the style's: aligned, not horizontal.
TEST_F(CorpusDimensionValues, HostDrawnBlocksGiveTextBoxesAlongTheirLines) {
    const std::string text = kvtest::read_text(std::string(KV_SHARED_DIR) + "/corpus/openscad_example009_fan_dims.dxf");
    if (text.empty()) GTEST_SKIP() << "the corpus is not available";
    run_drawing(text, {}, [&] {
        int linear = 0;
        for (const std::int32_t index : kvtest::records_of(EntityKind::DIMENSION)) {
            const EntityRecord& r = *entity_record(index);
            if (r.dimension().dimension_type != 0) continue;
            SCOPED_TRACE(index);
            ++linear;
            ASSERT_GE(r.text.text_box_count, 1);
            const TextLineBox& box = r.text.text_boxes[0];
            const Vec3 along = vec_sub(box.corners[1], box.corners[0]);
            EXPECT_NEAR(along.x, 0.0, 1e-9);
            EXPECT_GT(std::fabs(along.y), 1.0);
            const Vec3 middle = vec_scale(vec_add(box.corners[0], box.corners[2]), 0.5);
            EXPECT_NEAR(middle.x, r.dimension().text_point.x, 1e-9);
            EXPECT_NEAR(middle.y, r.dimension().text_point.y, 1e-9);
            const DimensionVariables* v = dimension_variables(index);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->DIMTIH, 0);
        }
        EXPECT_EQ(linear, 3);
    });
}

}  // namespace
}  // namespace kv
