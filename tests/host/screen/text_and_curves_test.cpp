// Entities shown as their curves and texts as what they show: splines from
// their control points (rational ones too) or fit points, MTEXT and TEXT
// boxes measured on the shown characters, MTEXT wrapped at its reference
// width and turned by its own groups only, hatch boundaries and solid fills.
#include "host/screen/entity_vectors.h"
#include "host/screen/text_layout.h"

#include "tiny_dxf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace host {
namespace {

using kvtest::dxf_of;

WorldPicture picture_of(const std::string& entity) {
    auto result = Database::load(dxf_of({entity}));
    EXPECT_TRUE(result.db) << result.error;
    if (!result.db) return {};
    return draw_drawing(*result.db, false);
}

struct Extent {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    void add(const Vec3& p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

Extent extent_of(const WorldPicture& pic) {
    Extent e;
    for (const WorldVector& v : pic.vectors) {
        e.add(v.from);
        e.add(v.to);
    }
    return e;
}

TEST(Curves, SplinesAreDrawnAsTheirCurves) {
    // A quadratic over (0,0), (1,2), (2,0) with clamped knots is the
    // parabola y = x (2 - x): its top is at height 1, not at the control
    // point's 2.
    const WorldPicture parabola = picture_of(
        "0\nSPLINE\n8\n0\n70\n8\n71\n2\n72\n6\n73\n3\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
        "10\n0\n20\n0\n30\n0\n10\n1\n20\n2\n30\n0\n10\n2\n20\n0\n30\n0\n");
    ASSERT_GT(parabola.vectors.size(), 8u);
    for (const WorldVector& v : parabola.vectors) EXPECT_NEAR(v.to.y, v.to.x * (2 - v.to.x), 1e-9);
    EXPECT_NEAR(extent_of(parabola).y1, 1.0, 1e-9);
    EXPECT_NEAR(parabola.vectors.front().from.x, 0.0, 1e-12);
    EXPECT_NEAR(parabola.vectors.back().to.x, 2.0, 1e-12);

    // Weights make it rational: this one is a quarter of the unit circle.
    const WorldPicture arc = picture_of(
        "0\nSPLINE\n8\n0\n70\n12\n71\n2\n72\n6\n73\n3\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
        "41\n1\n41\n0.7071067811865476\n41\n1\n"
        "10\n1\n20\n0\n30\n0\n10\n1\n20\n1\n30\n0\n10\n0\n20\n1\n30\n0\n");
    ASSERT_FALSE(arc.vectors.empty());
    for (const WorldVector& v : arc.vectors) EXPECT_NEAR(std::hypot(v.to.x, v.to.y), 1.0, 1e-9);

    // Only fit points: the curve passes through each of them.
    const WorldPicture fitted = picture_of(
        "0\nSPLINE\n8\n0\n70\n8\n71\n3\n74\n3\n11\n0\n21\n0\n31\n0\n11\n5\n21\n3\n31\n0\n11\n10\n21\n0\n31\n0\n");
    ASSERT_EQ(fitted.vectors.size(), 2u);
    EXPECT_NEAR(fitted.vectors[0].to.y, 3.0, 1e-12);
}

TEST(TextLayout, FormatCodesAreReadAndLinesWrapAtTheReferenceWidth) {
    struct Case {
        const char* raw;
        bool mtext;
        const char* shown;
    } cases[] = {
        {"\\A1;%%c70", true,
         "\xC3\xB8"
         "70"},
        {"\xC3\xB8"
         "35\\~H6",
         true,
         "\xC3\xB8"
         "35 H6"},
        {"{\\H2.5x;\\fArial|b1;Bold} text\\Pnext", true, "Bold text\nnext"},
        {"10\\S+0.2^-0.1;", true, "10+0.2"},
        {"a\\\\b\\{c\\}", true, "a\\b{c}"},
        {"%%uUnder%%u 45%%d", false, "Under 45\xC2\xB0"},
        {"\\P is text in a TEXT", false, "\\P is text in a TEXT"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown_text(c.raw, c.mtext), c.shown) << c.raw;

    EXPECT_EQ(character_count("\xC3\xB8"
                              "70"),
              3u);
    EXPECT_EQ(text_lines("ONE TWO THREE", 8).lengths, (std::vector<std::size_t>{7, 5}));
    EXPECT_EQ(text_lines("ONE TWO THREE", 0).lengths, (std::vector<std::size_t>{13}));
    EXPECT_EQ(text_lines("LONGWORD x\nab", 4).lengths, (std::vector<std::size_t>{8, 1, 2}));
}

TEST(TextBoxes, MeasuredOnTheTextAsShown) {
    struct Case {
        const char* what;
        std::string entity;
        double width, height;
    } cases[] = {
        {"dimension text with its codes: three characters",
         "0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2.5\n41\n0\n71\n1\n1\n\\A1;%%c70\n", 7.5, 2.5},
        {"a reference width wraps; it is not the box",
         "0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2.5\n41\n100\n71\n1\n1\n\xC3\xB8"
         "35\\~H6\n",
         15, 2.5},
        {"two wrapped lines, the second 5/3 of the height below the first",
         "0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n41\n8\n71\n1\n1\nONE TWO THREE\n", 7, 1 + 5.0 / 3.0},
        {"TEXT special characters", "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n1\n%%c70\n", 6, 2},
    };
    for (const Case& c : cases) {
        const Extent e = extent_of(picture_of(c.entity));
        EXPECT_NEAR(e.width(), c.width, 1e-9) << c.what;
        EXPECT_NEAR(e.height(), c.height, 1e-9) << c.what;
    }
}

TEST(TextBoxes, MtextHangsFromItsAttachmentAndTurnsByItsOwnGroups) {
    // Middle centre (71 = 5) on (10,10): four characters of height 1.
    const Extent centred = extent_of(picture_of("0\nMTEXT\n8\n0\n10\n10\n20\n10\n30\n0\n40\n1\n71\n5\n1\nABCD\n"));
    EXPECT_NEAR(centred.x0, 8.0, 1e-9);
    EXPECT_NEAR(centred.y0, 9.5, 1e-9);
    // An embedded object repeats the insertion point under group 11; the
    // text still runs along X.
    const WorldPicture embedded = picture_of(
        "0\nMTEXT\n8\n0\n10\n32.976\n20\n49.578\n30\n0\n40\n1\n71\n1\n1\nABCD\n"
        "101\nEmbedded Object\n70\n1\n10\n1\n20\n0\n30\n0\n11\n32.976\n21\n49.578\n31\n0\n");
    ASSERT_EQ(embedded.vectors.size(), 4u);
    EXPECT_NEAR(embedded.vectors[0].to.y, embedded.vectors[0].from.y, 1e-9);
    EXPECT_NEAR(embedded.vectors[0].to.x - embedded.vectors[0].from.x, 4.0, 1e-9);
    // Its own direction (group 11, before any embedded object) turns it.
    const WorldPicture turned =
        picture_of("0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n71\n1\n1\nAB\n11\n0\n21\n1\n31\n0\n");
    ASSERT_EQ(turned.vectors.size(), 4u);
    EXPECT_NEAR(turned.vectors[0].to.y, 2.0, 1e-9);
}

TEST(Hatches, BoundariesAreDrawnAndSolidFillsFilled) {
    // A solid square 0..10 with a square hole 4..6, both polyline paths.
    const std::string square =
        "92\n2\n72\n0\n73\n1\n93\n4\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n97\n0\n";
    const std::string hole =
        "92\n2\n72\n0\n73\n1\n93\n4\n10\n4\n20\n4\n10\n6\n20\n4\n10\n6\n20\n6\n10\n4\n20\n6\n97\n0\n";
    const WorldPicture solid =
        picture_of("0\nHATCH\n8\nRED\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n2\n" +
                   square + hole + "75\n0\n76\n1\n98\n0\n");
    ASSERT_EQ(solid.fills.size(), 1u);
    EXPECT_EQ(solid.fills[0].colour, 1);
    EXPECT_EQ(solid.fills[0].points.size(), 4u);
    ASSERT_EQ(solid.fills[0].other_rings.size(), 1u);
    EXPECT_NEAR(solid.fills[0].other_rings[0][2].x, 6.0, 1e-12);
    EXPECT_TRUE(solid.vectors.empty());

    // A patterned hatch shows its boundary: edges of a line and a half circle.
    const WorldPicture pattern = picture_of(
        "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nANSI31\n70\n0\n71\n0\n91\n1\n92\n1\n93\n2\n"
        "72\n1\n10\n-5\n20\n0\n11\n5\n21\n0\n"
        "72\n2\n10\n0\n20\n0\n40\n5\n50\n0\n51\n180\n73\n1\n97\n0\n75\n0\n76\n1\n52\n45\n41\n1\n77\n0\n78\n0\n98\n0\n");
    EXPECT_TRUE(pattern.fills.empty());
    const Extent e = extent_of(pattern);
    EXPECT_NEAR(e.x0, -5.0, 1e-9);
    EXPECT_NEAR(e.x1, 5.0, 1e-9);
    EXPECT_NEAR(e.y1, 5.0, 1e-9);
    EXPECT_NEAR(e.y0, 0.0, 1e-9);
}

TEST(Hatches, PatternLinesFillTheAreaButNotItsIslands) {
    // Square 0..10 with the hole 4..6; horizontal lines a unit apart from
    // y = 0.5: ten lines, the two through the hole cut in two.
    const std::string paths =
        "91\n2\n92\n2\n72\n0\n73\n1\n93\n4\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n97\n0\n"
        "92\n2\n72\n0\n73\n1\n93\n4\n10\n4\n20\n4\n10\n6\n20\n4\n10\n6\n20\n6\n10\n4\n20\n6\n97\n0\n";
    auto hatch = [&](const std::string& family) {
        return "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nUSER\n70\n0\n71\n0\n" + paths +
               "75\n0\n76\n0\n52\n0\n41\n1\n77\n0\n78\n1\n" + family + "98\n0\n";
    };
    const WorldPicture solid_lines = picture_of(hatch("53\n0\n43\n0\n44\n0.5\n45\n0\n46\n1\n79\n0\n"));
    double length = 0;
    std::size_t strokes = 0;
    for (const WorldVector& v : solid_lines.vectors) {
        if (std::fabs(v.from.y - v.to.y) > 1e-12 || std::fmod(v.from.y, 1.0) != 0.5) continue;  // boundary edges
        length += std::fabs(v.to.x - v.from.x);
        ++strokes;
    }
    EXPECT_EQ(strokes, 12u);
    EXPECT_NEAR(length, 8 * 10 + 2 * 8, 1e-9);

    // Dashes of 1 with gaps of 1 from x = 0: five dashes on each full line.
    const WorldPicture dashed = picture_of(hatch("53\n0\n43\n0\n44\n0.5\n45\n0\n46\n1\n79\n2\n49\n1\n49\n-1\n"));
    std::size_t on_first = 0;
    for (const WorldVector& v : dashed.vectors) {
        if (v.from.y == 0.5 && v.to.y == 0.5) {
            ++on_first;
            EXPECT_NEAR(v.to.x - v.from.x, 1.0, 1e-9);
            EXPECT_NEAR(std::fmod(v.from.x, 2.0), 0.0, 1e-9);
        }
    }
    EXPECT_EQ(on_first, 5u);
}

}  // namespace
}  // namespace host
