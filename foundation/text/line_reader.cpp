// Bounded line reading.
#include "foundation/text/line_reader.h"

namespace kv {

int read_line(std::FILE* file, std::size_t limit, std::string& out) {
    out.clear();
    if (file == nullptr) return -1;
    while (out.size() < limit) {
        const int c = std::fgetc(file);
        if (c == EOF) {
            if (!out.empty() && out.back() == '\r') out.pop_back();
            return -1;
        }
        if (c == '\n') {
            if (!out.empty() && out.back() == '\r') out.pop_back();
            return 0;
        }
        out.push_back(static_cast<char>(c));
    }
    // Cut at the limit; the rest of the line, with its line end, is what
    // the next call reads.
    return 0;
}

}  // namespace kv
