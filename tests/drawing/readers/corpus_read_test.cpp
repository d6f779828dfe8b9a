// Every line, arc, circle and ellipse of the part drawings of the shared
// corpus read through the readers: what is kept, refused and deleted, and
// the lines gathered into centre marks.
#include "tests/support/drawing/reader_fixture.h"

namespace kv::test {
namespace {

class CorpusReadTest : public ReaderTest {};

TEST_F(CorpusReadTest, PartDrawingsAreReadWhole) {
    struct Case {
        const char* file;
        int lines, arcs;  // kept
        int marks;        // centre-mark records
        int dropped;      // refused, deleted, or taken into a mark
    };
    const Case cases[] = {
        {"qcad_example01_turned_part.dxf", 51, 1, 0, 0},
        {"qcad_flange.dxf", 146, 60, 5, 2},
        {"skydxf_issue42_param_part_r12.dxf", 10, 13, 0, 0},
        {"openscad_example009_fan_dims.dxf", 24, 36, 1, 1},
    };
    for (const Case& c : cases) {
        reset();
        if (!open_corpus(c.file)) GTEST_SKIP() << "no corpus beside the project";
        const auto indices = read_all(read_by_kind);
        int lines = 0, arcs = 0, marks = 0, dropped = 0;
        for (const std::int32_t i : indices) {
            const EntityRecord& r = record(i);
            if (r.kind == EntityKind::LINE) ++lines;
            if (r.kind == EntityKind::ARC || r.kind == EntityKind::CIRCLE || r.kind == EntityKind::ELLIPSE) ++arcs;
            if (r.kind == EntityKind::CENTRE_MARK) ++marks;
            if (r.kind == EntityKind::EMPTY || r.kind == EntityKind::DELETE) ++dropped;
        }
        EXPECT_EQ(lines, c.lines) << c.file;
        EXPECT_EQ(arcs, c.arcs) << c.file;
        EXPECT_EQ(marks, c.marks) << c.file;
        EXPECT_EQ(arc_count(), c.arcs) << c.file;
        EXPECT_EQ(dropped, c.dropped) << c.file;
    }
}

}  // namespace
}  // namespace kv::test
