// A centre kept on another cylinder: the incidence is a member of the centre
// point, with the radial plane through it as the third surface that fixes
// where on the circle it stands.
#include "constraints/relations/cylinder_pairs.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "constraints/constraint_count.h"
#include "drawing/attach/point_attachment.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_objects.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// measured_between asks this same gate once for each dimension it passes over, so the calls at
// this site can outnumber the cylinders.
constexpr SiteId kOuterGate = 3649;
constexpr SiteId kInnerGate = 3650;
constexpr std::int32_t kCentreOnFirstSite = 456;
constexpr std::int32_t kCentreOnSecondSite = 457;
constexpr std::int32_t kRadialPlaneSite = 499;

// A concentric cylinder is dropped in both roles, but at a different cost in gates: as the first
// of a pair it passes only the outer gate, as the second it still passes the inner one.
bool takes_part(ObjectRef cylinder) { return object_construction(cylinder) != CYLINDER_CONCENTRIC; }

// 1 when a dimension measures between the two: one that has the first among
// its members and the second as its member 1 or 2.
bool measured_between(ObjectRef y1, ObjectRef y2) {
    std::int32_t cursor = 0;
    ObjectRef dimension;
    while (next_dependent(y1, ModelType::DIMENSION, &dimension, &cursor) == 1) {
        if (get_member(1, dimension).serial == y2.serial || get_member(2, dimension).serial == y2.serial) return true;
        if (check_loop_break(kOuterGate) != 0) return false;
    }
    return false;
}

// Raises the constraint count by one for the cylinder, and by one more when attach_to_radial_plane
// goes on to attach a plane. The cylinder goes first because that function reads the point's
// member count and acts only when it is exactly two.
void centre_on_cylinder(std::int32_t site, ObjectRef centre, ObjectRef cylinder) {
    attach_point_to_surface(site, 1, centre, cylinder);
    ++dimension_constraint_count();
    attach_to_radial_plane(centre, cylinder);
}

// A cylinder as the pair search places it: its centre in the drawing plane
// when its axis stands square to the drawing, its radius.
struct PlacedCylinder {
    double x = 0.0, y = 0.0, radius = 0.0;
    bool placed = false;
};

PlacedCylinder place(ObjectRef cylinder) {
    const CylinderRecord r = stored_cylinder(cylinder);
    PlacedCylinder p{r.axis.point.x, r.axis.point.y, r.radius1, false};
    // The axis must be square to the drawing exactly, with no tolerance, since for a tilted axis
    // the XY distance of the centres is not the distance the pair test reads. The z of the axis
    // point is not kept but must still be finite, because the pair test works on the whole point.
    // A cylinder that fails here is paired with every other one, so no pair is lost.
    p.placed = r.axis.direction.x == 0.0 && r.axis.direction.y == 0.0 && r.axis.direction.z != 0.0 &&
               std::isfinite(r.axis.direction.z) && std::isfinite(p.x) && std::isfinite(p.y) &&
               std::isfinite(p.radius) && std::isfinite(r.axis.point.z);
    return p;
}

// With both axes square to the drawing, the pair test reads the distance of
// the centres, and a pair can pass only when one centre lies on the other's
// circle. The centres sit in a uniform grid (cylinders at one position share
// an entry), and each circle looks only in the cells its ring crosses. The
// pairs (a, b), a < b in list order, that may pass; every pair with a
// cylinder the grid cannot place is among them.
class CentreGrid {
public:
    explicit CentreGrid(const std::vector<ObjectRef>& cylinders) {
        // Unplaced cylinders are stored too, so that an index in cylinders_ is also the index in
        // the caller's list.
        for (const ObjectRef c : cylinders) cylinders_.push_back(place(c));
        build();
    }

    std::vector<std::pair<std::int32_t, std::int32_t>> pairs() const {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        const auto n = static_cast<std::int32_t>(cylinders_.size());
        const auto add = [&out](std::int32_t a, std::int32_t b) {
            // The lesser index goes first whichever cylinder did the asking. A cylinder whose
            // radius is within the margin finds its own centre, and that pair is dropped here.
            if (a != b) out.emplace_back(std::min(a, b), std::max(a, b));
        };
        for (const std::int32_t u : unplaced_)
            for (std::int32_t b = 0; b < n; ++b) add(u, b);
        // Each placed cylinder looks for centres on its own circle only. The opposite case, its
        // centre on another's circle, turns up when that other cylinder asks.
        for (std::int32_t a = 0; a < n; ++a) {
            const PlacedCylinder& c = cylinders_[static_cast<std::size_t>(a)];
            if (!c.placed) continue;
            visit_ring(c, [&](const Spot& s) {
                for (const std::int32_t b : s.members) add(a, b);
            });
        }
        // A pair can arrive more than once: two circles of radius 5 with centres 5 apart find each
        // other and give (0, 1) twice. The order matters as well as the removal, since
        // constrain_cylinder_pairs needs the partners of each cylinder ascending to count the
        // gates between them.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    struct Spot {
        double x = 0.0, y = 0.0;
        std::vector<std::int32_t> members;
    };

    // Fills the grid in one pass from the placed cylinders: extent, margin, spots, cell size, then
    // the spots listed by cell. The later steps rest on the earlier ones, as cell_of needs the
    // cell size and the origins.
    void build() {
        double lo_x = HUGE_VAL, lo_y = HUGE_VAL, hi_x = -HUGE_VAL, hi_y = -HUGE_VAL, scale = 0.0;
        std::vector<std::int32_t> order;
        for (std::size_t i = 0; i < cylinders_.size(); ++i) {
            const PlacedCylinder& c = cylinders_[i];
            if (!c.placed) {
                unplaced_.push_back(static_cast<std::int32_t>(i));
                continue;
            }
            // The extent covers whole circles and not just centres, so every ring stays inside the
            // grid. The radius is taken without its sign here and in visit_ring alike.
            const double r = std::fabs(c.radius);
            lo_x = std::min(lo_x, c.x - r);
            lo_y = std::min(lo_y, c.y - r);
            hi_x = std::max(hi_x, c.x + r);
            hi_y = std::max(hi_y, c.y + r);
            scale = std::max({scale, std::fabs(c.x) + r, std::fabs(c.y) + r});
            order.push_back(static_cast<std::int32_t>(i));
        }
        // The grid stays without cells in this case. That is enough, because pairs() walks a ring
        // only for a placed cylinder.
        if (order.empty()) return;
        // Well past the tolerance of the test and the rounding of its
        // distance; the test itself decides.
        margin_ = 4.0 * geometry_tolerances().lo_length + 1e-9 * scale;
        // Equal positions become neighbours, so the loop below need only compare with the last
        // spot, and the members of a spot come out ascending. Placed coordinates are finite, which
        // keeps this a proper ordering.
        std::sort(order.begin(), order.end(), [this](std::int32_t a, std::int32_t b) {
            const PlacedCylinder& p = cylinders_[static_cast<std::size_t>(a)];
            const PlacedCylinder& q = cylinders_[static_cast<std::size_t>(b)];
            return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : a < b;
        });
        for (const std::int32_t i : order) {
            const PlacedCylinder& c = cylinders_[static_cast<std::size_t>(i)];
            if (spots_.empty() || spots_.back().x != c.x || spots_.back().y != c.y)
                spots_.push_back(Spot{c.x, c.y, {}});
            spots_.back().members.push_back(i);
        }
        const double w = hi_x - lo_x, h = hi_y - lo_y;
        const double n = static_cast<double>(spots_.size());
        // The square root gives about one cell per spot. The second term takes over when the
        // extent is long and thin, and the last two keep the size above zero. With w = 100, h = 40
        // and 10 spots, the terms are 20 and 10, so cells are 20 wide and, for a small margin, the
        // grid has 6 columns and 3 rows.
        cell_ = std::max({std::sqrt(w * h / n), std::max(w, h) / n, margin_, 1e-12});
        origin_x_ = lo_x - margin_;
        origin_y_ = lo_y - margin_;
        columns_ = cell_of(hi_x + margin_, origin_x_) + 1;
        rows_ = cell_of(hi_y + margin_, origin_y_) + 1;
        std::vector<std::pair<std::int64_t, std::int32_t>> keyed;
        for (std::size_t s = 0; s < spots_.size(); ++s)
            keyed.emplace_back(cell_of(spots_[s].y, origin_y_) * columns_ + cell_of(spots_[s].x, origin_x_),
                               static_cast<std::int32_t>(s));
        std::sort(keyed.begin(), keyed.end());
        // Offsets by cell with one extra entry at the end: counts go in one place late and are
        // then summed. Three cells holding 2, 0 and 1 spots give 0, 2, 0, 1 and then 0, 2, 2, 3,
        // so cell k owns the entries from cell_start_[k] up to cell_start_[k + 1].
        cell_start_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
        for (const auto& [cell, s] : keyed) ++cell_start_[static_cast<std::size_t>(cell) + 1];
        for (std::size_t k = 1; k < cell_start_.size(); ++k) cell_start_[k] += cell_start_[k - 1];
        for (const auto& [cell, s] : keyed) cell_spots_.push_back(s);
    }

    // Not clamped: a value just below the origin gives -1. Spots lie inside the extent and need no
    // clamp, while visit_ring clamps its own ranges against rounding at the edges.
    std::int64_t cell_of(double v, double origin) const {
        return static_cast<std::int64_t>(std::floor((v - origin) / cell_));
    }

    // Calls f on every spot whose distance from the centre is within the
    // margin of the radius, walking the grid row by row over the ring only.
    template <typename F>
    void visit_ring(const PlacedCylinder& c, F f) const {
        const double outer = std::fabs(c.radius) + margin_;
        // Negative for a radius smaller than the margin. The ring is then a full disc, and the
        // lower limit in visit_cell lets every distance through.
        const double inner = std::fabs(c.radius) - margin_;
        const std::int64_t r0 = std::max<std::int64_t>(0, cell_of(c.y - outer, origin_y_));
        const std::int64_t r1 = std::min<std::int64_t>(rows_ - 1, cell_of(c.y + outer, origin_y_));
        for (std::int64_t r = r0; r <= r1; ++r) {
            const double y0 = origin_y_ + static_cast<double>(r) * cell_, y1 = y0 + cell_;
            // The nearest and farthest distances in y from the centre to this row. The nearest
            // gives the widest reach of the outer circle, the farthest the part of the row that is
            // inside the inner circle at every height. Leaving the margin aside, radius 5 and a
            // row from 3 to 4 above the centre give a reach of 4 and a hole of 3, so only x
            // offsets from 3 to 4 on either side are walked.
            const double near_dy = c.y < y0 ? y0 - c.y : c.y > y1 ? c.y - y1 : 0.0;
            const double far_dy = std::max(std::fabs(c.y - y0), std::fabs(c.y - y1));
            // Also keeps the square root below from a negative argument.
            if (near_dy > outer) continue;
            const double reach = std::sqrt(outer * outer - near_dy * near_dy);
            const double hole = inner > far_dy ? std::sqrt(inner * inner - far_dy * far_dy) : -1.0;
            const auto span = [&](double from, double to) {
                const std::int64_t k0 = std::max<std::int64_t>(0, cell_of(from, origin_x_));
                const std::int64_t k1 = std::min<std::int64_t>(columns_ - 1, cell_of(to, origin_x_));
                for (std::int64_t k = k0; k <= k1; ++k) visit_cell(r * columns_ + k, c, inner, outer, f);
            };
            if (hole <= 0.0) {
                span(c.x - reach, c.x + reach);
            } else {
                // With a narrow hole both spans can include the same cell, and its spots are then
                // handed out twice; pairs() removes the repeats.
                span(c.x - reach, c.x - hole);
                span(c.x + hole, c.x + reach);
            }
        }
    }

    template <typename F>
    void visit_cell(std::int64_t cell, const PlacedCylinder& c, double inner, double outer, F& f) const {
        const auto k = static_cast<std::size_t>(cell);
        for (std::int32_t i = cell_start_[k]; i < cell_start_[k + 1]; ++i) {
            const Spot& s = spots_[static_cast<std::size_t>(cell_spots_[static_cast<std::size_t>(i)])];
            // Cells only roughly follow the ring, so each spot is measured. Passing here still
            // makes a pair no more than a candidate, as the margin is wider than the tolerance of
            // constrain_cylinder_pair.
            const double d = std::hypot(s.x - c.x, s.y - c.y);
            if (d >= inner && d <= outer) f(s);
        }
    }

    std::vector<PlacedCylinder> cylinders_;
    double margin_ = 0.0;
    double origin_x_ = 0.0, origin_y_ = 0.0, cell_ = 1.0;
    std::int64_t columns_ = 0, rows_ = 0;
    std::vector<Spot> spots_;
    // Has one entry more than there are cells, and its values index cell_spots_, which in turn
    // indexes spots_.
    std::vector<std::int32_t> cell_start_;
    std::vector<std::int32_t> cell_spots_;
    std::vector<std::int32_t> unplaced_;
};

std::vector<std::pair<std::int32_t, std::int32_t>> candidate_pairs(const std::vector<ObjectRef>& cylinders) {
    return CentreGrid(cylinders).pairs();
}

}  // namespace

// Lists the cylinders and settles all the candidate pairs before the first pair is constrained.
// Both walks fill ascending partner lists, and the loop after them is shared, so they differ only
// in which pairs are tested.
std::int32_t constrain_cylinder_pairs(CylinderPairWalk walk) {
    std::vector<ObjectRef> cylinders;
    std::int32_t cursor = 0;
    ObjectRef y;
    while (next_object_of_type(ModelType::CYLINDER, &cursor, &y) == 1) cylinders.push_back(y);
    const auto n = static_cast<std::int32_t>(cylinders.size());
    std::vector<std::vector<std::int32_t>> partners(cylinders.size());
    if (walk == CylinderPairWalk::ByPlace) {
        for (const auto& [a, b] : candidate_pairs(cylinders)) partners[static_cast<std::size_t>(a)].push_back(b);
    } else {
        for (std::int32_t a = 0; a < n; ++a)
            for (std::int32_t b = a + 1; b < n; ++b) partners[static_cast<std::size_t>(a)].push_back(b);
    }
    for (std::int32_t a = 0; a < n; ++a) {
        if (check_loop_break(kOuterGate) != 0) return 1;
        const ObjectRef y1 = cylinders[static_cast<std::size_t>(a)];
        if (!takes_part(y1)) continue;
        // The pairs left out still pass the inner gate, one call each.
        std::int32_t last = a;
        // Every index after a is accounted for at the inner gate, tested or not. With n = 6, a = 1
        // and partners 3 and 5, one gate is passed for 2, one checked for 3, one passed for 4, one
        // checked for 5 and none is left over: four in all, as in the full walk.
        for (const std::int32_t b : partners[static_cast<std::size_t>(a)]) {
            if (pass_loop_gates(kInnerGate, b - last - 1) != 0) return 1;
            if (check_loop_break(kInnerGate) != 0) return 1;
            const ObjectRef y2 = cylinders[static_cast<std::size_t>(b)];
            if (takes_part(y2)) constrain_cylinder_pair(y1, y2);
            last = b;
        }
        if (pass_loop_gates(kInnerGate, n - 1 - last) != 0) return 1;
    }
    return 0;
}

void constrain_cylinder_pair(ObjectRef y1, ObjectRef y2) {
    const ObjectRef c1 = cylinder_centre_point(y1);
    const ObjectRef c2 = cylinder_centre_point(y2);
    const CylinderRecord r1 = stored_cylinder(y1);
    const CylinderRecord r2 = stored_cylinder(y2);
    double d = 0.0;
    // Cylinders sharing one centre point keep a distance of zero and are turned away below.
    if (c1.model != c2.model || c1.serial != c2.serial)
        d = point_line_distance(r1.axis.point, r2.axis.point, r2.axis.direction);
    const double tol = geometry_tolerances().lo_length;
    const bool on_first = std::fabs(d - r1.radius1) <= tol;
    const bool on_second = std::fabs(d - r2.radius1) <= tol;
    // Written as a negation so that a distance that is not a number is refused too. This test
    // stands before measured_between, which calls the outer gate: pairs the place search leaves
    // out would have ended here, so both walks make the same gate calls.
    if (!(d > 0.0) || !(on_first || on_second)) return;
    if (measured_between(y1, y2)) return;
    // When both fit, as with equal radii, the first cylinder wins and only the second's centre is
    // attached. With radii 50 and 5 and a distance of 50, the centre of the small one goes on the
    // large one.
    if (on_first)
        centre_on_cylinder(kCentreOnFirstSite, c2, y1);
    else
        centre_on_cylinder(kCentreOnSecondSite, c1, y2);
}

void attach_to_radial_plane(ObjectRef point, ObjectRef cylinder) {
    if (member_count(point) != 2) return;
    const Vec3 p = stored_point(point);
    const CylinderRecord c = stored_cylinder(cylinder);
    // The radial direction crossed with the axis is square to both, so the plane holds the point
    // and the axis. For an axis along z through the origin and a point at (5, 0, 0), the normal
    // lies along y and the plane is y = 0. A point on the axis has no radial direction to start
    // from.
    const Vec3 radial = vec_normalize(perpendicular_from_line(c.axis.point, c.axis.direction, p));
    Vec3 normal = vec_cross(radial, vec_normalize(c.axis.direction));
    Vec3 parallel{};
    // The replaced normal serves both the lookup and a newly created plane.
    if (find_plane_parallel(normal, &parallel) == 1) normal = parallel;
    const PlaneValue value{p, normal};
    ObjectRef plane = find_plane_through_line_marking(value);
    // A lookup that yields anything but a plane is taken as nothing found.
    if (object_type(plane) != ModelType::PLANE) plane = create_plane(current_model(), value);
    ++dimension_constraint_count();
    attach_point_to_surface(kRadialPlaneSite, 1, point, plane);
}

}  // namespace kv
