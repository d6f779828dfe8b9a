// The arcs that stand on each cylinder, gathered in one pass over the ARC
// objects for a pass over every cylinder: per cylinder the arcs that name it
// among their members, in registry order, as next_dependent walks them. Only
// the cylinders are keyed (a flat map) and the arcs sit in one array cut per
// cylinder, so the pass touches little memory beyond the arcs' member lists.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "foundation/geometry/flat_cell_map.h"
#include "model/refs/object_ref.h"

namespace kv {

class CylinderArcIndex {
public:
    // The CYLINDER objects of the registry and the ARC objects that name
    // them, as they stand now (a snapshot).
    void build();
    // The arcs of a cylinder, each once (with the place of the first
    // member naming the cylinder), in registry order; empty for an object
    // that was no cylinder when the index was built.
    std::span<const ObjectRef> of(ObjectRef cylinder) const;

private:
    static std::uint64_t key_of(std::int32_t model, std::int32_t serial);
    // Cylinder key -> its number in the order of the registry.
    FlatCellMap<std::uint64_t, std::int32_t, std::hash<std::uint64_t>> numbers_;
    // The arcs of cylinder k are arcs_[starts_[k] .. starts_[k + 1]).
    std::vector<std::int32_t> starts_;
    std::vector<ObjectRef> arcs_;
};

}  // namespace kv
