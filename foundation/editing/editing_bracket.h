// The editing bracket of a model command around the host's undo. The begin
// makes undo complete, creates the sentinel layer "KORA_CHECK" and sets an
// undo mark; the revert undoes everything the command drew back to the mark
// (and the sentinel's creation with it); the final write-back then lands in
// one undo group, and the end restores what the begin changed.
#pragma once

#include <cstdint>

namespace kv {

inline constexpr const char* kSentinelLayer = "KORA_CHECK";

// Mode 1 begin, 2 revert to the mark, 3 end, 5 clear the centre-line
// linetype list only; other modes do nothing.
void edit_bracket(int mode);
// The one undo group of the final write-back.
void undo_group_begin();
// Closes it and restores the UCS-related variables, the undo control and the
// command echo.
void undo_group_end();
// 1 when paper space was current when the bracket began.
std::int32_t paper_space_flag();

// The parts, for the end-of-command step and for tests.
void close_undo_group();
// Target 5 complete undo, 3 one-command undo, 0 no undo; others nothing.
void set_undo_control(int id, int target);
void save_undo_control();
// 1 when the sentinel layer still exists afterwards.
int undo_back_to_mark(int id);
int sentinel_layer_exists();
int make_sentinel_layer();
int layer_exists(const char* name);
int paper_space_current();
void save_restore_view(int mode);
void cmdecho_save_restore(int mode);

struct EditBracketState {
    std::int32_t saved_undoctl = 5;
    std::int32_t saved_cmdecho = 0;
    // 1 while saved_undoctl and saved_cmdecho hold the user's values, so that
    // a begin in the middle of a command does not take the values it set
    // itself for the user's.
    std::int32_t user_values_saved = 0;
    std::int32_t paper_space = 0;
    std::int32_t sentinel_created = 0;
    std::int32_t mark_set = 0;
    std::int32_t group_open = 0;
    // 1 when a revert stopped before the sentinel was gone; the steps are
    // tried again before the final group opens, never after.
    std::int32_t steps_pending = 0;
    std::int32_t view_saved = 0;
    double saved_viewctr[3] = {0.0, 0.0, 0.0};  // world coordinates
    double saved_viewsize = 0.0;
};
const EditBracketState& edit_bracket_state();

void reset_editing_bracket();

}  // namespace kv
