// The transcript: every command the host runs (typed or sent by a module),
// with its tokens, and every line printed, in order. Tests compare it. It
// keeps the latest lines only, so that a long session does not grow without
// bound.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace host {

// Lines kept when no other limit is set.
inline constexpr std::size_t kTranscriptLines = 10000;

void transcript_append(std::string_view line);
const std::deque<std::string>& transcript();
void transcript_clear();
// At most `lines` are kept (the oldest go first); at least one.
void set_transcript_limit(std::size_t lines);

}  // namespace host
