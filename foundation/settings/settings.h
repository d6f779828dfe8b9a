// The module-wide settings: what a load takes into the model, the length and
// angle tolerances, the draft scale and sizes, kept in kvset.dat in the home
// directory. The reader fills a working copy; apply_settings makes it the
// active copy that the rest of the module reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct SettingSwitches {
    std::int32_t assoc_flag = 1;
    std::int32_t assoc_dims = 1;
    std::int32_t block_flag = 1;
    std::int32_t polyl_flag = 1;
    std::int32_t user_text_flag = 0;
    std::int32_t use_autocad_variables = 0;
};

// The values the file reader and the resets write.
struct WorkingSettings {
    SettingSwitches switches;
    double lo_length_tol = 1e-6;
    double up_length_tol = 1e-6;
    double angle_tol = 1.0;  // degrees
    double draft_scale = 1.0;
};

// The values everything else reads. The active length tolerances and the
// sine of the angle tolerance are not kept here: they live in the one record
// of geometry_tolerances(), which the geometry and the model's searches read.
struct ActiveSettings {
    SettingSwitches switches;
    double angle_tol = 1.0;
    double draft_scale = 1.0;
};

struct SettingsState {
    WorkingSettings working;
    ActiveSettings active;
    double part_origin_size = 0.25;
    double text_size = 0.2;
    std::int32_t kvorig_flags = 1;
    // The file's comment texts and the lines whose first word the reader
    // does not know (another version's keys), in the order read; both are
    // written back.
    std::vector<std::string> comments;
    std::vector<std::string> unknown_lines;
    std::int32_t dimdec_value = 0;
    std::int32_t prompt_status = 0;
    std::int32_t changed = 0;
    // The answer to the access prompt until check_access_answer wipes it.
    std::string access_answer;
};
SettingsState& settings_state();

inline constexpr int kSettingCommentChars = 100;
inline constexpr std::size_t kAccessAnswerChars = 111;

void reset_settings(int what);
void reset_tolerances();
void reset_flags();
// Reads kvset.dat (defaults when it is missing or not a settings file) and
// applies it.
void read_settings_file();
void apply_settings();
// Replaces kvset.dat with settings_file_text(); false (and the failure
// reported with the file's name) when it cannot, the old file left whole.
bool write_settings_file();
// For 1 (tolerances), 2 (switches and sizes) or 3 (both): reads kvset.dat,
// resets that part of the working copy, applies it and writes the file.
void reset_settings_file(int what);
// 1 and message 55 when the active copy differs from the defaults.
int settings_differ();
// The text of a comment whose "//" ends before `pos`: one separator, then
// up to a "$" (the rest of the line is left to the reader), the line end or
// the end of the bytes, cut after `limit` (the rest of that line dropped).
void read_settings_field(std::string_view bytes, std::size_t& pos, int limit, std::string& out);

// The range a real setting takes, from the file, a prompt or the settings
// dialog: finite and 0 or more; the length tolerances at most one drawing
// unit (a larger one merges or drops the features of any part); the angle
// tolerance above 0 (as the file can hold it, 8 decimals) and at most 45
// degrees; the draft scale and the sizes below 100000, what the file's
// field of 14 with 8 decimals holds. Null when `value` is taken, else why
// not. (Below 1e-8 the lower length tolerance is raised to 1e-8, not
// refused.)
enum class RealSetting { LowerLength, UpperLength, Angle, DraftScale, PartOriginSize, TextSize };
const char* real_setting_refusal(RealSetting setting, double value);
inline constexpr double kLargestLengthTolerance = 1.0;
inline constexpr double kLargestAngleTolerance = 45.0;
inline constexpr double kLargestSettingValue = 99999.99999999;
inline constexpr const char* kSwitchRefusal = "requires 0 or 1";

// The two developer access words, from kvaccess.dat in the home directory
// when it is there, else the build's values. Never printed or logged.
struct AccessWords {
    std::string first;
    std::string second;
};
AccessWords read_access_words();
// 1 when the answer equals either word; compares every character of both
// without an early exit and clears the answer afterwards.
int check_access_answer(std::string& answer);

// The reader and writer on the file's bytes (the file functions above wrap
// them). The reader starts from the defaults, reads, clamps the length
// tolerances and applies the result; it reports each refused value with its
// key on the command line and keeps the value the setting had.
void read_settings_text(std::string_view bytes);
std::string settings_file_text();

// Back to the state at module load.
void reset_settings_state();

}  // namespace kv
