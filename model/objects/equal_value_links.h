// Equal-value links: a value item that follows another (its master) by the
// ratio their saved values had, the walk to the root of a chain of links and
// the test that keeps links free of cycles; the automatic linking of free
// items of equal size; and the small searches over value items that the
// drawing and constraint steps use, with the re-basing of a plane's
// dimension on another plane.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "model/refs/object_ref.h"
#include "model/value_records.h"

namespace kv {

// Steps after which the walks along links give up.
inline constexpr std::int32_t kLongestEqualChain = 16;
inline constexpr std::int32_t kEqualLinkLookUp = 10;

// 1 when x was defined to copy `copied` under `master`. The caller number
// tells who asked; it does not change the answer.
int link_equal_value(std::int32_t caller, ObjectRef x, ObjectRef copied, ObjectRef master);
// 1 when a may follow b: both value items of one display class and b not
// already below a.
int allow_equal_link(std::int32_t caller, ObjectRef a, ObjectRef b);
// The master of a linked item; the item itself otherwise.
ObjectRef equal_value_master(ObjectRef item);
// The root of the item's links (16 steps at most; a loop ends at its start).
ObjectRef root_equal_value(ObjectRef item);
// The evaluator of a linked item.
ValueRecord equal_value(ObjectRef item);
// For an angle record r: its secondary value folded as the saved record a
// was (180 or 360 less the value near a straight or full angle). 1 when r is
// an angle record.
int fold_angle_near_straight(const ValueRecord& a, ValueRecord* r);

// Links every free, undrawn item of the master's size to it; the count.
int equate_equal_values(ObjectRef master);
// The same for every free, undrawn angle that is not a right angle.
int equate_undefined_angles();

// How the passes that link equal sizes find the items to link: through an
// index sorted by size (only the items within the tolerance are looked at),
// or by trying every item, as the reference the index must agree with.
enum class LinkSearch { Indexed, AllPairs };

// The free, undrawn value items as they are when it is made, grouped by
// kind and tag and sorted by size: equate() links exactly the items that
// equate_equal_values() would, in the same order, but looks only at those
// of a compatible kind and tag near the master's size. An item linked
// through it leaves it. Valid while no other step frees or adds items.
class EqualValueIndex {
public:
    EqualValueIndex();
    int equate(ObjectRef master);

private:
    struct Group {
        std::set<std::pair<double, std::int32_t>> sized;  // (size, registry slot)
        std::set<std::int32_t> unsized;                   // slots whose size is not finite
    };
    struct Item {
        ObjectRef ref;
        double size = 0.0;
        std::pair<std::int32_t, std::int32_t> group;  // (kind, tag)
    };
    std::map<std::pair<std::int32_t, std::int32_t>, Group> groups_;
    std::map<std::int32_t, Item> items_;  // by registry slot

    void take_out(std::int32_t slot);
};

// The first measured item between a and b (either order), or null.
ObjectRef find_measured_value(ObjectRef a, ObjectRef b);
// 1 within the angle tolerance of 90 or 270 degrees (either sign).
int is_right_angle(double angle);
// The first plane, else cylinder, that has the object among its parents.
ObjectRef object_surface(ObjectRef object);

// Moves the distance dimension x of plane b to be measured from plane c.
// 1 when c is b's base afterwards; *out gets the item that was detached.
int reattach_plane_dimension(ObjectRef x, ObjectRef b, ObjectRef c, ObjectRef* out);
// The free item on the chain of offset planes between b and c that can
// measure their distance, re-attached between them; null when none.
ObjectRef find_chain_dimension(ObjectRef x, ObjectRef b, ObjectRef c);

// The listing a too long chain of links asks for is made once per module load.
void reset_equal_value_links();

}  // namespace kv
