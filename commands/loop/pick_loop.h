// KVDIM and KVDIMM and the pick loop they share: the user picks a dimension
// (a pick at the same place steps through the candidates under it), accepts
// it with Enter and types a new value; the part is re-evaluated and written
// back. KVDIM repeats until Enter with nothing chosen keeps the changes or
// Esc discards them; KVDIMM does one pick and one value edit.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

int cmd_kvdim();
int cmd_kvdimm();

// RTCAN when no candidate was accepted, else the last pick's status; the
// picked list then holds the candidate and, with highlight_related, its
// counterpart.
int dimension_edit_loop(const std::string& base_prompt);
// KVDIM's value edit of the change history's current row; the value
// change's result, 0 when it did not run.
int edit_current_dimension(std::int32_t mode);
// KVDIMM's value edit of the first picked dimension.
int edit_picked_dimension(std::int32_t mode);
// The changed flag of every record whose geometry the value change touched.
void mark_changed_entities();
// The clean-up of KVDIM, KVDIMM and KVORIG; mode 2 keeps the loop's flags.
void end_pick_loop(std::int32_t mode);
int highlight_related_on();
// A pick this close to the previous one steps to the next candidate.
double pick_distance();

// Back to the state at module load.
void reset_pick_loop();

}  // namespace kv
