// The dimension pass of the final write.
#include "dimensions/write/dimension_write_back.h"

#include "dimensions/write/dimension_writer.h"
#include "model/entity_table.h"
#include "model/object_registry.h"

namespace kv {
int write_back_changed_dimensions() {
    int written = 0;
    const std::int32_t count = entity_count();
    for (std::int32_t i = 1; i <= count; ++i) {
        const EntityRecord& r = *entity_record(i);
        if (entity_kind(i) != EntityKind::DIMENSION || r.changed != 1 || is_object_edited(r.object) != 1) continue;
        // Only a dimension the host took counts as written.
        if (write_back_dimension(i) == 1) ++written;
    }
    return written;
}

}  // namespace kv
