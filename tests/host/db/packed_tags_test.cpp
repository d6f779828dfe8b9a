// Packed group lists come back tag for tag: codes of any sign and size,
// empty and long values (their lengths past one byte of the packing),
// text with line breaks and zero bytes, where each tag was read (none, the
// first line, far into a file), and lists with no tags.
#include "host/db/packed_tags.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using host::dxf::kNoSource;
using host::dxf::Tag;
using host::dxf::TagList;

std::vector<std::vector<TagList>> cases() {
    const std::string long_text(300, 'x');
    const std::string odd_bytes{"a\nb\0c", 5};
    return {
        {},
        {{}},
        {{{0, "LINE"}, {5, "2A"}, {8, "0"}, {10, "1.5"}, {20, "-0.25"}}, {}, {{0, "POINT", 0}}},
        {{{-1, "ename"}, {-5, ""}, {1071, "2147483647"}, {1000, long_text, 0x7FFFFFFEu}, {1, odd_bytes, 128}}},
        {{{999, "comment", kNoSource}, {300, "", 16384}, {63, "7", 127}, {64, "8", 0x3FFF}, {-64, "9"}}},
        // The longest numbers each part of a tag packs into.
        {{{std::numeric_limits<int>::min(), "", kNoSource - 1}, {std::numeric_limits<int>::max(), "x", 0}}},
    };
}

void expect_same_tags(const TagList& now, const TagList& was) {
    ASSERT_EQ(now.size(), was.size());
    for (std::size_t t = 0; t < was.size(); ++t) {
        EXPECT_EQ(now[t].code, was[t].code);
        EXPECT_EQ(now[t].value.view(), was[t].value.view()) << "code " << was[t].code;
        EXPECT_EQ(now[t].source, was[t].source) << "code " << was[t].code;
    }
}

// A list packed into room of the size asked for fills it exactly, as the
// packing into a string does, and comes back tag for tag; the room told
// without measuring the numbers is never less.
TEST(PackedTags, AListPackedIntoItsOwnRoomFillsItExactly) {
    for (const auto& lists : cases()) {
        for (const TagList& list : lists) {
            const std::size_t size = host::packed_list_size(list);
            EXPECT_GE(host::packed_list_bound(list), size);
            std::string room(size + 1, '#');
            EXPECT_EQ(host::pack_tag_list_into(list, room.data()), room.data() + size);
            EXPECT_EQ(room.back(), '#') << "nothing is written past the room";
            room.pop_back();
            EXPECT_EQ(room, host::pack_tag_list(list));
            expect_same_tags(host::unpack_tag_list(room), list);
        }
    }
}

TEST(PackedTags, ListsComeBackTagForTag) {
    for (const auto& lists : cases()) {
        const std::vector<TagList> back = host::unpack_tag_lists(host::pack_tag_lists(lists));
        ASSERT_EQ(back.size(), lists.size());
        for (std::size_t i = 0; i < lists.size(); ++i) {
            ASSERT_EQ(back[i].size(), lists[i].size());
            for (std::size_t t = 0; t < lists[i].size(); ++t) {
                const Tag& was = lists[i][t];
                const Tag& now = back[i][t];
                EXPECT_EQ(now.code, was.code);
                EXPECT_EQ(now.value.view(), was.value.view()) << "code " << was.code;
                EXPECT_EQ(now.source, was.source) << "code " << was.code;
            }
        }
    }
}

}  // namespace
