// The host side of running dialogs: loaded dialog files, open dialogs with
// their tiles, the console form in which a person (or a script) answers a
// dialog, and what image and list tiles were given. The ADS-style dialog
// functions (ads_dialogs.h) work on this state.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host::dcl {

// What was drawn into an image tile, in tile pixels (origin top left).
struct ImageOp {
    enum class Kind { Fill, Vector, Slide };
    Kind kind = Kind::Fill;
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;  // Fill and Slide: width; Vector: end point
    int y2 = 0;  // Fill and Slide: height; Vector: end point
    int colour = 0;
    std::string slide;
};

struct RecordedImage {
    int width = 0;
    int height = 0;
    std::vector<ImageOp> ops;
};

// The picture last drawn into an image tile of a dialog (kept after the
// dialog closed), or nullopt when none was drawn.
std::optional<RecordedImage> recorded_image(const std::string& dialog, const std::string& key);
// The image tile as an SVG of the tile's size; slides are read and scaled
// into their rectangles (a slide that cannot be read is outlined).
std::string image_to_svg(const RecordedImage& image);

// The items of a list tile when its dialog last showed it.
std::optional<std::vector<std::string>> recorded_list(const std::string& dialog, const std::string& key);

// Every dialog opened and closed, one line each ("open kvundo at 10,20",
// "close kvundo status 1 at 10,20"), for tests and the transcript.
const std::vector<std::string>& dialog_log();

// Maps a dialog file name given to ads_load_dialog (or a slide name given to
// ads_slide_image) to a readable path. The default takes a real absolute path
// as it is and searches any other name like ads_findfile.
using PathResolver = std::function<std::optional<std::string>(const std::string& name)>;
void set_dialog_path_resolver(PathResolver resolver);

// The message of the last failed ads_load_dialog ("file:line: ...").
const std::string& last_load_error();

// Pixel size of one character cell, the unit of DCL widths and heights.
inline constexpr int kCharWidthPixels = 8;
inline constexpr int kCharHeightPixels = 16;
// Where a dialog opened at the default position (-1, -1) appears.
inline constexpr int kDefaultDialogX = 200;
inline constexpr int kDefaultDialogY = 150;

// Closes every dialog and unloads every file, clears logs and records.
void reset_dialogs();

}  // namespace host::dcl
