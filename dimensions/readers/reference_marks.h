// Reference and proportional marks of dimensions: KVREF puts the number in
// parentheses ("(<>)"), KVPROP in angle brackets ("<<>>"), and KVUNREF and
// KVUNPROP take the marks away. The marks live only in the override text
// (group 1); the workers change that text and nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "model/entity_table.h"

namespace kv {

// The text rules. The wrap rules write the new text into out and answer 1,
// or answer 0 and leave out alone; the unwrap rules change the text in
// place and answer 1 when they did.
int wrap_reference_text(const std::string& text, std::string& out);
int unwrap_reference_text(std::string& text);
int wrap_proportional_text(const std::string& text, std::string& out);
int unwrap_proportional_text(std::string& text);

// The workers: each walks the selection's names (count of them, from
// position 0 of names), applies its rule to every DIMENSION's override
// text, prints its report line and answers the number of dimensions
// changed.
int make_reference_dimensions(std::int32_t count, const EntityName* names);
int remove_reference_dimensions(std::int32_t count, const EntityName* names);
int make_proportional_dimensions(std::int32_t count, const EntityName* names);
int remove_proportional_dimensions(std::int32_t count, const EntityName* names);

}  // namespace kv
