// Table entries answered again while the drawing stands as it was: each
// answer is a list of the caller's own, equal to the one made afresh, and
// once anything changes the drawing (through the API, the database itself,
// or another drawing made current) the entry is given as it now is.
#include "api_fixture.h"
#include "host/api/resbuf_kinds.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using namespace kvtest;

namespace {

// Two lists hold the same items: types, and values as their kind reads them.
::testing::AssertionResult same_items(const resbuf* a, const resbuf* b) {
    // Both lists advance in step and the loop stops at the end of the shorter one, so the check
    // after it can tell lists of unequal length apart. Two null lists count as equal.
    for (int i = 0; a != nullptr && b != nullptr; a = a->rbnext, b = b->rbnext, ++i) {
        if (a->restype != b->restype) return ::testing::AssertionFailure() << "item " << i << " type";
        bool same = true;
        switch (host::rb_kind(a->restype)) {
            case host::RbKind::String:
                // Either both strings are null or neither is; strcmp is reached only once both are
                // known to be non-null.
                same = (a->resval.rstring == nullptr) == (b->resval.rstring == nullptr) &&
                       (a->resval.rstring == nullptr || std::strcmp(a->resval.rstring, b->resval.rstring) == 0);
                break;
            case host::RbKind::Binary:
                // The lengths are compared first, so memcmp is not run on buffers of different
                // sizes.
                same = a->resval.rbinary.clen == b->resval.rbinary.clen &&
                       std::memcmp(a->resval.rbinary.buf, b->resval.rbinary.buf,
                                   static_cast<std::size_t>(a->resval.rbinary.clen)) == 0;
                break;
            // The other kinds are compared over the whole union, so bytes outside the member in
            // use have to match too.
            default: same = std::memcmp(&a->resval, &b->resval, sizeof a->resval) == 0;
        }
        if (!same) return ::testing::AssertionFailure() << "item " << i << " (group " << a->restype << ") value";
    }
    if (a != nullptr || b != nullptr) return ::testing::AssertionFailure() << "lengths differ";
    return ::testing::AssertionSuccess();
}

// A missing group and a null string both give an empty text, so a comparison with the expected
// name fails instead of reading through a null pointer.
std::string text_of(const resbuf* list, int code) {
    const resbuf* rb = assoc(list, code);
    return rb != nullptr && rb->resval.rstring != nullptr ? rb->resval.rstring : "";
}

}  // namespace

TEST_F(ApiTest, AnEntryAskedForAgainIsTheSameListAndTheCallersOwn) {
    const std::pair<const char*, const char*> entries[] = {
        {"LAYER", "FIXED"}, {"layer", "fixed"},      {"LAYER", "0"},        {"APPID", "KVAPP"},       {"BLOCK", "PIN"},
        {"BLOCK", "*D1"},   {"LTYPE", "CONTINUOUS"}, {"STYLE", "STANDARD"}, {"DIMSTYLE", "STANDARD"},
    };
    for (const auto& [table, name] : entries) {
        List first{ads_tblsearch(table, name, 0)};
        ASSERT_TRUE(first) << table << " " << name;
        List second{ads_tblsearch(table, name, 0)};
        ASSERT_TRUE(second) << table << " " << name;
        // Both lists are still held here, so different addresses show that the second search did
        // not hand out the first list again.
        EXPECT_NE(first.get(), second.get());
        EXPECT_TRUE(same_items(first.get(), second.get())) << table << " " << name;
        // What the caller does with its list is not seen in the next answer.
        std::free(second.get()->resval.rstring);
        // The new string comes from strdup because releasing the list frees its strings; a literal
        // could not be freed.
        second.get()->resval.rstring = strdup("CHANGED");
        for (resbuf* rb = second.get(); rb != nullptr; rb = rb->rbnext)
            if (host::rb_kind(rb->restype) == host::RbKind::Short) rb->resval.rint = 99;
        // The altered list goes back before the third search, so the third answer may be made of
        // the storage just released and must still show neither CHANGED nor 99.
        second.reset();
        List third{ads_tblsearch(table, name, 0)};
        EXPECT_TRUE(same_items(first.get(), third.get())) << table << " " << name;
    }
    // An entry that is not there stays not there.
    EXPECT_EQ(ads_tblsearch("LAYER", "missing", 0), nullptr);
    EXPECT_EQ(ads_tblsearch("LAYER", "missing", 0), nullptr);
}

TEST_F(ApiTest, AnEntryAskedForAfterAChangeIsAsTheDrawingNowHoldsIt) {
    // change alters the open drawing after the entry has been answered twice; expect is then given
    // the new answer, which may be null, so the checks test for that first.
    struct Case {
        const char* what;
        const char* table;
        const char* name;
        std::function<void()> change;
        std::function<void(const resbuf*)> expect;
    };
    // Takes the record's list with entget, sets its group 62 and hands the whole list to entmod.
    // An ASSERT here leaves only this lambda, so the case still goes on to its search.
    const auto record_colour = [](const char* layer, short colour) {
        ads_name rec;
        ASSERT_EQ(ads_tblobjname("LAYER", layer, rec), RTNORM);
        List l{ads_entget(rec)};
        ASSERT_TRUE(l);
        for (resbuf* rb = l.get(); rb != nullptr; rb = rb->rbnext)
            if (rb->restype == 62) rb->resval.rint = colour;
        ASSERT_EQ(ads_entmod(l.get()), RTNORM);
    };
    const Case cases[] = {
        {"a colour changed with entmod", "LAYER", "FIXED", [&] { record_colour("FIXED", 3); },
         [](const resbuf* l) {
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(assoc(l, 62)->resval.rint, 3);
         }},
        {"a layer made with entmake", "LAYER", "NEWONE",
         [] {
             List l{ads_buildlist(RTDXF0, "LAYER", 2, "NEWONE", 70, 0, 62, 5, 6, "CONTINUOUS", 0)};
             ASSERT_EQ(ads_entmake(l.get()), RTNORM);
         },
         [](const resbuf* l) {
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(text_of(l, 2), "NEWONE");
             EXPECT_EQ(assoc(l, 62)->resval.rint, 5);
         }},
        {"an application registered", "APPID", "LATER", [] { ASSERT_EQ(ads_regapp("LATER"), RTNORM); },
         [](const resbuf* l) {
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(text_of(l, 2), "LATER");
         }},
        {"the record's name changed in the database", "LAYER", "FIXED",
         [this] {
             // The search afterwards still asks for FIXED and is expected to find this record, now
             // with RENAMED in group 2.
             const host::ObjectId rec = db().find_record("LAYER", "FIXED");
             host::dxf::TagList tags = db().tags(rec);
             for (auto& tag : tags)
                 if (tag.code == 2) tag.value = "RENAMED";
             ASSERT_TRUE(db().replace_tags(rec, std::move(tags)));
         },
         [](const resbuf* l) {
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(text_of(l, 2), "RENAMED");
         }},
        {"the block's first entity erased", "BLOCK", "PIN",
         [this] {
             const host::DbBlock* pin = db().find_block("PIN");
             ASSERT_NE(pin, nullptr);
             // PIN starts with a CIRCLE followed by a POINT, so once the circle is erased group -2
             // has to lead to the point.
             ASSERT_TRUE(db().set_erased(pin->contents.front(), true));
         },
         [](const resbuf* l) {
             ASSERT_NE(l, nullptr);
             ads_name first;
             ads_name_set(assoc(l, -2)->resval.rlname, first);
             EXPECT_EQ(host::current_drawing().type(host::current_drawing().from_name(first)), "POINT");
         }},
        {"another drawing made current", "LAYER", "FIXED",
         [this] {
             // The layer has the same name as in the fixture but flags 0 where the fixture has 4,
             // so an answer kept from the drawing before would show.
             auto other = host::Database::create_empty("AC1015");
             other->add_table_record("LAYER", {{0, "LAYER"}, {2, "FIXED"}, {70, "0"}, {62, "6"}, {6, "CONTINUOUS"}});
             open(other->to_bytes());
         },
         [](const resbuf* l) {
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(assoc(l, 62)->resval.rint, 6);
             EXPECT_EQ(assoc(l, 70)->resval.rint, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a freshly opened fixture, as several of them change the same FIXED
        // layer.
        open(fixture_r2000());
        List before{ads_tblsearch(c.table, c.name, 0)};
        List again{ads_tblsearch(c.table, c.name, 0)};
        EXPECT_TRUE(same_items(before.get(), again.get()));
        c.change();
        List after{ads_tblsearch(c.table, c.name, 0)};
        c.expect(after.get());
    }
}
