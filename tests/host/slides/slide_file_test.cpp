// Slide files: what is written reads back the same; missing and damaged
// files are refused with a message naming the file and line.
#include "host/slides/slide_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace host::slides {
namespace {

// Both the round trip and the SVG case read these numbers, so changing one means changing the
// expected strings too. The second vector starts at x = -5, left of the slide, so a negative
// coordinate has to survive writing and reading. The fill has three points, the smallest count
// used here that is accepted.
Slide sample() {
    Slide s;
    s.width = 640;
    s.height = 480;
    s.vectors = {{0, 0, 639, 479, 7}, {-5, 10, 20, 10, 1}};
    s.fills = {{3, {{1, 1}, {10, 1}, {10, 12}}}};
    return s;
}

TEST(SlideFile, RoundTripsThroughAFile) {
    const kvtest::TempDir dir;
    const auto path = (dir / "roundtrip.sld").string();
    std::string error;
    ASSERT_TRUE(write_slide(path, sample(), error)) << error;
    const auto back = read_slide(path, error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(back->width, 640);
    EXPECT_EQ(back->height, 480);
    EXPECT_EQ(back->vectors, sample().vectors);
    EXPECT_EQ(back->fills, sample().fills);
    // The first line takes 18 characters with its line feed, and "size 640 4" takes the other 10,
    // so the comparison stops after the first digit of the height 480.
    EXPECT_EQ(format_slide(sample()).substr(0, 28), "KORAVISTA-SLIDE 1\nsize 640 4");
}

TEST(SlideFile, MissingFileIsRefused) {
    std::string error;
    EXPECT_FALSE(read_slide("/nonexistent/none.sld", error).has_value());
    EXPECT_EQ(error, "Cannot open slide file \"/nonexistent/none.sld\".");
}

TEST(SlideFile, MalformedTextIsRefusedWithItsLine) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "line 1: empty file"},
        {"GIF89a\n", "line 1: not a slide"},
        {"KORAVISTA-SLIDE 2\nsize 1 1\nend\n", "line 1: unsupported slide version 2"},
        {"KORAVISTA-SLIDE 1\nsize 0 10\nend\n", "line 2: expected \"size"},
        {"KORAVISTA-SLIDE 1\nsize 10 10\nv 1 2 3 4\nend\n", "line 3: bad vector"},
        {"KORAVISTA-SLIDE 1\nsize 10 10\nv 1 2 3 4 300\nend\n", "line 3: bad vector"},
        {"KORAVISTA-SLIDE 1\nsize 10 10\nv 1 2 3 x 1\nend\n", "line 3: bad vector"},
        {"KORAVISTA-SLIDE 1\nsize 10 10\nv 1 2 3 99999999 1\nend\n", "line 3: coordinate out of range"},
        {"KORAVISTA-SLIDE 1\nsize 10 10\nf 1 3 0 0 1 1\nend\n", "line 3: bad fill"},
        {"KORAVISTA-SLIDE 1\nsize 10 10\nf 1 2 0 0 1 1\nend\n", "line 3: bad fill"},
        {"KORAVISTA-SLIDE 1\nsize 10 10\nq 1\nend\n", "line 3: unknown record \"q\""},
        {"KORAVISTA-SLIDE 1\nsize 10 10\nv 1 2 3 4 5\n", "line 4: missing \"end\""},
        {"KORAVISTA-SLIDE 1\nsize 10 10\nend\nv 1 2 3 4 5\n", "line 4: text after \"end\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_slide(c.text, "t.sld", error).has_value()) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
        // Searching backwards from position 0 can match at the start alone, so this demands that
        // the message begins with the file's name.
        EXPECT_EQ(error.rfind("Slide file \"t.sld\" ", 0), 0u) << error;
    }
}

TEST(SlideFile, CommentsAndWindowsLineEndsAreAccepted) {
    std::string error;
    // The comment stands before the signature line and an empty line before the vector; neither
    // may be taken for a record, and the carriage returns must not stick to the last number.
    const auto s =
        parse_slide("# made by hand\r\nKORAVISTA-SLIDE 1\r\nsize 4 4\r\n\r\nv 0 0 4 4 2\r\nend\r\n", "c.sld", error);
    ASSERT_TRUE(s.has_value()) << error;
    ASSERT_EQ(s->vectors.size(), 1u);
    EXPECT_EQ(s->vectors[0].colour, 2);
}

TEST(SlideFile, SvgFlipsToScreenDownAndKeepsColours) {
    const std::string svg = slide_to_svg(sample());
    EXPECT_NE(svg.find("viewBox=\"0 0 640 480\""), std::string::npos);
    // A y becomes height minus y: 0 turns into 480 and 479 into 1. The fill's corner at 12
    // likewise becomes 468. Colour 7 comes out as white and 3 as green.
    EXPECT_NE(svg.find("<line x1=\"0\" y1=\"480\" x2=\"639\" y2=\"1\" stroke=\"#ffffff\"/>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<polygon points=\"1,479 10,479 10,468\" fill=\"#00ff00\""), std::string::npos) << svg;
}

TEST(SlideFile, ConversionOfABadSlideWritesNoSvg) {
    const kvtest::TempDir dir;
    const auto bad = (dir / "bad.sld").string();
    const auto svg = (dir / "bad.svg").string();
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the conversion reads it. The size line lacks its height.
    std::ofstream(bad) << "KORAVISTA-SLIDE 1\nsize 10\n";
    std::string error;
    EXPECT_FALSE(slide_file_to_svg(bad, svg, error));
    EXPECT_FALSE(std::filesystem::exists(svg));
}

}  // namespace
}  // namespace host::slides
