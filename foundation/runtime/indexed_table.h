// The one growable table that every module-wide record table is built on:
// records live in slots 1..capacity (slot 0 is allocated and kept empty),
// the block grows by a fixed step through the memory manager, a failed
// growth leaves the table as it was, and a freed slot is handed out again
// only once every slot up to the capacity has been handed out. The empty
// record is written into a slot when the slot is first reached, not when
// the block grows: a slot never reached costs no write and no page of memory,
// and every read of it still sees the empty record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <type_traits>

#include "foundation/core/memory.h"

namespace kv {

// Call-site ids of one table: first allocation, growth, release.
struct TableSites {
    SiteId alloc = 0;
    SiteId grow = 0;
    SiteId release = 0;
};

template <class Record>
class IndexedTable {
    // The block is moved by the heap's resize, so records must be plain data.
    static_assert(std::is_trivially_copyable_v<Record>, "table records are moved bytewise by the memory manager");

public:
    IndexedTable(TableSites sites, std::int32_t step, Record empty = Record{})
        : sites_(sites), step_(step > 0 ? step : 1), capacity_(step_), empty_(empty) {}
    ~IndexedTable() { release(); }
    IndexedTable(const IndexedTable&) = delete;
    IndexedTable& operator=(const IndexedTable&) = delete;

    bool exists() const { return records_ != nullptr; }
    // Room in slots 1..capacity; the step before the first allocation, 0
    // after a first allocation failed.
    std::int32_t capacity() const { return capacity_; }
    // The highest slot handed out so far.
    std::int32_t used() const { return used_; }
    std::int32_t step() const { return step_; }
    const Record& empty_record() const { return empty_; }

    // Allocates step + 1 records, all empty; used count 0. On failure the
    // table has capacity 0 and no block. An existing block is kept.
    bool create() {
        if (exists()) return true;
        used_ = 0;
        auto* block = static_cast<Record*>(mem_alloc(sites_.alloc, bytes_for(step_)));
        if (block == nullptr) {
            capacity_ = 0;
            return false;
        }
        records_ = block;
        capacity_ = step_;
        filled_ = -1;
        forget_search();
        return true;
    }

    // Makes room for slot `wanted`: creates the table when there is none,
    // grows it when wanted >= capacity. True when the capacity changed.
    bool ensure_capacity(std::int32_t wanted) {
        if (!exists()) return create();
        if (wanted >= capacity_) return grow(wanted);
        return false;
    }

    // New capacity: half as much again (at least one step more), or wanted
    // + step when that is more. The table grows geometrically so that filling
    // it costs a constant per record; the growth still goes through the
    // table's own memory site, which KVMEM reports as before. New slots are
    // empty. On failure nothing changes.
    bool grow(std::int32_t wanted) {
        if (!exists()) return create();
        const std::int64_t half = static_cast<std::int64_t>(capacity_) / 2;
        std::int64_t next = static_cast<std::int64_t>(capacity_) + std::max<std::int64_t>(step_, half);
        if (next < wanted) next = static_cast<std::int64_t>(wanted) + step_;
        if (next > kMaxCapacity) next = std::max<std::int64_t>(kMaxCapacity, wanted);
        if (next <= capacity_ || next > kMaxCapacity) return false;
        auto* block =
            static_cast<Record*>(mem_realloc(sites_.grow, records_, bytes_for(static_cast<std::int32_t>(next))));
        if (block == nullptr) return false;
        records_ = block;
        capacity_ = static_cast<std::int32_t>(next);
        return true;
    }

    // A slot for a new record, cleared to the empty record; -1 when memory
    // ran out. Slots after the used count come first; then the lowest slot
    // from 1 that `is_free` accepts; then the table grows. Slots are freed
    // with clear_slot: the table remembers those, and how far a search found
    // every slot taken, so that a new record costs no walk over the table.
    template <class IsFree>
    std::int32_t take_slot(IsFree is_free) {
        if (!exists() && !create()) return -1;
        std::int32_t slot = -1;
        if (used_ < capacity_) {
            slot = ++used_;
        } else {
            slot = lowest_free(is_free);
            if (slot < 0) {
                if (!grow(capacity_ + 1)) return -1;
                slot = ++used_;
            }
        }
        if (slot > filled_)
            fill_to(slot);
        else
            records_[slot] = empty_;
        return slot;
    }

    // A slot after every slot handed out so far (no reuse); -1 on shortage.
    std::int32_t append() {
        return take_slot([](const Record&) { return false; });
    }

    // The same, with the room created or grown under the caller's own ids:
    // for a table that two kinds of record share, each counted apart.
    std::int32_t append(SiteId alloc_site, SiteId grow_site) {
        const TableSites kept = sites_;
        sites_.alloc = alloc_site;
        sites_.grow = grow_site;
        const std::int32_t slot = append();
        sites_ = kept;
        return slot;
    }

    // Empties the highest slot handed out and hands it out again next.
    void drop_last() {
        if (!exists() || used_ < 1) return;
        slot_at(used_) = empty_;
        --used_;
    }

    // Writes the empty record into a slot of 0..capacity; a slot of 1..used
    // can then be handed out again.
    void clear_slot(std::int32_t slot) {
        if (!exists() || slot < 0 || slot > capacity_) return;
        // A slot never reached already reads as empty.
        if (slot <= filled_) records_[slot] = empty_;
        if (slot >= 1 && slot < searched_to_) freed_.insert(slot);
    }

    // True for a slot of 1..capacity of an existing table.
    bool valid_slot(std::int32_t slot) const { return exists() && slot >= 1 && slot <= capacity_; }

    // The record of slot 0..capacity, or null outside the table.
    Record* get(std::int32_t slot) { return (exists() && slot >= 0 && slot <= capacity_) ? &slot_at(slot) : nullptr; }
    const Record* get(std::int32_t slot) const {
        return (exists() && slot >= 0 && slot <= capacity_) ? &slot_at(slot) : nullptr;
    }

    // Unchecked access for loops over 1..used() or 1..capacity().
    Record& operator[](std::int32_t slot) { return slot_at(slot); }
    const Record& operator[](std::int32_t slot) const { return slot_at(slot); }

    // The slots written so far: every slot above reads as the empty record
    // and is written when it is first reached (-1 without a table).
    std::int32_t filled() const { return filled_; }

    // Releases the block; the table is then as before its first use.
    void release() {
        mem_free(sites_.release, records_);
        records_ = nullptr;
        used_ = 0;
        capacity_ = step_;
        filled_ = -1;
        forget_search();
    }

private:
    // Slots are 32-bit numbers: the table never grows past them.
    static constexpr std::int64_t kMaxCapacity = 0x7FFFFFFE;

    static std::size_t bytes_for(std::int32_t capacity) {
        return (static_cast<std::size_t>(capacity) + 1) * sizeof(Record);
    }
    // A slot of 0..capacity, written with the empty record first when no
    // access reached it before. Reads through a const table write too: the
    // slot's bytes are the table's own until then and read as empty.
    Record& slot_at(std::int32_t slot) const {
        if (slot > filled_) fill_to(slot);
        return records_[slot];
    }
    void fill_to(std::int32_t slot) const {
        for (std::int32_t s = filled_ + 1; s <= slot; ++s) records_[s] = empty_;
        filled_ = slot;
    }
    void forget_search() {
        searched_to_ = 1;
        freed_.clear();
    }

    // The lowest slot of 1..capacity that is_free accepts, or -1. Below
    // searched_to_ only the slots in freed_ can be free: the others were
    // taken when a search passed them, and a slot is freed by clear_slot.
    // A slot handed out stays a candidate until a search finds it taken,
    // so one its caller left empty is handed out again.
    template <class IsFree>
    std::int32_t lowest_free(IsFree& is_free) {
        while (!freed_.empty()) {
            const std::int32_t s = *freed_.begin();
            if (is_free(static_cast<const Record&>(slot_at(s)))) return s;
            freed_.erase(freed_.begin());
        }
        for (; searched_to_ <= capacity_; ++searched_to_)
            if (is_free(static_cast<const Record&>(slot_at(searched_to_)))) return searched_to_;
        return -1;
    }

    TableSites sites_;
    std::int32_t step_;
    std::int32_t capacity_;
    std::int32_t used_ = 0;
    Record empty_;
    Record* records_ = nullptr;
    // Slots 0..filled_ hold written records; the rest of the block is not
    // yet written (see slot_at).
    mutable std::int32_t filled_ = -1;
    // Every slot below searched_to_ but those in freed_ is taken.
    std::int32_t searched_to_ = 1;
    std::set<std::int32_t> freed_;
};

}  // namespace kv
