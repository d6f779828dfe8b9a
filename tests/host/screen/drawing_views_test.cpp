// The view a drawing opens with: its own active view, the extents when it
// has none or the saved view shows nothing, and a layout's sheet with its
// floating viewports. Over the corpus: every drawing with something to draw
// opens showing it.
#include "host/screen/drawing_views.h"

#include "host/screen/screen.h"
#include "host/session/session.h"
#include "host/sysvars/drawing_sync.h"
#include "host/sysvars/sysvar_table.h"
#include "tests/support/host_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>

namespace host {
namespace {

namespace fs = std::filesystem;

// Joins group code and value pairs into DXF text, two lines a pair, in the order given. Every
// value ends in a newline, so fragments can be concatenated directly: {0, "LINE"}, {8, "0"} gives
// "0\nLINE\n8\n0\n".
std::string groups(std::initializer_list<std::pair<int, std::string>> g) {
    std::string s;
    for (const auto& [code, value] : g) s += std::to_string(code) + "\n" + value + "\n";
    return s;
}

// std::to_string writes six decimals, so 4.5 becomes "4.500000"; finer coordinates would be
// rounded before the reader sees them.
std::string num(double v) { return std::to_string(v); }

// A line on layer 0 at z 0. With paper set, group 67 goes in ahead of the coordinates and puts the
// line in paper space; without it the line belongs to the model.
std::string line(double x1, double y1, double x2, double y2, bool paper = false) {
    return groups({{0, "LINE"}, {8, "0"}}) + (paper ? groups({{67, "1"}}) : "") +
           groups({{10, num(x1)}, {20, num(y1)}, {30, "0"}, {11, num(x2)}, {21, num(y2)}, {31, "0"}});
}

// An *ACTIVE viewport record: view centre (display coordinates), height, target.
std::string active_vport(double cx, double cy, double height, double tx = 0, double ty = 0) {
    // The direction (0,0,1) looks straight down, so the centre is a plain offset from the target:
    // centre (0,0) about target (100,50) views (100,50). The aspect 1.3333 matches the 640 x 480
    // screen.
    return groups({{0, "VPORT"},
                   {2, "*ACTIVE"},
                   {70, "0"},
                   {10, "0"},
                   {20, "0"},
                   {11, "1"},
                   {21, "1"},
                   {12, num(cx)},
                   {22, num(cy)},
                   {16, "0"},
                   {26, "0"},
                   {36, "1"},
                   {17, num(tx)},
                   {27, num(ty)},
                   {37, "0"},
                   {40, num(height)},
                   {41, "1.3333"}});
}

// Wraps the fragments in a release-12 drawing: header lands behind $ACADVER, vports inside the
// VPORT table, entities in the ENTITIES section. An empty vports leaves the table without records,
// which means no saved view. Layer 0 has colour 7, the colour the slide checks expect.
std::string drawing(const std::string& header, const std::string& vports, const std::string& entities) {
    return groups({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}}) + header +
           groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "VPORT"}, {70, "1"}}) + vports +
           groups({{0, "ENDTAB"},
                   {0, "TABLE"},
                   {2, "LAYER"},
                   {70, "1"},
                   {0, "LAYER"},
                   {2, "0"},
                   {70, "0"},
                   {62, "7"},
                   {6, "CONTINUOUS"},
                   {0, "ENDTAB"},
                   {0, "ENDSEC"},
                   {0, "SECTION"},
                   {2, "ENTITIES"}}) +
           entities + groups({{0, "ENDSEC"}, {0, "EOF"}});
}

::testing::AssertionResult open_text(const std::string& dxf) {
    // A drawing that does not load is reported with the reader's error before the session or
    // screen is touched.
    auto loaded = Database::load(dxf);
    if (!loaded.db) return ::testing::AssertionFailure() << loaded.error;
    install_session();
    reset_screen();
    // The session takes over the database here, so the tests reach it through current_drawing()
    // from now on. The screen is reset first, so nothing from the case before carries over into
    // this opening.
    use_session_drawing(std::move(loaded.db));
    return ::testing::AssertionSuccess();
}

class OpeningView : public ::testing::Test {
protected:
    // Session, screen and variables are shared by the whole process; without this a test would
    // start with the drawing and view of the one before.
    void TearDown() override {
        reset_screen();
        set_current_drawing(nullptr);
        sysvars_reset();
    }
};

TEST_F(OpeningView, SavedViewOrExtents) {
    // Extents of the line (1000,1000)-(1100,1000): centre (1050,1000); a
    // 640 x 480 screen needs 100 / (4/3) = 75 units of height, plus 5 %.
    const double fitted = 75.0 * 1.05;
    // One short line at the origin and forty far away: a view of the origin
    // shows under 5 % of the drawing, a placeholder rather than a view.
    std::string mostly_far = line(-1, 0, 1, 0);
    // With the line at the origin the extents run from x = -1 to 101: 102 wide, centred on 50,
    // hence the height 102 * 0.75 * 1.05 in the table. The saved view, 10 high, reaches only about
    // 6.7 to either side and shows one line of 41.
    for (int i = 0; i < 40; ++i) mostly_far += line(99, 0, 101, 0);
    // The last three numbers are the expected view. The square caught by a corner is 100 x 100:
    // its width needs only 75 units of height, so its own height decides, and 100 * 1.05 gives
    // 105. The view 30 high lies wholly inside the crossing diagonals and is kept, although it
    // shows only part of them.
    struct Case {
        const char* what;
        std::string vports;
        std::string entities;
        double cx, cy, size;
    } cases[] = {
        {"the saved view", active_vport(100, 50, 20), line(95, 45, 105, 55), 100, 50, 20},
        {"centre about the target", active_vport(0, 0, 20, 100, 50), line(95, 45, 105, 55), 100, 50, 20},
        {"a saved view that shows nothing", active_vport(6, 4.5, 9), line(1000, 1000, 1100, 1000), 1050, 1000, fitted},
        {"no saved view", "", line(1000, 1000, 1100, 1000), 1050, 1000, fitted},
        {"a saved view that shows next to nothing", active_vport(0, 0, 10), mostly_far, 50, 0, 102 * 0.75 * 1.05},
        {"a saved view that catches a corner of the drawing", active_vport(150, 150, 120),
         line(0, 0, 100, 0) + line(100, 0, 100, 100) + line(100, 100, 0, 100) + line(0, 100, 0, 0), 50, 50, 105},
        {"a saved view inside the drawing", active_vport(50, 50, 30), line(0, 0, 100, 100) + line(0, 100, 100, 0), 50,
         50, 30},
        {"a saved view with no height", active_vport(6, 4.5, 0), line(1000, 1000, 1100, 1000), 1050, 1000, fitted},
    };
    for (const Case& c : cases) {
        // Each case replaces the drawing of the one before. A failed load ends the test, since the
        // checks below would read the wrong drawing.
        ASSERT_TRUE(open_text(drawing("", c.vports, c.entities))) << c.what;
        const auto centre = sysvar_point("VIEWCTR");
        EXPECT_NEAR(centre[0], c.cx, 1e-6) << c.what;
        EXPECT_NEAR(centre[1], c.cy, 1e-6) << c.what;
        EXPECT_NEAR(sysvar_real("VIEWSIZE", 0), c.size, 1e-6) << c.what;
        // Whichever view was chosen, it must put at least one line on the screen.
        EXPECT_FALSE(make_slide().vectors.empty()) << c.what;
    }
}

TEST_F(OpeningView, OlderDrawingsKeepTheirViewInTheHeaderWhichASaveLeavesAsRead) {
    // The values are spelled "100.0" and "20.0" so that the checks below can tell text left alone
    // from the same number written out again.
    const std::string header_view =
        groups({{9, "$VIEWCTR"}, {10, "100.0"}, {20, "50.0"}, {9, "$VIEWSIZE"}, {40, "20.0"}});
    // The VPORT table is empty, so the header is the only place the view can come from.
    ASSERT_TRUE(open_text(drawing(header_view, "", line(95, 45, 105, 55))));
    EXPECT_NEAR(sysvar_point("VIEWCTR")[0], 100, 1e-9);
    EXPECT_NEAR(sysvar_real("VIEWSIZE", 0), 20, 1e-9);

    // The header's view shows nothing here: the screen opens at the
    // extents, and writing the variables back leaves the header as read.
    ASSERT_TRUE(open_text(drawing(header_view, "", line(1000, 1000, 1100, 1000))));
    EXPECT_NEAR(sysvar_point("VIEWCTR")[0], 1050, 1e-9);
    // At this point the screen's centre is 1050 while the header says 100, so writing the screen's
    // view back would show at once.
    sysvars_to_drawing(current_drawing());
    const dxf::TagList* centre = current_drawing().header_var("$VIEWCTR");
    ASSERT_NE(centre, nullptr);
    // Compared as text, not as a number: a rewritten "100.000000" would fail too.
    EXPECT_EQ(centre->front().value, "100.0");
    EXPECT_EQ(current_drawing().header_var("$VIEWSIZE")->front().value, "20.0");
}

TEST_F(OpeningView, LayoutShowsTheSheetAndTheModelThroughItsViewports) {
    // The sheet's view: centre (10,7), 20 high, so 24 pixels a unit on 640 x
    // 480. Viewport 2 (in the R12 form, its view in extended data) covers
    // (5,2)-(15,12) of the sheet and shows model space around (500,500),
    // 100 high: 2.4 pixels a unit.
    const std::string sheet = groups({{0, "VIEWPORT"},
                                      {8, "0"},
                                      {67, "1"},
                                      {10, "10"},
                                      {20, "7"},
                                      {30, "0"},
                                      {40, "30"},
                                      {41, "20"},
                                      {68, "1"},
                                      {69, "1"},
                                      {12, "10"},
                                      {22, "7"},
                                      {45, "20"}});
    const std::string floating = groups(
        {{0, "VIEWPORT"}, {8, "0"},      {67, "1"},     {10, "10"},     {20, "7"},       {30, "0"},   {40, "10"},
         {41, "10"},      {68, "2"},     {69, "2"},     {1001, "ACAD"}, {1000, "MVIEW"}, {1002, "{"}, {1070, "16"},
         {1010, "0"},     {1020, "0"},   {1030, "0"},   {1010, "0"},    {1020, "0"},     {1030, "1"}, {1040, "0"},
         {1040, "100"},   {1040, "500"}, {1040, "500"}, {1040, "50"},   {1002, "}"}});
    // TILEMODE 0 opens the drawing in its layout. The model's own saved view (6,4.5) is not the
    // one shown; the model line appears only because viewport 2 looks at (500,500).
    ASSERT_TRUE(open_text(drawing(groups({{9, "$TILEMODE"}, {70, "0"}}), active_vport(6, 4.5, 9),
                                  line(0, 0, 20, 0, true) + sheet + floating + line(480, 500, 520, 500))));
    EXPECT_EQ(sysvar_short("TILEMODE", 1), 0);
    const auto views = active_viewports();
    // A hard check, because the next lines index both entries.
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].id, 1);
    EXPECT_EQ(views[1].id, 2);
    const auto vectors = make_slide().vectors;
    // Finds an exact match in whole pixels anywhere in the slide, so the order of drawing does not
    // matter.
    auto has = [&](slides::SlideVector v) { return std::find(vectors.begin(), vectors.end(), v) != vectors.end(); };
    // The sheet's centre (10,7) falls on pixel (320,240). x = 0 is 10 units left, 320 - 240 = 80;
    // y = 0 is 7 units down, 240 - 168 = 72, with pixels counted upwards from the bottom.
    EXPECT_TRUE(has({80, 72, 560, 72, 7}));     // the paper-space line
    // The viewport's centre is also pixel (320,240). The line reaches 20 model units to either
    // side, 20 * 2.4 = 48 pixels, so it runs from 272 to 368.
    EXPECT_TRUE(has({272, 240, 368, 240, 7}));  // the model line through viewport 2
    // This is the bottom edge: 5 sheet units to either side are 120 pixels, giving 200 to 440, and
    // 5 units down gives 240 - 120 = 120.
    EXPECT_TRUE(has({200, 120, 440, 120, 7}));  // the viewport's border
}

// The opening views are worked out when something first looks at the
// screen, not at open. Each drawing is opened twice: once looked at right
// after the open (what the open itself did before), once only after the
// steps; the screen and the view variables must come out the same.
struct LookedAt {
    std::string svg;
    std::array<double, 3> centre;
    double size;
};

// Braces evaluate from left to right, so the screen is painted before the view variables are read.
LookedAt look() { return {screen_svg(), sysvar_point("VIEWCTR"), sysvar_real("VIEWSIZE", 0)}; }

// Equality is exact, without a tolerance: both openings must go through the same arithmetic, not
// merely come close.
void expect_same(const LookedAt& lazy, const LookedAt& eager, const std::string& what) {
    EXPECT_EQ(lazy.svg, eager.svg) << what;
    EXPECT_EQ(lazy.centre, eager.centre) << what;
    EXPECT_EQ(lazy.size, eager.size) << what;
}

// The same sheet and model area as in the test above, but viewport 2 carries its view in plain
// groups: centre (0,0) about target (500,500), 100 high.
std::string layout_drawing() {
    const std::string sheet = groups({{0, "VIEWPORT"},
                                      {8, "0"},
                                      {67, "1"},
                                      {10, "10"},
                                      {20, "7"},
                                      {30, "0"},
                                      {40, "30"},
                                      {41, "20"},
                                      {68, "1"},
                                      {69, "1"},
                                      {12, "10"},
                                      {22, "7"},
                                      {45, "20"}});
    const std::string floating = groups({{0, "VIEWPORT"},
                                         {8, "0"},
                                         {67, "1"},
                                         {10, "10"},
                                         {20, "7"},
                                         {30, "0"},
                                         {40, "10"},
                                         {41, "10"},
                                         {68, "2"},
                                         {69, "2"},
                                         {12, "0"},
                                         {22, "0"},
                                         {16, "0"},
                                         {26, "0"},
                                         {36, "1"},
                                         {17, "500"},
                                         {27, "500"},
                                         {45, "100"}});
    return drawing(groups({{9, "$TILEMODE"}, {70, "0"}}), active_vport(6, 4.5, 9),
                   line(0, 0, 20, 0, true) + sheet + floating + line(480, 500, 520, 500));
}

// Forty lines start at x = 99 and end from 101 to 140, so the saved view at the origin, 10 high,
// shows only the first short line and has to give way to the extents.
std::string far_drawing() {
    std::string entities = line(-1, 0, 1, 0);
    for (int i = 0; i < 40; ++i) entities += line(99, 0, 101 + i, 0);
    return drawing("", active_vport(0, 0, 10), entities);
}

TEST_F(OpeningView, OpenAndSaveWithNothingOnTheScreenPaintNothing) {
    const kvtest::HostRoot root;
    struct Case {
        const char* what;
        std::string dxf;
    } cases[] = {
        {"a saved view", drawing("", active_vport(100, 50, 20), line(95, 45, 105, 55))},
        {"extents", drawing("", "", line(1000, 1000, 1100, 1000))},
        {"a placeholder view", far_drawing()},
        {"a layout", layout_drawing()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open_text(c.dxf)) << c.what;
        (void)active_viewports();  // looked at as soon as it is open
        std::string error;
        // The eager round writes back and saves as well, so the two rounds differ only in the
        // early look.
        sysvars_to_drawing(current_drawing());
        ASSERT_TRUE(current_drawing().save(root / "eager.dxf", error)) << error;
        const LookedAt eager = look();

        // Taken after the eager round has painted, so the comparison below counts only the second
        // open and save.
        const auto painted = drawings_painted();
        ASSERT_TRUE(open_text(c.dxf)) << c.what;
        sysvars_to_drawing(current_drawing());
        ASSERT_TRUE(current_drawing().save(root / "lazy.dxf", error)) << error;
        EXPECT_EQ(drawings_painted(), painted) << c.what << ": open and save painted the drawing";
        // Space and current viewport must be known before anything is painted: a layout opens in
        // paper space with viewport 1, a model with viewport 2. The default -1 makes a missing
        // variable fail.
        EXPECT_EQ(sysvar_short("TILEMODE", -1), c.what == std::string("a layout") ? 0 : 1) << c.what;
        EXPECT_EQ(sysvar_short("CVPORT", -1), c.what == std::string("a layout") ? 1 : 2) << c.what;
        expect_same(look(), eager, c.what);
        // Shows that the counter does move when the screen is looked at; otherwise the equality
        // above would prove nothing.
        EXPECT_GT(drawings_painted(), painted) << c.what;
    }
}

TEST_F(OpeningView, TheViewsAreThoseOfTheDrawingAsOpenedWhateverHappensBeforeTheFirstLook) {
    const std::string far = far_drawing();
    // Entity 0 is the line at the origin, so entity 1 is the first of the far ones. The list is
    // read when the step runs, from the drawing then open.
    auto first_far_line = [] {
        const auto& ids = current_drawing().entities();
        return ids.size() > 1 ? ids[1] : ObjectId{0};
    };
    struct Case {
        const char* what;
        std::function<void()> step;
    } cases[] = {
        // Erasing the lines far away would make the saved view a fair one.
        {"an erase",
         [&] {
             // Starts at 1 to keep the line at the origin. Views worked out only after this step
             // would find the saved view showing all that is left, and would wrongly keep it.
             for (std::size_t i = 1; i < current_drawing().entities().size(); ++i)
                 current_drawing().set_erased(current_drawing().entities()[i], true);
         }},
        {"a change to an entity", [&] { current_drawing().set_erased(first_far_line(), true); }},
        {"a changed UCS", [] { sysvar_set("UCSORG", VarValue::of_point(5, 5, 0), true); }},
        {"a zoom by the variables", [] { sysvar_set("VIEWSIZE", VarValue::of_real(3), true); }},
        {"another drawing in the other space",
         [] {
             // The replacement opens in paper space and is then switched to its model. A failed
             // ASSERT here leaves only this step, not the whole test.
             auto loaded = Database::load(layout_drawing());
             ASSERT_TRUE(loaded.db);
             use_session_drawing(std::move(loaded.db));
             sysvar_set("TILEMODE", VarValue::of_short(1), true);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open_text(far)) << c.what;
        (void)active_viewports();
        // In this round the views are already settled when the step runs, which gives the expected
        // result; the second round runs the same step with no look before it.
        c.step();
        const LookedAt eager = look();

        ASSERT_TRUE(open_text(far)) << c.what;
        c.step();
        expect_same(look(), eager, c.what);
    }
}

// The corpus is read where the project's checkout has it; absent, the test
// is skipped.
TEST(OpeningViewCorpus, EveryDrawingWithSomethingToDrawShowsIt) {
    const fs::path corpus = fs::path(KV_SHARED_DIR) / "corpus";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    const kvtest::HostRoot root;
    // This test has no fixture, so it sets up the session itself and clears it at the end.
    install_session();
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".dxf") continue;
        auto loaded = Database::open(entry.path());
        if (!loaded.db) continue;  // the reader's own tests cover refusals
        // Asked of the whole model space, regardless of any view, and before the database is moved
        // into the session below.
        const bool model =
            !draw_drawing(*loaded.db, false).vectors.empty() || !draw_drawing(*loaded.db, false).fills.empty();
        reset_screen();
        use_session_drawing(std::move(loaded.db));
        const slides::Slide slide = make_slide();
        // A drawing whose model space is empty only has to open and paint; nothing is demanded of
        // its screen.
        if (model) {
            EXPECT_FALSE(slide.vectors.empty() && slide.fills.empty()) << entry.path().filename();
            const std::string svg = screen_svg();
            EXPECT_TRUE(svg.find("<line") != std::string::npos || svg.find("<polyline") != std::string::npos ||
                        svg.find("<polygon") != std::string::npos)
                << entry.path().filename();
        }
        ++checked;
    }
    // Fails when the directory holds no readable drawing, where the loop would otherwise pass
    // without checking anything.
    EXPECT_GT(checked, 0);
    reset_screen();
    set_current_drawing(nullptr);
    sysvars_reset();
}

}  // namespace
}  // namespace host
