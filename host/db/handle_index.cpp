/*
 * Maps handles to object ids through two tables: handles in plain hex form are filed by number,
 * other texts by their upper-case spelling. Lookup, setting and erasing trim and classify a handle
 * the same way, so the same text reaches the same table. Setting a number also raises a cached
 * upper bound, from which the search for the highest handle starts and which it lowers.
 */
#include "host/db/handle_index.h"

#include "host/db/record_tags.h"
#include "host/text/names.h"

#include <algorithm>
#include <optional>

namespace host {

namespace {

// The number of a handle in its usual form (hex digits, no leading zero);
// nothing for any other text.
std::optional<std::uint64_t> usual_number(std::string_view text) {
    // Keeps "0A" in the text table, apart from "A"; a lone "0" passes this test.
    if (text.size() > 1 && text.front() == '0') return std::nullopt;
    std::uint64_t v = 0;
    if (!parse_handle(text, v) || trim(text).size() != text.size()) return std::nullopt;
    return v;
}

}  // namespace

ObjectId HandleIndex::find(std::string_view handle) const {
    handle = trim(handle);
    if (auto n = usual_number(handle)) {
        auto it = numbers_.find(*n);
        return it == numbers_.end() ? 0 : it->second;
    }
    if (texts_.empty()) return 0;
    auto it = texts_.find(upper(handle));
    return it == texts_.end() ? 0 : it->second;
}

void HandleIndex::set(std::string_view handle, ObjectId id) {
    handle = trim(handle);
    if (handle.empty()) return;
    if (auto n = usual_number(handle)) {
        numbers_[*n] = id;
        ceiling_ = std::max(ceiling_, *n);
    } else
        texts_[upper(handle)] = id;
}

void HandleIndex::erase(std::string_view handle, ObjectId id) {
    handle = trim(handle);
    if (auto n = usual_number(handle)) {
        auto it = numbers_.find(*n);
        // A handle since given to another object stays with that object.
        if (it != numbers_.end() && it->second == id) numbers_.erase(it);
        return;
    }
    auto it = texts_.find(upper(handle));
    if (it != texts_.end() && it->second == id) texts_.erase(it);
}

std::uint64_t HandleIndex::highest_number_from(std::uint64_t floor) const {
    if (numbers_.empty() || ceiling_ < floor) return 0;
    std::uint64_t top = 0;
    // The walk makes at most ceiling_ - floor + 1 lookups: with 100 entries, floor 50 and ceiling
    // 60, that is 11 against a pass over 100.
    if (ceiling_ - floor < numbers_.size()) {
        for (std::uint64_t n = ceiling_;; --n) {
            if (numbers_.contains(n)) {
                top = n;
                break;
            }
            // Tested before the decrement, which would wrap around at floor 0.
            if (n == floor) break;
        }
    } else {
        std::uint64_t highest = 0;
        for (const auto& [number, id] : numbers_) highest = std::max(highest, number);
        top = highest >= floor ? highest : 0;
        ceiling_ = highest;
    }
    // Nothing between the number found (or the floor) and the old bound.
    if (top != 0)
        ceiling_ = top;
    else if (floor > 0)
        ceiling_ = std::min(ceiling_, floor - 1);
    return top;
}

}  // namespace host
