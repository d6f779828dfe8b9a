// Groups an edit adds to an entity land in the subclass that holds them:
// the placement rule on its own (a table of lists), and a drawing whose
// dimension came without its block, opened and saved.
#include "host/db/database.h"
#include "host/db/subclasses.h"
#include "host/dxf/tag_list.h"
#include "tests/support/subclass_sections.h"

#include <gtest/gtest.h>

#include <string>

using namespace host;

namespace {

using kvtest::section_of;
using kvtest::text_of;

const dxf::TagList kDimension{{0, "DIMENSION"},
                              {5, "2A"},
                              {330, "1F"},
                              {100, "AcDbEntity"},
                              {8, "0"},
                              {100, "AcDbDimension"},
                              {10, "0.0"},
                              {20, "1.0"},
                              {30, "0.0"},
                              {70, "32"},
                              {1, ""},
                              {100, "AcDbAlignedDimension"},
                              {13, "0.0"},
                              {23, "0.0"},
                              {33, "0.0"},
                              {14, "4.0"},
                              {24, "0.0"},
                              {34, "0.0"},
                              {100, "AcDbRotatedDimension"},
                              {1001, "ACAD"},
                              {1000, "DSTYLE"}};

dxf::TagList with(dxf::TagList tags, const dxf::TagList& added) {
    // Appended where a plain edit appends: before the extended data.
    std::size_t at = 0;
    while (at < tags.size() && tags[at].code != 1001) ++at;
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    return tags;
}

TEST(SubclassPlacement, AddedGroupsMoveIntoTheSubclassThatHoldsThem) {
    const dxf::TagList line{{0, "LINE"}, {5, "30"},   {100, "AcDbEntity"}, {8, "0"},    {100, "AcDbLine"}, {10, "0.0"},
                            {20, "0.0"}, {30, "0.0"}, {11, "1.0"},         {21, "0.0"}, {31, "0.0"}};
    const dxf::TagList arc{{0, "ARC"},          {5, "31"},        {100, "AcDbEntity"}, {8, "0"},
                           {100, "AcDbCircle"}, {10, "0.0"},      {20, "0"},           {30, "0"},
                           {40, "2"},           {100, "AcDbArc"}, {50, "0.0"},         {51, "90"}};
    const dxf::TagList text{{0, "TEXT"}, {5, "32"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbText"}, {10, "0"},
                            {20, "0"},   {30, "0"}, {40, "1"},           {1, "A"}, {100, "AcDbText"}};
    struct Case {
        const char* what;
        dxf::TagList original;
        dxf::TagList added;
        int code;
        const char* section;
    };
    const Case cases[] = {
        {"a dimension's block", kDimension, {{2, "*D1"}}, 2, "AcDbDimension"},
        {"a dimension's measurement", kDimension, {{42, "4.0"}}, 42, "AcDbDimension"},
        {"a point with its y and z", kDimension, {{12, "1"}, {22, "2"}, {32, "0"}}, 22, "AcDbDimension"},
        {"a group of the last subclass", kDimension, {{50, "0.0"}}, 50, "AcDbRotatedDimension"},
        {"a colour", kDimension, {{62, "1"}}, 62, "AcDbEntity"},
        {"a line's thickness", line, {{39, "2.0"}}, 39, "AcDbLine"},
        {"an arc's thickness", arc, {{39, "2.0"}}, 39, "AcDbCircle"},
        {"an arc's extrusion", arc, {{210, "0"}, {220, "0"}, {230, "1"}}, 230, "AcDbCircle"},
        {"a text's justification", text, {{72, "1"}}, 72, "AcDbText"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const dxf::TagList placed = with_added_groups_in_their_subclass(with(c.original, c.added), c.original);
        EXPECT_EQ(section_of(placed, c.code), c.section) << text_of(placed);
        // Nothing is lost or doubled, and extended data stays last.
        EXPECT_EQ(placed.size(), c.original.size() + c.added.size());
        if (c.original.back().code >= 1000) {
            EXPECT_EQ(placed.back(), c.original.back()) << text_of(placed);
        }
    }
    // The text's justification lands in the first AcDbText section, the one
    // that holds the text's own groups, and in order of code.
    const dxf::TagList justified = with_added_groups_in_their_subclass(with(text, {{72, "1"}}), text);
    EXPECT_EQ(text_of(justified),
              "0 TEXT | 5 32 | 100 AcDbEntity | 8 0 | 100 AcDbText | 10 0 | 20 0 | 30 0 | 40 1 | 1 A | 72 1 | "
              "100 AcDbText");
    // The block goes first among the dimension's own groups, as written by
    // a host that made it.
    const dxf::TagList dim = with_added_groups_in_their_subclass(with(kDimension, {{2, "*D1"}}), kDimension);
    EXPECT_NE(text_of(dim).find("100 AcDbDimension | 2 *D1 | 10 0.0"), std::string::npos) << text_of(dim);
}

TEST(SubclassPlacement, ListsAndGroupsThatAreNotAddedStayAsTheyAre) {
    // A group the entity had, even out of its subclass as some files have it.
    dxf::TagList misplaced = with(kDimension, {{2, "*D1"}});
    EXPECT_EQ(with_added_groups_in_their_subclass(misplaced, misplaced), misplaced);
    // Lists without markers (release 12) and kinds the host does not know.
    const dxf::TagList r12{{0, "DIMENSION"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "0"}, {2, "*D1"}};
    EXPECT_EQ(with_added_groups_in_their_subclass(r12, dxf::TagList(r12.begin(), r12.end() - 1)), r12);
    const dxf::TagList unknown{{0, "FOO"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbFoo"}, {2, "X"}};
    EXPECT_EQ(with_added_groups_in_their_subclass(unknown, dxf::TagList(unknown.begin(), unknown.end() - 1)), unknown);
    // A list that lacks the marker of the group's subclass keeps the group.
    const dxf::TagList partial{{0, "DIMENSION"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbRotatedDimension"},
                               {70, "32"},       {2, "*D1"}};
    EXPECT_EQ(with_added_groups_in_their_subclass(partial, dxf::TagList(partial.begin(), partial.end() - 1)), partial);
}

// A list without markers gets them: the common groups under AcDbEntity,
// each other group under the subclass that names it (a point's y and z
// with its x, whatever subclass names their codes), the rest under the
// last subclass, extended data kept at the end; a kind without subclasses
// keeps its groups in their order.
TEST(SubclassPlacement, MarkersArePutIntoListsWithoutThem) {
    const dxf::TagList head{{5, "2C"}, {330, "1F"}};
    struct Case {
        const char* what;
        dxf::TagList body;
        dxf::TagList expected;
    };
    const Case cases[] = {
        {"arc, common groups among the others and extended data",
         {{0, "ARC"},
          {10, "1"},
          {20, "2"},
          {30, "0"},
          {8, "L"},
          {50, "0"},
          {40, "3"},
          {62, "1"},
          {51, "90"},
          {210, "0"},
          {220, "0"},
          {230, "1"},
          {1001, "APP"},
          {1000, "x"}},
         {{0, "ARC"},
          {5, "2C"},
          {330, "1F"},
          {100, "AcDbEntity"},
          {8, "L"},
          {62, "1"},
          {100, "AcDbCircle"},
          {10, "1"},
          {20, "2"},
          {30, "0"},
          {40, "3"},
          {210, "0"},
          {220, "0"},
          {230, "1"},
          {100, "AcDbArc"},
          {50, "0"},
          {51, "90"},
          {1001, "APP"},
          {1000, "x"}}},
        {"rotated dimension: the point's y and z stay with its x",
         {{0, "DIMENSION"},
          {8, "0"},
          {13, "0"},
          {23, "1"},
          {33, "0"},
          {70, "32"},
          {10, "2"},
          {20, "3"},
          {30, "0"},
          {50, "45"},
          {14, "4"},
          {24, "5"}},
         {{0, "DIMENSION"},
          {5, "2C"},
          {330, "1F"},
          {100, "AcDbEntity"},
          {8, "0"},
          {100, "AcDbDimension"},
          {70, "32"},
          {10, "2"},
          {20, "3"},
          {30, "0"},
          {100, "AcDbAlignedDimension"},
          {13, "0"},
          {23, "1"},
          {33, "0"},
          {14, "4"},
          {24, "5"},
          {100, "AcDbRotatedDimension"},
          {50, "45"}}},
        {"a kind without subclasses",
         {{0, "TOLERANCE"}, {3, "STANDARD"}, {8, "0"}, {10, "1"}, {20, "1"}, {1, "x"}},
         {{0, "TOLERANCE"},
          {5, "2C"},
          {330, "1F"},
          {100, "AcDbEntity"},
          {8, "0"},
          {3, "STANDARD"},
          {10, "1"},
          {20, "1"},
          {1, "x"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(with_entity_subclasses(c.body, head), c.expected) << c.what;
}

// A release 2000 drawing whose rotated dimension has no block: loading
// draws one, and the saved file names it inside AcDbDimension, where every
// reader looks for it.
TEST(SubclassPlacement, TheBlockDrawnOnLoadIsNamedInsideAcDbDimension) {
    const std::string text =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n40\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n"
        "0\nDIMENSION\n5\n2A\n100\nAcDbEntity\n8\n0\n100\nAcDbDimension\n10\n0.0\n20\n1.0\n30\n0.0\n"
        "11\n2.0\n21\n1.5\n31\n0.0\n70\n32\n1\n\n100\nAcDbAlignedDimension\n13\n0.0\n23\n0.0\n33\n0.0\n"
        "14\n4.0\n24\n0.0\n34\n0.0\n100\nAcDbRotatedDimension\n"
        "0\nENDSEC\n0\nEOF\n";
    auto loaded = Database::load(text);
    ASSERT_TRUE(loaded.db) << loaded.error;
    ASSERT_EQ(loaded.db->repair_log().count(Repair::DimensionWithoutBlock), 1);
    auto saved = Database::load(loaded.db->to_bytes());
    ASSERT_TRUE(saved.db) << saved.error;
    const dxf::TagList& dim = saved.db->tags(saved.db->find_by_handle("2A"));
    EXPECT_EQ(section_of(dim, 2), "AcDbDimension") << text_of(dim);
    EXPECT_EQ(section_of(dim, 42), "AcDbDimension") << text_of(dim);
    const DbBlock* block = saved.db->find_block(dxf::first_value(dim, 2).value_or(""));
    ASSERT_NE(block, nullptr) << text_of(dim);
    EXPECT_FALSE(block->contents.empty());
    // The last subclass holds only what it held.
    EXPECT_EQ(dim.back(), (dxf::Tag{100, "AcDbRotatedDimension"})) << text_of(dim);
    EXPECT_TRUE(saved.db->repair_log().empty());
}

}  // namespace
