// Symbol tables through the API: tblsearch, tblnext cursors and tblobjname,
// including the BLOCK table with the first entity of a definition.
#include "api_fixture.h"
#include "host/api/group_lists.h"
#include "host/api/item_strings.h"
#include "host/api/resbuf_kinds.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace kvtest;

TEST_F(ApiTest, TblsearchReturnsTheEntryWithoutInternalGroups) {
    List l{ads_tblsearch("layer", "fixed", 0)};
    ASSERT_TRUE(l);
    EXPECT_EQ(std::string(assoc(l.get(), 0)->resval.rstring), "LAYER");
    EXPECT_EQ(std::string(assoc(l.get(), 2)->resval.rstring), "FIXED");
    EXPECT_EQ(assoc(l.get(), 70)->resval.rint, 4);
    EXPECT_EQ(assoc(l.get(), 5), nullptr);
    EXPECT_EQ(assoc(l.get(), 330), nullptr);
    EXPECT_EQ(assoc(l.get(), 100), nullptr);
    EXPECT_EQ(ads_tblsearch("LAYER", "missing", 0), nullptr);
    EXPECT_EQ(ads_tblsearch("NOTATABLE", "0", 0), nullptr);
}

TEST_F(ApiTest, BlockEntriesLeadIntoTheDefinition) {
    List b{ads_tblsearch("BLOCK", "PIN", 0)};
    ASSERT_TRUE(b);
    const resbuf* first = assoc(b.get(), -2);
    ASSERT_NE(first, nullptr);
    ads_name e, next;
    ads_name_set(first->resval.rlname, e);
    EXPECT_EQ(db().type(db().from_name(e)), "CIRCLE");
    ASSERT_EQ(ads_entnext(e, next), RTNORM);
    EXPECT_EQ(db().type(db().from_name(next)), "POINT");
    EXPECT_EQ(ads_entnext(next, next), RTERROR);  // the walk stops at the block's end
    EXPECT_NE(assoc(b.get(), 10), nullptr);
}

TEST_F(ApiTest, TblnextWalksAndTblsearchCanSetTheCursor) {
    std::vector<std::string> names;
    for (List l{ads_tblnext("LAYER", 1)}; l; l.reset(ads_tblnext("LAYER", 0)))
        names.push_back(assoc(l.get(), 2)->resval.rstring);
    EXPECT_EQ(names, (std::vector<std::string>{"0", "FIXED"}));
    List a{ads_tblsearch("APPID", "KVAPP", 1)};
    List n{ads_tblnext("APPID", 0)};
    ASSERT_TRUE(n);
    EXPECT_EQ(std::string(assoc(n.get(), 2)->resval.rstring), "OTHER");
    // The layout blocks are not entries of the BLOCK table; the dimension's
    // block, which the drawing lacked, was drawn when it was loaded.
    std::vector<std::string> blocks;
    for (List l{ads_tblnext("BLOCK", 1)}; l; l.reset(ads_tblnext("BLOCK", 0)))
        blocks.push_back(assoc(l.get(), 2)->resval.rstring);
    EXPECT_EQ(blocks, (std::vector<std::string>{"PIN", "*D1"}));
}

TEST_F(ApiTest, TblobjnameNamesTheRecord) {
    ads_name rec;
    ASSERT_EQ(ads_tblobjname("LAYER", "FIXED", rec), RTNORM);
    List l{ads_entget(rec)};
    ASSERT_TRUE(l);
    EXPECT_EQ(std::string(assoc(l.get(), 0)->resval.rstring), "LAYER");
    ASSERT_EQ(ads_tblobjname("BLOCK", "PIN", rec), RTNORM);
    EXPECT_EQ(db().type(db().from_name(rec)), "BLOCK_RECORD");
    EXPECT_EQ(ads_tblobjname("LAYER", "missing", rec), RTERROR);
}

TEST_F(ApiTest, RegappRegistersOnce) {
    EXPECT_EQ(ads_regapp("NEWAPP"), RTNORM);
    EXPECT_EQ(ads_regapp("newapp"), RTERROR);
    EXPECT_NE(List{ads_tblsearch("APPID", "NEWAPP", 0)}, nullptr);
}

TEST(ResultBuffers, BuildlistAndRelrbOwnTheirStrings) {
    ads_point p{1, 2, 3};
    ads_name n{1, 2};
    List l{ads_buildlist(RTSTR, "text", RTREAL, 1.5, RT3DPOINT, p, RTSHORT, 7, RTLONG, 70000, RTENAME, n, 1, "dxf", 330,
                         n, 40, 2.5, 0)};
    ASSERT_TRUE(l);
    const resbuf* rb = l.get();
    EXPECT_STREQ(rb->resval.rstring, "text");
    rb = rb->rbnext;
    EXPECT_EQ(rb->resval.rreal, 1.5);
    rb = rb->rbnext;
    EXPECT_EQ(rb->resval.rpoint[2], 3.0);
    rb = rb->rbnext;
    EXPECT_EQ(rb->resval.rint, 7);
    rb = rb->rbnext;
    EXPECT_EQ(rb->resval.rlong, 70000);
    rb = rb->rbnext;
    EXPECT_EQ(rb->resval.rlname[1], 2);
    rb = rb->rbnext;
    EXPECT_STREQ(rb->resval.rstring, "dxf");
    rb = rb->rbnext;
    EXPECT_EQ(rb->resval.rlname[1], 2);  // pointer groups are names, not strings
    EXPECT_EQ(rb->rbnext->resval.rreal, 2.5);
    // A null text is an empty one.
    List none{ads_buildlist(RTSTR, static_cast<const char*>(nullptr), 0)};
    ASSERT_TRUE(none);
    ASSERT_NE(none.get()->resval.rstring, nullptr);
    EXPECT_STREQ(none.get()->resval.rstring, "");
}

// Items are taken and released by the thousand: an item taken after others
// were released holds its type and nothing else, and lists whose strings a
// caller replaced, or whose items moved between lists, release cleanly.
TEST(ResultBuffers, ItemsTakenAfterOthersWereReleasedStartEmpty) {
    const resbuf empty{};
    for (int round = 0; round < 3; ++round) {
        resbuf* list = nullptr;
        resbuf** tail = &list;
        for (int i = 0; i < 5000; ++i) {
            const int type = i % 3 == 0 ? 1 : i % 3 == 1 ? 10 : 40;
            resbuf* rb = ads_newrb(type);
            ASSERT_NE(rb, nullptr);
            EXPECT_EQ(rb->restype, type);
            EXPECT_EQ(rb->rbnext, nullptr);
            EXPECT_EQ(std::memcmp(&rb->resval, &empty.resval, sizeof rb->resval), 0) << round << " " << i;
            if (type == 1)
                rb->resval.rstring = strdup("text");
            else if (type == 10)
                rb->resval.rpoint[2] = 3.0;
            else
                rb->resval.rreal = 2.5;
            *tail = rb;
            tail = &rb->rbnext;
        }
        // The caller's own string in place of the list's.
        std::free(list->resval.rstring);
        list->resval.rstring = strdup("mine");
        // An item moved from this list into one of the host's.
        List other{ads_buildlist(RTSTR, "a", 0)};
        ASSERT_TRUE(other);
        resbuf* moved = list->rbnext;
        list->rbnext = moved->rbnext;
        moved->rbnext = nullptr;
        other.get()->rbnext = moved;
        EXPECT_EQ(ads_relrb(list), RTNORM);
    }
}

// Which member carries each type's value, the group codes' answers read
// from their table and the result types' worked out: the first question and
// every later one get the same answer.
TEST(ResultBuffers, EachTypeNamesTheMemberOfItsValue) {
    using host::RbKind;
    struct Case {
        int type;
        RbKind kind;
    };
    const Case cases[] = {
        {0, RbKind::String},      {5, RbKind::String},     {10, RbKind::Point},     {20, RbKind::Real},
        {40, RbKind::Real},       {62, RbKind::Short},     {90, RbKind::Long},      {210, RbKind::Point},
        {290, RbKind::Short},     {310, RbKind::Binary},   {330, RbKind::Name},     {370, RbKind::Short},
        {390, RbKind::Name},      {1000, RbKind::String},  {1010, RbKind::Point},   {1071, RbKind::Long},
        {1072, RbKind::None},     {RTSTR, RbKind::String}, {RTREAL, RbKind::Real},  {RT3DPOINT, RbKind::Point},
        {RTSHORT, RbKind::Short}, {RTLONG, RbKind::Long},  {RTENAME, RbKind::Name}, {RTNIL, RbKind::None},
        {-1, RbKind::Name},       {-3, RbKind::None},      {-4, RbKind::String},
    };
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) EXPECT_EQ(host::rb_kind(c.type), c.kind) << c.type << " round " << round;
}

// The texts of items are kept for reuse as the items are: texts of every
// length, in lists released and made again, each hold their own text,
// whether the host made it (for an entity's list or for ads_buildlist) or
// the caller put its own in (a short or a long block of its own, or none at
// all).
TEST(ResultBuffers, TextsOfEveryLengthAreTheirOwnAfterOthersWereReleased) {
    const auto text = [](int length, int round) {
        std::string t;
        for (int i = 0; i < length; ++i) t.push_back(static_cast<char>('A' + (i * 7 + length + round) % 26));
        return t;
    };
    // The list of texts, made as the host makes an entity's list (odd
    // copies) or item by item with ads_buildlist (even copies).
    const auto made = [](const std::vector<std::string>& texts, bool built) {
        if (!built) {
            host::ListBuilder builder;
            for (const std::string& t : texts) builder.add_string(1000, t);
            return List{builder.release()};
        }
        resbuf* head = nullptr;
        resbuf** tail = &head;
        for (const std::string& t : texts) {
            *tail = ads_buildlist(1000, t.c_str(), 0);
            if (*tail == nullptr) break;
            tail = &(*tail)->rbnext;
        }
        return List{head};
    };
    constexpr int kLongest = 90;
    for (int round = 0; round < 4; ++round) {
        std::vector<List> lists;
        for (int copy = 0; copy < 3; ++copy) {
            std::vector<std::string> texts;
            for (int length = 0; length <= kLongest; ++length) texts.push_back(text(length, round + copy));
            lists.push_back(made(texts, copy % 2 == 0));
        }
        for (int copy = 0; copy < 3; ++copy) {
            const resbuf* rb = lists[static_cast<std::size_t>(copy)].get();
            for (int length = 0; length <= kLongest; ++length, rb = rb->rbnext) {
                ASSERT_NE(rb, nullptr);
                ASSERT_NE(rb->resval.rstring, nullptr);
                EXPECT_EQ(std::string(rb->resval.rstring), text(length, round + copy)) << round << " " << length;
            }
        }
        // The caller's own texts in place of some: a short one, a long one,
        // and one taken away.
        resbuf* first = lists[0].get();
        std::free(first->resval.rstring);
        first->resval.rstring = static_cast<char*>(std::malloc(4));
        std::memcpy(first->resval.rstring, "own", 4);
        std::free(first->rbnext->resval.rstring);
        first->rbnext->resval.rstring = strdup(std::string(200, 'x').c_str());
        std::free(first->rbnext->rbnext->resval.rstring);
        first->rbnext->rbnext->resval.rstring = nullptr;
        const char* copied = host::new_item_string("copied");
        EXPECT_STREQ(copied, "copied");
        resbuf* extra = ads_newrb(1);
        extra->resval.rstring = const_cast<char*>(copied);
        EXPECT_EQ(ads_relrb(extra), RTNORM);
    }
}
