// The dispatcher: runs the command the host invoked. A model command is
// enclosed in the editing bracket and ends with the end-of-command step; a
// utility command is not. Every command is answered with an empty result,
// except a function code outside the table, which is refused with a full
// reset of the model state.
#pragma once

namespace kv {

// What a model command runs inside the editing bracket (command echo off,
// the host's undo made complete, the sentinel layer, an undo mark, the world
// UCS), which the dispatcher opens itself, as it empties the list of chosen
// centre-line types after a utility command. The end-of-command step is a
// separate unit; until each is installed here the slot does nothing.
struct ModelCommandFrame {
    // Undo to the mark and write the changes again as one undo group.
    void (*end_model_command)() = [] {};
    // The polyline reader's list of names read in this command.
    void (*clear_polyline_names)() = [] {};
};
ModelCommandFrame& model_command_frame();

// 1 when the code is above the model commands' rows; stored as the running
// command's kind (is_utility_command answers it).
int set_command_kind(int code);

// Runs the invoked command; the status is not read by anyone.
int dispatch_command();

}  // namespace kv
