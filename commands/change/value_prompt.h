// The command-line dialogue of one value change: the picked dimension's
// value shown and a new one read, applied, stepped back and forward, until
// Enter keeps the values or Esc drops them.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"
#include "model/value_records.h"

namespace kv {

inline constexpr std::int32_t PROMPT_ACCEPTED = 1002;
inline constexpr std::int32_t PROMPT_CANCELLED = 1003;
inline constexpr std::int32_t PROMPT_UNDECIDED = 1004;

// Kept after the prompt for the movie, the trace and the history listing.
struct ValuePromptState {
    // 6 length, 7 angle, 8 diameter, 9 radius.
    std::int32_t prompt_message = 6;
    // The units code with which values of the item are shown and read.
    std::int32_t value_units = 0;
    // The factor between model values and shown values.
    double value_scale = 1.0;
    // 1 while the history is listed from the prompt.
    std::int32_t history_from_prompt = 0;
    // The intermediate steps of a trace.
    std::int32_t trace_steps = 10;
};
ValuePromptState& value_prompt_state();
void reset_value_prompt_state();

// The prompt of one value change: 1002 accepted, 1003 cancelled, 1004 no
// decision.
std::int32_t change_prompt(PlaneValue pick, ObjectRef item, ObjectRef counterpart);

// The value prompt's message by the item's dimension kind.
std::int32_t value_prompt_message(ObjectRef item);
// The units code of the item's values; sets AUNITS or LUNITS to it.
std::int32_t item_value_units(ObjectRef item);
// The dimension's DIMLFAC for a length value item with an entity, else 1.
double value_scale_factor(ObjectRef item);
// |value|; an angle above 360 is brought to (0, 360] with message 17.
double normalise_typed_value(ValueKind kind, double value);
// The number of trace steps written after TRACE: the count kept (at most
// kMaxTraceSteps), or 0 when the text gives none.
std::int32_t trace_steps_from_text(const std::string& text);
// Drops a leading "_"; "?" shows the prompt's guide pop-up (while the user
// has it on) and becomes "Redraw".
void preprocess_keyword(std::string& text);
// Outside KVDIM with more than one history row: the rows' letters and
// values followed by ": ", and 1. Otherwise 0 and an empty text.
int history_status_line(std::string& out);
// Outside KVDIM with more than one history row: the first row from 1 to 23
// whose letter is the character; 0 otherwise.
std::int32_t row_of_letter(char letter);

}  // namespace kv
