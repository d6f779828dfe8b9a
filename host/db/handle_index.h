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
    // The highest handle in its usual form that names an object; 0 when
    // none does.
    std::uint64_t highest_number() const;

private:
    std::unordered_map<std::uint64_t, ObjectId> numbers_;
    std::unordered_map<std::string, ObjectId> texts_;  // upper case
};

}  // namespace host
