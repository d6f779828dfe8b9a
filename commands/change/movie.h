// The movie and the trace of a value change. The movie makes one slide per
// frame while the values are stepped from one state to another and lets the
// user page through the frames in a dialog: from the value prompt between
// the value applied and the one before it, from the pick loop from the part
// before every change to its present state. The trace draws the
// intermediate states of the last step over each other in changing colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

inline constexpr std::int32_t kLabelledFrames = 50;
// The most frames a movie makes and the most states a trace draws.
inline constexpr std::int32_t kMaxMovieFrames = 1000;
inline constexpr std::int32_t kMaxTraceSteps = 1000;
inline constexpr std::size_t kFrameLabelLength = 100;

// The frames of the running movie and the player's position.
struct MovieState {
    // The highest frame made since the last reset.
    std::int32_t frame_count = 0;
    // The text of frames 0..50; slot 0 is " " after a reset.
    std::array<std::string, kLabelledFrames + 1> labels{};
    std::int32_t frames_wanted = 10;
    std::int32_t shown_frame = 0;
    // 1 or -1: where the next "kvRock" press goes.
    std::int32_t rock_direction = 1;
    // The seconds the first frame took.
    double frame_time = 0.0;
    std::string shown_slide;
    std::string shown_title;
};
MovieState& movie_state();
void reset_movie_state();

// n -1 resets the frames (no file is touched), -2 deletes frames 1 to the
// count and sets it to 0, any other n makes frame n's slide with the text as
// its label. -1 when making the frame failed, else 0.
std::int32_t make_movie_frame(std::int32_t n, const std::string& text);
// The path of frame n's slide; 1 when the slide can be read.
std::int32_t movie_frame_path(std::int32_t n, std::string& path);
void delete_movie_frame(std::int32_t n);
// Deletes the slides movie1, movie2, ... that a movie stopped before it
// could clean up left behind (up to the first one missing).
void delete_left_frames();
// The number of frames asked for in the set-up dialog, as typed: the
// number kept (at most kMaxMovieFrames), or 0 when the text asks for none.
std::int32_t frames_from_text(const std::string& text);

// Mode 1 the set-up "kvmovieset", mode 2 the player "kvmovie"; the seconds
// are the time of the first frame. 1 when the dialog was accepted.
std::int32_t movie_dialog(std::int32_t mode, double seconds);

// The movie of the value under edit, from the value applied back to the one
// before it (keyword Movie of the value prompt).
void play_value_movie(ObjectRef item, PlaneValue pick);
// The movie of the whole history, from the part before every change to its
// present state (keyword Movie of the pick loop).
void play_history_movie();
// The trace of the last step of the value under edit (keyword TRACE).
void trace_change(ObjectRef item, PlaneValue pick);

}  // namespace kv
