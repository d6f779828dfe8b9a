// The walk along equal-value links and the link between two dimensions'
// value items, over the model's links (equal_value_master, link_equal_value).
#include "dimensions/records/equal_links.h"

#include "model/object_types.h"
#include "model/objects/equal_value_links.h"

namespace kv {

ObjectRef follow_equal_links(ObjectRef item) {
    ObjectRef result = item;
    if (item.serial <= 0) return result;
    ObjectRef current = item;
    for (std::int32_t step = 1; step <= kEqualLinkSteps; ++step) {
        const ObjectRef next = equal_value_master(current);
        result = next;
        if (next.serial == 0 || next.serial == current.serial || next.serial == item.serial) break;
        current = next;
    }
    return result;
}

int link_equal_dimensions(ObjectRef a, ObjectRef b, std::int32_t site) {
    if (a.serial == 0 || b.serial == 0 || is_object_defined(a) != 0) return 0;
    const ObjectRef end_a = follow_equal_links(a);
    const ObjectRef end_b = follow_equal_links(b);
    if (end_a.serial == end_b.serial || end_a.serial == b.serial) return 0;
    return link_equal_value(-site, a, a, b);
}

}  // namespace kv
