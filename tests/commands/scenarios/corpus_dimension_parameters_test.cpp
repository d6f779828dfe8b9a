// The release-12 dimensions of a corpus drawing loaded by the module: the
// variables measured from their blocks are those the blocks were drawn with
// (the drawing's own DIMEXO 0.0625 and DIMEXE 0.18, both extension lines
// shown).
#include <gtest/gtest.h>

#include <cmath>

#include "dimensions/styles/dimension_variables.h"
#include "tests/support/commands/loaded_part.h"

namespace kv {
namespace {

using CorpusDimensionParameters = kvtest::LoadedPartTest;

TEST_F(CorpusDimensionParameters, BlocksGiveTheVariablesTheyWereDrawnWith) {
    const std::string text =
        kvtest::read_text(std::string(KV_SHARED_DIR) + "/corpus/skydxf_issue42_param_part_r12.dxf");
    if (text.empty()) GTEST_SKIP() << "the corpus is not available";
    run_drawing(text, {}, [&] {
        const auto dims = kvtest::records_of(EntityKind::DIMENSION);
        ASSERT_EQ(dims.size(), 13u);
        int measured = 0;
        for (const std::int32_t index : dims) {
            SCOPED_TRACE(index);
            const EntityRecord& r = *entity_record(index);
            const DimensionVariables* v = dimension_variables(index);
            ASSERT_NE(v, nullptr);
            for (const double x : {v->DIMEXO, v->DIMEXE, v->DIMGAP, v->DIMTVP, v->DIMTSZ})
                EXPECT_TRUE(std::isfinite(x));
            // The blocks of two extension lines and one dimension line.
            if (r.dimension().dimension_type != 128 || r.vertices.vertex_count != 3) continue;
            ++measured;
            EXPECT_NEAR(v->DIMEXO, 0.0625, 1e-9);
            EXPECT_NEAR(v->DIMEXE, 0.18, 1e-9);
            EXPECT_EQ(v->DIMSE1, 0);
            EXPECT_EQ(v->DIMSE2, 0);
            EXPECT_EQ(v->DIMSOXD, 1);
        }
        EXPECT_GE(measured, 6);
    });
}

}  // namespace
}  // namespace kv
