// The implied selection taken at the start of a model command: taken when
// the user picked objects before the command, noted as absent otherwise,
// and left alone while the explode of a lone insert turns it off.
#include "foundation/host_layer/pending_selection.h"

#include <gtest/gtest.h>

#include "ads.h"
#include "host/db/database.h"
#include "host/select/selection_sets.h"
#include "host/session/session.h"
#include "tests/support/dxf_builder.h"

namespace kv {
namespace {

// The tests work on one shared pending-selection state, so it is reset before and after each of
// them. The drawing holds two lines, A1 and A2, from which the tests build the host's implied
// selection.
class PendingSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_pending_selection();
        auto loaded = host::Database::load(
            kvtest::entities_drawing({kvtest::line("A1", "0", 0, 0, 1, 0), kvtest::line("A2", "0", 0, 0, 1, 1)}));
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::install_session();
        host::use_session_drawing(std::move(loaded.db));
    }
    void TearDown() override {
        // The set is freed while the state still holds its name, so this comes before the reset. A
        // test that took the set leaves the flag at 0 and frees it itself.
        if (pending_selection().have_pending_selection == 1) ads_ssfree(pending_selection().set);
        reset_pending_selection();
    }
    static host::ObjectId line(const char* handle) { return host::current_drawing().find_by_handle(handle); }
    static std::int32_t pending_length() {
        std::int32_t length = -1;
        // The -1 marks a failed query, so it cannot pass for an empty set of length 0.
        if (ads_sslength(pending_selection().set, &length) != RTNORM) return -1;
        return length;
    }
};

TEST_F(PendingSelectionTest, PickFirstSelectionBecomesThePendingOne) {
    host::set_implied_selection({line("A1"), line("A2")});
    select_implied();
    EXPECT_EQ(pending_selection().have_pending_selection, 1);
    EXPECT_EQ(pending_length(), 2);
}

TEST_F(PendingSelectionTest, NothingPickedIsNotedAsNoSelection) {
    select_implied();
    EXPECT_EQ(pending_selection().have_pending_selection, 0);
}

TEST_F(PendingSelectionTest, SwitchedOffItKeepsWhatIsPending) {
    host::set_implied_selection({line("A1")});
    select_implied();
    ASSERT_EQ(pending_selection().have_pending_selection, 1);
    const std::int32_t first[2] = {pending_selection().set[0], pending_selection().set[1]};
    pending_selection().implied_selection_enabled = 0;
    // With the switch on, an empty host selection is noted as none, as the test before shows. Here
    // the flag, the name and the length must all survive the call.
    host::set_implied_selection({});
    select_implied();
    EXPECT_EQ(pending_selection().have_pending_selection, 1);
    EXPECT_EQ(pending_selection().set[0], first[0]);
    EXPECT_EQ(pending_selection().set[1], first[1]);
    EXPECT_EQ(pending_length(), 1);
}

TEST_F(PendingSelectionTest, TakingItHandsTheSetOverOnce) {
    // The 7s are markers: a refused take must not write to the caller's name.
    ads_name set = {7, 7};
    EXPECT_FALSE(take_pending_selection(set));
    EXPECT_EQ(set[0], 7);
    EXPECT_EQ(set[1], 7);
    host::set_implied_selection({line("A1"), line("A2")});
    select_implied();
    const std::int32_t pending[2] = {pending_selection().set[0], pending_selection().set[1]};
    ASSERT_TRUE(take_pending_selection(set));
    EXPECT_EQ(set[0], pending[0]);
    EXPECT_EQ(set[1], pending[1]);
    // Ownership goes over with the name: the flag drops to 0, TearDown frees nothing and a second
    // take is refused. The test therefore frees the set itself, once, at its end.
    EXPECT_EQ(pending_selection().have_pending_selection, 0);
    std::int32_t length = -1;
    EXPECT_EQ(ads_sslength(set, &length), RTNORM);
    EXPECT_EQ(length, 2);
    EXPECT_FALSE(take_pending_selection(set));
    ads_ssfree(set);
}

}  // namespace
}  // namespace kv
