// An index of the PLANE objects by the direction of their stored normals:
// the planes that may be parallel to a direction, in registry order, without
// a walk over every object. It follows planes made after it was built (by
// the models' serial counters) and forgets removed ones; it assumes the
// stored normals of the planes it holds stay where they were, so a step
// uses it only while it moves no plane.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/geometry/vectors.h"
#include "model/object_ref.h"

namespace kv {

class PlaneDirectionIndex {
public:
    // Every plane of the registry, for directions parallel within `tol`
    // (componentwise on unit normals, as directions_parallel measures).
    void build(double tol);
    void clear();
    bool built() const { return built_; }

    // The planes whose normals may be parallel to the direction within tol,
    // in registry order (a superset of those directions_parallel accepts);
    // nothing when the index cannot answer (not built, a wider tolerance,
    // a direction of no length).
    std::optional<std::vector<ObjectRef>> parallel_candidates(Vec3 direction, double tol);

private:
    using Cell = std::array<std::int64_t, 3>;
    struct CellHash {
        std::size_t operator()(const Cell& c) const;
    };

    void add(ObjectRef plane);
    void catch_up();
    Cell cell_of(Vec3 unit) const;
    std::vector<std::pair<std::int32_t, std::int32_t>> serial_counters() const;

    bool built_ = false;
    double tol_ = 0.0;
    double cell_ = 1.0;
    std::vector<ObjectRef> planes_;     // as added; registry_hint holds the slot
    std::vector<std::int32_t> always_;  // positions in planes_ of normals of no length
    std::unordered_map<Cell, std::vector<std::int32_t>, CellHash> cells_;
    std::vector<std::pair<std::int32_t, std::int32_t>> counters_;  // (model, next serial) at the last look
};

}  // namespace kv
