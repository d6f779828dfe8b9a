// The end of a model command. Everything the command did to the drawing is
// undone back to the mark the editing bracket set; when the command has a
// result (a change, a picked part origin, the work of KVORDER, KVREF,
// KVUNREF, KVPROP or KVUNPROP) the final state is written again inside one
// undo group, so that one undo of the user takes it all back. The affected
// entities become the host's previous selection, the bracket closes and the
// model is reset. A second end in the same command finds nothing to do.
#pragma once

#include <cstdint>
#include "model/entity_table.h"

namespace kv {

// Work on the selection that does nothing: 0.
inline int no_selection_work(std::int32_t, const EntityName*) { return 0; }

// The work of other commands that the end runs. Until a command's work is
// installed its slot does nothing and reports 0.
struct EndOfCommandServices {
    // Each takes the selection's count and names and answers a count.
    int (*kvorder_worker)(std::int32_t count, const EntityName* names) = no_selection_work;
    int (*make_reference_dimensions)(std::int32_t count, const EntityName* names) = no_selection_work;
    int (*remove_reference_dimensions)(std::int32_t count, const EntityName* names) = no_selection_work;
    int (*make_proportional_dimensions)(std::int32_t count, const EntityName* names) = no_selection_work;
    int (*remove_proportional_dimensions)(std::int32_t count, const EntityName* names) = no_selection_work;
    // Makes the edited block again and inserts it (the new insert's name
    // goes into the block selection's insert); a count.
    int (*make_block_from_selection)(int mode) = [](int) { return 0; };
};
EndOfCommandServices& end_of_command_services();

// Runs after every model command's handler; the number of entities or
// dimensions the final write or the pending work reports.
int end_model_command();

// The model reset, and unless the selection is kept, the selection freed and
// the messages read again on their next use.
void reset_after_command();

}  // namespace kv
