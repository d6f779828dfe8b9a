// What a dimension's text says beyond its number: the units format, the
// tolerance form, the decimals, alternate units, and the prefix and suffix
// around the measured value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dimensions/frames/text_boxes.h"

namespace kv {

// Reads the text lines of the dimension's block into its variables, its
// record and its value (by the record's block release: 12 plain lines,
// 13 and above one multiline text). The lines may be reordered and cut.
void classify_dimension_text(std::int32_t index, std::vector<std::string>& lines);

// The units format the lines are written in: linear 1 scientific, 2 decimal,
// 3 engineering, 4 architectural, 5 fractional; angular 0 decimal degrees,
// 1 degrees/minutes/seconds, 2 grads, 3 radians, 4 surveyor's units. The
// drawing's default units when no line tells.
std::int32_t infer_linear_units_format(const std::vector<std::string>& lines);
std::int32_t infer_angular_units_format(const std::vector<std::string>& lines);
// Stores the inferred format of the dimension's kind as its units format;
// nothing for a bad index or a record without dimension variables.
void select_units_inference(std::int32_t index, const std::vector<std::string>& lines);

// Whether the record's plain text is rebuilt and parsed: a linear dimension
// in decimal units (2) or an angular one in decimal degrees (0).
bool rebuilds_decimal_text(std::int32_t index);
// Lays the lines out (left to right, the lines reordered so) and, with the
// decimal flag, rebuilds DIMPOST around "<>" from the prefix and suffix
// lines and parses the value lines; last makes the record's text frame.
void rebuild_dimension_text(bool decimal, std::int32_t index, std::vector<std::string>& lines);
// The same from a layout already made (one record per line, left to right),
// without the frame. An empty layout, or one that does not order every line
// once, leaves the text as it is.
void rebuild_from_layout(bool decimal, std::int32_t index, std::vector<std::string>& lines,
                         const std::vector<LineRecord>& layout);

// Parses value_lines (1: value, 2: limits, 3: value and deviations) lines
// from lines[first] into the record, its dimension variables and its value
// item. The lines are cut (prefix marks, alternate units, suffixes).
void parse_r12_dimension_text(std::int32_t index, std::int32_t value_lines, std::vector<std::string>& lines,
                              std::size_t first);

// 0 when the line reads as the record's size (within 0.1), else 1.
int text_line_differs_from_value(std::int32_t index, const std::string& line);

struct AlternateUnits {
    std::int32_t flag = 0;  // 1 once a " [...]" part was read
    double value = 0.0;
    std::string suffix;
    std::int32_t decimals = 0;
};
// Reads the first " [number suffix]" part of the line into alternate (while
// its flag is not set) and removes it, and a second one, from the line. 1
// when an alternate suffix was found.
int split_alternate_units(std::string& line, AlternateUnits& alternate);

// Cuts what follows the number at the start of the text (an optional sign,
// digits and at most one point) into suffix: 1 when there was something.
int split_number_suffix(std::string& text, std::string& suffix);

}  // namespace kv
