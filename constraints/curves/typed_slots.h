// The registry's objects of one type in slot order, as a walk with
// next_object_of_type visits them, kept current while a step makes objects:
// a walk that tests only some of them can tell how many it passed over.
// Objects are registered in fresh slots at the end of the table, or in the
// lowest free slot once the table is full, and the constraint steps remove
// none, so the slots taken since the last look are the new ones at the end
// and a run of the free slots from the lowest.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "model/refs/object_ref.h"

namespace kv {

class TypedSlots {
public:
    // Takes the objects of the type now registered; `added` is told of each
    // (now and when later ones are found), in slot order at first.
    void build(ModelType type, std::function<void(std::int32_t slot, ObjectRef object)> added);
    // Looks for objects registered since the last look.
    void refresh();

    // The number of objects of the type, and of those in slots 1..slot.
    std::int32_t total() const { return total_; }
    std::int32_t rank(std::int32_t slot) const;

private:
    void take(std::int32_t slot);
    void count_in(std::int32_t slot);

    ModelType type_ = ModelType::ANY_TYPE;
    std::function<void(std::int32_t, ObjectRef)> added_;
    std::vector<std::int32_t> tree_;   // counts by slot (a Fenwick tree), index 0 unused
    std::vector<std::int32_t> slots_;  // the slots of the type, in the order found
    std::int32_t total_ = 0;
    std::int32_t seen_used_ = 0;      // the highest slot handed out at the last look
    std::vector<std::int32_t> free_;  // the free slots below it at the build, ascending
    std::size_t next_free_ = 0;       // the first of them not yet seen taken
};

}  // namespace kv
