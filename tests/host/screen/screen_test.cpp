// The screen: temporary vectors and highlights over the drawing, slides of
// the current viewport, several viewports and paper space, SVG output.
#include "host/screen/screen.h"

#include "host/screen/colours.h"
#include "host/screen/svg_document.h"

#include "ads_entities.h"
#include "ads_screen.h"
#include "host/dxf/tag_list.h"
#include "host/sysvars/sysvar_table.h"
#include "screen_drawing.h"
#include "tiny_dxf.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace host {
namespace {

using kvtest::dxf_of;
using kvtest::line_entity;
using slides::SlideVector;

class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        sysvars_reset();
        ASSERT_TRUE(kvtest::show_drawing(
            {line_entity("RED", 1, 1, 9, 1), line_entity("OFF", 0, 0, 5, 5), line_entity("0", 2, 2, 2, 8)}));
    }
    void TearDown() override {
        kvtest::hide_drawing();
        sysvars_reset();
    }

    static ObjectId entity_at(std::size_t index) { return current_drawing().entities().at(index); }
    static void name_of(ObjectId id, ads_name name) { current_drawing().to_name(id, name); }
};

TEST_F(Screen, SlideHoldsExactlyTheDrawingAndTheTemporaryVectors) {
    const ads_point a{0, 0, 0}, b{10, 10, 0}, c{5, -20, 0}, d{5, 30, 0};
    ASSERT_EQ(ads_grdraw(a, b, 2, 0), RTNORM);
    ASSERT_EQ(ads_grdraw(c, d, 4, 1), RTNORM);  // runs off screen: cut at the edges
    const slides::Slide slide = make_slide();
    EXPECT_EQ(slide.width, 100);
    EXPECT_EQ(slide.height, 100);
    EXPECT_EQ(slide.vectors, (std::vector<SlideVector>{
                                 {10, 10, 90, 10, 1},  // RED line; the line on the OFF layer is not shown
                                 {20, 20, 20, 80, 7},
                                 {0, 0, 100, 100, 2},
                                 {50, 0, 50, 100, 4},
                             }));
}

TEST_F(Screen, RedrawClearsTemporaryVectorsAndUndrawnEntitiesButKeepsHighlights) {
    ads_name red, white;
    name_of(entity_at(0), red);
    name_of(entity_at(2), white);
    const ads_point a{0, 0, 0}, b{10, 10, 0};
    ads_grdraw(a, b, 2, 0);
    EXPECT_EQ(ads_redraw(red, 3), RTNORM);
    EXPECT_EQ(ads_redraw(white, 2), RTNORM);
    EXPECT_EQ(ads_redraw(white, 7), RTERROR);
    const ads_name bogus{12345, 999999};
    EXPECT_EQ(ads_redraw(bogus, 3), RTERROR);
    EXPECT_TRUE(entity_highlighted(entity_at(0)));
    EXPECT_TRUE(entity_undrawn(entity_at(2)));
    EXPECT_EQ(make_slide().vectors, (std::vector<SlideVector>{{10, 10, 90, 10, 1}, {0, 0, 100, 100, 2}}));
    // The highlighted line is dashed in the SVG.
    EXPECT_NE(screen_svg().find("x1=\"10\" y1=\"90\" x2=\"90\" y2=\"90\" stroke=\"#ff0000\" stroke-dasharray"),
              std::string::npos);

    ASSERT_EQ(ads_redraw(nullptr, 0), RTNORM);
    EXPECT_TRUE(temporary_vectors(2).empty());
    EXPECT_FALSE(entity_undrawn(entity_at(2)));
    EXPECT_TRUE(entity_highlighted(entity_at(0)));
    ads_redraw(red, 4);
    EXPECT_FALSE(entity_highlighted(entity_at(0)));
    EXPECT_EQ(screen_svg().find("stroke-dasharray"), std::string::npos);
}

// A slide is made again from the screen only when something it shows has
// changed: the same screen gives the same slide, and each change since the
// last slide shows in the next one.
TEST_F(Screen, ASlideShowsEveryChangeSinceTheLastOne) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const auto name_at = [](std::size_t index) {
        std::array<std::int32_t, 2> name{};
        current_drawing().to_name(current_drawing().entities().at(index), name.data());
        return name;
    };
    const Case cases[] = {
        {"a line moved",
         [&] {
             const auto red = name_at(0);
             resbuf* list = ads_entget(red.data());
             for (resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
                 if (rb->restype == 10 || rb->restype == 11) rb->resval.rpoint[1] = 3.0;
             ASSERT_EQ(ads_entmod(list), RTNORM);
             ads_relrb(list);
         }},
        {"a temporary vector",
         [] {
             const ads_point a{0, 0, 0}, b{10, 10, 0};
             ads_grdraw(a, b, 2, 0);
         }},
        {"a line undrawn", [&] { ASSERT_EQ(ads_redraw(name_at(2).data(), 2), RTNORM); }},
        {"the view moved", [] { sysvar_put("VIEWCTR", VarValue::of_point(3.0, 5.0, 0.0)); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(kvtest::show_drawing(
            {line_entity("RED", 1, 1, 9, 1), line_entity("OFF", 0, 0, 5, 5), line_entity("0", 2, 2, 2, 8)}));
        const std::vector<SlideVector> first = make_slide().vectors;
        ASSERT_EQ(first, (std::vector<SlideVector>{{10, 10, 90, 10, 1}, {20, 20, 20, 80, 7}}));
        EXPECT_EQ(make_slide().vectors, first) << c.what;
        // The file text is kept with the slide and made again with it.
        const std::string first_text = make_slide_text();
        EXPECT_EQ(first_text, slides::format_slide(make_slide())) << c.what;
        c.change();
        const std::vector<SlideVector> next = make_slide().vectors;
        EXPECT_NE(next, first) << c.what;
        EXPECT_EQ(make_slide().vectors, next) << c.what;
        EXPECT_NE(make_slide_text(), first_text) << c.what;
        EXPECT_EQ(make_slide_text(), slides::format_slide(make_slide())) << c.what;
    }
}

// The slide's text is put together from lines kept per entity: after each
// change of the drawing, the looks, the temporary vectors or the view it is
// the text of the slide painted whole.
TEST_F(Screen, SlideTextFromKeptLinesIsTheSlidePaintedWhole) {
    ASSERT_TRUE(kvtest::show_drawing({
        line_entity("RED", 1, 1, 9, 1),
        line_entity("0", 2, 2, 2, 8),
        "0\nCIRCLE\n8\nRED\n10\n5\n20\n5\n30\n0\n40\n2\n",
        "0\nARC\n8\n0\n62\n5\n10\n3\n20\n6\n30\n0\n40\n1.5\n50\n10\n51\n200\n",
        "0\nSOLID\n8\n0\n10\n-1\n20\n-1\n30\n0\n11\n4\n21\n-1\n31\n0\n12\n4\n22\n3\n32\n0\n13\n-1\n23\n3\n33\n0\n",
        "0\nXLINE\n8\n0\n10\n5\n20\n5\n30\n0\n11\n1\n21\n2\n31\n0\n",
        "0\nTEXT\n8\n0\n10\n1\n20\n8\n30\n0\n40\n0.5\n1\nAB\n",
        "0\nINSERT\n8\n0\n62\n3\n2\nSQ\n10\n4\n20\n4\n30\n0\n",
        line_entity("RED", 0, 9, 9, 0),
    }));
    Database& db = current_drawing();
    const auto nth = [&db](const char* type, int n = 0) {
        for (ObjectId id : db.entities()) {
            if (db.type(id) == type && n-- == 0) return id;
        }
        return ObjectId{0};
    };
    const auto name = [](ObjectId id) {
        std::array<std::int32_t, 2> n{};
        current_drawing().to_name(id, n.data());
        return n;
    };
    const auto set_group = [&db](ObjectId id, int code, const char* value) {
        dxf::TagList tags = db.tags(id);
        dxf::set_first_value(tags, code, value);
        return db.replace_tags(id, tags);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool shows = true;
    };
    const Step steps[] = {
        {"the first slide", [] {}},
        {"nothing changed", [] {}, false},
        {"a line moved", [&] { ASSERT_TRUE(set_group(nth("LINE"), 11, "6")); }},
        {"the circle grew past the view", [&] { ASSERT_TRUE(set_group(nth("CIRCLE"), 40, "7")); }},
        {"the solid moved", [&] { ASSERT_TRUE(set_group(nth("SOLID"), 10, "-3")); }},
        {"the line erased", [&] { ASSERT_TRUE(db.set_erased(nth("LINE"), true)); }},
        {"a line added",
         [&] {
             db.add_entity({{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "5"}, {30, "0"}, {11, "8"}, {21, "5"}, {31, "0"}});
         }},
        {"the line back", [&] { ASSERT_TRUE(db.set_erased(nth("LINE"), false)); }},
        {"the arc highlighted", [&] { ASSERT_EQ(ads_redraw(name(nth("ARC")).data(), 3), RTNORM); }, false},
        {"the arc undrawn", [&] { ASSERT_EQ(ads_redraw(name(nth("ARC")).data(), 2), RTNORM); }},
        {"a temporary vector",
         [] {
             const ads_point a{0, 0, 0}, b{10, 3, 0};
             ASSERT_EQ(ads_grdraw(a, b, 2, 0), RTNORM);
         }},
        {"redrawn", [] { ASSERT_EQ(ads_redraw(nullptr, 0), RTNORM); }},
        {"the layer's colour changed", [&] { ASSERT_TRUE(set_group(db.find_record("LAYER", "RED"), 62, "4")); }},
        {"the view moved", [] { sysvar_put("VIEWCTR", VarValue::of_point(3.0, 4.0, 0.0)); }},
        {"the view zoomed", [] { sysvar_put("VIEWSIZE", VarValue::of_real(25.0)); }},
        {"a line moved in the zoomed view", [&] { ASSERT_TRUE(set_group(nth("LINE", 1), 10, "-4")); }},
        {"the insert erased", [&] { ASSERT_TRUE(db.set_erased(nth("INSERT"), true)); }},
        {"the arc undrawn again", [&] { ASSERT_EQ(ads_redraw(name(nth("ARC")).data(), 2), RTNORM); }},
        // No entity has a look of its own any more: every one shows plainly.
        {"the arc drawn again and plain",
         [&] {
             ASSERT_EQ(ads_redraw(name(nth("ARC")).data(), 1), RTNORM);
             ASSERT_EQ(ads_redraw(name(nth("ARC")).data(), 4), RTNORM);
             ASSERT_FALSE(entity_highlighted(nth("ARC")));
         }},
    };
    std::string last;
    for (const Step& step : steps) {
        step.change();
        const std::string text = make_slide_text();
        EXPECT_EQ(text, slides::format_slide(make_slide())) << step.what;
        if (step.shows) {
            EXPECT_NE(text, last) << step.what << ": the change shows";
        } else {
            EXPECT_EQ(text, last) << step.what;
        }
        last = text;
    }
}

TEST_F(Screen, GrvecsTakesColoursAndAMatrixAndRefusesAMalformedList) {
    resbuf* list = ads_buildlist(
        RTSHORT, 3, RTPOINT, std::array<double, 3>{0, 0, 0}.data(), RT3DPOINT, std::array<double, 3>{1, 0, 0}.data(),
        RTSHORT, -5, RTPOINT, std::array<double, 3>{0, 1, 0}.data(), RTPOINT, std::array<double, 3>{1, 1, 0}.data(), 0);
    ASSERT_NE(list, nullptr);
    // Scale by 2 and move by (1,1).
    ads_matrix m = {{2, 0, 0, 1}, {0, 2, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ASSERT_EQ(ads_grvecs(list, m), RTNORM);
    const auto v = temporary_vectors(2);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].colour, 3);
    EXPECT_DOUBLE_EQ(v[0].to.x, 3.0);
    EXPECT_EQ(v[1].colour, 5);
    EXPECT_TRUE(v[1].highlight);
    EXPECT_DOUBLE_EQ(v[1].from.y, 3.0);
    ads_relrb(list);

    resbuf* odd = ads_buildlist(RTSHORT, 1, RTPOINT, std::array<double, 3>{0, 0, 0}.data(), 0);
    EXPECT_EQ(ads_grvecs(odd, nullptr), RTERROR);
    ads_relrb(odd);
    resbuf* wrong = ads_buildlist(RTSTR, "x", 0);
    EXPECT_EQ(ads_grvecs(wrong, nullptr), RTERROR);
    ads_relrb(wrong);
    EXPECT_EQ(temporary_vectors(2).size(), 2u);
}

// The slide's text writes each number as the slide painted whole does:
// screen coordinates of one to five digits (a view 20,000 pixels wide puts
// one drawing unit at 2,000 of them) and colours of one to three.
TEST_F(Screen, SlideTextWritesNumbersOfEveryLengthAsThePaintedSlide) {
    const auto coloured_line = [](int colour, double x1, double y1, double x2, double y2) {
        return "0\nLINE\n8\n0\n62\n" + std::to_string(colour) + "\n10\n" + std::to_string(x1) + "\n20\n" +
               std::to_string(y1) + "\n30\n0\n11\n" + std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n31\n0\n";
    };
    ASSERT_TRUE(kvtest::show_drawing({
        coloured_line(1, 0.0, 0.0, 0.0035, 0.021),  // 0 to 7 and 42 pixels
        coloured_line(42, 0.256, 2.048, 4.9995, 5.0),
        coloured_line(200, 6.1725, 9.9995, 10.0, 0.5),
        coloured_line(7, 1.0, 1.0, 9.0, 9.0),
    }));
    ViewportConfig vp;
    vp.id = 2;
    vp.centre = {5, 5, 0};
    vp.height = 10;
    set_tiled_viewports({vp}, 20000, 20000);
    const slides::Slide slide = make_slide();
    ASSERT_EQ(slide.vectors.size(), 4u);
    EXPECT_EQ(slide.vectors[0], (SlideVector{0, 0, 7, 42, 1}));
    EXPECT_EQ(slide.vectors[2], (SlideVector{12345, 19999, 20000, 1000, 200}));
    const std::string text = make_slide_text();
    EXPECT_EQ(text, slides::format_slide(slide));
    EXPECT_NE(text.find("v 512 4096 9999 10000 42\n"), std::string::npos) << text;
}

// An entity whose lines run to many thousand bytes (a zigzag of 600
// vectors) has every one of them in the slide's text.
TEST_F(Screen, SlideTextHoldsEveryLineOfALongPart) {
    std::string zigzag = "0\nLWPOLYLINE\n8\n0\n90\n601\n70\n0\n";
    for (int i = 0; i <= 600; ++i)
        zigzag += "10\n" + std::to_string(i / 60.0) + "\n20\n" + std::to_string(i % 2 == 0 ? 1.0 : 9.0) + "\n";
    ASSERT_TRUE(kvtest::show_drawing({zigzag}));
    const slides::Slide slide = make_slide();
    EXPECT_EQ(slide.vectors.size(), 600u);
    EXPECT_EQ(make_slide_text(), slides::format_slide(slide));
}

TEST_F(Screen, SeveralViewportsCurrentFirstEachWithItsOwnView) {
    ViewportConfig left, right;
    left.id = 2;
    left.upper_right[0] = 0.5;
    left.centre = {5, 5, 0};
    left.height = 10;
    right.id = 3;
    right.lower_left[0] = 0.5;
    right.centre = {100, 100, 0};
    right.height = 50;
    set_tiled_viewports({left, right}, 200, 100);
    EXPECT_EQ(sysvar_point("SCREENSIZE")[0], 100.0);

    auto ids = [] {
        resbuf* list = nullptr;
        EXPECT_EQ(ads_vports(&list), RTNORM);
        std::vector<short> out;
        for (resbuf* rb = list; rb; rb = rb->rbnext) {
            if (rb->restype == RTSHORT) out.push_back(rb->resval.rint);
        }
        ads_relrb(list);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<short>{2, 3}));
    const ads_point a{0, 0, 0}, b{10, 10, 0};
    ads_grdraw(a, b, 2, 0);

    // Set as a module sets it: the view variables follow at once.
    ASSERT_EQ(sysvar_set("CVPORT", VarValue::of_short(3)), SetResult::Ok);
    EXPECT_EQ(sysvar_set("CVPORT", VarValue::of_short(9)), SetResult::Invalid);  // no such viewport
    EXPECT_EQ(ids(), (std::vector<short>{3, 2}));
    EXPECT_EQ(sysvar_point("VIEWCTR")[0], 100.0);  // the view of viewport 3 is now the current one
    EXPECT_EQ(sysvar_real("VIEWSIZE"), 50.0);
    EXPECT_TRUE(make_slide().vectors.empty());   // nothing of the drawing near (100,100), no vectors here
    EXPECT_EQ(temporary_vectors(2).size(), 1u);  // those stay with viewport 2

    sysvar_put("VIEWCTR", VarValue::of_point(5, 5, 0));  // a zoom in viewport 3
    ASSERT_EQ(sysvar_set("CVPORT", VarValue::of_short(2)), SetResult::Ok);
    EXPECT_EQ(sysvar_point("VIEWCTR")[0], 5.0);
    EXPECT_EQ(sysvar_real("VIEWSIZE"), 10.0);
    // A host-side switch that bypasses the check is caught up at the next use.
    sysvar_put("CVPORT", VarValue::of_short(3));
    active_viewports();
    EXPECT_EQ(sysvar_real("VIEWSIZE"), 50.0);
    EXPECT_EQ(sysvar_point("VIEWCTR")[0], 5.0);  // its zoom was kept
    EXPECT_FALSE(make_slide().vectors.empty());
}

TEST_F(Screen, PaperSpaceShowsModelThroughFloatingViewports) {
    ViewportConfig sheet;
    sheet.id = 1;
    sheet.centre = {50, 50, 0};
    sheet.height = 100;
    ViewportConfig floating;
    floating.id = 2;
    floating.lower_left[0] = 0;  // the left half of the sheet
    floating.lower_left[1] = 0;
    floating.upper_right[0] = 50;
    floating.upper_right[1] = 100;
    floating.centre = {2.5, 5, 0};  // ten pixels a unit, model 0,0 at the corner
    floating.height = 10;
    set_paper_viewports({sheet, floating}, 100, 100);
    EXPECT_EQ(sysvar_short("TILEMODE"), 0);
    EXPECT_EQ(sysvar_short("CVPORT"), 1);
    resbuf* list = nullptr;
    ASSERT_EQ(ads_vports(&list), RTNORM);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->restype, RTSHORT);
    EXPECT_EQ(list->resval.rint, 1);
    ads_relrb(list);

    const slides::Slide slide = make_slide();
    // The white model line x=2, y 2..8 shows at 10 pixels a unit inside the viewport.
    const SlideVector white{20, 20, 20, 80, 7};
    EXPECT_NE(std::find(slide.vectors.begin(), slide.vectors.end(), white), slide.vectors.end());
    // The viewport's border on the sheet.
    const SlideVector right_edge{50, 0, 50, 100, 7};
    EXPECT_NE(std::find(slide.vectors.begin(), slide.vectors.end(), right_edge), slide.vectors.end());
    // The RED line (1..9 at y=1) is cut at the viewport's right edge.
    const SlideVector red{10, 10, 50, 10, 1};
    EXPECT_NE(std::find(slide.vectors.begin(), slide.vectors.end(), red), slide.vectors.end());
}

// A module fills a label's box with lines in colour 0 so that the label
// reads over the drawing: the screen, and a slide of it, show colour 0 in
// the background colour, never as white ink; an image tile of a dialog
// keeps its palette.
TEST_F(Screen, ColourZeroShowsInTheBackgroundColour) {
    const ads_point a{0, 3, 0}, b{10, 3, 0}, c{0, 7, 0}, d{10, 7, 0};
    ASSERT_EQ(ads_grdraw(a, b, 0, 0), RTNORM);
    ASSERT_EQ(ads_grdraw(c, d, 7, 0), RTNORM);
    const std::string background = rgb_hex(kScreenBackground);
    ASSERT_NE(background, colour_hex(7));
    const std::string screen = screen_svg();
    const auto temporary = screen.substr(screen.find("<g id=\"temporary-"));
    const std::string slide = slides::slide_to_svg(make_slide());
    for (const std::string& svg : {temporary, slide}) {
        EXPECT_NE(svg.find("y1=\"70\" x2=\"100\" y2=\"70\" stroke=\"" + background + "\""), std::string::npos) << svg;
        EXPECT_NE(svg.find("y1=\"30\" x2=\"100\" y2=\"30\" stroke=\"" + colour_hex(7) + "\""), std::string::npos)
            << svg;
    }
    SvgDocument tile(10, 10, "#c0c0c0");
    tile.line(0, 0, 10, 10, 0);
    EXPECT_NE(tile.finish().find("stroke=\"" + colour_hex(0) + "\""), std::string::npos);
}

// Construction lines run across the whole view and rays from their base to
// its edge; a ray pointing away from the view, or a line along the view
// direction, shows nothing.
TEST_F(Screen, XlinesAndRaysAreCutToTheView) {
    ASSERT_TRUE(kvtest::show_drawing({
        "0\nXLINE\n8\n0\n10\n5\n20\n5\n30\n0\n11\n1\n21\n1\n31\n0\n",
        "0\nRAY\n8\n0\n10\n5\n20\n2\n30\n0\n11\n1\n21\n0\n31\n0\n",
        "0\nRAY\n8\nRED\n10\n5\n20\n8\n30\n0\n11\n-1\n21\n0\n31\n0\n",
        "0\nRAY\n8\n0\n10\n20\n20\n5\n30\n0\n11\n1\n21\n0\n31\n0\n",
        "0\nXLINE\n8\n0\n10\n5\n20\n5\n30\n0\n11\n0\n21\n0\n31\n1\n",
    }));
    const slides::Slide slide = make_slide();
    EXPECT_EQ(slide.vectors, (std::vector<SlideVector>{
                                 {0, 0, 100, 100, 7},
                                 {50, 20, 100, 20, 7},
                                 {50, 80, 0, 80, 1},
                             }));
}

}  // namespace
}  // namespace host
