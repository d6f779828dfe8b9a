// Reading the selection kind by kind: for each entity step of a load the
// selected entities of one kind get an entity record each and go to the
// reader of their kind (commands/loading/entity_kinds.h); a refused entity
// leaves no record behind. Also the value item that stands for a surface
// (or the surface for a value item).
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"
#include "model/entity_table.h"
#include "model/refs/object_ref.h"

namespace kv {

// Reads every selected entity of the kind; the number taken.
std::int32_t load_entities_of_kind(EntityKind kind);
// 1 when the entity was taken for the kind (a record was made and its
// reader ran, also when the reader refused it), 0 when not.
int load_entity(EntityKind kind, ads_name entity);

// For a PLANE its value item (offset or angle plane), for a DIMENSION value
// item the PLANE, else the CYLINDER, among its dependents, for a CYLINDER its
// radius item; the null reference otherwise.
ObjectRef dimension_counterpart(ObjectRef object);

}  // namespace kv
