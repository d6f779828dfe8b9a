// A dimension's variables from its style and its style overrides: the
// DIMSTYLE table entry it names first, then the overrides its extended data
// carries; and, before the dimension is written back, the host's current
// variables made the dimension's own.
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"

namespace kv {

// Stores the name as the record's style and loads the style's table entry by
// the record's text flavour (12: plain text, 13 and above: multiline text).
// 0 for a bad index, a record without variables, a null name, another
// flavour, or a style that is not in the table.
int load_dimension_style(std::int32_t index, const char* name);
// "*UNNAMED" answers 0 without a search.
int load_r12_dimstyle(std::int32_t index, const char* name);
// "*UNNAMED" answers 1 without a search.
int load_r13_dimstyle(std::int32_t index, const char* name);

// Applies one group of a style entry or an override to the record. Only the
// codes a style may set are taken, and only when the group's value is of
// the variable's type (a text, a real, a 16-bit integer); anything else is
// skipped. True when applied.
bool apply_dimstyle_group(int code, const resbuf* group, std::int32_t index);

// Walks a list from the entity's extended data on: after the first opening
// brace, each 1070 group names a variable by its code and the group after it
// is the value. The walk ends at the closing brace, at the end of the list,
// at a code with nothing behind it, or at a user break. A DIMPOST override
// holding "<>" shows the measured value (the record is no longer excluded);
// one holding "(<>)" marks a reference dimension. The break status, 0 when
// the walk ran to its end.
int read_dimstyle_overrides(const resbuf* list, std::int32_t index);

// Before a dimension is written back: on release 12, and for the plain-text
// flavour later, its variables are sent to the host; the multiline-text
// flavour of release 13 and later is updated from itself
// (update_dimension_by_style).
void restore_dimension_style(std::int32_t index);
void send_dimension_style(std::int32_t index);
// Makes the dimension's own style with its overrides current, then updates
// the dimension with the record's DIMDEC (sent only within 0..8).
void update_dimension_by_style(std::int32_t index);

}  // namespace kv
