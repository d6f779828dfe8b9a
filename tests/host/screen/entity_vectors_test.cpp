// The drawing as world vectors: coordinates systems, block references,
// bulges, colours by layer and by block, hidden layers.
#include "host/screen/entity_vectors.h"

#include "tiny_dxf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace host {
namespace {

using kvtest::dxf_of;
using kvtest::line_entity;

std::unique_ptr<Database> load(const std::vector<std::string>& entities) {
    auto result = Database::load(dxf_of(entities));
    EXPECT_TRUE(result.db) << result.error;
    return std::move(result.db);
}

void expect_near(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

TEST(EntityVectors, LayersDecideColourAndVisibility) {
    auto db = load({line_entity("RED", 1, 1, 9, 1), line_entity("OFF", 0, 0, 5, 5),
                    "0\nLINE\n8\nRED\n62\n5\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"});
    const WorldPicture pic = draw_drawing(*db, false);
    ASSERT_EQ(pic.vectors.size(), 2u);
    EXPECT_EQ(pic.vectors[0].colour, 1);  // BYLAYER on RED
    expect_near(pic.vectors[0].from, {1, 1, 0}, "from");
    expect_near(pic.vectors[0].to, {9, 1, 0}, "to");
    EXPECT_EQ(pic.vectors[1].colour, 5);                   // its own colour
    EXPECT_TRUE(draw_drawing(*db, true).vectors.empty());  // nothing in paper space
}

TEST(EntityVectors, InsertPlacesBlockScaledRotatedAndColouredByBlock) {
    // SQ's line runs from the base point (2,0) to (3,0); inserted at (10,5),
    // scale 2, turned 90 degrees, colour 3 handed down to the BYBLOCK line.
    auto db = load({"0\nINSERT\n8\n0\n62\n3\n2\nSQ\n10\n10\n20\n5\n30\n0\n41\n2\n42\n2\n43\n1\n50\n90\n"});
    const WorldPicture pic = draw_drawing(*db, false);
    ASSERT_EQ(pic.vectors.size(), 1u);
    expect_near(pic.vectors[0].from, {10, 5, 0}, "base point lands on the insertion point");
    expect_near(pic.vectors[0].to, {10, 7, 0}, "one unit along X becomes two along Y");
    EXPECT_EQ(pic.vectors[0].colour, 3);
}

TEST(EntityVectors, ArcInItsOwnCoordinateSystemAndBulgedPolyline) {
    // An arc with normal -Z: its own X axis is world -X, so a quarter arc
    // from 0 to 90 degrees about (1,0) runs from world (-2,0) to (-1,1).
    auto db = load({"0\nARC\n8\n0\n10\n1\n20\n0\n30\n0\n40\n1\n50\n0\n51\n90\n210\n0\n220\n0\n230\n-1\n",
                    "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n70\n0\n"
                    "0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n42\n1\n"
                    "0\nVERTEX\n8\n0\n10\n2\n20\n0\n30\n0\n"
                    "0\nSEQEND\n8\n0\n"});
    const WorldPicture pic = draw_drawing(*db, false);
    ASSERT_GT(pic.vectors.size(), 4u);
    expect_near(pic.vectors.front().from, {-2, 0, 0}, "arc start");
    // The arc ends where the polyline's chords begin; find the break.
    std::size_t first_poly = 0;
    for (std::size_t i = 1; i < pic.vectors.size(); ++i) {
        if (std::fabs(pic.vectors[i].from.x - pic.vectors[i - 1].to.x) > 1e-9 ||
            std::fabs(pic.vectors[i].from.y - pic.vectors[i - 1].to.y) > 1e-9) {
            first_poly = i;
            break;
        }
    }
    ASSERT_GT(first_poly, 0u);
    expect_near(pic.vectors[first_poly - 1].to, {-1, 1, 0}, "arc end");
    // Bulge 1 from (0,0) to (2,0): a half circle to the right of travel, through (1,-1).
    double lowest = 0;
    for (std::size_t i = first_poly; i < pic.vectors.size(); ++i) lowest = std::min(lowest, pic.vectors[i].to.y);
    EXPECT_NEAR(lowest, -1.0, 1e-9);
    expect_near(pic.vectors.back().to, {2, 0, 0}, "polyline end");
}

TEST(EntityVectors, TextShowsAsItsBoxAndSolidAsAFill) {
    auto db = load(
        {"0\nTEXT\n8\n0\n10\n1\n20\n1\n30\n0\n40\n2\n1\nABC\n50\n0\n",
         "0\nSOLID\n8\nRED\n10\n0\n20\n0\n30\n0\n11\n4\n21\n0\n31\n0\n12\n0\n22\n3\n32\n0\n13\n4\n23\n3\n33\n0\n"});
    const WorldPicture pic = draw_drawing(*db, false);
    ASSERT_EQ(pic.vectors.size(), 4u);
    expect_near(pic.vectors[1].from, {7, 1, 0}, "three characters of height 2 are 6 wide");
    expect_near(pic.vectors[2].from, {7, 3, 0}, "top right");
    ASSERT_EQ(pic.fills.size(), 1u);
    EXPECT_EQ(pic.fills[0].colour, 1);
    expect_near(pic.fills[0].points[2], {4, 3, 0}, "corners in outline order");
}

TEST(EntityVectors, JustifiedTextHangsFromItsAlignmentPoint) {
    // Centred (72 = 1) on (10,0) and middle (73 = 2): four characters of
    // height 1 span 8..12 across and -0.5..0.5 up.
    auto db = load({"0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\nABCD\n72\n1\n11\n10\n21\n0\n31\n0\n73\n2\n"});
    const WorldPicture pic = draw_drawing(*db, false);
    ASSERT_EQ(pic.vectors.size(), 4u);
    expect_near(pic.vectors[0].from, {8, -0.5, 0}, "lower left");
    expect_near(pic.vectors[2].from, {12, 0.5, 0}, "upper right");
}

TEST(EntityVectors, BlockThatInsertsItselfStops) {
    auto result = Database::load(
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nLOOP\n70\n0\n10\n0\n20\n0\n30\n0\n"
        "0\nINSERT\n8\n0\n2\nLOOP\n10\n1\n20\n0\n30\n0\n"
        "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
        "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nLOOP\n10\n0\n20\n0\n30\n0\n"
        "0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(result.db) << result.error;
    const WorldPicture pic = draw_drawing(*result.db, false);
    EXPECT_EQ(pic.vectors.size(), 16u);  // one line per nesting level, then it stops
}

// Blocks L1..Ltop, each a 100 x 100 array of the level below; L0 is one line.
std::string nested_arrays(int top) {
    std::string blocks =
        "0\nSECTION\n2\nBLOCKS\n"
        "0\nBLOCK\n8\n0\n2\nL0\n70\n0\n10\n0\n20\n0\n30\n0\n"
        "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n0\nENDBLK\n8\n0\n";
    for (int level = 1; level <= top; ++level) {
        blocks += "0\nBLOCK\n8\n0\n2\nL" + std::to_string(level) +
                  "\n70\n0\n10\n0\n20\n0\n30\n0\n"
                  "0\nINSERT\n8\n0\n2\nL" +
                  std::to_string(level - 1) +
                  "\n10\n0\n20\n0\n30\n0\n70\n100\n71\n100\n44\n1\n45\n1\n0\nENDBLK\n8\n0\n";
    }
    return blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nL" + std::to_string(top) +
           "\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n";
}

TEST(EntityVectors, ArraysOfBlocksAreDrawnInFullButStayBounded) {
    auto one_level = Database::load(nested_arrays(1));
    ASSERT_TRUE(one_level.db) << one_level.error;
    const WorldPicture grid = draw_drawing(*one_level.db, false);
    ASSERT_EQ(grid.vectors.size(), 10000u);
    expect_near(grid.vectors.back().from, {99, 99, 0}, "last cell of the array");

    // Four levels would be 10^8 lines: the picture stops growing instead.
    auto four_levels = Database::load(nested_arrays(4));
    ASSERT_TRUE(four_levels.db) << four_levels.error;
    EXPECT_LE(draw_drawing(*four_levels.db, false).vectors.size(), 1000000u);
}

// Every real drawing of the shared corpus is shown without a fault, with
// finite coordinates, and shows something when it has model-space lines.
TEST(EntityVectors, CorpusDrawingsAreShown) {
    const std::filesystem::path dir = std::filesystem::path(KV_SHARED_DIR) / "corpus";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".dxf") continue;
        auto result = Database::open(entry.path());
        if (!result.db) continue;  // refusing a damaged file is the reader's business
        bool has_line = false;
        for (ObjectId id : result.db->entities()) {
            if (result.db->type(id) == "LINE" && !result.db->in_paper_space(id) && !result.db->erased(id))
                has_line = true;
        }
        for (bool paper : {false, true}) {
            const WorldPicture pic = draw_drawing(*result.db, paper);
            for (const WorldVector& v : pic.vectors) {
                ASSERT_TRUE(std::isfinite(v.from.x) && std::isfinite(v.from.y) && std::isfinite(v.to.x) &&
                            std::isfinite(v.to.y))
                    << entry.path();
            }
            if (!paper && has_line) {
                EXPECT_FALSE(pic.vectors.empty()) << entry.path();
            }
        }
    }
}

}  // namespace
}  // namespace host
