// What the entity functions remember between calls.
#pragma once

#include "ads_types.h"
#include "host/geom/vec3.h"

#include <optional>
#include <string>

namespace host {

// The name given to the last anonymous block made through ads_entmake, which
// answers RTKWORD for it (read back the way ads_getinput reads a keyword).
const std::string& last_anonymous_block_name();

// The extrusion direction ads_entget reports for an object: its last group
// 210 before the extended data (a missing 220 or 230 reads 0), world Z when
// it has none. Read in place, without copying the object's groups, so asking
// costs one pass over them. nullopt for a name of no live object.
std::optional<Vec3> entity_extrusion(const ads_name ent);

}  // namespace host
