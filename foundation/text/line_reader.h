// Line-at-a-time reading of the module's text files (message, settings,
// alias files), bounded so that a long line can never overrun its consumer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace kv {

// Reads the next line into `out` without its line end (a carriage return
// before the line feed belongs to the line end), at most `limit` characters:
// the rest of a longer line (with its line end) is what the next call reads.
// Answers 0 when a line feed ended the line or the limit cut it, -1 when the
// end of the file was reached, so that a last line without a line feed also
// answers -1.
int read_line(std::FILE* file, std::size_t limit, std::string& out);

}  // namespace kv
