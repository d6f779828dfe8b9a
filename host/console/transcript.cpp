// The transcript is kept in memory for the session, up to its limit; the
// console may also mirror it to a file.
#include "host/console/transcript.h"

#include <algorithm>

namespace host {
namespace {

struct Transcript {
    std::deque<std::string> lines;
    std::size_t limit = kTranscriptLines;
};

Transcript& state() {
    static Transcript t;
    return t;
}

void trim_to_limit() {
    auto& t = state();
    while (t.lines.size() > t.limit) t.lines.pop_front();
}

}  // namespace

void transcript_append(std::string_view line) {
    state().lines.emplace_back(line);
    trim_to_limit();
}

const std::deque<std::string>& transcript() { return state().lines; }
void transcript_clear() { state().lines.clear(); }

void set_transcript_limit(std::size_t lines) {
    state().limit = std::max<std::size_t>(lines, 1);
    trim_to_limit();
}

}  // namespace host
