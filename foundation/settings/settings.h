// The module-wide settings: what a load takes into the model, the length and
// angle tolerances, the draft scale and sizes, kept in kvset.dat in the home
// directory. The reader fills a working copy; apply_settings makes it the
// active copy that the rest of the module reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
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
    std::vector<std::string> comments;
    std::int32_t dimdec_value = 0;
    std::int32_t prompt_status = 0;
    std::int32_t changed = 0;
    // The answer to the access prompt until check_access_answer wipes it.
    std::string access_answer;
};
SettingsState& settings_state();

inline constexpr std::size_t kMaxSettingComments = 50;
inline constexpr int kSettingCommentChars = 100;
inline constexpr std::size_t kAccessAnswerChars = 111;

void reset_settings(int what);
void reset_tolerances();
void reset_flags();
// Reads kvset.dat (defaults when it is missing or not a settings file) and
// applies it.
void read_settings_file();
void apply_settings();
void write_settings_file();
// For 1 (tolerances), 2 (switches and sizes) or 3 (both): reads kvset.dat,
// resets that part of the working copy, applies it and writes the file.
void reset_settings_file(int what);
// 1 and message 55 when the active copy differs from the defaults.
int settings_differ();
// The text after "//" up to a "$" or the line end, cut after `limit`.
void read_settings_field(std::FILE* file, int limit, std::string& out);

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

// The reader and writer on an open file (the file functions above wrap them).
void read_settings_from(std::FILE* file);
void write_settings_to(std::FILE* file);

// Back to the state at module load.
void reset_settings_state();

}  // namespace kv
