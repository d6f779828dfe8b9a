// The part drawings of the shared corpus completed: every line end stands on
// two planes and every arc on its cylinder; with an angle tolerance too
// small to make nearly parallel lines parallel, the evaluated model gives
// back the drawing as read.
#include "tests/support/drawing/completion_fixture.h"
#include "tests/support/temp_dir.h"

namespace kv::test {
namespace {

class CorpusCompletion : public CompletionTest {};

TEST_F(CorpusCompletion, PartDrawingsStandOnTheirPlanesAndCylinders) {
    struct Case {
        const char* file;
        int lines, arcs;  // checked; the lines of centre marks are gathered into mark records
    };
    const Case cases[] = {
        {"qcad_example01_turned_part.dxf", 51, 1},
        {"qcad_flange.dxf", 146, 60},
        {"skydxf_issue42_param_part_r12.dxf", 10, 13},
        {"openscad_example009_fan_dims.dxf", 24, 36},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(KV_SHARED_DIR) + "/corpus/" + c.file;
        const std::string text = kvtest::read_text(path);
        if (text.empty()) GTEST_SKIP() << "no corpus at " << path;
        for (const double sine : {0.0175, 1e-6}) {
            reset();
            indices_.clear();
            lines_read_.clear();
            arcs_read_.clear();
            angle_sine_ = sine;
            load(text);
            const bool compare = sine < 1e-3;
            EXPECT_EQ(expect_complete(1e-6, c.file, compare), (std::pair{c.lines, c.arcs})) << c.file;
            EXPECT_EQ(warning_count(), 0) << c.file;
        }
    }
}

}  // namespace
}  // namespace kv::test
