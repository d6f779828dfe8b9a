// First-group reads and edits of group lists: numbers that do not read are
// passed over, points fall back per coordinate, and a new group goes where
// the host writes it (colour and linetype after the layer, anything else
// before the extended data).
#include "host/dxf/tag_list.h"

#include <gtest/gtest.h>

namespace {

using host::dxf::TagList;

// Each code is followed by a space, the last one too, so expected strings end in a blank. Values
// are left out and need a check of their own.
std::string codes_of(const TagList& tags) {
    std::string out;
    for (const auto& t : tags) out += std::to_string(t.code) + " ";
    return out;
}

TEST(TagList, TypedFirstGroupReads) {
    const TagList tags{{0, "ARC"}, {8, "0"}, {40, "x"}, {40, "2.5"}, {70, " 3 "}, {10, "1"}, {30, "3"}, {210, "0"}};
    // The raw text of the first 40 comes back even though it is no number; only the typed reads go
    // on to the next 40.
    EXPECT_EQ(host::dxf::first_value(tags, 40), "x");
    EXPECT_FALSE(host::dxf::first_value(tags, 41));
    EXPECT_TRUE(host::dxf::has_tag(tags, 8));
    EXPECT_FALSE(host::dxf::has_tag(tags, 62));
    EXPECT_EQ(host::dxf::real_or(tags, 40, -1), 2.5);  // "x" is passed over
    EXPECT_EQ(host::dxf::real_or(tags, 41, -1), -1);
    EXPECT_EQ(host::dxf::int_or(tags, 70), 3);
    // Neither 40 gives an integer: "x" does not read and 2.5 is not whole.
    EXPECT_FALSE(host::dxf::first_int(tags, 40));
    // There is no group 20, so y is the fallback's 8, while x and z come from groups 10 and 30.
    EXPECT_EQ(host::dxf::point_or(tags, 10, {7, 8, 9}), (host::Vec3{1, 8, 3}));
    // 210 present with only its x: the missing y and z are those of +Z.
    EXPECT_EQ(host::dxf::extrusion(tags), (host::Vec3{0, 0, 1}));
    EXPECT_EQ(host::dxf::extrusion({{0, "LINE"}}), (host::Vec3{0, 0, 1}));
}

TEST(TagList, APointTakesEachCoordinateFromTheFirstGroupThatReads) {
    struct Case {
        const char* name;
        TagList tags;
        host::Vec3 expected;
    };
    // None of these three numbers occurs as a value in the cases, so a 7, 8 or 9 in a result can
    // only have come from the fallback. The single reads in the loop repeat them and must change
    // with them.
    const host::Vec3 fallback{7, 8, 9};
    // A point at code 10 takes y from 20 and z from 30. In the unreadable case "x" gives way to
    // 1.5, the blank 20 leaves y at 8, and "2.5e" is refused whole, not read as 2.5, so z is 3.
    const Case cases[] = {
        {"all three", {{0, "LINE"}, {10, "1"}, {20, "2"}, {30, "3"}}, {1, 2, 3}},
        {"none", {{0, "LINE"}, {11, "1"}, {21, "2"}}, fallback},
        {"out of order and apart", {{30, "3"}, {8, "0"}, {20, "2"}, {40, "5"}, {10, "1"}}, {1, 2, 3}},
        {"the first of a code wins", {{10, "1"}, {10, "4"}, {20, "2"}, {20, "5"}}, {1, 2, 9}},
        {"unreadable ones passed over", {{10, "x"}, {10, "1.5"}, {20, " "}, {30, "2.5e"}, {30, "3"}}, {1.5, 8, 3}},
        {"a number with more after it leaves the fallback", {{10, "1.5abc"}, {20, "inf"}, {30, "1e999"}}, fallback},
        {"codes near the point's are not its", {{9, "1"}, {19, "2"}, {31, "3"}, {15, "4"}, {25, "5"}}, fallback},
        {"blanks about a number", {{10, " 1 "}, {20, "\t2"}, {30, "3\r"}}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::dxf::point_or(c.tags, 10, fallback), c.expected) << c.name;
        // The same coordinates as reading each on its own.
        EXPECT_EQ(host::dxf::point_or(c.tags, 10, fallback),
                  (host::Vec3{host::dxf::real_or(c.tags, 10, 7), host::dxf::real_or(c.tags, 20, 8),
                              host::dxf::real_or(c.tags, 30, 9)}))
            << c.name;
    }
}

TEST(TagList, SetAndRemovePlaceGroupsWhereTheHostWritesThem) {
    struct Case {
        const char* name;
        TagList tags;
        int code;
        std::string expected_codes;
    };
    const Case cases[] = {
        {"existing group changes in place", {{0, "LINE"}, {8, "0"}, {62, "1"}, {10, "0"}}, 62, "0 8 62 10 "},
        {"colour after the layer", {{0, "LINE"}, {8, "0"}, {10, "0"}}, 62, "0 8 62 10 "},
        {"colour after layer and linetype", {{0, "LINE"}, {8, "0"}, {6, "DASHED"}, {10, "0"}}, 62, "0 8 6 62 10 "},
        {"linetype after the layer", {{0, "LINE"}, {8, "0"}, {62, "1"}}, 6, "0 8 6 62 "},
        {"others before extended data", {{0, "LINE"}, {8, "0"}, {1001, "APP"}, {1000, "x"}}, 40, "0 8 40 1001 1000 "},
        {"others at the end", {{0, "LINE"}, {8, "0"}}, 40, "0 8 40 "},
    };
    // Taken by copy, since the edit changes the list and the table is const.
    for (Case c : cases) {
        host::dxf::set_first_value(c.tags, c.code, "7");
        EXPECT_EQ(codes_of(c.tags), c.expected_codes) << c.name;
        // A change in place leaves the codes as they were, so only this read shows that the value
        // was written.
        EXPECT_EQ(host::dxf::first_value(c.tags, c.code), "7") << c.name;
    }
    TagList tags{{0, "LWPOLYLINE"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}};
    host::dxf::remove_tags(tags, 10);
    // Both 10s go, not just the first, and their 20s stay: removal goes by code alone and does not
    // treat a point as a unit.
    EXPECT_EQ(codes_of(tags), "0 20 20 ");
}

}  // namespace
