// An index of the PLANE objects by the direction of their stored normals and
// by a class the caller gives each plane: the planes of some classes that
// may be parallel to a direction, in registry order, without a walk over
// every object. It follows planes made after it was built (by the models'
// serial counters), planes whose construction changed (by the registry's
// note of them) and forgets removed ones; it assumes the stored normals of
// the planes it holds stay where they were, so a step uses it only while it
// moves no plane.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/geometry/vectors.h"
#include "model/object_ref.h"

namespace kv {

class PlaneDirectionIndex {
public:
    static constexpr int kClasses = 3;
    // A plane's class (0 .. kClasses - 1, or -1 for a plane no visit wants),
    // and a value that moves whenever
    // the class of a plane may have changed other than by its construction.
    using Classify = std::function<int(ObjectRef)>;
    using ClassesVersion = std::function<std::uint64_t()>;

    PlaneDirectionIndex() = default;
    PlaneDirectionIndex(const PlaneDirectionIndex&) = delete;
    PlaneDirectionIndex& operator=(const PlaneDirectionIndex&) = delete;
    ~PlaneDirectionIndex() { clear(); }

    // Every plane of the registry, for directions parallel within `tol`
    // (componentwise on unit normals, as directions_parallel measures).
    void build(double tol, Classify classify, ClassesVersion version);
    void clear();
    bool built() const { return built_; }

    // Hands `visit` the planes of the classes in `classes` (bit c for class
    // c) whose normals may be parallel to the direction within tol (a
    // superset of those directions_parallel accepts), in registry order,
    // each once, until it answers false. False when the index cannot answer
    // (not built, a wider tolerance, a direction of no length).
    bool visit_parallel(Vec3 direction, double tol, unsigned classes, const std::function<bool(ObjectRef)>& visit);

private:
    using Cell = std::array<std::int64_t, 3>;
    struct CellHash {
        std::size_t operator()(const Cell& c) const;
    };
    using Lists = std::array<std::vector<ObjectRef>, kClasses>;  // by class, ascending slots

    void file(ObjectRef plane);
    void catch_up();
    void classify_again();
    Cell cell_of(Vec3 unit) const;
    std::vector<std::pair<std::int32_t, std::int32_t>> serial_counters() const;

    bool built_ = false;
    double tol_ = 0.0;
    double cell_ = 1.0;
    Classify classify_;
    ClassesVersion version_;
    std::uint64_t classes_at_ = 0;
    Lists always_;  // normals of no length
    std::unordered_map<Cell, Lists, CellHash> cells_;
    std::vector<std::pair<std::int32_t, std::int32_t>> counters_;  // (model, next serial) at the last look
    std::vector<ObjectRef> changed_;                               // planes whose construction changed
};

}  // namespace kv
