// The default groups entget adds: for every kind of entity, with and without
// subclass markers, extended data and groups already present, the list is
// what adding the defaults one at a time, looking the list over afresh for
// each, makes of it.
#include "host/api/entity_defaults.h"
#include "host/db/entity_kinds.h"
#include "host/dxf/tag_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::DefaultGroup;
using host::dxf::Tag;
using host::dxf::TagList;

std::size_t xdata_at(const TagList& tags) {
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i].code == 1001) return i;
    return tags.size();
}

// The plain form: each default in turn, the list looked over again.
TagList one_at_a_time(TagList out) {
    if (out.empty()) return out;
    const std::string type = out[0].value;
    std::vector<const DefaultGroup*> defaults;
    if (type != "SEQEND") defaults.push_back(&host::layer_default());
    if (const host::EntityKind* k = host::find_entity_kind(type))
        for (const DefaultGroup& d : k->defaults) defaults.push_back(&d);
    for (const DefaultGroup* d : defaults) {
        if (d->applies && !d->applies(host::dxf::int_or(out, 70))) continue;
        const std::size_t end = xdata_at(out);
        bool present = false;
        for (std::size_t i = 1; i < end; ++i) present = present || out[i].code == d->code;
        if (present) continue;
        const std::size_t at = host::insert_position(out, d->code, d->subclass, end);
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), d->value.begin(), d->value.end());
    }
    return out;
}

// Lists of one kind: bare, with markers and extended data, with every
// default's group already there, and with markers but the subclass a
// default names missing.
std::vector<TagList> lists_of(const host::EntityKind& kind) {
    const std::string type(kind.type);
    std::vector<TagList> out;
    out.push_back({{0, type}});
    out.push_back({{0, type}, {5, "2A"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}, {70, "1"}});
    TagList marked{{0, type}, {5, "2B"}, {100, "AcDbEntity"}, {8, "WALLS"}};
    for (const host::SubclassPart& part : kind.subclasses) {
        marked.push_back({100, part.marker});
        for (int code : part.codes)
            if (code >= 10 && code < 40) marked.push_back({code, "1.5"});
    }
    out.push_back(marked);
    TagList with_xdata = marked;
    with_xdata.push_back({1001, "ACAD"});
    with_xdata.push_back({1000, "DSTYLE"});
    with_xdata.push_back({1070, "40"});
    out.push_back(with_xdata);
    TagList full = with_xdata;
    for (const DefaultGroup& d : kind.defaults) full.insert(full.begin() + 2, d.value.begin(), d.value.end());
    out.push_back(full);
    if (kind.subclasses.size() > 1) out.push_back({{0, type}, {100, "AcDbEntity"}, {100, kind.subclasses[0].marker}});
    // The flags that choose which defaults apply: each kind of dimension,
    // a first 70 that is no number (the next one counts), and a 70 after
    // the extended data's start.
    for (const char* flags : {"0", "1", "2", "3", "5", "6", "32", "34", "130"})
        out.push_back({{0, type}, {8, "0"}, {70, flags}, {10, "1.0"}, {20, "2.0"}});
    out.push_back({{0, type}, {70, "x"}, {10, "1.0"}, {70, "2"}});
    out.push_back({{0, type}, {70, "junk"}});
    out.push_back({{0, type}, {1001, "ACAD"}, {70, "2"}});
    return out;
}

TEST(EntityDefaults, EveryKindGetsTheGroupsAddingThemOneAtATimeGives) {
    for (const host::EntityKind& kind : host::entity_kinds()) {
        for (const TagList& list : lists_of(kind)) {
            EXPECT_EQ(host::with_entity_defaults(list), one_at_a_time(list)) << kind.type << " of " << list.size();
        }
    }
    // A type the table does not know gets the layer alone; an empty list
    // stays empty.
    const TagList unknown{{0, "NOSUCHTHING"}, {10, "0.0"}};
    EXPECT_EQ(host::with_entity_defaults(unknown), one_at_a_time(unknown));
    EXPECT_TRUE(host::with_entity_defaults({}).empty());
}

// entget hands over the groups before the extended data and reads entity
// after entity of kinds that change from one to the next: each list gets
// its own kind's defaults, whatever kind was read before it.
TEST(EntityDefaults, ListsOfChangingKindsReadUpToTheirExtendedDataGetTheirOwnDefaults) {
    const auto kinds = host::entity_kinds();
    std::vector<TagList> lists;
    for (std::size_t round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            // Every kind read right after each of two others, in both orders.
            const host::EntityKind& a = kinds[k];
            const host::EntityKind& b = kinds[(k * 7 + round + 1) % kinds.size()];
            for (const host::EntityKind* kind : {&a, &b, &a}) lists.push_back(lists_of(*kind)[3]);
        }
    lists.push_back({{0, "NOSUCHTHING"}, {10, "0.0"}, {1001, "ACAD"}, {1070, "1"}});
    lists.push_back(lists_of(kinds[0])[3]);
    for (const TagList& list : lists) {
        const std::size_t count = xdata_at(list);
        const TagList before_xdata(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count));
        TagList got;
        for (const Tag* t : host::entity_groups_with_defaults(list, count)) got.push_back(*t);
        EXPECT_EQ(got, one_at_a_time(before_xdata)) << list[0].value;
    }
}

}  // namespace
