// Polylines loaded by KVDATABASE: a drawing whose polylines nothing changed
// is saved byte for byte as it was read.
#include <string>
#include <vector>

#include "tests/support/commands/loaded_part.h"
#include "tests/support/drawing/write_fixture.h"
#include "tests/support/dxf_builder.h"

namespace kv::test {
namespace {

using kvtest::Groups;
using kvtest::number;

Groups plate_polyline(bool lightweight) {
    // A plate 50 wide and 30 high whose top is a half circle.
    if (lightweight) {
        return {{0, "LWPOLYLINE"}, {5, "A1"},   {100, "AcDbEntity"}, {8, "0"},     {100, "AcDbPolyline"}, {90, "4"},
                {70, "1"},         {10, "0.0"}, {20, "0.0"},         {10, "50.0"}, {20, "0.0"},           {10, "50.0"},
                {20, "30.0"},      {42, "1.0"}, {10, "0.0"},         {20, "30.0"}};
    }
    Groups g{{0, "POLYLINE"}, {5, "A1"}, {8, "0"}, {66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {70, "1"}};
    const double xs[] = {0, 50, 50, 0}, ys[] = {0, 0, 30, 30}, bulges[] = {0, 0, 1, 0};
    const char* handles[] = {"A2", "A3", "A4", "A5"};
    for (int k = 0; k < 4; ++k)
        g.insert(g.end(), {{0, "VERTEX"},
                           {5, handles[k]},
                           {8, "0"},
                           {10, number(xs[k])},
                           {20, number(ys[k])},
                           {30, "0.0"},
                           {42, number(bulges[k])},
                           {70, "0"}});
    g.insert(g.end(), {{0, "SEQEND"}, {5, "A6"}, {8, "0"}});
    return g;
}

// An R2000 drawing with a handle seed, as every saved drawing has one.
std::string r2000_drawing(const std::vector<Groups>& entities) {
    std::string s;
    kvtest::append_groups(
        s,
        {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$HANDSEED"}, {5, "400"}, {0, "ENDSEC"}});
    kvtest::append_entities_section(s, entities);
    return s;
}

class PolylineKvdatabase : public kvtest::LoadedPartTest {};

// Loaded and left alone, a drawing of polylines (R2000 and R12, closed and
// open, bulges either way) comes back byte for byte.
TEST_F(PolylineKvdatabase, NothingChangedLeavesTheDrawingAsItWas) {
    struct Case {
        const char* what;
        std::string dxf;
    };
    std::vector<Case> cases = {
        {"R2000 plate", r2000_drawing({plate_polyline(true)})},
        {"R12 plate", drawing_with_tables({plate_polyline(false)})},
    };
    const std::string corpus = kvtest::read_text(std::string(KV_SHARED_DIR) + "/corpus/cadquery_MC_12x31_channel.dxf");
    if (!corpus.empty()) cases.push_back({"corpus channel section", corpus});
    for (const Case& c : cases) {
        auto original = host::Database::load(c.dxf);
        ASSERT_TRUE(original.db) << c.what;
        const std::string before = original.db->to_bytes();
        int polycurves = 0;
        run_drawing(c.dxf, {},
                    [&] { polycurves = static_cast<int>(kvtest::records_of(EntityKind::POLYCURVE).size()); });
        EXPECT_EQ(polycurves, 1) << c.what;
        // Handles handed out and taken back by the command's undo move the
        // handle seed only.
        EXPECT_EQ(kvtest::without_handseed(host::current_drawing().to_bytes()), kvtest::without_handseed(before))
            << c.what;
    }
}

}  // namespace
}  // namespace kv::test
