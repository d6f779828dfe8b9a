// The grid of record boxes: a query names what a walk over every record
// names (each record whose grown box meets the query box, every record no
// box answers for, and the records added after the build), ascending and
// once, for boxes scattered at random, piled in one place, in one row, and
// wider than the grid takes.
#include "constraints/relations/entity_boxes.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "model/entity_table.h"
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {
namespace {

class EntityBoxesTest : public CompletionTest {};

struct Given {
    BoxAnswer answer = BoxAnswer::Skip;
    XYBox box{};
};

// The records of the table, in order, with their answers.
std::vector<Given> layout(int kind, std::mt19937& rng) {
    std::uniform_real_distribution<double> at(0.0, 1000.0), size(0.0, 5.0), pick(0.0, 1.0);
    std::vector<Given> out;
    for (int i = 0; i < 400; ++i) {
        Given g;
        const double u = pick(rng);
        g.answer = u < 0.1 ? BoxAnswer::Skip : (u < 0.13 ? BoxAnswer::Always : BoxAnswer::Boxed);
        double x = at(rng), y = at(rng);
        double w = size(rng), h = size(rng);
        if (kind == 1) x = y = 500.0, w = h = 0.0;  // one pile
        if (kind == 2) y = 7.0, h = 0.0;            // one row
        if (kind == 3 && i % 5 == 0) w = 900.0;     // some across most of the grid
        g.box = XYBox{x, y, x + w, y + h};
        if (i == 17) g.box.lo_x = std::nan("");  // answers for nothing
        out.push_back(g);
    }
    return out;
}

bool meets(const XYBox& a, const XYBox& b) {
    return a.lo_x <= b.hi_x && b.lo_x <= a.hi_x && a.lo_y <= b.hi_y && b.lo_y <= a.hi_y;
}

TEST_F(EntityBoxesTest, AQueryNamesWhatTheWalkOverEveryRecordNames) {
    constexpr double kMargin = 0.5;
    std::mt19937 rng(20261216);
    for (const int kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        reset();
        const std::vector<Given> given = layout(kind, rng);
        const std::int32_t first = entity_count() + 1;
        for (std::size_t k = 0; k < given.size(); ++k)
            add_entity(EntityName{{static_cast<std::int32_t>(7000 + k), 91}});
        const auto given_at = [&](std::int32_t index) -> const Given* {
            const std::int32_t k = index - first;
            return k >= 0 && k < static_cast<std::int32_t>(given.size()) ? &given[static_cast<std::size_t>(k)]
                                                                         : nullptr;
        };
        EntityBoxes boxes;
        boxes.build(
            [&](std::int32_t index, XYBox* box) {
                const Given* g = given_at(index);
                if (g == nullptr) return BoxAnswer::Skip;
                *box = g->box;
                return g->answer;
            },
            kMargin);
        // Records added after the build are named by every query.
        const std::int32_t last = entity_count() + 3;
        std::uniform_real_distribution<double> at(-10.0, 1010.0), size(0.0, 30.0);
        for (int q = 0; q < 200; ++q) {
            const double x = kind == 1 && q % 2 == 0 ? 499.0 : at(rng), y = kind == 2 ? 6.0 : at(rng);
            const XYBox query{x, y, x + size(rng), y + size(rng)};
            std::vector<std::int32_t> walk;
            for (std::int32_t i = 1; i <= last; ++i) {
                const Given* g = given_at(i);
                if (i > boxes.built_count()) {
                    walk.push_back(i);
                } else if (g != nullptr && g->answer == BoxAnswer::Always) {
                    walk.push_back(i);
                } else if (g != nullptr && g->answer == BoxAnswer::Boxed) {
                    const XYBox grown{g->box.lo_x - kMargin, g->box.lo_y - kMargin, g->box.hi_x + kMargin,
                                      g->box.hi_y + kMargin};
                    if (std::isnan(g->box.lo_x) || meets(grown, query)) walk.push_back(i);
                }
            }
            ASSERT_EQ(boxes.meeting(query, last), walk) << "query " << q;
        }
    }
}

}  // namespace
}  // namespace kv::test
