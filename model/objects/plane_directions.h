// An index of the PLANE objects by the direction of their stored normals and
// by a class the caller gives each plane: the planes of some classes that
// may be parallel to a direction, in registry order, without a walk over
// every object. It follows planes made after it was built (by the models'
// serial counters), planes whose construction changed (by the registry's
// note of them) and forgets removed ones; it assumes the stored normals of
// the planes it holds stay where they were, so a step uses it only while it
// moves no plane. The planes are held in a tree over their unit normals that
// keeps, per class, the lowest slot below each node: a visit takes the
// planes about the direction lowest slot first and passes none far from it,
// however many normals lie close together.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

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
    // One plane as filed: its unit normal (none for a normal of no length),
    // its class (-1 once it left every class or its slot changed hands).
    struct Entry {
        ObjectRef plane;
        Vec3 unit{};
        bool has_unit = false;
        int cls = -1;
    };
    // A node of the tree over the normals of the planes filed at build:
    // its entries [begin, end), the box of their normals and, per class,
    // the lowest slot among its entries of that class.
    struct Node {
        std::int32_t begin = 0, end = 0;
        std::int32_t left = -1, right = -1, parent = -1;
        Vec3 lo{}, hi{};
        std::array<std::int32_t, kClasses> first{};
    };
    using Extras = std::array<std::vector<std::int32_t>, kClasses>;  // entry numbers by class, ascending slots

    std::int32_t build_node(std::int32_t begin, std::int32_t end, std::int32_t parent);
    void total_node(std::int32_t node);
    void set_class(std::int32_t entry, int cls);
    void file(ObjectRef plane);
    void catch_up();
    bool near(const Entry& e, Vec3 unit, double reach) const;
    bool box_near(const Node& n, Vec3 unit, double reach) const;
    std::vector<std::pair<std::int32_t, std::int32_t>> serial_counters() const;

    bool built_ = false;
    double tol_ = 0.0;
    Classify classify_;
    ClassesVersion version_;
    std::uint64_t classes_at_ = 0;
    std::vector<Entry> entries_;                                   // the tree's entries first, then later planes
    std::int32_t tree_entries_ = 0;                                // entries_[0, tree_entries_) are in the tree
    std::vector<Node> nodes_;                                      // nodes_[0] is the root
    std::vector<std::int32_t> leaf_of_;                            // by tree entry
    std::vector<std::int32_t> by_slot_;                            // slot -> entry number, -1 when none
    Extras extras_;                                                // planes filed after build, and normals of no length
    std::vector<std::pair<std::int32_t, std::int32_t>> counters_;  // (model, next serial) at the last look
    std::vector<ObjectRef> changed_;                               // planes whose construction changed
};

}  // namespace kv
