// The indexed table: slot 0 kept empty, growth by a fixed step, failed
// growth leaving the table intact, and the rule for reusing freed slots.
#include "foundation/runtime/indexed_table.h"

#include <gtest/gtest.h>

#include "foundation/core/memory.h"
#include "foundation/core/run_flags.h"

namespace kv {
namespace {

struct Entry {
    int serial = 0;
    double value = -1.0;
};

constexpr TableSites kSites{2901, 4901, 6901};

class IndexedTableTest : public ::testing::Test {
protected:
    void SetUp() override { mem_clear_stats(); }
    void TearDown() override {
        mem_set_refusal({});
        mem_reset_failure();
        set_abort_flag(0);
    }
    static int add(IndexedTable<Entry>& table, int serial) {
        const int slot = table.take_slot([](const Entry& e) { return e.serial == 0; });
        if (slot > 0) table[slot].serial = serial;
        return slot;
    }
};

TEST_F(IndexedTableTest, GrowsByItsStepAndKeepsSlotZeroEmpty) {
    IndexedTable<Entry> table(kSites, 10, Entry{0, -1.0});
    EXPECT_FALSE(table.exists());
    EXPECT_EQ(table.capacity(), 10);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(add(table, 100 + i), i);
    EXPECT_EQ(table.capacity(), 10);
    EXPECT_EQ(mem_site_stats(4901).calls, 0);

    EXPECT_EQ(add(table, 111), 11);
    EXPECT_EQ(table.capacity(), 20);
    EXPECT_EQ(table.used(), 11);
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(table[i].serial, 100 + i);
    // New slots and slot 0 hold the empty record.
    EXPECT_EQ(table[0].serial, 0);
    EXPECT_EQ(table[0].value, -1.0);
    EXPECT_EQ(table[20].value, -1.0);
    EXPECT_EQ(table.get(21), nullptr);
    EXPECT_FALSE(table.valid_slot(0));
    EXPECT_TRUE(table.valid_slot(20));
}

TEST_F(IndexedTableTest, FreedSlotsWaitUntilEverySlotWasHandedOut) {
    IndexedTable<Entry> table(kSites, 10);
    for (int i = 1; i <= 4; ++i) add(table, i);
    table.clear_slot(2);
    // Slots 5..10 come first although 2 is free.
    for (int i = 5; i <= 10; ++i) EXPECT_EQ(add(table, i), i);
    EXPECT_EQ(add(table, 11), 2);
    // No free slot left: grow.
    EXPECT_EQ(add(table, 12), 11);
    EXPECT_EQ(table.capacity(), 20);
}

// Once the table is full, each new record takes the lowest free slot, in
// whatever order the slots were freed, and the table grows only when none is
// free; a slot handed out and left empty is the lowest free one again.
TEST_F(IndexedTableTest, AFullTableHandsOutTheLowestFreeSlot) {
    IndexedTable<Entry> table(kSites, 10);
    for (int i = 1; i <= 10; ++i) add(table, i);
    EXPECT_EQ(add(table, 11), 11);  // grown: 11..20 come first
    for (int i = 12; i <= 20; ++i) add(table, i);
    for (int slot : {17, 4, 12, 9}) table.clear_slot(slot);
    for (int want : {4, 9, 12}) EXPECT_EQ(add(table, 100 + want), want);
    table.clear_slot(2);
    EXPECT_EQ(add(table, 102), 2);
    const int left_empty = table.take_slot([](const Entry& e) { return e.serial == 0; });
    EXPECT_EQ(left_empty, 17);
    EXPECT_EQ(add(table, 117), 17);
    EXPECT_EQ(table.capacity(), 20);
    EXPECT_EQ(add(table, 21), 21);
    EXPECT_EQ(table.capacity(), 30);
    // A record its owner emptied without clear_slot above the searched part
    // is found as well.
    for (int i = 22; i <= 30; ++i) add(table, i);
    table[25].serial = 0;
    EXPECT_EQ(add(table, 125), 25);
    for (int slot = 1; slot <= 30; ++slot) EXPECT_NE(table[slot].serial, 0) << slot;
}

TEST_F(IndexedTableTest, GrowthToAFarSlotAddsAStepBeyondIt) {
    IndexedTable<Entry> table(kSites, 10);
    EXPECT_TRUE(table.ensure_capacity(5));   // creates
    EXPECT_FALSE(table.ensure_capacity(9));  // room already
    EXPECT_TRUE(table.ensure_capacity(35));
    EXPECT_EQ(table.capacity(), 45);
}

TEST_F(IndexedTableTest, FailedGrowthLeavesTheTableAsItWas) {
    IndexedTable<Entry> table(kSites, 10);
    for (int i = 1; i <= 10; ++i) add(table, i);
    mem_set_refusal([](SiteId site, std::size_t) { return site == kSites.grow; });
    EXPECT_EQ(add(table, 11), -1);
    EXPECT_EQ(table.capacity(), 10);
    EXPECT_EQ(table.used(), 10);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(table[i].serial, i);
    EXPECT_EQ(mem_failed(), 1);
}

TEST_F(IndexedTableTest, FailedCreationGivesCapacityZeroAndRetriesLater) {
    IndexedTable<Entry> table(kSites, 10);
    mem_set_refusal([](SiteId, std::size_t) { return true; });
    EXPECT_EQ(table.append(), -1);
    EXPECT_EQ(table.capacity(), 0);
    EXPECT_FALSE(table.exists());

    mem_set_refusal({});
    mem_reset_failure();
    EXPECT_EQ(table.append(), 1);
    EXPECT_EQ(table.capacity(), 10);
}

TEST_F(IndexedTableTest, AppendNeverReusesAndReleaseResets) {
    const auto live = mem_live_blocks();
    {
        IndexedTable<Entry> table({1909, 3909, 5909}, 1000);
        for (int i = 1; i <= 1001; ++i) ASSERT_EQ(table.append(), i);
        EXPECT_EQ(table.capacity(), 2000);
        table.release();
        EXPECT_EQ(table.used(), 0);
        EXPECT_EQ(table.capacity(), 1000);
        EXPECT_EQ(mem_live_blocks(), live);
        EXPECT_EQ(table.append(), 1);
    }
    // The destructor gives the block back.
    EXPECT_EQ(mem_live_blocks(), live);
}

// Growth writes nothing into the new slots: each is written with the empty
// record when an access first reaches it. Every way of reading a slot past
// the ones in use answers the empty record, also when the block reuses the
// memory of a table that held other records, and growth asks the memory
// manager exactly as an eager fill would.
TEST_F(IndexedTableTest, SlotsNoAccessReachedReadAsEmpty) {
    const Entry marked{777, 7.5};
    {
        IndexedTable<Entry> spent(kSites, 10);
        for (int i = 1; i <= 25; ++i) spent[spent.append()] = marked;
    }
    IndexedTable<Entry> table(kSites, 10, Entry{0, -1.0});
    mem_clear_stats();
    for (int i = 1; i <= 25; ++i) ASSERT_EQ(add(table, i), i);
    EXPECT_EQ(table.capacity(), 30);
    EXPECT_EQ(table.filled(), 25);
    EXPECT_EQ(mem_site_stats(kSites.alloc).calls, 1);
    EXPECT_EQ(mem_site_stats(kSites.grow).calls, 2);
    EXPECT_EQ(mem_site_stats(kSites.grow).bytes, static_cast<std::int64_t>((21 + 31) * sizeof(Entry)));

    // Far growth leaves the new slots unwritten until read.
    EXPECT_TRUE(table.ensure_capacity(200));
    EXPECT_EQ(table.filled(), 25);
    const IndexedTable<Entry>& view = table;
    EXPECT_EQ(view[150].serial, 0);
    EXPECT_EQ(view[150].value, -1.0);
    for (int slot = 26; slot <= table.capacity(); ++slot) {
        const Entry* e = table.get(slot);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->serial, 0) << slot;
        EXPECT_EQ(e->value, -1.0) << slot;
    }
    EXPECT_EQ(table[0].value, -1.0);

    // Clearing a slot no access reached and dropping the last record keep
    // the empty record; the next slots handed out are the following ones.
    IndexedTable<Entry> fresh(kSites, 10, Entry{0, -1.0});
    for (int i = 1; i <= 11; ++i) add(fresh, i);
    fresh.clear_slot(18);
    fresh.drop_last();
    EXPECT_EQ(fresh.used(), 10);
    EXPECT_EQ(add(fresh, 111), 11);
    EXPECT_EQ(fresh[18].value, -1.0);
    for (int i = 12; i <= 20; ++i) EXPECT_EQ(add(fresh, i), i);
    EXPECT_EQ(fresh[18].serial, 18);
    EXPECT_EQ(fresh.capacity(), 20);
}

}  // namespace
}  // namespace kv
