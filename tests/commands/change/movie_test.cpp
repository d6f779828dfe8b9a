// The movie and the trace on a plate whose width is changed in the value
// prompt: a value movie's frames are slides made by stepping the value, with
// their texts and the player's paging; a cancelled set-up plays nothing; the
// movie of the history runs from the part before every change to its
// present state; the trace draws every intermediate state of the last step
// in its own colour and then the value applied. Every frame is deleted when
// a movie ends and the model is back where it was.
#include "commands/change/movie.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/change/change_history.h"
#include "commands/change/value_prompt.h"
#include "commands/changes/changed_entities.h"
#include "commands/pick/pick_candidates.h"
#include "host/console/line_input.h"
#include "host/include/host_files.h"
#include "host/screen/screen.h"
#include "tests/commands/dialogs/shown_tiles.h"
#include "tests/support/commands/dialog_part.h"
#include "tests/support/temp_dir.h"

namespace kv {
namespace {

using kvtest::shown_tile;

std::string length_prompt(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "Enter length <%.4f>: ", value);
    return text;
}

bool no_frames_left() {
    for (int n = 0; n <= 12; ++n)
        if (host_exists(("C:\\KORA\\movie" + std::to_string(n) + ".sld").c_str()) == 1) return false;
    return true;
}

class MovieTest : public kvtest::DialogPartTest {};

// 20 back to 10 in ten frames: frame k shows 20 - (k - 1) x 10 / 9 rounded
// to the value's four decimals, the last exactly 10. The player starts at
// frame 1, wraps from it to the last frame, and rocks back from there.
TEST_F(MovieTest, AValueMovieStepsFromTheValueAppliedToTheOneBefore) {
    kvtest::TempDir pictures("movie_pictures");
    const std::string first_svg = (pictures.path() / "first.svg").string();
    const std::string last_svg = (pictures.path() / "last.svg").string();
    run_plate({"10", "20", "Movie",
               // The set-up: ten frames.
               "kvNframes=10", "show", "accept",
               // The player.
               "show", "svg kvpic " + first_svg, "press kvLeft", "show", "svg kvpic " + last_svg, "press kvRock",
               "show", "accept", ""},
              [] {
                  const Plate p = plate();
                  EXPECT_EQ(change_picked(p.width), 1);
                  EXPECT_NEAR(x_of(p.lines[1]), 20.0, 1e-9) << "the model is back at the value applied";
                  const MovieState& movie = movie_state();
                  EXPECT_EQ(movie.frames_wanted, 10);
                  for (int k = 1; k <= 10; ++k) {
                      char value[32];
                      std::snprintf(value, sizeof value, "%.4f", 20.0 - (k - 1) * 10.0 / 9.0);
                      EXPECT_EQ(movie.labels[static_cast<std::size_t>(k)], length_prompt(std::stod(value))) << k;
                  }
                  EXPECT_EQ(movie.shown_frame, 9) << "rocked back from the last frame";
                  EXPECT_TRUE(no_frames_left());
              });
    const std::string transcript = kvtest::transcript_text();
    EXPECT_NE(transcript.find("str1 = \"Frame 1 of 10\""), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("str1 = \"Frame 10 of 10\""), std::string::npos);
    EXPECT_NE(transcript.find("str2 = \"Enter length <10.0000>: \""), std::string::npos);
    EXPECT_NE(transcript.find("error = \"Y Frame: 9 FN:C:\\KORA\\movie9.sld\""), std::string::npos);
    EXPECT_EQ(shown_tile("kvNframes"), "10");
    // The frames are the drawing's slides: the right edge at 20 in the first
    // and at 10 in the last.
    EXPECT_TRUE(std::filesystem::file_size(first_svg) > 0);
    EXPECT_NE(kvtest::read_text(first_svg), kvtest::read_text(last_svg));
}

TEST_F(MovieTest, ACancelledSetUpPlaysNothingAndKeepsTheValue) {
    run_plate({"70", "Movie", "kvTime=5", "cancel", ""}, [] {
        const Plate p = plate();
        EXPECT_EQ(change_picked(p.width), 1);
        EXPECT_NEAR(x_of(p.lines[1]), 70.0, 1e-9);
        EXPECT_EQ(movie_state().frames_wanted, 5) << "the seconds tile set the frame count";
        EXPECT_EQ(movie_state().labels[1], "clean out");
        EXPECT_TRUE(no_frames_left());
    });
    EXPECT_EQ(kvtest::transcript_text().find("kvmovie "), std::string::npos);
}

// The movie of the whole history: frame 1 is the part before every change
// (the last row's height at its saved 30), the last frame the present state.
TEST_F(MovieTest, TheHistoryMovieRunsFromTheLoadedPartToThePresent) {
    run_plate({"70", "", "40", "", "kvNframes=3", "accept", "show", "press kvRight", "show",
               // Back to 1; Rock turns there to 2, goes on to 3 and turns back to 2.
               "press kvLeft", "press kvRock", "press kvRock", "press kvRock", "accept"},
              [] {
                  const Plate p = plate();
                  accepted_change(p.width);
                  accepted_change(p.height);
                  play_history_movie();
                  const MovieState& movie = movie_state();
                  EXPECT_EQ(movie.labels[1], "clean out all");
                  EXPECT_EQ(movie.labels[2], length_prompt(35.0));
                  EXPECT_EQ(movie.labels[3], length_prompt(40.0));
                  EXPECT_NEAR(x_of(p.lines[1]), 70.0, 1e-9);
                  EXPECT_NEAR(y_of(p.lines[2]), 40.0, 1e-9);
                  EXPECT_EQ(changed_entity_state().all_entities_changed, 0);
                  EXPECT_EQ(movie.shown_frame, 2);
                  EXPECT_EQ(movie.rock_direction, -1);
                  EXPECT_TRUE(no_frames_left());
                  pick_state().kvdim_active = 0;
              });
    const std::string transcript = kvtest::transcript_text();
    EXPECT_NE(transcript.find("str2 = \"" + length_prompt(30.0) + "\""), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("str1 = \"Frame 2 of 3\""), std::string::npos);
}

// TRACE3 after 50 was made 70: four states from 50 in steps of 5, each in
// the next colour from 60 on, drawn over each other, then 70.
TEST_F(MovieTest, TheTraceDrawsEveryStateOfTheLastStepInItsColour) {
    std::vector<host::WorldVector> drawn;
    run_plate({}, [&drawn] {
        const Plate p = plate();
        std::vector<std::string> answers = {"70", "TRACE3", ""};
        host::set_input_source([&](std::string_view) -> std::optional<std::string> {
            // The answer after the trace: what it left on the screen.
            if (answers.size() == 1) drawn = host::temporary_vectors(2);
            if (answers.empty()) return std::nullopt;
            std::string line = answers.front();
            answers.erase(answers.begin());
            return line;
        });
        EXPECT_EQ(change_picked(p.width), 1);
        host::set_input_source(nullptr);
        EXPECT_EQ(value_prompt_state().trace_steps, 3);
        EXPECT_EQ(changed_entity_state().trace_active, 0);
        EXPECT_NEAR(x_of(p.lines[1]), 70.0, 1e-9);
    });
    // The right edge, a vertical vector from y 0 to 30, per state.
    std::vector<std::pair<double, int>> right_edges;
    for (const host::WorldVector& v : drawn)
        if (v.from.x == v.to.x && v.from.x > 1.0 && std::abs(std::abs(v.to.y - v.from.y) - 30.0) < 1e-6)
            right_edges.emplace_back(v.from.x, v.colour);
    // The change as the prompt drew it (the change colour 3) stays: the
    // states are drawn over it without a redraw.
    EXPECT_EQ(right_edges,
              (std::vector<std::pair<double, int>>{{70, 3}, {50, 60}, {55, 80}, {60, 100}, {65, 120}, {70, 140}}));
    EXPECT_NE(kvtest::transcript_text().find("Trace 3: "), std::string::npos);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A frame above 50 has a slide but no label: its caption is made from its
// number. A missing frame shows nothing.
TEST_F(MovieTest, AFrameAboveFiftyIsCaptionedByItsNumber) {
    run_plate({"press kvLeft", "show", "accept"}, [] {
        EXPECT_EQ(make_movie_frame(-1, "ignored"), 0);
        EXPECT_EQ(movie_state().labels[0], " ");
        EXPECT_EQ(make_movie_frame(51, "no room for it"), 0);
        EXPECT_EQ(movie_state().frame_count, 51);
        std::string path;
        EXPECT_EQ(movie_frame_path(1, path), 0);
        EXPECT_EQ(movie_frame_path(51, path), 1);
        EXPECT_EQ(movie_dialog(2, 0.0), 1);
        EXPECT_EQ(movie_state().shown_frame, 51) << "wrapped from frame 1";
        EXPECT_EQ(make_movie_frame(-2, ""), 0);
        EXPECT_EQ(movie_frame_path(51, path), 0);
        EXPECT_EQ(movie_state().frame_count, 0);
    });
    EXPECT_EQ(shown_tile("str2"), "Frame_id 51 of 51");
    EXPECT_EQ(shown_tile("str1"), "Frame 51 of 51");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Counts typed for the trace (after TRACE) and for the movie's frames (in
// its set-up dialog): a whole number kept, a count past the bound taken as
// the bound, and a text that gives none (or none above 0) gives 0.
TEST(MovieBounds, CountsAreReadAndBounded) {
    const struct {
        const char* text;
        std::int32_t count;
    } cases[] = {
        {"20", 20},
        {"5.9", 5},
        {"1000", 1000},
        {"1001", 1000},
        {"2147483647", 1000},
        {"99999999999", 1000},
        {"1e300", 1000},
        {"0", 0},
        {"-5", 0},
        {"abc", 0},
        {"", 0},
        {"nan", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trace_steps_from_text(c.text), c.count) << c.text;
        EXPECT_EQ(frames_from_text(c.text), c.count) << c.text;
    }
}

// TRACE with a count past the bound traces the bound's number of steps and
// says so.
TEST_F(MovieTest, ATraceCountPastTheBoundIsBounded) {
    run_plate({"70", "TRACE2147483647", ""}, [] {
        EXPECT_EQ(change_picked(plate().width), 1);
        EXPECT_EQ(value_prompt_state().trace_steps, kMaxTraceSteps);
    });
    EXPECT_NE(kvtest::transcript_text().find("A trace draws at most 1000 steps."), std::string::npos)
        << kvtest::transcript_text();
    EXPECT_NE(kvtest::transcript_text().find("Trace 1000: "), std::string::npos);
}

// Slides that a stopped movie left behind (made, never deleted) are removed
// when the next movie starts; a frame count past the bound is taken as the
// bound, and the set-up dialog says so.
TEST_F(MovieTest, AMovieRemovesLeftSlidesAndBoundsItsFrameCount) {
    run_plate({"10", "20", "Movie", "kvNframes=2147483647", "show", "cancel", ""}, [] {
        for (std::int32_t n = 1; n <= 3; ++n) EXPECT_EQ(make_movie_frame(n, "left behind"), 0);
        make_movie_frame(-1, "");  // forgotten, as by a movie that was stopped
        EXPECT_FALSE(no_frames_left());
        EXPECT_EQ(change_picked(plate().width), 1);
        EXPECT_EQ(movie_state().frames_wanted, kMaxMovieFrames);
        EXPECT_TRUE(no_frames_left());
    });
    EXPECT_EQ(shown_tile("kvNframes"), "1000");
    EXPECT_NE(kvtest::transcript_text().find("A movie has at most 1000 frames."), std::string::npos)
        << kvtest::transcript_text();
}

}  // namespace
}  // namespace kv
