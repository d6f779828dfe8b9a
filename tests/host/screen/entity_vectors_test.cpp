// The drawing as world vectors: coordinates systems, block references,
// bulges, colours by layer and by block, hidden layers.
#include "host/screen/entity_vectors.h"

#include "host/dimensions/dimension_update.h"
#include "host/dxf/tag_list.h"
#include "tiny_dxf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// Arcs and circles drawn one after another each turn through their own
// angles, whatever the arc before them turned through: the same chords
// from another start, another sweep from the same start, a circle again.
TEST(EntityVectors, ArcsOneAfterAnotherEachTurnThroughTheirOwnAngles) {
    struct Case {
        double cx, cy, r, start, end;  // degrees; start == end for a circle
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0},  {0, 0, 2, 0, 90},  {0, 0, 2, 90, 180}, {0, 0, 2, 90, 270},
        {3, 4, 5, 0, 90}, {1, 1, 0.5, 0, 0}, {0, 0, 2, 350, 12},
    };
    std::vector<std::string> entities;
    for (const Case& c : cases) {
        char text[200];
        if (c.start == c.end) {
            std::snprintf(text, sizeof text, "0\nCIRCLE\n8\n0\n10\n%g\n20\n%g\n30\n0\n40\n%g\n", c.cx, c.cy, c.r);
        } else {
            std::snprintf(text, sizeof text, "0\nARC\n8\n0\n10\n%g\n20\n%g\n30\n0\n40\n%g\n50\n%g\n51\n%g\n", c.cx,
                          c.cy, c.r, c.start, c.end);
        }
        entities.emplace_back(text);
    }
    auto db = load(entities);
    std::size_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        WorldPicture pic;
        draw_entity(*db, db->entities().at(index++), pic);
        const double sweep = c.start == c.end ? 360.0 : std::fmod(c.end - c.start + 360.0, 360.0);
        const auto n = static_cast<std::size_t>(std::ceil(sweep / 360.0 * kCircleSegments));
        ASSERT_EQ(pic.vectors.size(), n);
        for (std::size_t i = 0; i <= n; ++i) {
            const double a = (c.start + sweep * static_cast<double>(i) / static_cast<double>(n)) * M_PI / 180.0;
            const Vec3 p = i < n ? pic.vectors[i].from : pic.vectors.back().to;
            expect_near(p, {c.cx + c.r * std::cos(a), c.cy + c.r * std::sin(a), 0}, "a chord's end");
        }
    }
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

// How an entity's groups are read: each coordinate from the first group of
// its code that reads as a number, whatever stands between or around it;
// text groups (the layer) from the first of their code; an MTEXT's own
// groups end at its embedded object's marker (101).
TEST(EntityVectors, GroupsAreReadFromTheFirstOfTheirCode) {
    struct Case {
        const char* what;
        dxf::TagList tags;
        std::size_t vectors;
        Vec3 from;
        int colour;
    };
    const Case cases[] = {
        {"a coordinate that is no number gives way to the next of its code",
         {{0, "LINE"},
          {8, "0"},
          {10, "abc"},
          {10, "1"},
          {20, "2"},
          {20, "9"},
          {30, "3"},
          {11, "5"},
          {21, "2"},
          {31, "0"}},
         1,
         {1, 2, 3},
         7},
        {"coordinates in any order, a missing one is 0",
         {{0, "LINE"}, {8, "0"}, {30, "4"}, {11, "5"}, {20, "7"}, {21, "2"}, {10, "1"}, {31, "0"}},
         1,
         {1, 7, 4},
         7},
        {"the first layer group decides: on RED",
         {{0, "LINE"}, {8, "RED"}, {8, "OFF"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}},
         1,
         {0, 0, 0},
         1},
        {"the first layer group decides: on OFF, not shown",
         {{0, "LINE"}, {8, "OFF"}, {8, "RED"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}},
         0,
         {},
         0},
        {"an MTEXT's position after its embedded object's marker is another's",
         {{0, "MTEXT"}, {8, "RED"}, {40, "1"}, {1, "AB"}, {101, "Embedded Object"}, {10, "50"}, {20, "50"}, {30, "0"}},
         4,
         {0, 0, 0},
         1},
        {"an MTEXT stands on its own position",
         {{0, "MTEXT"},
          {8, "RED"},
          {10, "1"},
          {20, "1"},
          {30, "0"},
          {40, "1"},
          {1, "AB"},
          {101, "Embedded Object"},
          {10, "50"},
          {20, "50"},
          {30, "0"}},
         4,
         {1, 1, 0},
         1},
    };
    for (const Case& c : cases) {
        auto db = load({});
        db->add_entity(c.tags);
        const WorldPicture pic = draw_drawing_afresh(*db, false);
        ASSERT_EQ(pic.vectors.size(), c.vectors) << c.what;
        if (c.vectors == 0) continue;
        expect_near(pic.vectors[0].from, c.from, c.what);
        EXPECT_EQ(pic.vectors[0].colour, c.colour) << c.what;
    }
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

// A picture past the limit keeps the parts drawn whole before the part that
// reaches it and cuts the rest as a whole painting does, before and after
// changes on either side of the cut.
TEST(EntityVectors, KeptPartsOfAPicturePastTheLimitAreCutAsAWholePainting) {
    // Circles of 72 chords: 14,000 of them pass a million vectors.
    std::vector<std::string> entities;
    for (int i = 0; i < 14000; ++i) {
        entities.push_back("0\nCIRCLE\n8\n0\n10\n" + std::to_string(i % 100) + "\n20\n" + std::to_string(i / 100) +
                           "\n30\n0\n40\n0.4\n");
    }
    auto db = load(entities);
    const auto nth_circle = [&db](std::size_t n) { return db->entities().at(n); };
    const auto expect_whole = [&db](const char* after) {
        const WorldPicture kept = draw_drawing(*db, false);
        const WorldPicture whole = draw_drawing_afresh(*db, false);
        ASSERT_EQ(kept.vectors.size(), whole.vectors.size()) << after;
        EXPECT_LE(kept.vectors.size(), 1000000u) << after;
        for (std::size_t i = 0; i < kept.vectors.size(); ++i) {
            if (!(kept.vectors[i].from == whole.vectors[i].from) || !(kept.vectors[i].to == whole.vectors[i].to)) {
                ADD_FAILURE() << after << ": vector " << i << " differs";
                break;
            }
        }
    };
    const auto set_radius = [&db](ObjectId id, const char* radius) {
        dxf::TagList tags = db->tags(id);
        dxf::set_first_value(tags, 40, radius);
        ASSERT_TRUE(db->replace_tags(id, tags));
    };
    expect_whole("the first painting");
    set_radius(nth_circle(10), "0.3");
    set_radius(nth_circle(13800), "0.2");
    expect_whole("circles before and past the cut changed");
    for (std::size_t n = 0; n < 1000; ++n) ASSERT_TRUE(db->set_erased(nth_circle(n), true));
    expect_whole("a thousand circles erased: the cut moves on");
    for (std::size_t n = 0; n < 1000; ++n) ASSERT_TRUE(db->set_erased(nth_circle(n), false));
    expect_whole("the circles back");
}

std::string vertex(double x, double y, double z, int flags, const std::string& more = {}) {
    return "0\nVERTEX\n8\n0\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n30\n" + std::to_string(z) +
           "\n70\n" + std::to_string(flags) + "\n" + more;
}

std::string face(int a, int b, int c, int d) {
    return "0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n70\n128\n71\n" + std::to_string(a) + "\n72\n" + std::to_string(b) +
           "\n73\n" + std::to_string(c) + "\n74\n" + std::to_string(d) + "\n";
}

// The segments of a picture as rounded "x1,y1-x2,y2" texts, sorted.
std::vector<std::string> segments_of(const WorldPicture& pic) {
    std::vector<std::string> out;
    auto p = [](const Vec3& v) { return std::to_string(std::lround(v.x)) + "," + std::to_string(std::lround(v.y)); };
    for (const WorldVector& v : pic.vectors) out.push_back(p(v.from) + "-" + p(v.to));
    std::sort(out.begin(), out.end());
    return out;
}

// A polyface mesh draws the visible edges of its faces (a negative vertex
// number hides the edge that starts there); a polygon mesh its M x N grid,
// closed in N by flag 32; a subdivision mesh its edges, or its faces' sides
// when it lists no edges.
TEST(EntityVectors, MeshesShowTheirEdges) {
    struct Case {
        const char* what;
        std::string entity;
        std::vector<std::string> segments;
    };
    const std::string square = vertex(0, 0, 0, 192) + vertex(4, 0, 0, 192) + vertex(4, 4, 0, 192) +
                               vertex(0, 4, 0, 192) + vertex(8, 0, 0, 192);
    const std::string grid = vertex(0, 0, 0, 64) + vertex(1, 0, 0, 64) + vertex(2, 0, 0, 64) + vertex(0, 1, 0, 64) +
                             vertex(1, 1, 0, 64) + vertex(2, 1, 0, 64);
    const std::string mesh_head =
        "0\nMESH\n8\n0\n100\nAcDbSubDMesh\n71\n2\n72\n0\n91\n0\n92\n4\n"
        "10\n0\n20\n0\n30\n0\n10\n3\n20\n0\n30\n0\n10\n3\n20\n3\n30\n0\n10\n0\n20\n3\n30\n1\n"
        "93\n5\n90\n4\n90\n0\n90\n1\n90\n2\n90\n3\n";
    const Case cases[] = {
        {"polyface",
         "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n70\n64\n71\n5\n72\n2\n" + square + face(1, 2, 3, -4) +
             face(2, 5, 3, 0) + "0\nSEQEND\n8\n0\n",
         {"0,0-4,0", "4,0-4,4", "4,4-0,4", "4,0-8,0", "8,0-4,4", "4,4-4,0"}},
        {"polygon mesh",
         "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n70\n16\n71\n2\n72\n3\n" + grid + "0\nSEQEND\n8\n0\n",
         {"0,0-0,1", "0,0-1,0", "0,1-1,1", "1,0-1,1", "1,0-2,0", "1,1-2,1", "2,0-2,1"}},
        {"polygon mesh closed in N",
         "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n70\n48\n71\n2\n72\n3\n" + grid + "0\nSEQEND\n8\n0\n",
         {"0,0-0,1", "0,0-1,0", "0,1-1,1", "1,0-1,1", "1,0-2,0", "1,1-2,1", "2,0-0,0", "2,0-2,1", "2,1-0,1"}},
        {"subdivision mesh by faces",
         mesh_head + "94\n0\n95\n0\n90\n0\n",
         {"0,0-3,0", "0,3-0,0", "3,0-3,3", "3,3-0,3"}},
        {"subdivision mesh by edges",
         mesh_head + "94\n2\n90\n0\n90\n2\n90\n1\n90\n3\n95\n0\n90\n0\n",
         {"0,0-3,3", "3,0-0,3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = load({c.entity});
        std::vector<std::string> expected = c.segments;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(segments_of(draw_drawing(*db, false)), expected);
    }
}

// A multileader shows its leader line to the point it ends at, the dogleg
// from there, a filled arrowhead at the line's first point and its text as
// an MTEXT's box; its line type 0 hides the lines and the arrowhead.
TEST(EntityVectors, MultileaderShowsLeaderArrowheadAndText) {
    const std::string context =
        "0\nMULTILEADER\n8\n0\n100\nAcDbMLeader\n270\n2\n300\nCONTEXT_DATA{\n40\n1.0\n10\n6\n20\n6\n30\n0\n"
        "41\n1.0\n140\n0.5\n145\n0.1\n290\n1\n304\nAB\n11\n0\n21\n0\n31\n1\n12\n6\n22\n6.5\n32\n0\n"
        "13\n1\n23\n0\n33\n0\n171\n1\n296\n0\n302\nLEADER{\n290\n1\n291\n1\n10\n5\n20\n6\n30\n0\n11\n1\n21\n0\n31\n0\n"
        "40\n1\n304\nLEADER_LINE{\n10\n1\n20\n2\n30\n0\n91\n0\n305\n}\n271\n0\n303\n}\n301\n}\n340\n11\n";
    auto db = load({context + "170\n1\n291\n1\n"});
    const WorldPicture pic = draw_drawing(*db, false);
    std::vector<std::string> got = segments_of(pic);
    // The text box, two wide and one high, hangs from (6, 6.5).
    EXPECT_EQ(got.size(), 6u);
    EXPECT_NE(std::find(got.begin(), got.end(), "1,2-5,6"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "5,6-6,6"), got.end());
    ASSERT_EQ(pic.fills.size(), 1u);
    expect_near(pic.fills[0].points[0], {1, 2, 0}, "the arrowhead's tip");
    const Vec3 back = (pic.fills[0].points[1] + pic.fills[0].points[2]) * 0.5;
    EXPECT_NEAR((back - Vec3{1, 2, 0}).length(), 0.5, 1e-9);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (std::size_t i = 2; i < pic.vectors.size(); ++i)
        for (const Vec3& p : {pic.vectors[i].from, pic.vectors[i].to}) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    EXPECT_NEAR(x0, 6.0, 1e-9);
    EXPECT_NEAR(x1, 8.0, 1e-9);
    EXPECT_NEAR(y0, 5.5, 1e-9);
    EXPECT_NEAR(y1, 6.5, 1e-9);
    auto hidden = load({context + "170\n0\n291\n1\n"});
    const WorldPicture text_only = draw_drawing(*hidden, false);
    EXPECT_EQ(text_only.vectors.size(), 4u);
    EXPECT_TRUE(text_only.fills.empty());
}

// Construction lines and rays stay without end in the picture (the screen
// cuts them to its view) and add nothing to the picture's extents; a block
// turns them with its reference.
TEST(EntityVectors, XlinesAndRaysStayWithoutEnd) {
    auto db = load({"0\nXLINE\n8\nRED\n10\n1\n20\n2\n30\n0\n11\n2\n21\n0\n31\n0\n",
                    "0\nRAY\n8\n0\n10\n3\n20\n4\n30\n0\n11\n0\n21\n1\n31\n0\n", line_entity("0", 0, 0, 1, 1)});
    const WorldPicture pic = draw_drawing(*db, false);
    ASSERT_EQ(pic.rays.size(), 2u);
    EXPECT_TRUE(pic.rays[0].both_ways);
    EXPECT_EQ(pic.rays[0].colour, 1);
    expect_near(pic.rays[0].base, {1, 2, 0}, "xline base");
    expect_near(pic.rays[0].direction, {1, 0, 0}, "xline direction, unit length");
    EXPECT_FALSE(pic.rays[1].both_ways);
    expect_near(pic.rays[1].direction, {0, 1, 0}, "ray direction");
    EXPECT_EQ(pic.vectors.size(), 1u);
}

// The uncommon entities of the corpus: both construction lines and the three
// rays stay without end, each multileader shows its leader, arrowhead and
// text, the polyface mesh its three faces and the subdivision mesh its
// edges.
TEST(EntityVectors, UncommonEntitiesOfTheCorpusAreShown) {
    const auto file = std::filesystem::path(KV_SHARED_DIR) / "corpus" / "ezdxf_uncommon.dxf";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus drawing " << file;
    auto result = Database::open(file);
    ASSERT_TRUE(result.db) << result.error;
    const Database& db = *result.db;
    const WorldPicture all = draw_drawing(db, false);
    EXPECT_EQ(std::count_if(all.rays.begin(), all.rays.end(), [](const WorldRay& r) { return r.both_ways; }), 2);
    EXPECT_EQ(std::count_if(all.rays.begin(), all.rays.end(), [](const WorldRay& r) { return !r.both_ways; }), 3);
    struct Case {
        const char* handle;
        std::size_t vectors;
        std::size_t fills;
    };
    // A leader line, its dogleg and a text box; three faces of four sides;
    // the mesh's edges as listed.
    const Case cases[] = {{"4A5", 6, 1}, {"4A6", 6, 1}, {"4E9", 12, 0}, {"4CB", 108, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        const ObjectId id = db.find_by_handle(c.handle);
        ASSERT_NE(id, 0u);
        WorldPicture pic;
        draw_entity(db, id, pic);
        EXPECT_EQ(pic.vectors.size(), c.vectors);
        EXPECT_EQ(pic.fills.size(), c.fills);
    }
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

// Every field of a picture, numbers to the last bit, in order.
std::string described(const WorldPicture& pic) {
    std::string out;
    char buf[160];
    auto point = [&](const Vec3& p) {
        std::snprintf(buf, sizeof buf, "(%.17g %.17g %.17g)", p.x, p.y, p.z);
        out += buf;
    };
    for (const WorldVector& v : pic.vectors) {
        point(v.from);
        point(v.to);
        out += " c" + std::to_string(v.colour) + (v.highlight ? "h" : "") + (v.text_box ? "b" : "") +
               (v.text_area ? "a" : "") + "\n";
    }
    for (const WorldFill& f : pic.fills) {
        for (const Vec3& p : f.points) point(p);
        out += " fill c" + std::to_string(f.colour) + (f.highlight ? "h" : "") + " rings " +
               std::to_string(f.other_rings.size()) + "\n";
    }
    for (const WorldRay& r : pic.rays) {
        point(r.base);
        point(r.direction);
        out += " ray c" + std::to_string(r.colour) + "\n";
    }
    for (const WorldText& t : pic.texts) {
        for (const std::string& line : t.lines) out += line + "|";
        point(t.origin);
        point(t.x_axis);
        point(t.y_axis);
        out += " text c" + std::to_string(t.colour) + (t.highlight ? "h" : "") + "\n";
    }
    return out;
}

ObjectId nth_of_type(const Database& db, const std::string& type, int n = 0) {
    for (ObjectId id : db.entities())
        if (db.type(id) == type && n-- == 0) return id;
    return 0;
}

// The block the drawing's dimension shows (loading draws one for it).
Container dimension_block(const Database& db) {
    const ObjectId dim = nth_of_type(db, "DIMENSION");
    const DbBlock* block = db.find_block(dxf::first_value(db.tags(dim), 2).value_or(""));
    return block ? Container{ContainerKind::Block, block->begin} : Container{};
}

// Parts of the picture are kept between paintings of a drawing; after each
// kind of change the picture must be what painting every entity gives.
TEST(EntityVectors, KeptPartsGiveThePictureOfAWholePainting) {
    auto db =
        load({line_entity("RED", 1, 1, 9, 1), line_entity("0", 0, 0, 5, 5),
              "0\nCIRCLE\n8\nRED\n10\n3\n20\n3\n30\n0\n40\n2\n", "0\nTEXT\n8\n0\n10\n1\n20\n8\n30\n0\n40\n0.5\n1\nAB\n",
              "0\nINSERT\n8\n0\n62\n3\n2\nSQ\n10\n10\n20\n5\n30\n0\n",
              "0\nDIMENSION\n8\nRED\n2\nDB\n10\n0\n20\n0\n30\n0\n70\n0\n1\n\n"});
    const Container in_block = dimension_block(*db);
    ASSERT_NE(in_block.index, 0u);
    const ObjectId block_line = db->add_entity(
        {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "-1"}, {30, "0"}, {11, "4"}, {21, "-1"}, {31, "0"}}, in_block);
    db->add_entity({{0, "SOLID"},
                    {8, "0"},
                    {10, "0"},
                    {20, "-1"},
                    {30, "0"},
                    {11, "0.5"},
                    {21, "-0.8"},
                    {31, "0"},
                    {12, "0.5"},
                    {22, "-1.2"},
                    {32, "0"}},
                   in_block);
    ObjectId highlighted = 0;
    auto look = [&](ObjectId id) { return EntityLook{false, id == highlighted}; };
    std::string last;
    auto expect_whole = [&](const char* after, bool changed = true) {
        const std::string kept = described(draw_drawing(*db, false, look));
        EXPECT_EQ(kept, described(draw_drawing_afresh(*db, false, look))) << after;
        if (changed) {
            EXPECT_NE(kept, last) << after << ": the change shows";
        }
        last = kept;
    };
    expect_whole("the first painting");
    expect_whole("painting again", false);

    const ObjectId first_line = nth_of_type(*db, "LINE");
    const ObjectSnapshot line_before = db->snapshot(first_line);
    dxf::TagList moved = db->tags(first_line);
    dxf::set_first_value(moved, 11, "20");
    ASSERT_TRUE(db->replace_tags(first_line, moved));
    expect_whole("a line moved");

    dxf::TagList longer = db->tags(block_line);
    dxf::set_first_value(longer, 11, "7");
    ASSERT_TRUE(db->replace_tags(block_line, longer));
    expect_whole("a line of the dimension's block changed");
    db->add_entity({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "0"}, {21, "3"}, {31, "0"}}, in_block);
    expect_whole("a line added to the dimension's block");
    ASSERT_TRUE(db->remove_object(block_line));
    expect_whole("a line removed from the dimension's block");

    const ObjectId red = db->find_record("LAYER", "RED");
    dxf::TagList green = db->tags(red);
    dxf::set_first_value(green, 62, "3");
    ASSERT_TRUE(db->replace_tags(red, green));
    expect_whole("the layer's colour changed");

    const ObjectId circle = nth_of_type(*db, "CIRCLE");
    ASSERT_TRUE(db->set_erased(circle, true));
    expect_whole("the circle erased");
    ASSERT_TRUE(db->set_erased(circle, false));
    expect_whole("the circle back");

    highlighted = nth_of_type(*db, "TEXT");
    expect_whole("the text highlighted");
    highlighted = 0;
    expect_whole("the text plain again");

    db->restore(line_before);
    expect_whole("the line's change undone");
    db->add_entity({{0, "LINE"}, {8, "RED"}, {10, "-3"}, {20, "0"}, {30, "0"}, {11, "-3"}, {21, "9"}, {31, "0"}});
    expect_whole("a line added");
    EXPECT_EQ(described(draw_drawing(*db, true)), described(draw_drawing_afresh(*db, true))) << "paper space";
}

// Each part of a picture as its entity and version.
std::vector<std::pair<ObjectId, std::uint64_t>> part_versions(const Database& db) {
    std::vector<std::pair<ObjectId, std::uint64_t>> out;
    draw_drawing_parts(db, false, {}, [&out](const PicturePart& part) { out.emplace_back(part.id, part.version); });
    return out;
}

// A change of the drawing's settings that reads the same for every part
// (a header variable, a layer, style or block no shown entity names)
// leaves the kept parts standing; one that reads otherwise for some part
// has it painted again, whatever it names: a layer, a text style, the
// block a dimension shows.
TEST(EntityVectors, KeptPartsStandThroughSettingsTheyDoNotRead) {
    auto db = load({line_entity("RED", 1, 1, 9, 1), line_entity("GHOST", 0, 0, 5, 5),
                    "0\nTEXT\n8\n0\n10\n1\n20\n8\n30\n0\n40\n0.5\n1\nAB\n",
                    "0\nDIMENSION\n8\n0\n2\nDB\n10\n0\n20\n0\n30\n0\n70\n0\n1\n\n"});
    // The dimension names a block the drawing does not have yet.
    const ObjectId dimension = nth_of_type(*db, "DIMENSION");
    dxf::TagList later = db->tags(dimension);
    dxf::set_first_value(later, 2, "LATER");
    ASSERT_TRUE(db->replace_tags(dimension, later));
    const auto layer = [](const char* name, const char* colour) {
        return dxf::TagList{{0, "LAYER"}, {2, name}, {70, "0"}, {62, colour}, {6, "CONTINUOUS"}};
    };
    const auto recolour = [&db](const char* name, const char* colour) {
        dxf::TagList tags = db->tags(db->find_record("LAYER", name));
        dxf::set_first_value(tags, 62, colour);
        ASSERT_TRUE(db->replace_tags(db->find_record("LAYER", name), tags));
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool parts_stand;
    };
    const Step steps[] = {
        {"a header variable set",
         [&] {
             db->set_header_var("$LTSCALE", {{40, "2.0"}});
         },
         true},
        {"a layer no entity is on made", [&] { ASSERT_NE(db->add_table_record("LAYER", layer("SPARE", "5")), 0u); },
         true},
        {"that layer recoloured", [&] { recolour("SPARE", "6"); }, true},
        {"the missing layer a line is on made",
         [&] { ASSERT_NE(db->add_table_record("LAYER", layer("GHOST", "4")), 0u); }, false},
        {"the layer a line is on recoloured", [&] { recolour("RED", "2"); }, false},
        {"the text's style made",
         [&] {
             ASSERT_NE(
                 db->add_table_record(
                     "STYLE",
                     {{0, "STYLE"}, {2, "STANDARD"}, {70, "0"}, {40, "0.0"}, {41, "2.0"}, {50, "0.0"}, {3, "txt"}}),
                 0u);
         },
         false},
        {"the block the dimension names made",
         [&] {
             const ObjectId begin = db->add_block(
                 {{0, "BLOCK"}, {8, "0"}, {2, "LATER"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "LATER"}});
             ASSERT_NE(begin, 0u);
             db->add_entity({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "2"}, {30, "0"}, {11, "4"}, {21, "2"}, {31, "0"}},
                            Container{ContainerKind::Block, begin});
         },
         false},
        {"a block nothing shows made",
         [&] {
             ASSERT_NE(
                 db->add_block({{0, "BLOCK"}, {8, "0"}, {2, "UNUSED"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}}),
                 0u);
         },
         true},
    };
    std::string last = described(draw_drawing(*db, false));
    for (const Step& step : steps) {
        const auto before = part_versions(*db);
        step.change();
        const std::string kept = described(draw_drawing(*db, false));
        EXPECT_EQ(kept, described(draw_drawing_afresh(*db, false))) << step.what;
        if (step.parts_stand) {
            EXPECT_EQ(part_versions(*db), before) << step.what;
            EXPECT_EQ(kept, last) << step.what;
        } else {
            EXPECT_NE(kept, last) << step.what << ": the change shows";
        }
        last = kept;
    }
}

// The part of an entity's picture from a painting: its version and where
// its vectors (or else its fills or lines without end) are kept.
struct TakenPart {
    std::uint64_t version = 0;
    const void* kept_at = nullptr;
};

TakenPart part_of(const Database& db, ObjectId id) {
    TakenPart out;
    draw_drawing_parts(db, false, {}, [&](const PicturePart& part) {
        if (part.id != id) return;
        const WorldPicture& p = *part.picture;
        out.version = part.version;
        out.kept_at = !p.vectors.empty() ? static_cast<const void*>(p.vectors.data())
                      : !p.fills.empty() ? static_cast<const void*>(p.fills.data())
                                         : static_cast<const void*>(p.rays.data());
    });
    return out;
}

// An entity changed in its layer or colour alone shows as painted afresh
// in its new colour; one drawn in a single colour keeps its part (a new
// version of it), any other change, or a look that hides it, paints it
// again.
TEST(EntityVectors, KeptPartsTakeANewLayerOrColour) {
    const auto set = [](int code, const char* value) {
        return [code, value](dxf::TagList& tags) {
            if (dxf::has_tag(tags, code))
                dxf::set_first_value(tags, code, value);
            else
                tags.push_back({code, value});
        };
    };
    struct Case {
        const char* what;
        std::string entity;
        std::function<void(dxf::TagList&)> change;
        bool part_kept;
    };
    const Case cases[] = {
        {"a line given a colour", line_entity("0", 1, 1, 9, 1), set(62, "3"), true},
        {"a circle put on another layer", "0\nCIRCLE\n8\n0\n10\n3\n20\n3\n30\n0\n40\n2\n", set(8, "RED"), true},
        {"a text's colour back to its layer's", "0\nTEXT\n8\nRED\n62\n5\n10\n1\n20\n8\n30\n0\n40\n0.5\n1\nAB\n",
         set(62, "256"), true},
        {"a bulged polyline on another layer in a colour",
         "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n1\n10\n0\n20\n0\n42\n0.5\n10\n4\n20\n0\n",
         [&](dxf::TagList& tags) {
             set(8, "RED")(tags);
             set(62, "6")(tags);
         },
         true},
        {"a solid given a colour", "0\nSOLID\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n",
         set(62, "2"), true},
        {"a construction line given a colour", "0\nXLINE\n8\n0\n10\n5\n20\n5\n30\n0\n11\n1\n21\n2\n31\n0\n",
         set(62, "4"), true},
        {"a multiline text given a colour", "0\nMTEXT\n8\n0\n10\n1\n20\n2\n30\n0\n40\n0.5\n71\n1\n1\nAB\n",
         set(62, "1"), true},
        {"a line by block at the top", line_entity("RED", 1, 1, 9, 1), set(62, "0"), true},
        {"a line put on a layer that is off", line_entity("0", 1, 1, 9, 1), set(8, "OFF"), false},
        {"a line given a colour that hides it", line_entity("0", 1, 1, 9, 1), set(62, "-2"), false},
        {"an arc recoloured and turned at once", "0\nARC\n8\n0\n10\n3\n20\n6\n30\n0\n40\n1.5\n50\n10\n51\n200\n",
         [&](dxf::TagList& tags) {
             set(62, "5")(tags);
             set(51, "120")(tags);
         },
         false},
        {"a block reference given a colour", "0\nINSERT\n8\n0\n2\nSQ\n10\n4\n20\n4\n30\n0\n", set(62, "3"), false},
    };
    for (const Case& c : cases) {
        auto db = load({line_entity("RED", 0, 9, 9, 0), c.entity});
        const ObjectId id = db->entities().back();
        const std::string before = described(draw_drawing(*db, false));
        const TakenPart first = part_of(*db, id);
        const ObjectSnapshot as_drawn = db->snapshot(id);
        dxf::TagList tags = db->tags(id);
        c.change(tags);
        ASSERT_TRUE(db->replace_tags(id, tags)) << c.what;
        const TakenPart second = part_of(*db, id);
        const std::string kept = described(draw_drawing(*db, false));
        EXPECT_EQ(kept, described(draw_drawing_afresh(*db, false))) << c.what;
        EXPECT_NE(kept, before) << c.what << ": the change shows";
        EXPECT_EQ(second.kept_at == first.kept_at, c.part_kept) << c.what;
        // Its slide lines are made again.
        if (c.part_kept) {
            EXPECT_NE(second.version, first.version) << c.what;
        }
        // Back as it was, in the colour it had.
        db->restore(as_drawn);
        EXPECT_EQ(described(draw_drawing(*db, false)), before) << c.what << ", put back";
    }
}

// A dimension's block changed while the dimension itself stays as it was
// (as an undo of a redrawn dimension puts back its old block) shows.
TEST(EntityVectors, KeptPartOfADimensionFollowsItsBlockThroughUndo) {
    auto db = load({"0\nDIMENSION\n8\n0\n2\nDB\n10\n0\n20\n0\n30\n0\n70\n0\n1\n\n"});
    const Container in_block = dimension_block(*db);
    ASSERT_NE(in_block.index, 0u);
    const ObjectId part = db->add_entity(
        {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}}, in_block);
    const std::string before = described(draw_drawing(*db, false));
    const ObjectSnapshot was = db->snapshot(part);
    ASSERT_TRUE(db->remove_object(part));
    const ObjectId other = db->add_entity(
        {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "2"}, {21, "0"}, {31, "0"}}, in_block);
    EXPECT_NE(described(draw_drawing(*db, false)), before);
    const ObjectSnapshot gone = [&] {
        ObjectSnapshot s = db->snapshot(other);
        s.live = false;
        return s;
    }();
    db->restore(gone);
    db->restore(was);
    EXPECT_EQ(described(draw_drawing(*db, false)), before);
    EXPECT_EQ(described(draw_drawing(*db, false)), described(draw_drawing_afresh(*db, false)));
}

// An empty drawing with a layer RED and a block SQ (one line) that
// dimensions may take for their arrowheads.
std::unique_ptr<Database> drawing_with_arrow_block(const std::string& version) {
    auto db = Database::create_empty(version);
    db->add_table_record("LAYER", {{0, "LAYER"}, {2, "RED"}, {70, "0"}, {62, "1"}, {6, "CONTINUOUS"}});
    const ObjectId sq =
        db->add_block({{0, "BLOCK"}, {8, "0"}, {2, "SQ"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "SQ"}});
    db->add_entity(
        {{0, "LINE"}, {8, "0"}, {62, "0"}, {10, "-1"}, {20, "0"}, {30, "0"}, {11, "0"}, {21, "0"}, {31, "0"}},
        Container{ContainerKind::Block, sq});
    return db;
}

// A dimension's picture left waiting for its block is painted as the block
// filled with it: drawn over in the same command (only the last picture
// counts), with arrowheads as fills, as references to an arrow block or as
// ticks, with arcs, text in both forms, colours by block and its own, and
// the dimension recoloured while its picture waits. The painting leaves the
// block waiting; the same drawing with its block filled first paints the
// same picture, to the last bit.
TEST(EntityVectors, DimensionPictureLeftWaitingPaintsAsItsFilledBlock) {
    using Groups = dxf::TagList;
    const Groups rotated = {{0, "DIMENSION"}, {8, "RED"}, {10, "0"},  {20, "2"}, {30, "0"}, {11, "5"},
                            {21, "2"},        {31, "0"},  {70, "32"}, {1, ""},   {13, "0"}, {23, "0"},
                            {33, "0"},        {14, "8"},  {24, "0"},  {34, "0"}, {50, "0"}};
    const Groups angular = {{0, "DIMENSION"}, {8, "0"},  {10, "3"}, {20, "3"}, {30, "0"}, {70, "37"},
                            {1, ""},          {13, "5"}, {23, "0"}, {33, "0"}, {14, "0"}, {24, "5"},
                            {34, "0"},        {15, "0"}, {25, "0"}, {35, "0"}};
    const Groups radius = {{0, "DIMENSION"}, {8, "0"}, {62, "5"}, {10, "1"}, {20, "1"}, {30, "0"},
                           {70, "36"},       {1, ""},  {15, "4"}, {25, "5"}, {35, "0"}};
    struct Case {
        const char* what;
        const char* version;
        Groups dimension;
        // The header's dimension variables.
        std::vector<std::pair<std::string, Groups>> header;
        // The point moved between the two pictures drawn in one go.
        int moved_code;
    };
    const Case cases[] = {
        {"a rotated dimension with filled arrowheads", "AC1015", rotated, {}, 14},
        {"the same in a release-12 drawing", "AC1009", rotated, {}, 14},
        {"arrowheads from a block, by block",
         "AC1015",
         rotated,
         {{"$DIMBLK", {{1, "SQ"}}}, {"$DIMCLRD", {{70, "0"}}}, {"$DIMCLRT", {{70, "3"}}}},
         14},
        {"ticks for arrowheads", "AC1015", rotated, {{"$DIMTSZ", {{40, "0.2"}}}}, 14},
        {"an angular dimension", "AC1015", angular, {{"$DIMCLRE", {{70, "4"}}}}, 13},
        {"a radius of its own colour", "AC1015", radius, {}, 15},
    };
    // The drawing with its dimension drawn twice, the second time with the
    // point moved; `filled` puts the picture in its block at once.
    const auto made = [](const Case& c, bool filled) {
        auto db = drawing_with_arrow_block(c.version);
        for (const auto& [name, values] : c.header) db->set_header_var(name, values);
        const ObjectId dim = db->add_entity(c.dimension);
        EXPECT_TRUE(regenerate_dimension(*db, dim));
        Groups moved = db->tags(dim);
        dxf::set_first_value(moved, c.moved_code + 10, "1.5");
        EXPECT_TRUE(db->update_entity(dim, moved));
        EXPECT_TRUE(regenerate_dimension(*db, dim));
        if (filled) db->settle();
        return db;
    };
    const auto waits = [](const Database& db) {
        const ObjectId dim = nth_of_type(db, "DIMENSION");
        const ObjectId begin = db.block_begin_named(dxf::first_value(db.tags(dim), 2).value_or(""));
        return db.waiting_snapshot(begin).contents != nullptr;
    };
    const auto recoloured = [](Database& db) {
        const ObjectId dim = nth_of_type(db, "DIMENSION");
        Groups tags = db.tags(dim);
        if (!dxf::has_tag(tags, 62)) tags.insert(tags.begin() + 2, {62, "0"});
        dxf::set_first_value(tags, 62, "6");
        EXPECT_TRUE(db.update_entity(dim, tags));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto waiting = made(c, false);
        auto filled = made(c, true);
        ASSERT_TRUE(waits(*waiting));
        ASSERT_FALSE(waits(*filled));
        const ObjectId dim = nth_of_type(*waiting, "DIMENSION");
        auto look = [dim](ObjectId id) { return EntityLook{false, id == dim}; };
        const std::string whole = described(draw_drawing_afresh(*filled, false));
        EXPECT_NE(whole.find("\n"), whole.rfind("\n")) << "the picture has more than one part";
        EXPECT_EQ(described(draw_drawing(*waiting, false)), whole);
        EXPECT_EQ(described(draw_drawing(*waiting, false, look)), described(draw_drawing(*filled, false, look)));
        EXPECT_TRUE(waits(*waiting)) << "painting leaves the block waiting";

        recoloured(*waiting);
        recoloured(*filled);
        const std::string shown = described(draw_drawing(*waiting, false));
        EXPECT_NE(shown, whole) << "the new colour shows";
        EXPECT_EQ(shown, described(draw_drawing_afresh(*filled, false)));
        EXPECT_EQ(described(draw_drawing_afresh(*waiting, false)), shown);
        EXPECT_TRUE(waits(*waiting));
        waiting->settle();
        EXPECT_EQ(described(draw_drawing(*waiting, false)), shown) << "and once the block is filled";
    }
}

// A dimension drawn again while its picture waits for its block, in other
// colours (its own, its layer's, those its variables give its lines and
// text) or in another place, paints as it would afresh, every time; so
// does one whose arrowheads are references to a block.
TEST(EntityVectors, DimensionDrawnAgainInOtherColoursPaintsAsAfresh) {
    using Groups = dxf::TagList;
    const Groups rotated = {{0, "DIMENSION"}, {8, "0"},  {10, "0"},  {20, "2"}, {30, "0"}, {11, "5"},
                            {21, "2"},        {31, "0"}, {70, "32"}, {1, ""},   {13, "0"}, {23, "0"},
                            {33, "0"},        {14, "8"}, {24, "0"},  {34, "0"}, {50, "0"}};
    struct Step {
        const char* what;
        std::function<void(Database&, Groups&)> change;
    };
    const auto set = [](int code, const char* value) {
        return [code, value](Database&, Groups& tags) {
            if (dxf::has_tag(tags, code))
                dxf::set_first_value(tags, code, value);
            else
                tags.insert(tags.begin() + 2, {code, value});
        };
    };
    const Step steps[] = {
        {"given a colour", set(62, "5")},
        {"put on another layer in its colour",
         [&](Database& db, Groups& tags) {
             set(8, "RED")(db, tags);
             set(62, "256")(db, tags);
         }},
        {"lines in a colour of their own",
         [](Database& db, Groups&) {
             db.set_header_var("$DIMCLRD", {{70, "3"}});
         }},
        {"text in a colour of its own",
         [](Database& db, Groups&) {
             db.set_header_var("$DIMCLRT", {{70, "4"}});
         }},
        {"given another colour", set(62, "6")},
        {"moved", set(14, "6")},
        {"a colour that hides it", set(62, "-1")},
        {"shown again", set(62, "2")},
        {"arrowheads from a block",
         [](Database& db, Groups&) {
             db.set_header_var("$DIMBLK", {{1, "SQ"}});
         }},
        {"recoloured with them", set(62, "4")},
    };
    auto db = drawing_with_arrow_block("AC1015");
    db->add_entity({{0, "LINE"}, {8, "RED"}, {10, "0"}, {20, "-3"}, {30, "0"}, {11, "9"}, {21, "-3"}, {31, "0"}});
    const ObjectId dim = db->add_entity(rotated);
    ASSERT_TRUE(regenerate_dimension(*db, dim));
    std::string last = described(draw_drawing(*db, false));
    for (const Step& step : steps) {
        Groups tags = db->tags(dim);
        step.change(*db, tags);
        ASSERT_TRUE(db->update_entity(dim, tags)) << step.what;
        ASSERT_TRUE(regenerate_dimension(*db, dim)) << step.what;
        const std::string kept = described(draw_drawing(*db, false));
        EXPECT_EQ(kept, described(draw_drawing_afresh(*db, false))) << step.what;
        EXPECT_NE(kept, last) << step.what << ": the change shows";
        last = kept;
    }
}

}  // namespace
}  // namespace host
