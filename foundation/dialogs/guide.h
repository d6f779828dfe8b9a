// Guide pop-ups: small dialogs that explain a prompt to a new user, one per
// message number that has a "kvtext<n>" dialog in koravix.dcl, each switched
// off by its own toggle and kept off in kvguide.dat in the home directory;
// and the KVGUIDE dialog that switches groups of them and runs guided tours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

inline constexpr std::size_t kMaxGuidePopups = 50;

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
void read_guide_file();
void write_guide_file();
// The KVGUIDE dialog; 1 when it was last closed with OK.
int guide_dialog();

// The registered message numbers in the order of the dialog file.
std::vector<std::int32_t> guide_numbers();
// Makes get_message offer every positive message to the pop-ups.
void install_guide_popups();

// Back to the state at module load.
void reset_guides();

}  // namespace kv
