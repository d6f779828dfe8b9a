// Questions about dimension records answered from the entity table.
#include "dimensions/helpers/dimension_helpers.h"

#include "model/entity_table.h"
#include "model/object_registry.h"

namespace kv {
namespace {

constexpr std::int32_t kLayerLockSite = 3113;

bool linear_type(std::int32_t type) { return type == 0 || type == 1 || type == 128 || type == 129; }

}  // namespace

int dimension_uses_surface(ObjectRef surface) {
    if (surface.serial < 1) return 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r == nullptr || r->kind != EntityKind::DIMENSION || !linear_type(r->dimension.dimension_type)) continue;
        if (r->surface_1.serial == surface.serial || r->surface_2.serial == surface.serial) return 1;
    }
    return 0;
}

void mark_dimension_layer_lock(std::int32_t index) {
    if (entity_index_ok(kLayerLockSite, index) == 0) return;
    const EntityRecord* r = entity_record(index);
    set_object_bit0(r->object, r->locked_layer);
}

}  // namespace kv
