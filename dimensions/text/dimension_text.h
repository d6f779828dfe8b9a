// What a dimension's text says beyond its number: the units format, the
// tolerance form, the decimals, alternate units, and the prefix and suffix
// around the measured value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Reads the text lines of the dimension's block into its variables, its
// record and its value (by the record's block release: 12 plain lines,
// 13 and above one multiline text). The lines may be reordered and cut.
void classify_dimension_text(std::int32_t index, std::vector<std::string>& lines);

}  // namespace kv
