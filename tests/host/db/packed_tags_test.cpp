// Packed group lists come back tag for tag: codes of any sign and size,
// empty and long values (their lengths past one byte of the packing),
// text with line breaks and zero bytes, where each tag was read (none, the
// first line, far into a file), and lists with no tags.
#include "host/db/packed_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::dxf::kNoSource;
using host::dxf::Tag;
using host::dxf::TagList;

TEST(PackedTags, ListsComeBackTagForTag) {
    const std::string long_text(300, 'x');
    const std::string odd_bytes{"a\nb\0c", 5};
    const std::vector<std::vector<TagList>> cases{
        {},
        {{}},
        {{{0, "LINE"}, {5, "2A"}, {8, "0"}, {10, "1.5"}, {20, "-0.25"}}, {}, {{0, "POINT", 0}}},
        {{{-1, "ename"}, {-5, ""}, {1071, "2147483647"}, {1000, long_text, 0x7FFFFFFEu}, {1, odd_bytes, 128}}},
        {{{999, "comment", kNoSource}, {300, "", 16384}}},
    };
    for (const auto& lists : cases) {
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
