// Guide pop-ups: small dialogs that explain a prompt to a new user, one per
// message number that has a "kvtext<n>" dialog in koravix.dcl, each switched
// off by its own toggle and kept off in kvguide.dat in the home directory;
// and the groups and guided tours that the KVGUIDE dialog (a command's
// dialog, which reads the settings first) switches and runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

inline constexpr std::size_t kMaxGuidePopups = 50;
// The help topic of the pop-ups and of the KVGUIDE dialog.
inline constexpr int kGuideHelpTopic = 6;
// The pop-ups of the dimension tutorial, and the origin pop-up.
inline constexpr std::array kDimensionPopups = {2, 4, 6, 1};
inline constexpr int kOriginPopup = 3;

// 1 when message n has a registered pop-up that shows. n = 0 (and the first
// call) rebuilds the table: every pop-up on, the dialog file scanned, the
// guide file applied.
int message_has_guide(int n);
// Shows the pop-up of message n with the text; a negative n forces the
// pop-up of -n with its own message text. 1 when it was shown and closed
// with OK or one of its tiles was used.
int show_guide_popup(int n, const std::string& text);
// Shows every registered pop-up that shows, in order, until one answers 0.
void show_all_guides();
// n = 0: every pop-up; 6..9: all of 6 to 9 together; else that number. 1
// when a flag was set.
int set_guide_flag(int n, int value);
// 1 when n is registered and its own flag is on.
int popup_flag(int n);
// set_guide_flag for each number of [first, last).
void switch_guide_popups(const int* first, const int* last, int value);
void read_guide_file();
void write_guide_file();
// Tour 1 shows pop-ups 2, 4, 7 and 1 (the dimension steps), tour 2 pop-ups
// 3 and 104 (the origin), tour 3 every registered pop-up in the order of the
// dialog file: each once, also when switched off, up to the first one left
// unused.
void run_guide_tour(int tour);

// The registered message numbers in the order of the dialog file.
std::vector<std::int32_t> guide_numbers();
// Makes get_message offer every positive message to the pop-ups.
void install_guide_popups();

// Back to the state at module load.
void reset_guides();

}  // namespace kv
