// The stroke font: the "10$d" label stroke by stroke, the fallback glyph,
// letters and pairs, centring, the background lines with their cap and the
// frame drawn only for a negative dimension gap.
#include "foundation/graphics/stroke_font.h"

#include <gtest/gtest.h>

#include "tests/support/foundation/overlay_fixture.h"

namespace kv {
namespace {

using namespace kvtest;

constexpr int kInk = 2;  // the text colour of these tests; the background is 0

class StrokeFontTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        // h = 4: the cell is 3 wide, the advance 4.2, a grid step 0.75 across and 1 up.
        set_text_height(4.0);
        set_viewsize(720.0);  // k = 80: a 6-unit box gets 75 · 6 / 80 → 5 lines
        set_draw_colour(-7);
    }
    // The glyph strokes of `text` drawn at p, without its background.
    static Strokes glyphs_of(std::string_view text, Vec3 p = {0, 0, 0}) {
        host::redraw_all();
        draw_text(p, text);
        return strokes_of_colour(strokes_in(2), kInk);
    }
    // A glyph's strokes in the cell whose bottom-left corner is (x, y).
    static Strokes in_cell(double x, double y, std::initializer_list<std::array<double, 4>> grid) {
        Strokes out;
        for (const auto& g : grid) out.push_back({x + 0.75 * g[0], y + g[1], x + 0.75 * g[2], y + g[3], kInk});
        return out;
    }
};

Strokes joined(std::initializer_list<Strokes> parts) {
    Strokes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(StrokeFontTest, TenDegreesTakesThreeCellsOnAFourCellBox) {
    draw_text({0, 0, 0}, "10$d");
    const Strokes all = strokes_in(2);
    // The first cell is centred on the anchor: it starts at (-1.5, -2).
    const double x = -1.5, y = -2.0, a = 4.2;
    const Strokes glyphs = joined({
        in_cell(x, y, {{1, 3, 2, 4}, {2, 4, 2, 0}}),
        in_cell(x + a, y, {{0, 0, 0, 4}, {0, 4, 4, 4}, {4, 4, 4, 0}, {4, 0, 0, 0}, {0, 0, 4, 4}}),
        in_cell(x + 2 * a, y, {{1, 4, 2, 4}, {2, 4, 2, 3}, {2, 3, 1, 3}, {1, 3, 1, 4}}),
    });
    EXPECT_EQ(strokes_of_colour(all, kInk), glyphs);
    // The box is four advances (16.8) long and h high, grown by the gap
    // h/4 = 1 on every side: from x = -2.5 to 16.3, y = -3 to 3, five lines
    // 1.2 apart, drawn first, in the background colour.
    Strokes background;
    for (int j = 0; j < 5; ++j) background.push_back({-2.5, -3 + 1.2 * j, 16.3, -3 + 1.2 * j, 0});
    EXPECT_EQ(Strokes(all.begin(), all.begin() + 5), background);
    EXPECT_EQ(all.size(), background.size() + glyphs.size());  // no frame for a positive gap
    EXPECT_EQ(temp_graphics().draw_colour, kInk);
}

TEST_F(StrokeFontTest, BytesWithoutAGlyphDrawTheFallback) {
    const Strokes fallback = in_cell(-1.5, -2, {{0, 0, 4, 0}});
    for (const char* text : {"#", "!", "?", "_", "{", "}", "~", "\x01", "\xc8", "@", "="}) {
        EXPECT_EQ(glyphs_of(text), fallback) << static_cast<int>(static_cast<unsigned char>(text[0]));
    }
    EXPECT_NE(glyphs_of("|"), fallback);
    EXPECT_TRUE(glyphs_of(" ").empty());
}

TEST_F(StrokeFontTest, SmallLettersAreCapitalsExceptD) {
    EXPECT_EQ(glyphs_of("a"), glyphs_of("A"));
    EXPECT_EQ(glyphs_of("z"), glyphs_of("Z"));
    EXPECT_EQ(glyphs_of("d"), glyphs_of("$d"));
    EXPECT_NE(glyphs_of("d"), glyphs_of("D"));
    EXPECT_EQ(glyphs_of("D").size(), 6u);
}

TEST_F(StrokeFontTest, DollarPairsTakeOneCell) {
    // $c is the diameter sign: a ring of eight strokes and its diagonal.
    EXPECT_EQ(glyphs_of("$c").size(), 9u);
    EXPECT_TRUE(glyphs_of("$C").empty());
    EXPECT_TRUE(glyphs_of("$D").empty());
    // A pair that draws nothing still uses its cell; a last dollar ends the text.
    EXPECT_EQ(glyphs_of("$x1"), in_cell(-1.5 + 4.2, -2, {{1, 3, 2, 4}, {2, 4, 2, 0}}));
    EXPECT_EQ(glyphs_of("1$"), glyphs_of("1"));
}

TEST_F(StrokeFontTest, CentredTextIsCentredAsAWhole) {
    // Two advances of 4.2: the text starts 4.2 left of the anchor.
    draw_text_centred(0, {10, 0, 0}, "11");
    const Strokes glyphs = strokes_of_colour(strokes_in(2), kInk);
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(glyphs[0], (in_cell(10 - 4.2, -2, {{1, 3, 2, 4}})[0]));
    EXPECT_EQ(text_state().centre_string, 0);
}

TEST_F(StrokeFontTest, EmptyTextDrawsOnlyABoxAcrossTheGap) {
    draw_text({0, 0, 0}, "");
    const Strokes all = strokes_in(2);
    ASSERT_EQ(all.size(), 5u);
    // The box has no length along the text, so neither have its lines.
    EXPECT_EQ(all[0], (Stroke{-1.5, -3, -1.5, -3, 0}));
    EXPECT_EQ(all[4], (Stroke{-1.5, 1.8, -1.5, 1.8, 0}));
}

TEST_F(StrokeFontTest, FrameOnlyForANegativeGap) {
    settings_state().active.switches.use_autocad_variables = 1;
    graphics_services().current_dimtxt_scaled = [] { return 4.0; };
    struct Case {
        double gap;
        bool framed;
    };
    for (const Case c : {Case{-0.5, true}, Case{0.5, false}, Case{0.0, false}}) {
        static double gap = 0.0;
        gap = c.gap;
        graphics_services().current_dimgap_scaled = [] { return gap; };
        host::redraw_all();
        draw_text({0, 0, 0}, "1");
        const Strokes all = strokes_in(2);
        const Strokes ink = strokes_of_colour(all, kInk);
        // The frame follows the glyphs in the text colour: 4.2 + 1 long, 4 + 1 high.
        const Strokes frame{{-2, -2.5, 3.2, -2.5, kInk},
                            {3.2, -2.5, 3.2, 2.5, kInk},
                            {3.2, 2.5, -2, 2.5, kInk},
                            {-2, 2.5, -2, -2.5, kInk}};
        if (c.framed) {
            ASSERT_EQ(ink.size(), 6u) << c.gap;
            EXPECT_EQ(Strokes(ink.begin(), ink.begin() + 4), frame);
        } else {
            EXPECT_EQ(ink.size(), 2u) << c.gap;
        }
    }
}

TEST_F(StrokeFontTest, BackgroundLinesNeedAPositiveScaleAndAreCapped) {
    struct Case {
        double viewsize;
        std::size_t lines;
    };
    const Case cases[] = {
        {720.0, 5},  {0.0, 0},     // a view of no size draws no background, and divides by nothing
        {-9.0, 0},   {1e-6, 300},  // zoomed far in: capped
        {9.0, 300},                // 75 · 6 / 1 = 450 lines: capped
        {20.0, 202},               // 75 · 6 / (20 / 9) = 202.5
    };
    for (const auto& c : cases) {
        set_viewsize(c.viewsize);
        host::redraw_all();
        draw_text({0, 0, 0}, "1");
        const Strokes all = strokes_in(2);
        EXPECT_EQ(strokes_of_colour(all, 0).size(), c.lines) << c.viewsize;
        EXPECT_EQ(strokes_of_colour(all, kInk).size(), 2u) << c.viewsize;
        if (c.lines > 1) {
            // Spread evenly over the whole box however many there are.
            const Strokes lines = strokes_of_colour(all, 0);
            EXPECT_DOUBLE_EQ(lines.front().y0, -3.0);
            EXPECT_NEAR(lines.back().y0, -3.0 + 6.0 * (c.lines - 1) / c.lines, 1e-9);
        }
    }
}

TEST_F(StrokeFontTest, OtherBackgroundArgumentsDrawNothing) {
    const Vec3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    draw_text_background(0, 4, corners);
    draw_text_background(1, 3, corners);
    EXPECT_TRUE(strokes_in(2).empty());
    EXPECT_DOUBLE_EQ(font_size_fraction(), 0.013333333333333334);
}

}  // namespace
}  // namespace kv
