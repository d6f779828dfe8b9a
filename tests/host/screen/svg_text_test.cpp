// Texts in the screen's SVG: TEXT, ATTRIB, MTEXT and the texts of blocks
// and dimension blocks written as SVG text (height, rotation, alignment,
// width factor and obliquing from the entity and its style; MTEXT codes
// read, stacked fractions as "a/b", characters escaped), the box only for a
// font that cannot be shown; and the corpus part drawings' dimension values
// readable in their pictures.
#include "host/db/database.h"
#include "host/dxf/tag_list.h"
#include "host/screen/screen.h"
#include "host/screen/svg_document.h"
#include "host/screen/text_layout.h"
#include "screen_drawing.h"
#include "tests/support/corpus_manifest.h"
#include "tests/support/kvhost_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

// Fixture for the tests that put a drawing on the screen. TearDown also runs after a failed
// ASSERT_ has ended a test early, so hide_drawing is reached for the tests that install the
// session themselves as well as for those using svg_of.
class SvgText : public ::testing::Test {
protected:
    void TearDown() override { kvtest::hide_drawing(); }

    // The screen's SVG of one entity (on the 100 x 100 pixel view of 0..10).
    static std::string svg_of(const std::string& entity) {
        // EXPECT_ and not ASSERT_: the fatal macros return without a value, which a function
        // returning a string does not allow.
        EXPECT_TRUE(kvtest::show_drawing({entity}));
        return screen_svg();
    }
};

// Cuts out each whole text element, tags included, in document order; the results are copies and
// do not depend on svg afterwards.
std::vector<std::string> text_elements(const std::string& svg) {
    std::vector<std::string> out;
    // The lazy .*? ends each match at the nearest closing tag; a greedy one would join two texts
    // on a line into one element and spoil the counts checked below. The dot does not match a line
    // break, so an element has to stand on one line.
    const std::regex element("<text [^>]*>.*?</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Ten pixels to the unit and y counted from the top: (2,3) becomes x 20, y 100 - 30 = 70. Top
// right at (8,6) is pixel row 40, and the baseline one height lower is 50; middle at (5,5) with
// height 2 lies half a height lower, at 60. MTEXT hanging from y = 9 starts at row 10, so its
// first baseline is 20 and the next is 5/3 of the height further down, 36.67.
TEST_F(SvgText, TextStandsWhereItsGroupsPlaceIt) {
    // Each part is looked up on its own, so the order of the attributes is free. The matrices keep
    // the base point (20,70) in place: for the slant tan 15 = 0.2679 and 0.2679 * 70 = 18.76 is
    // added back; for double width 2 * 20 - 20 = 20.
    struct Case {
        const char* what;
        std::string entity;
        std::vector<std::string> parts;  // of the one <text> element
    } cases[] = {
        {"plain TEXT on its base point, escaped",
         "0\nTEXT\n8\n0\n10\n2\n20\n3\n30\n0\n40\n1\n1\nA<B & \"C\"\n",
         {"x=\"20\" y=\"70\"", "font-size=\"10\"", ">A&lt;B &amp; &quot;C&quot;</text>"}},
        {"a byte of an older code page read as Latin-1",
         "0\nTEXT\n8\n0\n10\n2\n20\n3\n30\n0\n40\n1\n1\n45\xB0 \x81\n",
         {">45\xC2\xB0 ?</text>"}},
        {"turned a quarter: the picture's y runs down",
         "0\nTEXT\n8\n0\n10\n2\n20\n3\n30\n0\n40\n1\n50\n90\n1\nUP\n",
         {"transform=\"rotate(-90 20 70)\"", ">UP<"}},
        {"centred on its alignment point",
         "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\nMID\n72\n1\n11\n5\n21\n5\n31\n0\n",
         {"x=\"50\" y=\"50\"", "text-anchor=\"middle\""}},
        {"top right: the baseline a height below the point",
         "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\nTR\n72\n2\n73\n3\n11\n8\n21\n6\n31\n0\n",
         {"x=\"80\" y=\"50\"", "text-anchor=\"end\""}},
        {"middle (72 = 4): centred both ways",
         "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n1\nM\n72\n4\n11\n5\n21\n5\n31\n0\n",
         {"x=\"50\" y=\"60\"", "text-anchor=\"middle\"", "font-size=\"20\""}},
        {"slanted 15 degrees to the right",
         "0\nTEXT\n8\n0\n10\n2\n20\n3\n30\n0\n40\n1\n51\n15\n1\nS\n",
         {"transform=\"matrix(1 0 -0.2679 1 18.76 0)\""}},
        {"twice as wide",
         "0\nTEXT\n8\n0\n10\n2\n20\n3\n30\n0\n40\n1\n41\n2\n1\nW\n",
         {"transform=\"matrix(2 0 0 1 -20 0)\""}},
        {"fitted between its points",
         "0\nTEXT\n8\n0\n10\n1\n20\n1\n30\n0\n40\n1\n1\nFIT\n72\n5\n11\n9\n21\n1\n31\n0\n",
         {"x=\"10\" y=\"90\"", "textLength=\"80\"", "lengthAdjust=\"spacingAndGlyphs\""}},
        {"an attribute as a text",
         "0\nINSERT\n8\n0\n66\n1\n2\nSQ\n10\n0\n20\n0\n30\n0\n"
         "0\nATTRIB\n8\n0\n10\n1\n20\n1\n30\n0\n40\n1\n1\nP-12\n2\nTAG\n70\n0\n0\nSEQEND\n8\n0\n",
         {">P-12<"}},
        {"MTEXT: codes read, a stacked fraction as a/b, lines one below the other",
         "0\nMTEXT\n8\n0\n10\n1\n20\n9\n30\n0\n40\n1\n71\n1\n1\n{\\fArial|b1;%%c10} \\S1^2;\\Pnext\n",
         {"<tspan x=\"10\" y=\"20\">\xC3\xB8"
          "10 1/2</tspan>",
          "<tspan x=\"10\" y=\"36.67\">next</tspan>"}},
        {"MTEXT attached bottom right: its last line on the point's row",
         "0\nMTEXT\n8\n0\n10\n9\n20\n1\n30\n0\n40\n1\n71\n9\n1\nBR\n",
         {"x=\"90\" y=\"90\"", "text-anchor=\"end\"", ">BR<"}},
        {"MTEXT character codes",
         "0\nMTEXT\n8\n0\n10\n1\n20\n5\n30\n0\n40\n1\n71\n1\n1\n\\U+2205 5 %%177 \\~x\n",
         {"\xE2\x88\x85 5 \xC2\xB1  x<"}},
    };
    for (const Case& c : cases) {
        const std::string svg = svg_of(c.entity);
        const std::vector<std::string> texts = text_elements(svg);
        // Fatal because texts[0] is read next; a case with no text, or with two, ends the test
        // here and the later cases are not run.
        ASSERT_EQ(texts.size(), 1u) << c.what << "\n" << svg;
        for (const std::string& part : c.parts) EXPECT_TRUE(has(texts[0], part)) << c.what << ": " << texts[0];
        // The text is shown; its box is not.
        EXPECT_FALSE(has(svg, "<polyline")) << c.what << "\n" << svg;
    }
}

// A drawing with text styles: LETTERS in an SHX font, SYMBOLS in a symbol
// font, SHAPES a shape file, WIDE a TrueType font 1.5 wide slanted 10
// degrees.
std::string styled_drawing(const std::string& entities) {
    // Entities choose a style by name in group 7. Group 70 = 1 marks SHAPES as a shape file, group
    // 41 is the width factor and 50 the obliquing angle. The entities are pasted in unchanged, so
    // each must end with a line break or the ENDSEC after them is misread.
    return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
           "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
           "0\nENDTAB\n0\nTABLE\n2\nSTYLE\n70\n4\n"
           "0\nSTYLE\n2\nLETTERS\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n1\n3\nromans.shx\n4\n\n"
           "0\nSTYLE\n2\nSYMBOLS\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n1\n3\ngdt.shx\n4\n\n"
           "0\nSTYLE\n2\nSHAPES\n70\n1\n40\n0\n41\n1\n50\n0\n71\n0\n42\n1\n3\nltypeshp.shx\n4\n\n"
           "0\nSTYLE\n2\nWIDE\n70\n0\n40\n0\n41\n1.5\n50\n10\n71\n0\n42\n1\n3\nCOUR.TTF\n4\n\n"
           "0\nENDTAB\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n" +
           entities + "0\nENDSEC\n0\nEOF\n";
}

std::string styled_svg(const std::string& entities) {
    auto result = Database::load(styled_drawing(entities));
    EXPECT_TRUE(result.db) << result.error;
    install_session();
    use_session_drawing(std::move(result.db));
    reset_screen();
    ViewportConfig vp;
    vp.centre = {5, 5, 0};
    vp.height = 10;
    set_tiled_viewports({vp}, 100, 100);
    return screen_svg();
}

TEST_F(SvgText, TheBoxStandsOnlyForAFontThatCannotBeShown) {
    const std::string letters = styled_svg("0\nTEXT\n8\n0\n10\n1\n20\n1\n30\n0\n40\n1\n7\nLETTERS\n1\nAB\n");
    ASSERT_EQ(text_elements(letters).size(), 1u) << letters;
    EXPECT_TRUE(has(letters, "font-family=\"sans-serif\""));
    EXPECT_FALSE(has(letters, "<polyline"));

    // Two ways to have no family: SYMBOLS is an ordinary style whose font file gdt.shx holds
    // symbols, while SHAPES carries the shape file flag.
    for (const char* style : {"SYMBOLS", "SHAPES"}) {
        const std::string boxed =
            styled_svg("0\nTEXT\n8\n0\n10\n1\n20\n1\n30\n0\n40\n1\n7\n" + std::string(style) + "\n1\nAB\n");
        EXPECT_TRUE(text_elements(boxed).empty()) << style << "\n" << boxed;
        // The box of two characters one unit high: 20 x 10 pixels.
        EXPECT_TRUE(has(boxed, "<polyline points=\"10,90 30,90 30,80 10,80 10,90\"")) << style << "\n" << boxed;
    }

    // The style's width factor and obliquing apply where the text has none.
    const std::string wide = styled_svg("0\nMTEXT\n8\n0\n10\n1\n20\n9\n30\n0\n40\n1\n71\n1\n7\nWIDE\n1\nW\n");
    ASSERT_EQ(text_elements(wide).size(), 1u) << wide;
    EXPECT_TRUE(has(wide, "font-family=\"monospace\"")) << wide;
    // 1.5 is the style's width factor and 0.1763 is tan 10. The string stops before the shift,
    // which depends on where the text stands.
    EXPECT_TRUE(has(wide, "matrix(1.5 0 -0.1763 1 ")) << wide;
}

// The expected strings follow from the reference: the text lies on its block's base point (0,0),
// so it lands on the insertion point (5,5), pixel (50,50).
TEST_F(SvgText, TextsOfBlocksAndDimensionsFollowTheirReference) {
    // A block holding a text, inserted at (5,5) turned 90 degrees and
    // scaled 2; a dimension whose block holds its value.
    const std::string drawing =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n"
        "0\nBLOCK\n8\n0\n2\nLABEL\n70\n0\n10\n0\n20\n0\n30\n0\n3\nLABEL\n"
        "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n0.5\n1\nIN\n"
        "0\nENDBLK\n8\n0\n"
        "0\nBLOCK\n8\n0\n2\n*D1\n70\n1\n10\n0\n20\n0\n30\n0\n3\n*D1\n"
        "0\nLINE\n8\n0\n10\n1\n20\n1\n30\n0\n11\n9\n21\n1\n31\n0\n"
        "0\nMTEXT\n8\n0\n10\n5\n20\n1.5\n30\n0\n40\n0.5\n71\n8\n1\n%%c8\\S+0.1^-0.2;\n"
        "0\nENDBLK\n8\n0\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n"
        "0\nINSERT\n8\n0\n2\nLABEL\n10\n5\n20\n5\n30\n0\n41\n2\n42\n2\n43\n2\n50\n90\n"
        "0\nDIMENSION\n8\n0\n2\n*D1\n10\n9\n20\n1\n30\n0\n11\n5\n21\n1.5\n31\n0\n70\n0\n1\n\n"
        "13\n1\n23\n0\n33\n0\n14\n9\n24\n0\n34\n0\n"
        "0\nENDSEC\n0\nEOF\n";
    // The same steps as styled_svg, repeated because that helper wraps entities only and has no
    // BLOCKS section. Here the load can be checked with ASSERT_, since a test body returns
    // nothing.
    auto result = Database::load(drawing);
    ASSERT_TRUE(result.db) << result.error;
    install_session();
    use_session_drawing(std::move(result.db));
    reset_screen();
    ViewportConfig vp;
    vp.centre = {5, 5, 0};
    vp.height = 10;
    set_tiled_viewports({vp}, 100, 100);
    const std::string svg = screen_svg();
    const std::vector<std::string> texts = text_elements(svg);
    ASSERT_EQ(texts.size(), 2u) << svg;
    // Joined so that the checks hold whichever of the two texts is written first.
    std::string all = texts[0] + texts[1];
    // Scaled 2: one unit high, i.e. 10 pixels; turned with the reference.
    EXPECT_TRUE(has(all, "x=\"50\" y=\"50\" font-family=\"sans-serif\" font-size=\"10\"")) << all;
    // A counterclockwise turn of 90 degrees in the drawing is -90 in SVG, whose y runs down.
    EXPECT_TRUE(has(all, "rotate(-90 50 50)")) << all;
    EXPECT_TRUE(has(all, ">IN<")) << all;
    // The literal is split after \xB8 because a hex escape takes in every hex digit that follows,
    // and the 8 would become part of it.
    EXPECT_TRUE(has(all,
                    ">\xC3\xB8"
                    "8+0.1/-0.2<"))
        << all;
    // Only the dimension's MTEXT is attached at its bottom centre (71 = 8); the block's TEXT has
    // no alignment groups, so this anchor must come from the value.
    EXPECT_TRUE(has(all, "text-anchor=\"middle\"")) << all;
}

// Calls the layout functions directly, without a drawing or a session.
TEST(TextLayout, PicturesShowStacksAsFractionsAndCodesAsCharacters) {
    struct Case {
        const char* raw;
        Stacks stacks;
        const char* shown;
    } cases[] = {
        {"10\\S+0.2^-0.1;", Stacks::Slashed, "10+0.2/-0.1"},
        {"10\\S+0.2^-0.1;", Stacks::Wider, "10+0.2"},
        {"\\S1#2;\"", Stacks::Slashed, "1/2\""},
        {"\\S^0;", Stacks::Slashed, "0"},
        {"\\U+2205%%176\\U+41", Stacks::Slashed,
         "\xE2\x88\x85\xC2\xB0"
         "A"},
        {"\\U+0001%%999", Stacks::Slashed, "??"},
    };
    // Slashed keeps both halves of a stack and drops the slash when one is empty, as in \S^0;
    // giving 0. Wider keeps one half; at equal length, +0.2 against -0.1, it is the upper. Codes
    // without a printable character become a question mark.
    for (const Case& c : cases) EXPECT_EQ(shown_text(c.raw, true, c.stacks), c.shown) << c.raw;
    // ONE TWO is 7 characters and fits in 8; with THREE it would be 13, so the line breaks there.
    // The line break in the text starts a new line whatever the width.
    EXPECT_EQ(wrapped_lines("ONE TWO THREE\nx", 8), (std::vector<std::string>{"ONE TWO", "THREE", "x"}));

    // The rows also cover a name without extension, an empty name, and a full path in capitals.
    struct Font {
        const char* file;
        bool shape;
        const char* family;  // "" when it cannot be shown
    } fonts[] = {
        {"txt", false, "sans-serif"},   {"", false, "sans-serif"},     {"C:\\FONTS\\ISOCP.SHX", false, "sans-serif"},
        {"romanc.shx", false, "serif"}, {"times.ttf", false, "serif"}, {"monotxt.shx", false, "monospace"},
        {"symath.shx", false, ""},      {"gdt.shx", false, ""},        {"WINGDING.TTF", false, ""},
        {"ltypeshp.shx", true, ""},
    };
    for (const Font& f : fonts) EXPECT_EQ(text_font_family(f.file, f.shape).value_or(""), f.family) << f.file;
}

// The corpus part drawings (MANIFEST.tsv: role "mechanical+dims"), opened
// and zoomed to their extents in kvhost: every line of every dimension's
// text, as its block holds it, is written as SVG text.
std::vector<std::string> corpus_part_drawings() {
    // The role is the twelfth column; the size test keeps shorter rows from being read past their
    // end.
    return kvtest::corpus_files_where(
        [](const std::vector<std::string>& f) { return f.size() > 11 && f[11] == "mechanical+dims"; });
}

TEST(SvgTextCorpus, DimensionValuesOfThePartDrawingsAreText) {
    const std::vector<std::string> files = corpus_part_drawings();
    if (files.empty()) GTEST_SKIP() << "corpus absent";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const fs::path drawing = fs::path(KV_SHARED_DIR) / "corpus" / file;
        kvtest::KvhostRunner runner;
        const fs::path script = runner.write("zoom.scr", "(setvar \"TILEMODE\" 1)\nZOOM E\n");
        const fs::path svg_path = runner.work() / "part.svg";
        const fs::path saved = runner.work() / "part.dxf";
        // One run writes both the picture and the DXF, so the values expected below come from the
        // same state of the drawing as the SVG.
        const kvtest::KvhostRun run = runner.run({"--batch", "--script", script.string(), "--svg", svg_path.string(),
                                                  "-o", saved.string(), drawing.string()});
        ASSERT_EQ(run.status, 0) << run.output;
        std::ifstream in(svg_path);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto result = Database::open(saved);
        ASSERT_TRUE(result.db) << result.error;
        const Database& db = *result.db;
        int values = 0;
        for (ObjectId id : db.entities()) {
            if (db.type(id) != "DIMENSION" || db.erased(id) || db.in_paper_space(id)) continue;
            // Group 2 names the block that holds the dimension's picture; a dimension without such
            // a block has no text to look for and is passed over.
            const DbBlock* block = db.find_block(dxf::first_value(db.tags(id), 2).value_or(""));
            if (block == nullptr) continue;
            for (ObjectId part : block->contents) {
                const std::string type = db.type(part);
                if (type != "MTEXT" && type != "TEXT") continue;
                const std::string raw = dxf::first_value(db.tags(part), 1).value_or("");
                // Line by line, because each line of a text is written in an element of its own;
                // Slashed gives stacks the a/b form the picture uses.
                for (const std::string& shown : wrapped_lines(shown_text(raw, type == "MTEXT", Stacks::Slashed))) {
                    if (shown.find_first_not_of(' ') == std::string::npos) continue;
                    ++values;
                    // The brackets tie the match to a whole line, so a value 5 is not found inside
                    // 15. The value is escaped first, as it is in the SVG.
                    EXPECT_TRUE(has(svg, ">" + svg_escape(shown) + "<")) << "dimension value \"" << shown << "\"";
                }
            }
        }
        // Without this a drawing in which no dimension text was found would pass with nothing
        // compared.
        EXPECT_GT(values, 0);
    }
}

}  // namespace
}  // namespace host
