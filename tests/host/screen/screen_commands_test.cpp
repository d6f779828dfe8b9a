// The screen's commands as a module sends them: a slide made with ._MSLIDE
// after temporary vectors holds exactly those vectors and the drawing, and
// converts to an SVG that shows the same.
#include "ads_command.h"
#include "ads_screen.h"
#include "host/commands/command_line.h"
#include "host/dimensions/dimension_update.h"
#include "host/dxf/tag_list.h"
#include "host/files/path_map.h"
#include "host/screen/screen.h"
#include "host/sysvars/sysvar_table.h"
#include "host/undo/undo_journal.h"
#include "screen_drawing.h"
#include "tests/support/temp_dir.h"
#include "tiny_dxf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>

namespace host {
namespace {

namespace fs = std::filesystem;

class ScreenCommands : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "C" / "KORA");
        set_root(root_.path());
        sysvars_reset();
        ASSERT_TRUE(kvtest::show_drawing({kvtest::line_entity("RED", 1, 1, 9, 1)}));
    }
    void TearDown() override { kvtest::hide_drawing(); }
    kvtest::TempDir root_;
};

TEST_F(ScreenCommands, MslideWritesTheDrawingAndTemporaryVectors) {
    const ads_point a{0, 0, 0}, b{10, 10, 0}, c{0, 5, 0}, d{10, 5, 0};
    ads_grdraw(a, b, 2, 0);
    ads_grdraw(c, d, 3, 1);
    ASSERT_EQ(ads_command(RTSTR, "._MSLIDE", RTSTR, "C:\\KORA\\undo1.sld", RTNONE), RTNORM);
    const fs::path slide_path = root_ / "C" / "KORA" / "undo1.sld";
    std::string error;
    const auto slide = slides::read_slide(slide_path.string(), error);
    ASSERT_TRUE(slide.has_value()) << error;
    EXPECT_EQ(slide->vectors,
              (std::vector<slides::SlideVector>{{10, 10, 90, 10, 1}, {0, 0, 100, 100, 2}, {0, 50, 100, 50, 3}}));

    // The same vectors in the SVG, y turned downwards.
    const fs::path svg_path = root_ / "undo1.svg";
    ASSERT_EQ(
        run_command_tokens({Token::str("SLIDESVG"), Token::str(slide_path.string()), Token::str(svg_path.string())}),
        RTNORM);
    std::ifstream in(svg_path);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* line : {"<line x1=\"10\" y1=\"90\" x2=\"90\" y2=\"90\" stroke=\"#ff0000\"/>",
                             "<line x1=\"0\" y1=\"100\" x2=\"100\" y2=\"0\" stroke=\"#ffff00\"/>",
                             "<line x1=\"0\" y1=\"50\" x2=\"100\" y2=\"50\" stroke=\"#00ff00\"/>"}) {
        EXPECT_NE(svg.find(line), std::string::npos) << line;
    }

    // After REDRAWALL only the drawing is left.
    ASSERT_EQ(ads_command(RTSTR, "_.REDRAWALL", RTNONE), RTNORM);
    ASSERT_EQ(ads_command(RTSTR, "._MSLIDE", RTSTR, "C:\\KORA\\undo2.sld", RTNONE), RTNORM);
    const auto plain = slides::read_slide((root_ / "C" / "KORA" / "undo2.sld").string(), error);
    ASSERT_TRUE(plain.has_value()) << error;
    EXPECT_EQ(plain->vectors, (std::vector<slides::SlideVector>{{10, 10, 90, 10, 1}}));
}

// A slide is never written through a link planted at its name, whether the
// link's file exists or not: the command fails with the reason and the file
// outside is left as it was.
TEST_F(ScreenCommands, MslideRefusesALinkAtItsName) {
    const fs::path outside = root_ / "outside.txt";
    std::ofstream(outside) << "VICTIM";
    fs::create_symlink(outside, root_ / "C" / "KORA" / "undo0.sld");
    fs::create_symlink(root_ / "missing.txt", root_ / "C" / "KORA" / "movie1.sld");
    EXPECT_NE(ads_command(RTSTR, "._MSLIDE", RTSTR, "C:\\KORA\\undo0.sld", RTNONE), RTNORM);
    EXPECT_NE(ads_command(RTSTR, "._MSLIDE", RTSTR, "C:\\KORA\\movie1.sld", RTNONE), RTNORM);
    EXPECT_EQ(kvtest::read_text(outside), "VICTIM");
    EXPECT_FALSE(fs::exists(root_ / "missing.txt"));
    EXPECT_TRUE(fs::is_symlink(root_ / "C" / "KORA" / "undo0.sld"));
}

// The second of two slides of an unchanged screen leaves the file as the
// first wrote it; a file changed or removed in between is written again,
// and so is a changed screen.
TEST_F(ScreenCommands, TheSameSlideAgainLeavesTheFileAsWritten) {
    const fs::path slide_path = root_ / "C" / "KORA" / "undo1.sld";
    const auto slide_text = [&] { return kvtest::read_text(slide_path); };
    const auto make = [] { return ads_command(RTSTR, "._MSLIDE", RTSTR, "C:\\KORA\\undo1.sld", RTNONE); };
    ASSERT_EQ(make(), RTNORM);
    const std::string first = slide_text();
    ASSERT_EQ(first, make_slide_text());
    ASSERT_EQ(make(), RTNORM);
    EXPECT_EQ(slide_text(), first);

    { std::ofstream(slide_path, std::ios::binary | std::ios::trunc) << "changed"; }
    ASSERT_EQ(make(), RTNORM);
    EXPECT_EQ(slide_text(), first) << "a file changed since is written again";
    fs::remove(slide_path);
    ASSERT_EQ(make(), RTNORM);
    EXPECT_EQ(slide_text(), first) << "a file removed since is written again";

    const ads_point a{0, 0, 0}, b{10, 10, 0};
    ads_grdraw(a, b, 2, 0);
    ASSERT_EQ(make(), RTNORM);
    EXPECT_NE(slide_text(), first);
    EXPECT_EQ(slide_text(), make_slide_text());
}

// A slide written over a longer file of the same name leaves none of its
// tail; slides made one after the other as the screen changes are each the
// screen's slide text, byte for byte.
TEST_F(ScreenCommands, EachSlideReplacesTheWholeFile) {
    const fs::path slide_path = root_ / "C" / "KORA" / "undo3.sld";
    const auto slide_text = [&] { return kvtest::read_text(slide_path); };
    const auto make = [] { return ads_command(RTSTR, "._MSLIDE", RTSTR, "C:\\KORA\\undo3.sld", RTNONE); };
    {
        std::ofstream out(slide_path, std::ios::binary);
        out << make_slide_text() << std::string(4096, 'x') << "\n";
    }
    ASSERT_EQ(make(), RTNORM);
    EXPECT_EQ(slide_text(), make_slide_text());
    std::size_t longest = slide_text().size();
    for (int k = 1; k <= 3; ++k) {
        const ads_point a{0, 0, 0}, b{10.0 * k, 10, 0};
        ads_grdraw(a, b, k, 0);
        ASSERT_EQ(make(), RTNORM);
        EXPECT_EQ(slide_text(), make_slide_text()) << k;
        EXPECT_GT(slide_text().size(), longest) << k;
        longest = slide_text().size();
    }
    ASSERT_EQ(ads_command(RTSTR, "_.REDRAWALL", RTNONE), RTNORM);
    ASSERT_EQ(make(), RTNORM);
    EXPECT_EQ(slide_text(), make_slide_text());
    EXPECT_LT(slide_text().size(), longest) << "the shorter slide after a redraw leaves no tail";
}

TEST_F(ScreenCommands, FailuresAreRefused) {
    // A folder that does not exist, a slide that is not one, a missing slide.
    EXPECT_EQ(ads_command(RTSTR, "._MSLIDE", RTSTR, "C:\\NOWHERE\\x.sld", RTNONE), RTERROR);
    std::ofstream(root_ / "bad.sld") << "not a slide\n";
    EXPECT_EQ(run_command_tokens({Token::str("SLIDESVG"), Token::str((root_ / "bad.sld").string()),
                                  Token::str((root_ / "bad.svg").string())}),
              RTERROR);
    EXPECT_FALSE(fs::exists(root_ / "bad.svg"));
    EXPECT_EQ(run_command_tokens({Token::str("SLIDESVG"), Token::str((root_ / "none.sld").string()),
                                  Token::str((root_ / "none.svg").string())}),
              RTERROR);
}

TEST_F(ScreenCommands, SvgoutWritesTheScreen) {
    const fs::path svg_path = root_ / "screen.svg";
    ASSERT_EQ(run_command_tokens({Token::str("SVGOUT"), Token::str(svg_path.string())}), RTNORM);
    std::string error;
    ASSERT_TRUE(fs::exists(svg_path));
    std::ifstream in(svg_path);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(svg.find("<line x1=\"10\" y1=\"90\" x2=\"90\" y2=\"90\" stroke=\"#ff0000\"/>"), std::string::npos);
}

// A rotated dimension of the length x2 from (0, 0), its line at y = 2.
dxf::TagList dimension_to(double x2) {
    return {{0, "DIMENSION"}, {8, "0"},   {10, "0"}, {20, "2"}, {30, "0"}, {11, "5"}, {21, "2"},
            {31, "0"},        {70, "32"}, {1, ""},   {13, "0"}, {23, "0"}, {33, "0"}, {14, dxf::format_double(x2)},
            {24, "0"},        {34, "0"},  {50, "0"}};
}

// The shown dimension blocks left waiting are drawn from their waiting
// pictures: the slide made twice in a row (as a module makes its undo
// slides) is made and written once, and it is the slide of the screen
// painted whole after every block was filled. So after updates in commands
// of their own, after one taken back, and with blocks filled before.
TEST_F(ScreenCommands, ASlideOfBlocksLeftWaitingIsWrittenOnce) {
    install_session();
    auto made = Database::create_empty("AC1015");
    const ObjectId dims[] = {made->add_entity(dimension_to(8.0)), made->add_entity(dimension_to(4.0))};
    for (ObjectId dim : dims) ASSERT_TRUE(regenerate_dimension(*made, dim));
    made->settle();
    use_session_drawing(std::move(made));
    reset_screen();
    ViewportConfig vp;
    vp.centre = {5, 5, 0};
    vp.height = 10;
    set_tiled_viewports({vp}, 100, 100);
    Database& db = current_drawing();
    UndoJournal& journal = undo_journal();
    const auto update = [&](ObjectId dim, double arrow) {
        ads_name name;
        db.to_name(dim, name);
        journal.begin_step("DIM");
        EXPECT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_DIMASZ", RTREAL, arrow, RTSTR, "_UPDATE", RTENAME, name, RTSTR,
                              "", RTSTR, "_EXIT", RTNONE),
                  RTNORM);
        journal.end_step(true);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool waits;  // a block is left waiting
    };
    const Step steps[] = {
        {"the first slide", [] {}, false},
        {"one dimension updated", [&] { update(dims[0], 0.5); }, true},
        {"both updated in one command",
         [&] {
             journal.begin_step("TWO");
             for (ObjectId dim : dims) {
                 ads_name name;
                 db.to_name(dim, name);
                 EXPECT_EQ(ads_command(RTSTR, "_.DIM", RTSTR, "_DIMASZ", RTREAL, 0.8, RTSTR, "_UPDATE", RTENAME, name,
                                       RTSTR, "", RTSTR, "_EXIT", RTNONE),
                           RTNORM);
             }
             journal.end_step(true);
         },
         true},
        {"the last command taken back", [&] { ASSERT_TRUE(journal.undo_steps(1)); }, false},
        {"the second updated again", [&] { update(dims[1], 0.3); }, true},
        {"updated and filled before the slide",
         [&] {
             update(dims[0], 0.25);
             db.settle();
         },
         false},
    };
    const fs::path slide_path = root_ / "C" / "KORA" / "undo1.sld";
    const auto file_id = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(slide_path.c_str(), &st), 0);
        return std::pair{st.st_ino, st.st_mtim.tv_nsec};
    };
    std::string last;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        bool waiting = false;
        for (ObjectId dim : dims) {
            const std::string block = dxf::first_value(db.tags(dim), 2).value_or("");
            waiting = waiting || db.waiting_snapshot(db.block_begin_named(block)).contents != nullptr;
        }
        EXPECT_EQ(waiting, step.waits);
        const std::uint64_t texts = slide_texts_made();
        ASSERT_EQ(ads_command(RTSTR, "._MSLIDE", RTSTR, "C:\\KORA\\undo1.sld", RTNONE), RTNORM);
        const auto written = file_id();
        ASSERT_EQ(ads_command(RTSTR, "._MSLIDE", RTSTR, "C:\\KORA\\undo1.sld", RTNONE), RTNORM);
        EXPECT_EQ(file_id(), written) << "the same slide is written again";
        EXPECT_EQ(slide_texts_made(), texts + 1);
        const std::string text = kvtest::read_text(slide_path);
        db.settle();
        EXPECT_EQ(text, slides::format_slide(make_slide()));
        EXPECT_EQ(text, make_slide_text());
        EXPECT_NE(text, last) << "the change shows";
        last = text;
    }
}

}  // namespace
}  // namespace host
