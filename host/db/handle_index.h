// The drawing's objects by handle. A handle is looked up by its text,
// trimmed and in upper case; handles written in their usual form (one to
// sixteen hex digits without a leading zero) are kept by their number, so
// that the index holds no text for them, any other text as it is.
#pragma once

#include "host/db/observer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace host {

class HandleIndex {
public:
    // The object a handle names; 0 when none does.
    ObjectId find(std::string_view handle) const;
    bool contains(std::string_view handle) const { return find(handle) != 0; }
    // Makes the handle name the object (an empty handle names nothing).
    void set(std::string_view handle, ObjectId id);
    // Forgets the handle when it names that object.
    void erase(std::string_view handle, ObjectId id);
    void reserve(std::size_t handles) { numbers_.reserve(handles); }
    std::size_t size() const { return numbers_.size() + texts_.size(); }
    // The highest handle in its usual form at or above `floor` that names
    // an object; 0 when none does. Taking back a step asks this once per
    // step with the seed the step began at, so the walk is kept short: it
    // goes down from a bound on the highest number ever set and lowers the
    // bound as it learns, and a long walk gives way to one pass over all.
    std::uint64_t highest_number_from(std::uint64_t floor) const;

private:
    std::unordered_map<std::uint64_t, ObjectId> numbers_;
    // No number in numbers_ is above it.
    mutable std::uint64_t ceiling_ = 0;
    std::unordered_map<std::string, ObjectId> texts_;  // upper case
};

}  // namespace host
