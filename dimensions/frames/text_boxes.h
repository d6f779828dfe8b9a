// The box of a dimension's text. Plain text lines (the release-12 way) are
// laid out: the height of each line, its offsets along and across the text
// direction, the left-to-right order, and the box around all lines in place
// of the first one. A multiline text is measured in its text style and its
// box re-centred on that measure. Both end by making the record's frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct LineRecord {
    std::int32_t line = 0;  // the line's position in the order it was read, from 0
    double height = 0.0;    // corner 0 to corner 3 of its box
    double along = 0.0;     // its corner 0 from the first line's, along the text
    double across = 0.0;    // the same across the text; 0 below 0.0001
};

// The records of the record's first line_count boxes in left-to-right
// order; the first box becomes the box around all of them in the record's
// plane (it stays as it is when that plane and the lines' edges meet in no
// single point). Empty for a bad index or a record without boxes.
std::vector<LineRecord> layout_text_lines(std::int32_t index, std::int32_t line_count);

// Measures a multiline dimension text (the first of the lines) in the
// dimension's text style and re-centres its first box on that measure with
// the gap on every side (a text that cannot be measured keeps its box's size
// and gains the gap), then makes the record's frame; nothing without lines
// or boxes.
void parse_mtext_dimension_text(std::int32_t index, const std::vector<std::string>& lines);

// The width and height of a multiline text at text height 1.0 in the text
// style (empty: the host's current one): the widths of its plain runs added
// up, a diameter symbol 1.0 wide, and half a line more height for each
// stacked part. Every code is met wherever it stands and is no text: ";",
// "{", "}", "\A1;", a height code up to its ";" (without one it is plain
// text) and "\S" end a run; the part before a stack's "^" is not measured.
// 1 when both are above 0.
int measure_mtext(const std::string& style, const std::string& text, double* width, double* height);

// The width of a text at height 1.0: mode 1 estimates 0.932 per character;
// any other mode asks the host for the box of a TEXT in the style (empty:
// the host's current one). 0 when the host gives no box.
double text_width(int mode, const std::string& style, const std::string& text);

}  // namespace kv
