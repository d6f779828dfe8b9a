// The "Select objects:" prompt: one reader of selection answers for the
// host's own commands and for programs that ask the user to select
// (ads_ssget with no mode).
#pragma once

#include "host/commands/command_line.h"
#include "host/select/selection_sets.h"

struct resbuf;

namespace host {

// Reads "Select objects:" answers up to Enter: selection sets, entity names,
// points (picks) and the console's selection words, each a separate answer:
// ALL, W and C (the corners asked next), H (the handles: the rest of the
// line, or asked next), P, L, R and A (remove and add modes). A whole line
// a program sends as one answer ("W 0,0 5,5", "H 1F 2A") is taken too. What
// an answer chose passes `filter` (a filter list as ssget takes it; nullptr
// takes everything) before it counts. RTNORM (possibly with nothing
// selected), RTERROR for an answer a selection cannot take, RTCAN for a
// cancel (ESC or the end of the input).
int read_selection(CommandInput& in, const Database& db, EntityList& out, const resbuf* filter = nullptr);

// The same prompt for a program: answers from the console until Enter.
// RTNORM with at least one entity, RTERROR when nothing was selected, RTCAN
// for a cancel.
int select_on_console(const Database& db, EntityList& out, const resbuf* filter);

}  // namespace host
