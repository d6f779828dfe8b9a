// Equal-value links between dimensions' value items: the walk to the end of
// a chain (unlinked items, cycles, the 16-step bound, the model's slot) and
// the link that refuses items already defined or already joined.
#include "dimensions/records/equal_links.h"

#include <vector>

#include "dimensions/services.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/value_items.h"
#include "model/services/dimension_services.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

using EqualLinksTest = ObjectTest;

ObjectRef item(double v, ValueKind kind = ValueKind::LINEAR) {
    return create_value_item(1, make_value_record(v, kind));
}

bool same(ObjectRef a, ObjectRef b) { return a.model == b.model && a.serial == b.serial; }

// Items 1..n each following the one before; chain[0] follows none.
std::vector<ObjectRef> make_chain(int links) {
    std::vector<ObjectRef> chain{item(10.0)};
    for (int i = 1; i <= links; ++i) {
        const ObjectRef x = item(10.0);
        EXPECT_EQ(1, link_equal_value(0, x, x, chain.back()));
        chain.push_back(x);
    }
    return chain;
}

TEST_F(EqualLinksTest, AnItemThatFollowsNoneIsItsOwnEnd) {
    const ObjectRef a = item(4.0);
    EXPECT_TRUE(same(a, follow_equal_links(a)));
    // Null and negative serials come back as they are.
    EXPECT_EQ(0, follow_equal_links(ObjectRef{}).serial);
    const ObjectRef negative{1, -3, 0, 0, 0};
    EXPECT_EQ(-3, follow_equal_links(negative).serial);
    // An item defined equal to something that is no value item follows none.
    const ObjectRef b = item(4.0);
    define(b, VALUE_EQUAL, {b, plane_at(O, Z)});
    EXPECT_TRUE(same(b, follow_equal_links(b)));
}

TEST_F(EqualLinksTest, ChainsEndAtTheirRootOrAfterSixteenSteps) {
    const std::vector<ObjectRef> chain = make_chain(17);
    EXPECT_TRUE(same(chain[0], follow_equal_links(chain[0])));
    EXPECT_TRUE(same(chain[0], follow_equal_links(chain[1])));
    EXPECT_TRUE(same(chain[0], follow_equal_links(chain[16])));
    // Seventeen links are one too many: the walk ends one short of the root.
    EXPECT_TRUE(same(chain[1], follow_equal_links(chain[17])));

    // The model asks through its slot, which the dimension layer fills.
    EXPECT_TRUE(same(chain[17], dimension_services().follow_equal_links(chain[17])));
    install_dimensions_services();
    EXPECT_TRUE(same(chain[1], dimension_services().follow_equal_links(chain[17])));
    EXPECT_TRUE(same(chain[0], dimension_services().follow_equal_links(chain[5])));
    EXPECT_EQ(0, dimension_services().follow_equal_links(ObjectRef{}).serial);
}

TEST_F(EqualLinksTest, CyclesEndAtTheirStartOrAfterSixteenSteps) {
    const ObjectRef a = item(1.0), b = item(1.0), c = item(1.0);
    // A loop made past the model's own test.
    define(a, VALUE_EQUAL, {a, b});
    define(b, VALUE_EQUAL, {b, c});
    define(c, VALUE_EQUAL, {c, a});
    EXPECT_TRUE(same(a, follow_equal_links(a)));
    EXPECT_TRUE(same(b, follow_equal_links(b)));
    // Entering the loop from outside: it never comes back to the start, so
    // the 16th step decides (a, b, c, a, ... : the 15th is c, the 16th a,
    // the 17th b).
    const ObjectRef x = item(1.0);
    define(x, VALUE_EQUAL, {x, a});
    EXPECT_TRUE(same(a, follow_equal_links(x)));
    define(x, VALUE_EQUAL, {x, b});
    EXPECT_TRUE(same(b, follow_equal_links(x)));
}

TEST_F(EqualLinksTest, LinkingMakesTheFirstItemFollowTheSecond) {
    const std::vector<ObjectRef> chain = make_chain(2);
    const ObjectRef a = item(3.0);
    EXPECT_EQ(1, link_equal_dimensions(a, chain[2], 3117));
    EXPECT_EQ(VALUE_EQUAL, object_construction(a));
    EXPECT_TRUE(same(chain[2], equal_value_master(a)));
    EXPECT_TRUE(same(chain[0], follow_equal_links(a)));
}

TEST_F(EqualLinksTest, LinkingRefusesDefinedOrJoinedItems) {
    const std::vector<ObjectRef> chain = make_chain(3);
    const ObjectRef free_item = item(10.0);
    struct Case {
        const char* label;
        ObjectRef a, b;
    };
    const Case cases[] = {
        {"null first", ObjectRef{}, free_item},
        {"null second", free_item, ObjectRef{}},
        {"first already has a construction", chain[1], free_item},
        {"second leads to the first", chain[0], chain[3]},
        {"an item and itself", free_item, free_item},
    };
    for (const Case& c : cases) {
        const std::int32_t before = object_construction(c.a);
        EXPECT_EQ(0, link_equal_dimensions(c.a, c.b, 3117)) << c.label;
        EXPECT_EQ(before, object_construction(c.a)) << c.label;
    }
    EXPECT_TRUE(same(chain[0], equal_value_master(chain[1])));
    EXPECT_EQ(CONSTRUCTION_UNDEFINED, object_construction(free_item));
    // The model's own refusal is passed on: an angle does not follow a length.
    const ObjectRef angle = item(10.0, ValueKind::ANGULAR);
    EXPECT_EQ(0, link_equal_dimensions(angle, free_item, 3117));
    EXPECT_EQ(CONSTRUCTION_UNDEFINED, object_construction(angle));
}

}  // namespace
}  // namespace kv::test
