// The calling tile's key and value as the command layer's callbacks read
// them.
#include "commands/dialogs/dialog_keys.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(DialogKeys, KeysAreComparedByTheirBeginningAndValuesReadAsNumbers) {
    char key[] = "con41";
    char value[] = "1";
    ads_callback_packet packet{nullptr, key, value, nullptr, 1, 0, 0};
    EXPECT_EQ(calling_key(&packet), "con41");
    EXPECT_EQ(calling_value(&packet), 1);
    EXPECT_TRUE(key_begins_with("con41", "con"));
    EXPECT_TRUE(key_begins_with("flange", "flange"));
    EXPECT_FALSE(key_begins_with("co", "con"));
    EXPECT_FALSE(key_begins_with("kvcondeflt", "con"));

    ads_callback_packet empty{nullptr, nullptr, nullptr, nullptr, 1, 0, 0};
    EXPECT_EQ(calling_key(&empty), "");
    EXPECT_EQ(calling_value(&empty), 0);
    EXPECT_EQ(calling_key(nullptr), "");
}

}  // namespace
}  // namespace kv
