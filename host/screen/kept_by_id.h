// What the screen keeps per entity (its picture's part, its slide lines),
// found by the entity's id without hashing: a table from id to place, the
// kept things in blocks of a fixed size, in the order they were first kept
// (mostly the drawing's order, so a walk over the drawing reads them one
// after the other). A kept thing stays where it is until it is erased or
// the whole store is cleared, so views into it stay valid while others
// are added.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/db/observer.h"

namespace host {

template <class T>
class KeptById {
public:
    T* find(ObjectId id) { return id < place_.size() && place_[id] != 0 ? &item(place_[id] - 1) : nullptr; }

    // The thing kept for id, made (as T{}) when there is none.
    T& operator[](ObjectId id) {
        if (T* kept = find(id)) return *kept;
        if (id >= place_.size()) place_.resize(id + 1 + id / 2, 0);
        std::uint32_t place;
        if (!free_.empty()) {
            place = free_.back();
            free_.pop_back();
        } else {
            if (made_ % kBlock == 0) blocks_.push_back(std::make_unique<T[]>(kBlock));
            place = static_cast<std::uint32_t>(++made_);
        }
        place_[id] = place;
        return item(place - 1);
    }

    void erase(ObjectId id) {
        if (T* kept = find(id)) {
            *kept = T{};
            free_.push_back(place_[id]);
            place_[id] = 0;
        }
    }

    std::size_t size() const { return made_ - free_.size(); }

    void clear() {
        place_.clear();
        blocks_.clear();
        made_ = 0;
        free_.clear();
    }

private:
    static constexpr std::size_t kBlock = 256;
    T& item(std::size_t index) { return blocks_[index / kBlock][index % kBlock]; }

    std::vector<std::uint32_t> place_;  // by id: 1 + the thing's index, 0 for none
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t made_ = 0;             // things placed in the blocks, erased ones included
    std::vector<std::uint32_t> free_;  // places of erased things, 1-based
};

}  // namespace host
