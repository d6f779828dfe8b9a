// Chains of connected objects over plane chains: the two walks, where the
// chains of two planes meet, and re-rooting a chain at a value item.
#include <gtest/gtest.h>

#include <vector>

#include "model/members.h"
#include "model/object_chains.h"
#include "model/objects/plane_objects.h"
#include "tests/support/model/object_fixture.h"

namespace kv::test {
namespace {

// Builds planes as offsets from one another and checks the walks down their first members, the
// meeting of two such chains, and the turning round of a chain when one of its planes is hung
// elsewhere. An offset plane keeps its base at member 1 and its value item at member 2; the walks
// follow that pair and the re-rooting rewrites it. The arrays handed back are counted from 1. This
// helper copies their serials and frees them through its own copy of the pointer, so a test sets
// its pointer back to null before the next call.
std::vector<std::int32_t> serials(ObjectRef* array, std::int32_t count) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 1; i <= count; ++i) out.push_back(array[i].serial);
    free_ref_array(&array);
    return out;
}

class ObjectChainsTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        // Tries serials 1 to 9 and stops at the third reference plane, so refs_ is in serial order
        // and the tests can rely on three entries.
        for (std::int32_t s = 1; s < 10 && refs_.size() < 3; ++s) {
            const ObjectRef r{1, s, 0, 0, 0};
            if (is_model_reference_plane(r) == 1) refs_.push_back(r);
        }
        ASSERT_EQ(refs_.size(), 3u);
    }
    // A plane parallel to the reference plane with normal n, offset by d
    // from base.
    static ObjectRef offset(ObjectRef base, double d, std::int32_t sign = 1) {
        // The new point lies d times the base's direction from the base's point, so offsets stack:
        // 10 and then 5 put the second plane at 15 from the reference.
        const PlaneValue b = eval_plane(base);
        const ObjectRef p =
            plane_at(Vec3{b.point.x + d * b.direction.x, b.point.y + d * b.direction.y, b.point.z + d * b.direction.z},
                     b.direction);
        const ObjectRef v = value_item(d, sign);
        EXPECT_EQ(define_offset_plane(3, p, base, v), 1);
        return p;
    }
    ObjectRef ref(std::size_t i) const { return refs_[i]; }
    std::vector<ObjectRef> refs_;
};

TEST_F(ObjectChainsTest, WalksGiveTheValueItemsAndThePlanesDownToTheReference) {
    const ObjectRef a = offset(ref(0), 10);
    const ObjectRef b = offset(a, 5);
    ObjectRef* out = nullptr;
    const std::int32_t n = chain_of_first_members(b, &out);
    EXPECT_EQ(serials(out, n), (std::vector{get_member(2, b).serial, get_member(2, a).serial})) << "nearest first";
    out = nullptr;
    const std::int32_t m = chain_of_first_members_short(b, &out);
    // Two links give two value items but three planes, since this walk lists both the plane it
    // starts from and the reference it ends at.
    EXPECT_EQ(serials(out, m), (std::vector{b.serial, a.serial, ref(0).serial}));
}

TEST_F(ObjectChainsTest, AChainThatComesBackIsNoChain) {
    const ObjectRef a = offset(ref(0), 10);
    const ObjectRef b = offset(a, 5);
    set_member_of(1, a, b);  // a damaged model: a hangs off b, b off a
    ObjectRef* out = nullptr;
    EXPECT_EQ(chain_of_first_members(b, &out), 0);
    // The pointer stays null when the walk finds a loop, so there is nothing to free.
    EXPECT_EQ(out, nullptr);
    const std::int32_t m = chain_of_first_members_short(b, &out);
    // The short walk keeps what it met before the loop closed. Its count of 2 therefore does not
    // show that a reference plane was reached.
    EXPECT_EQ(serials(out, m), (std::vector{b.serial, a.serial})) << "each object met once";
}

TEST_F(ObjectChainsTest, ChainsOfTwoPlanesMeetAtTheirCommonBase) {
    const ObjectRef base = offset(ref(0), 10);
    const ObjectRef b = offset(base, 5);
    const ObjectRef c = offset(base, -3);
    std::int32_t index = -1;
    ObjectRef* out = nullptr;
    std::int32_t count = 0;
    std::int32_t n = chain_meeting_point(b, c, &index, &out, &count);
    // The items are (b's, base's) on one side and (c's, base's) on the other. The shared item
    // stands at 2 in the first chain, which is the index, and is left out of the result.
    EXPECT_EQ(serials(out, n), (std::vector{get_member(2, b).serial, get_member(2, c).serial}));
    EXPECT_EQ(index, 2);

    const ObjectRef other = offset(ref(1), 7);
    out = nullptr;
    count = 0;
    n = chain_meeting_point(b, other, &index, &out, &count);
    EXPECT_EQ(serials(out, n),
              (std::vector{get_member(2, b).serial, get_member(2, base).serial, get_member(2, other).serial}));
    EXPECT_EQ(index, 3) << "no common element: both chains whole, index na + 1";

    out = nullptr;
    count = 0;
    n = chain_meeting_object(b, c, &index, &out, &count);
    // The chains of planes keep the common plane, once, between the two branches, where the chains
    // of value items drop theirs.
    EXPECT_EQ(serials(out, n), (std::vector{b.serial, base.serial, c.serial}));
    // The index is written by this call too: it still held 3 from the one before.
    EXPECT_EQ(index, 0);
}

TEST_F(ObjectChainsTest, RerootingReversesThePartOfTheChainInBetween) {
    // ref0 <-v1- a <-v2- b; q stands apart. Re-rooting at v1 hangs b off q
    // through v1 and a off b through v2, turned round.
    const ObjectRef a = offset(ref(0), 10);
    const ObjectRef b = offset(a, 5, 1);
    const ObjectRef q = plane_at(Vec3{0, 0, 40}, Z);
    const ObjectRef v1 = get_member(2, a);
    const ObjectRef v2 = get_member(2, b);
    EXPECT_EQ(reattach_chain_at_value(b, q, value_item(1)), 0) << "an item on neither chain";
    // The refused call left b on its old base, so the re-rooting below starts from an unchanged
    // chain.
    EXPECT_EQ(get_member(1, b).serial, a.serial);

    // Giving v1 to b leaves a without an item of its own, so a takes over v2 and has b as its
    // base. The offset that led from a to b is then read from b to a, which is why its sign turns
    // from 1 to -1.
    ASSERT_EQ(reattach_plane_by_value(v1, b, q), 1);
    EXPECT_EQ(get_member(1, b).serial, q.serial);
    EXPECT_EQ(get_member(2, b).serial, v1.serial);
    EXPECT_EQ(get_member(1, a).serial, b.serial);
    EXPECT_EQ(get_member(2, a).serial, v2.serial);
    ObjectRef key = v2;
    ValueRecord r2;
    get_dimension_value(&key, &r2);
    EXPECT_EQ(r2.sign, -1) << "the item in between now measures the other way";
    key = v1;
    ValueRecord r1;
    get_dimension_value(&key, &r1);
    const PlaneValue bv = eval_plane(b);
    const PlaneValue qv = eval_plane(q);
    // Both sides are compared by size, so this pins the distance and not the side on which b lies.
    EXPECT_NEAR(std::fabs(r1.value), std::fabs(bv.point.z - qv.point.z), 1e-9) << "re-measured from the planes";
}

TEST_F(ObjectChainsTest, RerootingAtThePlanesOwnItemOnlyReattachesIt) {
    const ObjectRef a = offset(ref(0), 10);
    const ObjectRef b = offset(a, 5);
    const ObjectRef q = plane_at(Vec3{0, 0, 40}, Z);
    const ObjectRef v2 = get_member(2, b);
    // v2 is already member 2 of b, so no link lies between the item and the plane and nothing has
    // to be turned round.
    reroot_offset_chain(v2, b, q);
    EXPECT_EQ(get_member(1, b).serial, q.serial);
    EXPECT_EQ(get_member(2, b).serial, v2.serial);
    EXPECT_EQ(get_member(1, a).serial, ref(0).serial) << "the rest of the chain is untouched";
}

}  // namespace
}  // namespace kv::test
