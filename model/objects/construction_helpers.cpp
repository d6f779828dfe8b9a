// The helpers the object types' constructions share.
#include "model/objects/construction_helpers.h"

#include <array>

#include "model/object_registry.h"

namespace kv {

void define_construction(ObjectRef object, std::int32_t code, std::initializer_list<ObjectRef> parents) {
    std::array<ObjectRef, 8> list{};
    std::int32_t n = 0;
    for (const ObjectRef& p : parents) {
        if (n + 1 >= static_cast<std::int32_t>(list.size())) break;
        list[++n] = p;
    }
    set_object_definition(object, code, n, list.data());
}

double turning_angle(const ValueRecord& r) {
    const double own = value_record_state().display_kind == DISPLAY_MODEL ? r.secondary_value : r.value;
    const double a = r.angle_bias + own;
    return r.sign < 0 ? -a : a;
}

}  // namespace kv
