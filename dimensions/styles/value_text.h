// A dimension value as the host writes it, and a text read back into a
// value, in the host's units formats: for the value prompt, the history and
// the screen display.
#pragma once

#include <cstdint>
#include <string>

#include "model/value_records.h"

namespace kv {

// An angle (display class 103, value in degrees) through the host's angle
// format with the units 0..4 (else the drawing's default angular units);
// any other value times scale through the host's distance format with the
// units 1..7 (else the default linear units). Both with the record's
// decimals. The host's status; the text is empty when it fails.
int value_to_text(std::int32_t units, const ValueRecord& record, std::string& text, double scale);

// The text read as an angle (units 0..4, else 1; answered in degrees) or a
// distance (units 1..5, else 2) by the record's display class; the
// record's own value when the text does not read.
double text_to_value(std::int32_t units, const ValueRecord& record, const std::string& text);

}  // namespace kv
