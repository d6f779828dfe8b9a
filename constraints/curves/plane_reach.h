// Planes by their normal and offset, for walks that look for the planes
// passing within a distance of a point. A plane (point q, normal n as
// stored, not normalised) is a point (n, q.n) in four dimensions, and "within
// d of p" is the slab |p.n - q.n| <= d there; the planes sit in k-d trees
// whose boxes bound p.n for the whole box, so that a query tests the planes
// of the boxes the slab meets. Planes added later join a short list and then
// trees of doubling size, so that adding stays cheap while a walk makes
// planes. The answer holds every plane within reach, and maybe others: the
// caller's own test decides.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geometry/axes.h"

namespace kv {

class PlaneReach {
public:
    void clear();
    // Adds the plane under its id (each id once).
    void add(std::int32_t id, const PlaneValue& plane);
    // The ids, ascending, of the planes that may pass within `reach` of p.
    // A point or reach that is not finite answers every id.
    std::vector<std::int32_t> within(Vec3 p, double reach) const;
    // The same, leaving out planes that surely pass nearer than `near`
    // (measured as |p.n - q.n| with n as stored).
    std::vector<std::int32_t> within(Vec3 p, double near, double reach) const;
    // The largest length of a stored normal (0 before any plane).
    double longest_normal() const { return longest_; }

private:
    struct Item {
        std::int32_t id = 0;
        double w[4] = {0.0, 0.0, 0.0, 0.0};  // the normal, then the offset q.n
    };
    struct Node {
        double lo[4] = {0.0, 0.0, 0.0, 0.0};
        double hi[4] = {0.0, 0.0, 0.0, 0.0};
        std::int32_t begin = 0, end = 0;
        std::int32_t left = -1, right = -1;
    };
    struct Tree {
        std::vector<Item> items;
        std::vector<Node> nodes;
    };
    static void build_tree(Tree& tree);
    static std::int32_t build_node(Tree& tree, std::int32_t begin, std::int32_t end);
    void flush();
    void search(const Tree& tree, Vec3 p, double near, double reach, std::vector<std::int32_t>& out) const;

    std::vector<Tree> trees_;
    std::vector<Item> recent_;
    std::vector<std::int32_t> always_;
    std::vector<std::int32_t> ids_;
    double size_ = 0.0;     // the largest |q|.|n| summed by coordinates, for the rounding margin
    double normal_ = 0.0;   // the largest normal coordinate
    double longest_ = 0.0;  // the largest normal length
};

}  // namespace kv
