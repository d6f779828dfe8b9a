// The dimension renderer against ezdxf's own render() of the same
// dimensions (drawn by ezdxf_reference.py in the test's folder), and the
// values and degenerate cases the renderer must get right on its own.
#include "host/dimensions/dimension_block.h"
#include "host/dimensions/dimension_text.h"
#include "host/dxf/tag_list.h"
#include "host/geom/vec3.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace host {
namespace {

std::vector<dxf::TagList> of_type(const std::vector<dxf::TagList>& list, std::string_view type) {
    std::vector<dxf::TagList> out;
    for (const auto& t : list) {
        if (dxf::first_value(t, 0) == std::string(type)) out.push_back(t);
    }
    return out;
}

std::vector<dxf::TagList> block_entities(const Database& db, const DbBlock& block) {
    std::vector<dxf::TagList> out;
    for (ObjectId id : block.contents) out.push_back(db.tags(id));
    return out;
}

void expect_near(const Vec3& a, const Vec3& b, const std::string& what) {
    EXPECT_LT((a - b).length(), 1e-6) << what << ": (" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

// A filled arrowhead as a SOLID holds it: the two corners of its base, then
// its tip twice.
struct ArrowSolid {
    Vec3 base_1, base_2, tip;
    Vec3 back() const { return (base_1 + base_2) * 0.5; }
};

ArrowSolid arrow_solid(const dxf::TagList& solid) {
    const Vec3 tip = dxf::point_or(solid, 12);
    expect_near(dxf::point_or(solid, 13), tip, "the tip twice");
    return {dxf::point_or(solid, 10), dxf::point_or(solid, 11), tip};
}

TEST(DimensionBlock, EveryTypeAgreesWithEzdxfRender) {
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-ezdxf missing";
    kvtest::TempDir dir;
    const std::string script = std::string(KV_SOURCE_DIR) + "/tests/host/dimensions/ezdxf_reference.py";
    const auto file = dir / "reference.dxf";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + file.string()).c_str()), 0);
    LoadResult loaded = Database::open(file);
    ASSERT_TRUE(loaded.db) << loaded.error;
    const Database& db = *loaded.db;
    int compared = 0;
    for (ObjectId id : db.entities()) {
        if (db.type(id) != "DIMENSION") continue;
        const dxf::TagList& dim = db.tags(id);
        const std::string name = dxf::first_value(dim, 2).value_or("");
        const DbBlock* block = db.find_block(name);
        ASSERT_NE(block, nullptr) << name;
        const auto theirs = block_entities(db, *block);
        const auto ours = render_dimension(dim, dimension_variables(db, id), false).entities;
        SCOPED_TRACE(name);

        // Lines: the same lines in the same order.
        const auto their_lines = of_type(theirs, "LINE");
        const auto our_lines = of_type(ours, "LINE");
        ASSERT_EQ(their_lines.size(), our_lines.size());
        for (std::size_t i = 0; i < our_lines.size(); ++i) {
            expect_near(dxf::point_or(our_lines[i], 10), dxf::point_or(their_lines[i], 10), "line start");
            expect_near(dxf::point_or(our_lines[i], 11), dxf::point_or(their_lines[i], 11), "line end");
        }
        // Arrowheads: ezdxf inserts its arrow block, the host draws a SOLID
        // with the same tip and direction.
        const auto their_arrows = of_type(theirs, "INSERT");
        const auto our_arrows = of_type(ours, "SOLID");
        ASSERT_EQ(their_arrows.size(), our_arrows.size());
        for (std::size_t i = 0; i < our_arrows.size(); ++i) {
            const ArrowSolid arrow = arrow_solid(our_arrows[i]);
            expect_near(arrow.tip, dxf::point_or(their_arrows[i], 10), "arrow tip");
            const double a = dxf::real_or(their_arrows[i], 50) * M_PI / 180.0;
            const double size = dxf::real_or(their_arrows[i], 41);
            expect_near(arrow.back(), arrow.tip - Vec3{std::cos(a), std::sin(a), 0.0} * size, "arrow back");
            // The base corner on the left of the arrow's direction comes
            // first: the outline runs counter-clockwise.
            const Vec3 along = arrow.tip - arrow.back();
            EXPECT_GT(along.cross(arrow.base_1 - arrow.back()).z, 0.0) << "arrow " << i;
            EXPECT_NEAR(along.dot(arrow.base_1 - arrow.base_2), 0.0, 1e-9) << "base across the arrow " << i;
        }
        // Arcs of angular dimensions: same centre, radius and end angles.
        const auto their_arcs = of_type(theirs, "ARC");
        const auto our_arcs = of_type(ours, "ARC");
        ASSERT_EQ(their_arcs.size(), our_arcs.size());
        for (std::size_t i = 0; i < our_arcs.size(); ++i) {
            expect_near(dxf::point_or(our_arcs[i], 10), dxf::point_or(their_arcs[i], 10), "arc centre");
            EXPECT_NEAR(dxf::real_or(our_arcs[i], 40), dxf::real_or(their_arcs[i], 40), 1e-6);
            for (int code : {50, 51}) {
                const double d =
                    std::remainder(dxf::real_or(our_arcs[i], code) - dxf::real_or(their_arcs[i], code), 360.0);
                EXPECT_NEAR(d, 0.0, 1e-6) << "arc angle " << code;
            }
        }
        // Text: same insertion point and the same characters.
        const auto their_text = of_type(theirs, "MTEXT");
        const auto our_text = of_type(ours, "MTEXT");
        ASSERT_EQ(their_text.size(), 1u);
        ASSERT_EQ(our_text.size(), 1u);
        expect_near(dxf::point_or(our_text[0], 10), dxf::point_or(their_text[0], 10), "text insertion");
        // The host gives the MTEXT its direction (group 11), ezdxf its
        // rotation (group 50); both read the same way.
        const Vec3 our_dir = dxf::point_or(our_text[0], 11);
        const double turn =
            std::remainder(std::atan2(our_dir.y, our_dir.x) * 180.0 / M_PI - dxf::real_or(their_text[0], 50), 360.0);
        EXPECT_NEAR(turn, 0.0, 1e-6) << "text direction";
        // ezdxf 0.18 leaves "<>" inside a longer user text unreplaced.
        const std::string their_string = dxf::first_value(their_text[0], 1).value_or("");
        // The host writes the degree sign as its "%%d" code, ezdxf as the
        // character (one byte in the drawing's code page).
        std::string their_coded = their_string;
        for (const std::string sign : {"\xC2\xB0", "\xB0"}) {
            for (auto at = their_coded.find(sign); at != std::string::npos; at = their_coded.find(sign))
                their_coded.replace(at, sign.size(), "%%d");
        }
        if (their_string.find("<>") == std::string::npos) {
            EXPECT_EQ(dxf::first_value(our_text[0], 1), their_coded);
        }
        // The DEFPOINTS points. For a diameter ezdxf marks the centre where
        // the host marks group 10, the second point on the circle.
        const bool diameter = (dxf::int_or(dim, 70) & 7) == 3;
        const auto their_points = of_type(theirs, "POINT");
        const auto our_points = of_type(ours, "POINT");
        ASSERT_EQ(their_points.size(), our_points.size());
        for (std::size_t i = diameter ? 1 : 0; i < our_points.size(); ++i)
            expect_near(dxf::point_or(our_points[i], 10), dxf::point_or(their_points[i], 10), "defpoint");
        ++compared;
    }
    EXPECT_EQ(compared, 30);
}

dxf::TagList linear(int type, Vec3 base, Vec3 p1, Vec3 p2, double angle = 0.0, std::string text = "") {
    dxf::TagList t{{0, "DIMENSION"}, {8, "0"}, {2, "*D1"}};
    auto put = [&t](int code, const Vec3& p) {
        t.push_back({code, dxf::format_double(p.x)});
        t.push_back({code + 10, dxf::format_double(p.y)});
        t.push_back({code + 20, dxf::format_double(p.z)});
    };
    put(10, base);
    put(11, (p1 + p2) * 0.5);
    t.push_back({70, std::to_string(32 + type)});
    t.push_back({1, std::move(text)});
    put(13, p1);
    put(14, p2);
    t.push_back({50, dxf::format_double(angle)});
    return t;
}

bool all_finite(const std::vector<dxf::TagList>& entities) {
    for (const auto& e : entities) {
        for (const auto& tag : e) {
            if (tag.code >= 10 && tag.code < 60 && tag.value.find_first_of("na") != std::string::npos) return false;
        }
    }
    return true;
}

TEST(DimensionBlock, DegenerateDimensionsGiveOnlyTheirDefpoints) {
    const DimensionVariables v;
    const struct {
        const char* what;
        dxf::TagList dim;
    } cases[] = {
        {"zero length rotated", linear(0, {0, 2, 0}, {1, 1, 0}, {1, 1, 0})},
        {"zero length aligned", linear(1, {0, 2, 0}, {1, 1, 0}, {1, 1, 0})},
        {"measured across its direction", linear(0, {0, 2, 0}, {1, 0, 0}, {1, 5, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DimensionPicture pic = render_dimension(c.dim, v, false);
        EXPECT_FALSE(pic.measurement);
        EXPECT_EQ(pic.entities.size(), of_type(pic.entities, "POINT").size());
        EXPECT_EQ(pic.entities.size(), 3u);
        EXPECT_TRUE(all_finite(pic.entities));
    }
}

TEST(DimensionBlock, ZeroScaleIsScaleOneAndReleaseTwelveGetsText) {
    DimensionVariables zero;
    zero.scale = 0.0;
    const dxf::TagList dim = linear(0, {0, 2, 0}, {0, 0, 0}, {10, 0, 0});
    const DimensionPicture pic = render_dimension(dim, zero, true);
    ASSERT_TRUE(pic.measurement);
    EXPECT_DOUBLE_EQ(*pic.measurement, 10.0);
    EXPECT_TRUE(all_finite(pic.entities));
    EXPECT_TRUE(of_type(pic.entities, "MTEXT").empty());
    const auto text = of_type(pic.entities, "TEXT");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(dxf::first_value(text[0], 1), "10.0000");
    EXPECT_DOUBLE_EQ(dxf::real_or(text[0], 40), 0.18);
    const auto solid = of_type(pic.entities, "SOLID");
    ASSERT_EQ(solid.size(), 2u);
    expect_near(arrow_solid(solid[0]).base_1, {0.18, 1.97, 0.0}, "arrow corner at scale one");
}

TEST(DimensionBlock, NamedArrowBlocksAreInserted) {
    DimensionVariables v;
    v.sah = 1;
    v.blk1 = "DOT";
    v.blk2 = "OPEN";
    const DimensionPicture pic = render_dimension(linear(0, {0, 2, 0}, {0, 0, 0}, {4, 0, 0}), v, false);
    const auto inserts = of_type(pic.entities, "INSERT");
    ASSERT_EQ(inserts.size(), 2u);
    EXPECT_EQ(dxf::first_value(inserts[0], 2), "DOT");
    EXPECT_EQ(dxf::first_value(inserts[1], 2), "OPEN");
    EXPECT_DOUBLE_EQ(dxf::real_or(inserts[0], 50), 180.0);
    EXPECT_TRUE(of_type(pic.entities, "SOLID").empty());
}

TEST(DimensionText, ValueFormattingAndUserText) {
    DimensionVariables v;
    const struct {
        double value;
        double lfac;
        double rnd;
        int dec;
        int zin;
        const char* post;
        const char* want;
    } cases[] = {
        {10.0, 1.0, 0.0, 4, 0, "", "10.0000"}, {10.0, 1.0, 0.0, 4, 8, "", "10"},
        {0.5, 1.0, 0.0, 2, 4, "", ".50"},      {7.3, 2.0, 0.0, 1, 0, "", "14.6"},
        {7.3, 1.0, 0.25, 2, 0, "", "7.25"},    {3.0, 1.0, 0.0, 1, 0, " mm", "3.0 mm"},
        {3.0, 1.0, 0.0, 1, 0, "R<>", "R3.0"},
    };
    for (const auto& c : cases) {
        v.lfac = c.lfac;
        v.rnd = c.rnd;
        v.dec = c.dec;
        v.zin = c.zin;
        v.post = c.post;
        EXPECT_EQ(format_dimension_length(c.value, v), c.want) << c.value << " dec " << c.dec << " zin " << c.zin;
    }
    EXPECT_EQ(dimension_text("", "5.0"), "5.0");
    EXPECT_EQ(dimension_text("<> mm", "5.0"), "5.0 mm");
    EXPECT_EQ(dimension_text(" ", "5.0"), "");
    EXPECT_EQ(dimension_text("fixed", "5.0"), "fixed");
}

TEST(DimensionText, TolerancesLimitsAlternateUnitsAndSeparator) {
    const struct {
        const char* what;
        void (*set)(DimensionVariables&);
        DimensionMeasure measure;
        bool r12;
        const char* want;
    } cases[] = {
        {"symmetric tolerance", [](DimensionVariables& v) { v.tol = 1, v.tp = v.tm = 0.1, v.tdec = 2, v.dec = 1; },
         DimensionMeasure::Length, false, "10.0%%p0.10"},
        {"stacked tolerance",
         [](DimensionVariables& v) { v.tol = 1, v.tp = 0.2, v.tm = 0.0, v.tdec = 1, v.dec = 0, v.tfac = 0.5; },
         DimensionMeasure::Length, false, "10{\\H0.5x;\\S+0.2^0.0;}"},
        {"tolerance in release 12",
         [](DimensionVariables& v) { v.tol = 1, v.tp = 0.2, v.tm = 0.1, v.tdec = 1, v.dec = 0; },
         DimensionMeasure::Length, true, "10+0.2/-0.1"},
        {"limits", [](DimensionVariables& v) { v.lim = 1, v.tp = 0.5, v.tm = 0.25, v.dec = 2; },
         DimensionMeasure::Length, true, "10.50/9.75"},
        {"alternate units", [](DimensionVariables& v) { v.alt = 1, v.altf = 25.4, v.altd = 1, v.dec = 2; },
         DimensionMeasure::Length, false, "10.00 [254.0]"},
        {"alternate suffix", [](DimensionVariables& v) { v.alt = 1, v.altd = 0, v.apost = "[] mm", v.dec = 0; },
         DimensionMeasure::Length, false, "10 [254 mm]"},
        {"radius prefix and comma", [](DimensionVariables& v) { v.dsep = ',', v.dec = 2; }, DimensionMeasure::Radius,
         false, "R10,00"},
        {"diameter prefix", [](DimensionVariables& v) { v.dec = 1; }, DimensionMeasure::Diameter, false, "%%c10.0"},
        {"DIMLUNIT rules over DIMUNIT", [](DimensionVariables& v) { v.unit = 4, v.lunit = 2, v.dec = 1; },
         DimensionMeasure::Length, false, "10.0"},
    };
    for (const auto& c : cases) {
        DimensionVariables v;
        c.set(v);
        EXPECT_EQ(dimension_value(10.0, c.measure, v, c.r12), c.want) << c.what;
    }
    DimensionVariables v;
    v.dec = 1;
    EXPECT_EQ(dimension_value(std::numbers::pi / 2.0, DimensionMeasure::Angle, v, false), "90.0%%d");
}

// Tolerances and limits of an angle are given in its own unit.
TEST(DimensionText, AngleTolerancesAndLimits) {
    const struct {
        const char* what;
        void (*set)(DimensionVariables&);
        bool r12;
        const char* want;
    } cases[] = {
        {"symmetric in degrees", [](DimensionVariables& v) { v.tol = 1, v.tp = v.tm = 0.5, v.tdec = 1; }, false,
         "90.0%%d%%p0.5%%d"},
        {"upper and lower in release 12", [](DimensionVariables& v) { v.tol = 1, v.tp = 1.0, v.tm = 0.5, v.tdec = 1; },
         true, "90.0%%d+1.0%%d/-0.5%%d"},
        {"stacked, lower bound zero", [](DimensionVariables& v) { v.tol = 1, v.tp = 1.0, v.tdec = 0, v.tfac = 0.5; },
         false, "90.0%%d{\\H0.5x;\\S+1%%d^0%%d;}"},
        {"limits in grads", [](DimensionVariables& v) { v.lim = 1, v.aunit = 2, v.tp = v.tm = 10.0, v.dec = 0; }, true,
         "110g/90g"},
        {"tolerance in radians", [](DimensionVariables& v) { v.tol = 1, v.aunit = 3, v.tp = v.tm = 0.01, v.tdec = 2; },
         false, "1.6r%%p0.01r"},
    };
    for (const auto& c : cases) {
        DimensionVariables v;
        v.dec = 1;
        c.set(v);
        EXPECT_EQ(dimension_value(std::numbers::pi / 2.0, DimensionMeasure::Angle, v, c.r12), c.want) << c.what;
    }
}

TEST(DimensionBlock, PlacementVariables) {
    const dxf::TagList dim = linear(0, {0, 2, 0}, {0, 0, 0}, {10, 0, 0});
    // A negative gap boxes the text: four more lines.
    DimensionVariables boxed;
    boxed.tad = 1;
    const std::size_t plain = of_type(render_dimension(dim, boxed, false).entities, "LINE").size();
    boxed.gap = -0.09;
    EXPECT_EQ(of_type(render_dimension(dim, boxed, false).entities, "LINE").size(), plain + 4);
    // DIMJUST 1 moves the text towards the first extension line, DIMTVP
    // lifts centred text by text heights.
    DimensionVariables moved;
    moved.just = 1;
    moved.tvp = 1.0;
    const auto text = of_type(render_dimension(dim, moved, false).entities, "MTEXT");
    ASSERT_EQ(text.size(), 1u);
    const Vec3 at = dxf::point_or(text[0], 10);
    EXPECT_LT(at.x, 5.0);
    EXPECT_NEAR(at.y, 2.0 + 0.18, 1e-9);
    // Inside text of a radius dimension sits half way along the radius.
    DimensionVariables inside;
    inside.tix = 1;
    inside.tad = 1;
    inside.tih = 0;
    dxf::TagList radius{{0, "DIMENSION"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "36"}, {15, "4"}, {25, "0"}, {35, "0"}};
    const auto r_text = of_type(render_dimension(radius, inside, false).entities, "MTEXT");
    ASSERT_EQ(r_text.size(), 1u);
    EXPECT_NEAR(dxf::point_or(r_text[0], 10).x, (4.0 - 0.18) / 2.0, 1e-9);
    EXPECT_EQ(dxf::first_value(r_text[0], 1), "R4.0000");
}

// Lines of a picture lying on the horizontal line y.
int lines_on(const std::vector<dxf::TagList>& entities, double y) {
    int n = 0;
    for (const auto& l : of_type(entities, "LINE"))
        n += std::abs(dxf::point_or(l, 10).y - y) < 1e-9 && std::abs(dxf::point_or(l, 11).y - y) < 1e-9;
    return n;
}

// The fitting variables ezdxf does not draw (DIMTOFL off, DIMSOXD) and the
// others on a dimension too narrow for its text and arrowheads.
TEST(DimensionBlock, NarrowLinearDimensions) {
    const dxf::TagList narrow = linear(0, {0, 2, 0}, {0, 0, 0}, {0.3, 0, 0});
    const struct {
        const char* what;
        void (*set)(DimensionVariables&);
        std::size_t solids;
        int on_line;      // lines on the dimension line: tails and the line between
        bool full_line;   // one of them from one extension line to the other
        bool text_above;  // text above the ends of the extension lines
    } cases[] = {
        {"all outside, no line between", [](DimensionVariables&) {}, 2, 2, false, true},
        {"DIMTOFL draws the line between", [](DimensionVariables& v) { v.tofl = 1; }, 2, 3, true, true},
        {"DIMSOXD without DIMTIX changes nothing", [](DimensionVariables& v) { v.soxd = 1; }, 2, 2, false, true},
        {"DIMTIX and DIMSOXD drop the outside arrowheads",
         [](DimensionVariables& v) { v.tix = 1, v.soxd = 1, v.tad = 1; }, 0, 1, true, false},
        {"DIMTIX keeps the arrowheads outside", [](DimensionVariables& v) { v.tix = 1, v.tad = 1; }, 2, 3, true, false},
        {"ticks stay on the extension lines", [](DimensionVariables& v) { v.tsz = 0.1, v.tofl = 1; }, 0, 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DimensionVariables v;
        c.set(v);
        const DimensionPicture pic = render_dimension(narrow, v, false);
        const auto solids = of_type(pic.entities, "SOLID");
        EXPECT_EQ(solids.size(), c.solids);
        // Outside arrowheads point inwards: their backs lie outside.
        for (const auto& solid : solids) {
            const ArrowSolid arrow = arrow_solid(solid);
            const double tip = arrow.tip.x, back = arrow.back().x;
            EXPECT_TRUE(tip < 0.15 ? back < tip : back > tip) << tip << " " << back;
        }
        EXPECT_EQ(lines_on(pic.entities, 2.0), c.on_line);
        bool full = false;
        for (const auto& l : of_type(pic.entities, "LINE")) {
            full |= std::abs(std::abs(dxf::point_or(l, 11).x - dxf::point_or(l, 10).x) - 0.3) < 1e-9 &&
                    std::abs(dxf::point_or(l, 10).y - 2.0) < 1e-9;
        }
        EXPECT_EQ(full, c.full_line);
        ASSERT_TRUE(pic.text_point);
        EXPECT_NEAR(pic.text_point->x, 0.15, 1e-9);
        const double above = 2.0 + v.exe + v.gap + v.txt / 2.0;
        if (c.text_above)
            EXPECT_NEAR(pic.text_point->y, above, 1e-9);
        else
            EXPECT_LT(pic.text_point->y, above - 1e-3);
    }

    // Horizontal outside text of a vertical dimension clears its line by
    // DIMEXE and DIMGAP whatever its width.
    const dxf::TagList vertical = linear(0, {-2, 0, 0}, {0, 0, 0}, {0, 0.3, 0}, 90.0, "wide text");
    const DimensionVariables v;
    const auto text = of_type(render_dimension(vertical, v, false).entities, "MTEXT");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_NEAR(dxf::point_or(text[0], 11).y, 0.0, 1e-12);
    EXPECT_NEAR(dxf::point_or(text[0], 10).x + 9 * v.txt / 2.0, -2.0 - v.exe - v.gap, 1e-9);
}

// Text centred on an angular dimension's arc breaks it DIMGAP before and
// after the text; text the user placed off the style's line does not.
TEST(DimensionBlock, AngularArcBrokenRoundItsText) {
    dxf::TagList dim{{0, "DIMENSION"}, {10, "6"}, {20, "6"}, {30, "0"}, {70, "5"}, {13, "5"}, {23, "0"},
                     {33, "0"},        {14, "0"}, {24, "5"}, {34, "0"}, {15, "0"}, {25, "0"}, {35, "0"}};
    DimensionVariables v;
    v.tih = 0;
    const auto arcs = of_type(render_dimension(dim, v, false).entities, "ARC");
    ASSERT_EQ(arcs.size(), 2u);
    const double r = std::sqrt(72.0);
    const double half = std::asin((8 * v.txt / 2.0 + v.gap) / r) * 180.0 / std::numbers::pi;  // "90.0000%%d"
    EXPECT_NEAR(dxf::real_or(arcs[0], 51), 45.0 - half, 1e-9);
    EXPECT_NEAR(dxf::real_or(arcs[1], 50), 45.0 + half, 1e-9);

    v.tad = 1;
    dim.push_back({11, "6"});
    dim.push_back({21, "6"});
    dxf::set_first_value(dim, 70, "133");  // the text where the user put it, on the arc
    EXPECT_EQ(of_type(render_dimension(dim, v, false).entities, "ARC").size(), 1u);
}

// A text 1e-300 high on the top of its arc: the search for where the arc
// leaves the text's box stepped by a quarter of the box's height, past
// 1e290 steps; the steps are bounded by a count now, and the arc is still
// broken where the text stands.
TEST(DimensionBlock, AngularArcUnderAVeryThinText) {
    // Half a circle of radius 6 about the origin; the text at its top.
    const dxf::TagList dim{{0, "DIMENSION"}, {10, "0"},  {20, "6"}, {30, "0"}, {70, "5"}, {13, "5"}, {23, "0"},
                           {33, "0"},        {14, "-5"}, {24, "0"}, {34, "0"}, {15, "0"}, {25, "0"}, {35, "0"}};
    DimensionVariables v;
    v.txt = 1e-300;
    const auto arcs = of_type(render_dimension(dim, v, false).entities, "ARC");
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_LT(dxf::real_or(arcs[0], 51), 90.0);
    EXPECT_GT(dxf::real_or(arcs[1], 50), 90.0);
}

TEST(DimensionBlock, DegenerateRadialAngularAndParallelGiveOnlyDefpoints) {
    const DimensionVariables v;
    const struct {
        const char* what;
        dxf::TagList dim;
    } cases[] = {
        {"zero radius", {{0, "DIMENSION"}, {10, "1"}, {20, "1"}, {70, "4"}, {15, "1"}, {25, "1"}}},
        {"zero diameter", {{0, "DIMENSION"}, {10, "1"}, {20, "1"}, {70, "3"}, {15, "1"}, {25, "1"}}},
        {"parallel angular legs",
         {{0, "DIMENSION"},
          {70, "2"},
          {13, "0"},
          {23, "0"},
          {14, "5"},
          {24, "0"},
          {15, "0"},
          {25, "1"},
          {10, "5"},
          {20, "1"},
          {16, "2"},
          {26, "3"}}},
        {"three points at the centre",
         {{0, "DIMENSION"},
          {70, "5"},
          {10, "0"},
          {20, "0"},
          {13, "0"},
          {23, "0"},
          {14, "0"},
          {24, "0"},
          {15, "0"},
          {25, "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DimensionPicture pic = render_dimension(c.dim, v, false);
        EXPECT_FALSE(pic.measurement);
        EXPECT_EQ(pic.entities.size(), of_type(pic.entities, "POINT").size());
        EXPECT_TRUE(all_finite(pic.entities));
    }
}

}  // namespace
}  // namespace host
