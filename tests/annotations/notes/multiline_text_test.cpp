// Multiline text: the lines and the longest line of a text, and the writer
// of a record that has no box to take the insertion point from.
#include "annotations/notes/multiline_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "model/entity_table.h"

namespace kv {
namespace {

TEST(MtextLines, EveryBackslashStartsALineAndHidesItsCode) {
    struct Case {
        const char* what;
        std::string_view text;
        std::int32_t lines;
        std::int32_t longest;
    };
    // A text that ends in a backslash, cut from a longer buffer: the walk
    // ends with the text and counts nothing of what lies behind it.
    const std::string buffer = "abc\\Pdefgh";
    const Case cases[] = {
        {"two letters, a code, three letters", "ab\\Pcde", 2, 3},
        {"formatting codes count as breaks", "\\A1;ab\\Pc", 3, 4},
        {"an empty text", "", 1, 0},
        {"a text ending in a backslash", std::string_view(buffer).substr(0, 4), 2, 3},
        {"a lone backslash", "\\", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::int32_t longest = -1, lines = -1;
        count_mtext_lines(c.text, &longest, &lines);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(longest, c.longest);
    }
}

// A record without a text box has no insertion point to write: the writer
// writes nothing and reports nothing written.
TEST(MtextWriter, ARecordWithoutABoxIsNotWritten) {
    const std::int32_t index = add_entity(EntityName{{7, 9}});
    ASSERT_GE(index, 1);
    set_entity_kind(index, EntityKind::MTEXT);
    entity_record(index)->changed = 1;
    Vec3 points[5] = {};
    EXPECT_EQ(mtext_frame_points(index, points), 0);
    EXPECT_EQ(write_mtext(index), 0);
    EXPECT_EQ(write_changed_mtexts(), 0);
    reset_entity_table();
}

}  // namespace
}  // namespace kv
