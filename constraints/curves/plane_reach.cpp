/*
 * Finds the planes that may pass within a distance of a point, without testing each one. New
 * planes gather in a short list that is turned into a k-d tree when it fills, and trees of similar
 * size are merged. A query joins three sources: planes that cannot be bounded, the trees, and the
 * short list. Its limits are widened for rounding, so the answer may hold extra planes and callers
 * must measure for themselves.
 */
#include "constraints/curves/plane_reach.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr std::int32_t kLeafSize = 8;
constexpr std::size_t kRecentLimit = 64;
// The relative rounding margin of the bounds, far above the rounding of the
// distance the callers compute, and the distances they snap to zero.
constexpr double kRelativeMargin = 1e-9;
constexpr double kSnapMargin = 1e-9;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

double coordinate(Vec3 p, int d) { return d == 0 ? p.x : (d == 1 ? p.y : p.z); }

// The least and the greatest of p.n over a box of normals.
void dot_range(Vec3 p, const double* lo, const double* hi, double* least, double* most) {
    // A negative coordinate swaps which end of the range gives the least: -2 over normals 1 to 3
    // runs from -6 to -2. Hence the min and max on each axis.
    double a = 0.0, b = 0.0;
    for (int d = 0; d < 3; ++d) {
        const double c = coordinate(p, d);
        const double x = c * lo[d], y = c * hi[d];
        a += std::min(x, y);
        b += std::max(x, y);
    }
    *least = a;
    *most = b;
}

}  // namespace

void PlaneReach::clear() { *this = PlaneReach{}; }

void PlaneReach::add(std::int32_t id, const PlaneValue& plane) {
    ids_.push_back(id);
    const Vec3 n = plane.direction;
    const Vec3 q = plane.point;
    const double s = q.x * n.x + q.y * n.y + q.z * n.z;
    // A value that is not finite would spoil the box bounds, and a NaN the ordering used to split
    // them. Such a plane goes into every answer instead.
    if (!finite(n) || !finite(q) || !std::isfinite(s)) {
        always_.push_back(id);
        return;
    }
    Item item;
    item.id = id;
    item.w[0] = n.x;
    item.w[1] = n.y;
    item.w[2] = n.z;
    item.w[3] = s;
    // These maxima only grow until clear, so the margin worked out in a query covers each plane
    // added so far.
    size_ = std::max(size_, std::fabs(q.x * n.x) + std::fabs(q.y * n.y) + std::fabs(q.z * n.z));
    normal_ = std::max({normal_, std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)});
    longest_ = std::max(longest_, std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
    recent_.push_back(item);
    if (recent_.size() >= kRecentLimit) flush();
}

// The recent planes become a tree; trees of like size are merged, so that
// there are about log n trees.
void PlaneReach::flush() {
    Tree tree;
    tree.items = std::move(recent_);
    recent_.clear();
    build_tree(tree);
    trees_.push_back(std::move(tree));
    // Leaves tree sizes falling from front to back. With batches of 64, the second makes 128, the
    // third stands beside it as 64, and the fourth merges twice into 256.
    while (trees_.size() >= 2 && trees_[trees_.size() - 2].items.size() <= trees_.back().items.size()) {
        Tree merged;
        merged.items = std::move(trees_[trees_.size() - 2].items);
        // Refers into trees_, so its items must be copied before the pops below.
        const Tree& last = trees_.back();
        merged.items.insert(merged.items.end(), last.items.begin(), last.items.end());
        trees_.pop_back();
        trees_.pop_back();
        build_tree(merged);
        trees_.push_back(std::move(merged));
    }
}

void PlaneReach::build_tree(Tree& tree) {
    tree.nodes.clear();
    if (!tree.items.empty()) build_node(tree, 0, static_cast<std::int32_t>(tree.items.size()));
}

// Reserves its place before recursing, which puts the root at index 0, where search starts. The
// node is filled as a local and stored last, because the recursion grows the vector and would
// invalidate a reference into it.
std::int32_t PlaneReach::build_node(Tree& tree, std::int32_t begin, std::int32_t end) {
    const auto at = static_cast<std::int32_t>(tree.nodes.size());
    tree.nodes.emplace_back();
    Node node;
    node.begin = begin;
    node.end = end;
    for (int d = 0; d < 4; ++d) {
        node.lo[d] = HUGE_VAL;
        node.hi[d] = -HUGE_VAL;
    }
    double reach = 1.0;  // the size of the points, to weigh a spread of normals against one of offsets
    for (std::int32_t i = begin; i < end; ++i) {
        const Item& item = tree.items[static_cast<std::size_t>(i)];
        for (int d = 0; d < 4; ++d) {
            node.lo[d] = std::min(node.lo[d], item.w[d]);
            node.hi[d] = std::max(node.hi[d], item.w[d]);
        }
        reach = std::max(reach, std::fabs(item.w[3]));
    }
    if (end - begin > kLeafSize) {
        int split = 3;
        // Offsets are split unless a normal coordinate spreads wider once scaled. A normal spread
        // of 0.5 with offsets up to 100 weighs 50 and beats an offset spread of 20.
        double widest = node.hi[3] - node.lo[3];
        for (int d = 0; d < 3; ++d) {
            const double spread = (node.hi[d] - node.lo[d]) * reach;
            if (spread > widest) {
                widest = spread;
                split = d;
            }
        }
        // With no spread at all a split could not tighten the bounds, so the node stays a leaf
        // whatever its size.
        if (widest > 0.0) {
            const std::int32_t mid = begin + (end - begin) / 2;
            auto first = tree.items.begin();
            std::nth_element(first + begin, first + mid, first + end,
                             [split](const Item& a, const Item& b) { return a.w[split] < b.w[split]; });
            node.left = build_node(tree, begin, mid);
            node.right = build_node(tree, mid, end);
        }
    }
    tree.nodes[static_cast<std::size_t>(at)] = node;
    return at;
}

void PlaneReach::search(const Tree& tree, Vec3 p, double near, double reach, std::vector<std::int32_t>& out) const {
    if (tree.nodes.empty()) return;
    std::vector<std::int32_t> stack{0};
    while (!stack.empty()) {
        const Node& node = tree.nodes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        double least = 0.0, most = 0.0;
        dot_range(p, node.lo, node.hi, &least, &most);
        // Bounds of p.n minus the offset over the whole node. Products from 2 to 5 and offsets
        // from 1 to 3 give -1 to 4, so a plane through the point is possible.
        const double low = least - node.hi[3], high = most - node.lo[3];
        if (low > reach || high < -reach) continue;
        // Drops a node lying wholly inside the inner edge. With an inner edge of zero or below the
        // test cannot hold, since low does not exceed high.
        if (low > -near && high < near) continue;
        if (node.left >= 0) {
            stack.push_back(node.left);
            stack.push_back(node.right);
            continue;
        }
        for (std::int32_t i = node.begin; i < node.end; ++i) {
            const Item& item = tree.items[static_cast<std::size_t>(i)];
            const double t = p.x * item.w[0] + p.y * item.w[1] + p.z * item.w[2] - item.w[3];
            if (std::fabs(t) <= reach && std::fabs(t) >= near) out.push_back(item.id);
        }
    }
}

std::vector<std::int32_t> PlaneReach::within(Vec3 p, double reach) const { return within(p, 0.0, reach); }

std::vector<std::int32_t> PlaneReach::within(Vec3 p, double near, double reach) const {
    std::vector<std::int32_t> out;
    if (!finite(p) || std::isnan(reach) || reach == HUGE_VAL) {
        out = ids_;
    } else {
        const double scale = (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z)) * normal_ + size_;
        // For the point (100, 0, 0), a largest normal coordinate of 1, size 50 and reach 10, this
        // is 1e-9 * 161 + 1e-9, about 1.6e-7. The outer limit is raised by it and the inner one
        // lowered.
        const double slack = kRelativeMargin * (1.0 + scale + std::fabs(reach)) + kSnapMargin;
        const double margin = reach + slack;
        // A band whose inner edge is not finite or within the slack rules
        // nothing out.
        const double inner = std::isfinite(near) && near < reach ? near - slack : 0.0;
        out = always_;
        for (const Tree& tree : trees_) search(tree, p, inner, margin, out);
        // These planes are in no tree yet, so each is tested here, with the same limits as in a
        // leaf.
        for (const Item& item : recent_) {
            const double t = p.x * item.w[0] + p.y * item.w[1] + p.z * item.w[2] - item.w[3];
            if (std::fabs(t) <= margin && std::fabs(t) >= inner) out.push_back(item.id);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace kv
