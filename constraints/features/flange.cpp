#include "constraints/features/flange.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "constraints/features/feature_planes.h"
#include "constraints/relations/centre_cells.h"
#include "constraints/relations/centre_plane.h"
#include "constraints/relations/gated_positions.h"
#include "constraints/relations/plane_distance_index.h"
#include "constraints/relations/unique_refs.h"
#include "constraints/tangency/plane_tangent.h"
#include "dimensions/records/equal_links.h"
#include "drawing/attach/point_attachment.h"
#include "drawing/complete/geometry_completion.h"
#include "drawing/ends/curve_end_points.h"
#include "foundation/core/memory.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/flat_cell_map.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_chains.h"
#include "model/services/drawing_services.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr SiteId kGatherGate = 3636;
constexpr SiteId kTripleOuterGate = 3671;
constexpr SiteId kTripleMiddleGate = 3672;
constexpr SiteId kTripleInnerGate = 3673;
constexpr SiteId kTangentPlaneGate = 3634;
constexpr std::int32_t kFlangeMark = 1;

bool is_arc(EntityKind k) { return k == EntityKind::ARC || k == EntityKind::CIRCLE; }
bool is_line(EntityKind k) { return k == EntityKind::LINE || k == EntityKind::X_LINE || k == EntityKind::RAY_LINE; }

double lo_length() { return geometry_tolerances().lo_length; }
double up_length() { return geometry_tolerances().up_length; }

bool is_cylinder(ObjectRef ref) { return ref.serial != 0 && object_type(ref) == ModelType::CYLINDER; }

// Which of three cylinders on one line is the hub: 1 when i and j are the
// lugs, 2 when i and k are, 3 when j and k are; 0 for none. The first case
// whose radii fit decides, its midpoint test included.
int flange_case(const CylinderRecord& ci, const CylinderRecord& cj, const CylinderRecord& ck) {
    const double tol = lo_length();
    const Vec3 pi = ci.axis.point, pj = cj.axis.point, pk = ck.axis.point;
    const double ri = ci.radius1, rj = cj.radius1, rk = ck.radius1;
    if (std::fabs(ri - rj) <= tol && rk > ri) return points_equal_tol(midpoint(pi, pj), pk, tol) == 1 ? 1 : 0;
    if (std::fabs(ri - rk) <= tol && ri < rj) return points_equal_tol(midpoint(pi, pk), pj, tol) == 1 ? 2 : 0;
    if (std::fabs(rj - rk) <= tol && ri > rj) return points_equal_tol(midpoint(pj, pk), pi, tol) == 1 ? 3 : 0;
    return 0;
}

bool on_one_line(Vec3 pi, Vec3 pj, Vec3 pk) {
    const double tol = lo_length();
    if (points_equal_tol(pi, pj, tol) == 1 || points_equal_tol(pi, pk, tol) == 1 || points_equal_tol(pj, pk, tol) == 1)
        return false;
    const PlaneValue line = plane_from_two_points(pj, pi);
    return point_line_distance(pk, line.point, line.direction) <= tol;
}

// The entries i, j and k as a flange: the positions of lug A, lug B and the
// hub when all three are cylinders that form one.
bool flange_triple(const ObjectRef* list, std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t* lug_a,
                   std::int32_t* lug_b, std::int32_t* hub) {
    if (!is_cylinder(list[i]) || !is_cylinder(list[j]) || !is_cylinder(list[k])) return false;
    const CylinderRecord ci = stored_cylinder(list[i]);
    const CylinderRecord cj = stored_cylinder(list[j]);
    const CylinderRecord ck = stored_cylinder(list[k]);
    if (!on_one_line(ci.axis.point, cj.axis.point, ck.axis.point)) return false;
    const int found = flange_case(ci, cj, ck);
    if (found == 0) return false;
    const std::int32_t roles[4][3] = {{0, 0, 0}, {i, j, k}, {i, k, j}, {j, k, i}};
    *lug_a = roles[found][0];
    *lug_b = roles[found][1];
    *hub = roles[found][2];
    return true;
}

// The end point goes onto the plane and the circle it lies on, the lug
// before the hub.
void attach_end(ObjectRef end, ObjectRef plane, ObjectRef lug, const CylinderRecord& e, ObjectRef hub,
                const CylinderRecord& h) {
    const Vec3 p = stored_point(end);
    ObjectRef circle;
    if (std::fabs(e.radius1 - point_distance(p, e.axis.point)) <= up_length()) {
        circle = lug;
    } else if (std::fabs(h.radius1 - point_distance(p, h.axis.point)) <= up_length()) {
        circle = hub;
    } else {
        return;
    }
    detach_object(end);
    attach_point_to_surface(111, 0, end, plane);
    attach_point_to_surface(111, 0, end, circle);
}

// Ties one found flange together; the lists keep its entries.
void build_flange(ObjectRef a, ObjectRef b, ObjectRef c, const ObjectRef (&tangents)[4], CountedRefs& lines) {
    const CylinderRecord ra = stored_cylinder(a);
    const CylinderRecord rb = stored_cylinder(b);
    const CylinderRecord rc = stored_cylinder(c);
    const Vec3 d = snapped(vec_normalize(vec_from_to(rc.axis.point, ra.axis.point)));
    const Vec3 e = snapped(vec_normalize(vec_cross(rc.axis.direction, d)));
    const ObjectRef pa = plane_through(ra.axis.point, d);
    const ObjectRef pb = plane_through(rb.axis.point, d);
    const ObjectRef pc = plane_through(rc.axis.point, d);
    const ObjectRef pm = plane_through(rc.axis.point, e);
    constrain_center_plane(pa, pb, pc);

    const ObjectRef centre_a = cylinder_centre_point(a);
    detach_object(centre_a);
    attach_point_to_surface(111, 0, centre_a, pa);
    attach_point_to_surface(111, 0, centre_a, pm);
    const ObjectRef centre_b = cylinder_centre_point(b);
    detach_object(centre_b);
    attach_point_to_surface(112, 0, centre_b, pb);
    attach_point_to_surface(112, 0, centre_b, pm);

    const auto [t1, t2, t3, t4] = tangents;
    if (t1.serial > 0 && t2.serial > 0) {
        constrain_plane_tangent(1, t1, c);
        constrain_plane_tangent(2, t1, a);
        constrain_plane_tangent(3, t2, c);
        constrain_plane_tangent(4, t2, a);
    }
    if (t3.serial > 0 && t4.serial > 0) {
        constrain_plane_tangent(5, t3, c);
        constrain_plane_tangent(6, t3, b);
        constrain_plane_tangent(7, t4, c);
        constrain_plane_tangent(8, t4, b);
    }
    attach_tangent_line_ends(lines.count(), lines.data(), t1, a, c);
    attach_tangent_line_ends(lines.count(), lines.data(), t2, a, c);
    attach_tangent_line_ends(lines.count(), lines.data(), t3, b, c);
    attach_tangent_line_ends(lines.count(), lines.data(), t4, b, c);

    // The radius item made later follows the other.
    const ObjectRef radius_a = cylinder_radius_value(a);
    const ObjectRef radius_b = cylinder_radius_value(b);
    if (radius_a.serial >= radius_b.serial) {
        link_equal_dimensions(radius_a, radius_b, 202);
    } else {
        link_equal_dimensions(radius_b, radius_a, 201);
    }
}

// Numbers filed by cell of the XY plane, built once and then only read: the
// numbers lie in one array, grouped by cell in the order they were added,
// and a flat map gives each cell its run, so that a lookup costs no chain
// of separately allocated nodes.
class CellRuns {
public:
    void add(PlaneCell cell, std::int32_t value) { added_.push_back({cell, value}); }

    void finish() {
        std::stable_sort(added_.begin(), added_.end(), [](const Added& a, const Added& b) {
            return a.cell.x != b.cell.x ? a.cell.x < b.cell.x : a.cell.y < b.cell.y;
        });
        values_.reserve(added_.size());
        for (std::size_t k = 0; k < added_.size(); ++k) {
            if (k == 0 || !(added_[k].cell == added_[k - 1].cell))
                runs_.try_emplace(added_[k].cell, Run{static_cast<std::int32_t>(k), static_cast<std::int32_t>(k)});
            runs_.find(added_[k].cell)->end += 1;
            values_.push_back(added_[k].value);
        }
        std::vector<Added>().swap(added_);
    }

    // Calls visit(value) for every value of the cell, in the order added.
    template <typename Visit>
    void each(PlaneCell cell, const Visit& visit) const {
        const Run* run = runs_.find(cell);
        if (run == nullptr) return;
        for (std::int32_t k = run->begin; k < run->end; ++k) visit(values_[static_cast<std::size_t>(k)]);
    }

private:
    struct Added {
        PlaneCell cell;
        std::int32_t value;
    };
    struct Run {
        std::int32_t begin = 0, end = 0;
    };
    std::vector<Added> added_;
    std::vector<std::int32_t> values_;
    FlatCellMap<PlaneCell, Run, PlaneCellHash> runs_;
};

// The lug-hub-lug search over one list of cylinders. Of three centres that
// form a flange one lies halfway between the other two, so for a pair of
// entries the third can only stand near their midpoint or near the
// reflection of either centre through the other: the centres are indexed on
// a grid of their plan position and only the entries found near those three
// places are tried. The first triple of each start entry is kept until one
// of its entries leaves the list (entries only ever leave it). The loop
// gates are passed as the walk over every triple in list order passes them.
class FlangeSearch {
public:
    FlangeSearch(std::int32_t count, const ObjectRef* list, CandidateWalk walk = CandidateWalk::Indexed);

    // As find_flange_cylinders for the list the search was made for.
    std::int32_t next(std::int32_t start, std::int32_t* lug_a, std::int32_t* lug_b, std::int32_t* hub);

private:
    struct Triple {
        std::int32_t j = 0, k = 0;
        std::int32_t lug_a = 0, lug_b = 0, hub = 0;
    };
    enum class RowState { Unknown, None, Found };
    struct Row {
        RowState state = RowState::Unknown;
        Triple triple;
    };
    using Cell = PlaneCell;
    using CellHash = PlaneCellHash;

    // A cell of centres, the tolerance a third of its width.
    using Fine = CentreCell;
    using FineHash = CentreCellHash;
    // Centres in one cell, their cylinders by radius.
    struct Cluster {
        Fine cell{};
        std::vector<std::pair<double, std::int32_t>> members;  // radius, position; sorted
    };

    bool gridded(Vec3 p) const;
    std::int64_t cell_index(double v) const;
    void note_pair_scans(std::size_t size);
    bool list_every_triple();
    std::int64_t mirror_budget() const { return 64 * static_cast<std::int64_t>(count_) + 4096; }
    bool outgrows_budget(const std::vector<std::int32_t>& by_smallest,
                         const FlatCellMap<Fine, std::int32_t, FineHash>& by_cell) const;
    bool note_mirrors(std::int32_t hub, std::int32_t lug, std::int64_t& work);
    const Triple* first_listed_triple(std::int32_t i);
    std::int32_t next_listed(std::int32_t start, std::int32_t* lug_a, std::int32_t* lug_b, std::int32_t* hub);
    int pass_rows(std::int32_t from, std::int32_t to) const;
    const Triple* first_triple(std::int32_t i);
    std::optional<Triple> search_row(std::int32_t i) const;
    std::optional<Triple> search_row_by_pairs(std::int32_t i) const;
    bool walk_row(std::int32_t i, std::optional<Triple>& found) const;
    bool pair_candidate(std::int32_t i, std::int32_t j) const;
    std::vector<std::int32_t> pair_candidates(std::int32_t i) const;
    bool radii_may_fit(std::int32_t i, std::int32_t j, std::int32_t k) const;
    template <typename Visit>
    void visit_near(Vec3 p, const Visit& visit) const;
    template <typename Visit>
    void visit_third_places(Vec3 a, Vec3 b, const Visit& visit) const;

    std::int32_t count_;
    const ObjectRef* list_;
    double tol_;
    double cell_ = 0.0;
    double reach_ = 0.0;
    double range_ = 0.0;
    bool indexed_ = false;
    std::vector<std::int32_t> cylinders_;  // positions in list order
    std::vector<Vec3> points_;             // centre by position
    std::vector<double> radii_;            // radius by position
    std::vector<bool> on_grid_;            // by position
    // The cylinders of a number for radius by radius, and of them those
    // with another cylinder's radius within the tolerance of theirs.
    std::vector<std::pair<double, std::int32_t>> by_radius_;
    std::vector<std::pair<double, std::int32_t>> paired_by_radius_;
    std::vector<bool> paired_;  // by position: in paired_by_radius_
    // By position: how many radii pair_candidates reads, those within twice
    // the tolerance of its radius and the paired ones below it.
    std::vector<std::int32_t> pair_scan_;
    CellRuns grid_;
    std::vector<std::int32_t> off_grid_;  // cylinders too far out or not finite
    std::vector<Row> rows_;
    // With every triple listed: the triples by their first position, in
    // (j, k) order, how far each row's dead triples are passed, and the
    // rows that hold any.
    bool listed_ = false;
    std::vector<Cluster> clusters_;
    std::vector<std::int32_t> cluster_of_;  // by position
    CellRuns cluster_grid_;
    std::vector<std::vector<Triple>> triples_;
    std::vector<std::size_t> passed_;
    std::vector<std::int32_t> triple_rows_;
};

FlangeSearch::FlangeSearch(std::int32_t count, const ObjectRef* list, CandidateWalk walk)
    : count_(count), list_(list), tol_(lo_length()) {
    // The midpoint test allows the tolerance on each coordinate, so a third
    // centre lies within twice that of a reflected place; the reach leaves
    // room for rounding. Far out, where rounding nears the tolerance, and
    // without a usable tolerance, the entries are tried one by one.
    indexed_ = walk == CandidateWalk::Indexed && std::isfinite(tol_) && tol_ > 0.0;
    if (!indexed_) return;
    cell_ = 8.0 * tol_;
    reach_ = 2.5 * tol_;
    range_ = 1e12 * tol_;
    const auto size = static_cast<std::size_t>(std::max<std::int32_t>(count_, 0)) + 1;
    points_.resize(size);
    radii_.resize(size, 0.0);
    on_grid_.resize(size, false);
    rows_.resize(size);
    for (std::int32_t p = 1; p <= count_; ++p) {
        if (!is_cylinder(list_[p])) continue;
        cylinders_.push_back(p);
        const CylinderRecord record = stored_cylinder(list_[p]);
        const Vec3 centre = record.axis.point;
        points_[p] = centre;
        radii_[p] = record.radius1;
        if (gridded(centre)) {
            on_grid_[p] = true;
            grid_.add(Cell{cell_index(centre.x), cell_index(centre.y)}, p);
        } else {
            off_grid_.push_back(p);
        }
    }
    grid_.finish();
    for (const std::int32_t p : cylinders_)
        if (!std::isnan(radii_[p])) by_radius_.emplace_back(radii_[p], p);
    std::sort(by_radius_.begin(), by_radius_.end());
    // The nearest radius to one is next to it in that order.
    for (std::size_t at = 0; at < by_radius_.size(); ++at) {
        const double r = by_radius_[at].first;
        const bool below = at > 0 && std::fabs(r - by_radius_[at - 1].first) <= tol_;
        const bool above = at + 1 < by_radius_.size() && std::fabs(r - by_radius_[at + 1].first) <= tol_;
        if (below || above) paired_by_radius_.push_back(by_radius_[at]);
    }
    listed_ = list_every_triple();
    if (!listed_) note_pair_scans(size);
}

// What the row walk asks of pair_candidates: which cylinders it may name and
// how many radii it reads, for every position at once.
void FlangeSearch::note_pair_scans(std::size_t size) {
    paired_.resize(size, false);
    for (const auto& [r, p] : paired_by_radius_) paired_[static_cast<std::size_t>(p)] = true;
    // The bounds of pair_candidates move up with the radius.
    pair_scan_.resize(size, 0);
    std::size_t low = 0, high = 0, below = 0;
    for (const auto& [r, p] : by_radius_) {
        while (low < by_radius_.size() && by_radius_[low].first < r - 2.0 * tol_) ++low;
        while (high < by_radius_.size() && by_radius_[high].first <= r + 2.0 * tol_) ++high;
        while (below < paired_by_radius_.size() && paired_by_radius_[below].first < r) ++below;
        pair_scan_[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(high - low + below);
    }
}

// Every triple of the list, found from its hub: a lug strictly smaller than
// the hub (every case of flange_case has one) and the other lug near the
// reflection of the first through the hub, of a radius within the tolerance
// of the first. The lugs are taken from the clusters of centres away from
// the hub's in the order of their smallest radius, so hubs as small as
// every other circle, and circles about one centre, cost nothing. False, with nothing
// listed, when a centre lies off the grid or the search grows past a
// multiple of the list (many circles of mixed radii), where the search by
// rows takes over.
bool FlangeSearch::list_every_triple() {
    if (!off_grid_.empty() || count_ < 3) return false;
    const auto size = static_cast<std::size_t>(count_) + 1;
    cluster_of_.assign(size, -1);
    // Clusters are cells a third of the tolerance wide: every centre of a
    // cell and of the cells around it lies within the tolerance of every
    // centre of the cell, so no lug there forms a line with a hub there.
    const double fine = tol_ / 3.0;
    const double limit = range_ / fine + 1.0;
    const auto fine_index = [&](double v) {
        return static_cast<std::int64_t>(std::clamp(std::floor(v / fine), -limit, limit));
    };
    FlatCellMap<Fine, std::int32_t, FineHash> by_cell;
    for (const std::int32_t p : cylinders_) {
        const Vec3 c = points_[p];
        if (!std::isfinite(c.z) || std::fabs(c.z) > range_) return false;
        const Fine key{fine_index(c.x), fine_index(c.y), fine_index(c.z)};
        const auto [slot, made] = by_cell.try_emplace(key, static_cast<std::int32_t>(clusters_.size()));
        const std::int32_t cluster = *slot;
        if (made) {
            clusters_.push_back(Cluster{key, {}});
            cluster_grid_.add(Cell{cell_index(c.x), cell_index(c.y)}, cluster);
        }
        cluster_of_[p] = cluster;
        clusters_[cluster].members.emplace_back(radii_[p], p);
    }
    cluster_grid_.finish();
    for (Cluster& c : clusters_) std::sort(c.members.begin(), c.members.end());
    std::vector<std::int32_t> by_smallest(clusters_.size());
    for (std::size_t c = 0; c < clusters_.size(); ++c) by_smallest[c] = static_cast<std::int32_t>(c);
    std::sort(by_smallest.begin(), by_smallest.end(), [this](std::int32_t a, std::int32_t b) {
        return clusters_[a].members.front().first < clusters_[b].members.front().first;
    });

    if (outgrows_budget(by_smallest, by_cell)) return false;
    triples_.assign(size, {});
    std::int64_t work = 0;
    for (const std::int32_t hub : cylinders_) {
        const double r = radii_[hub];
        for (const std::int32_t c : by_smallest) {
            const Cluster& cluster = clusters_[c];
            if (!(cluster.members.front().first < r)) break;
            ++work;
            if (clusters_[c].cell.next_to(clusters_[cluster_of_[hub]].cell)) continue;
            for (const auto& [radius, lug] : cluster.members) {
                if (!(radius < r)) break;
                if (!note_mirrors(hub, lug, work)) return false;
            }
        }
    }
    passed_.assign(size, 0);
    for (std::int32_t i = 1; i <= count_; ++i) {
        std::vector<Triple>& row = triples_[i];
        if (row.empty()) continue;
        std::sort(row.begin(), row.end(),
                  [](const Triple& a, const Triple& b) { return a.j != b.j ? a.j < b.j : a.k < b.k; });
        row.erase(std::unique(row.begin(), row.end(),
                              [](const Triple& a, const Triple& b) { return a.j == b.j && a.k == b.k; }),
                  row.end());
        triple_rows_.push_back(i);
    }
    return true;
}

// Whether the listing is sure to outgrow its budget, told before any mirror
// is searched. Each hub visits the clusters whose smallest radius is below
// its own, a step each, and mirrors every smaller lug outside the clusters
// next to its own, a step each before the search round the mirror counts
// more: when those steps alone pass the budget at some hub's last mirror,
// the listing gives up there or sooner. Radii that are not numbers keep
// the orders apart from what the counting assumes: then nothing is told.
bool FlangeSearch::outgrows_budget(const std::vector<std::int32_t>& by_smallest,
                                   const FlatCellMap<Fine, std::int32_t, FineHash>& by_cell) const {
    std::vector<double> fronts, radii;
    fronts.reserve(by_smallest.size());
    radii.reserve(cylinders_.size());
    for (const std::int32_t c : by_smallest) fronts.push_back(clusters_[c].members.front().first);
    for (const std::int32_t p : cylinders_) {
        if (std::isnan(radii_[p])) return false;
        radii.push_back(radii_[p]);
    }
    std::sort(radii.begin(), radii.end());
    const auto below = [](const auto& sorted, double r) {
        return static_cast<std::int64_t>(std::lower_bound(sorted.begin(), sorted.end(), r) - sorted.begin());
    };
    const auto members_below = [](const Cluster& c, double r) {
        const auto at =
            std::lower_bound(c.members.begin(), c.members.end(), r,
                             [](const std::pair<double, std::int32_t>& m, double v) { return m.first < v; });
        return static_cast<std::int64_t>(at - c.members.begin());
    };
    const std::int64_t budget = mirror_budget();
    std::int64_t steps = 0;
    for (const std::int32_t hub : cylinders_) {
        const double r = radii_[hub];
        const Fine own = clusters_[cluster_of_[hub]].cell;
        std::int64_t lugs = below(radii, r);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz)
                    if (const std::int32_t* c = by_cell.find(Fine{own.x + dx, own.y + dy, own.z + dz}))
                        lugs -= members_below(clusters_[*c], r);
        if (lugs > 0 && steps + 1 + lugs > budget) return true;
        steps += below(fronts, r) + lugs;
    }
    return false;
}

// The triples of the hub with the lug and a cylinder near the lug's
// reflection through the hub, noted under their first position; false when
// the search has grown too long.
bool FlangeSearch::note_mirrors(std::int32_t hub, std::int32_t lug, std::int64_t& work) {
    const std::int64_t budget = mirror_budget();
    if (++work > budget) return false;
    const Vec3 ph = points_[hub], pl = points_[lug];
    const double rl = radii_[lug];
    const Vec3 mirror{2.0 * ph.x - pl.x, 2.0 * ph.y - pl.y, 0.0};
    if (!std::isfinite(mirror.x) || !std::isfinite(mirror.y)) return true;
    // A cluster is filed by its first centre; the others lie within a
    // third of the tolerance of it.
    const double reach = reach_ + tol_;
    const std::int64_t x0 = cell_index(mirror.x - reach), x1 = cell_index(mirror.x + reach);
    const std::int64_t y0 = cell_index(mirror.y - reach), y1 = cell_index(mirror.y + reach);
    for (std::int64_t x = x0; x <= x1; ++x) {
        for (std::int64_t y = y0; y <= y1; ++y) {
            bool over = false;
            cluster_grid_.each(Cell{x, y}, [&](std::int32_t c) {
                const auto& members = clusters_[c].members;
                auto m = std::lower_bound(members.begin(), members.end(), std::make_pair(rl - 2.0 * tol_, 0));
                for (; !over && m != members.end() && m->first <= rl + 2.0 * tol_; ++m) {
                    if (++work > budget) {
                        over = true;
                        break;
                    }
                    const std::int32_t other = m->second;
                    if (other == hub || other == lug) continue;
                    std::int32_t e[3] = {hub, lug, other};
                    std::sort(e, e + 3);
                    Triple t{e[1], e[2]};
                    if (flange_triple(list_, e[0], e[1], e[2], &t.lug_a, &t.lug_b, &t.hub)) triples_[e[0]].push_back(t);
                }
            });
            if (over) return false;
        }
    }
    return true;
}

// The first triple of row i whose entries are all still listed.
const FlangeSearch::Triple* FlangeSearch::first_listed_triple(std::int32_t i) {
    if (!is_cylinder(list_[i])) return nullptr;
    const std::vector<Triple>& row = triples_[i];
    std::size_t& at = passed_[i];
    while (at < row.size() && !(is_cylinder(list_[row[at].j]) && is_cylinder(list_[row[at].k]))) ++at;
    return at < row.size() ? &row[at] : nullptr;
}

// The gates of the rows from..to-1 as the walk over every triple passes
// them when none of those rows holds a triple: row i passes (n-i)(n-i+1)/2,
// the last its outer one.
int FlangeSearch::pass_rows(std::int32_t from, std::int32_t to) const {
    if (from >= to) return 0;
    const auto tetra = [](std::int64_t x) { return x * (x + 1) * (x + 2) / 6; };
    const std::int64_t n = count_;
    const std::int64_t gates = tetra(n - from) - tetra(n - to);
    if (pass_loop_gates(kTripleInnerGate, gates - 1) != 0) return 1;
    return check_loop_break(kTripleOuterGate);
}

std::int32_t FlangeSearch::next_listed(std::int32_t start, std::int32_t* lug_a, std::int32_t* lug_b,
                                       std::int32_t* hub) {
    const std::int32_t n = count_;
    if (start > n - 2) return 0;
    const Triple* found = nullptr;
    std::int32_t row = n - 1;
    for (auto it = std::lower_bound(triple_rows_.begin(), triple_rows_.end(), start); it != triple_rows_.end(); ++it) {
        found = first_listed_triple(*it);
        if (found != nullptr) {
            row = *it;
            break;
        }
    }
    if (pass_rows(start, row) != 0 || found == nullptr) return 0;
    // Row `row` up to its triple: every j before the triple's passes n-j+1
    // gates, its middle one last, then the inner gates up to k.
    const auto sum_to = [](std::int64_t x) { return x * (x + 1) / 2; };
    const std::int64_t before = sum_to(n - row) - sum_to(n - found->j + 1);
    if (before > 0) {
        if (pass_loop_gates(kTripleInnerGate, before - 1) != 0) return 0;
        if (check_loop_break(kTripleMiddleGate) != 0) return 0;
    }
    if (pass_loop_gates(kTripleInnerGate, found->k - found->j - 1) != 0) return 0;
    *lug_a = found->lug_a;
    *lug_b = found->lug_b;
    *hub = found->hub;
    return 1;
}

bool FlangeSearch::gridded(Vec3 p) const {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= range_ && std::fabs(p.y) <= range_;
}

std::int64_t FlangeSearch::cell_index(double v) const {
    const double limit = range_ / cell_ + 1.0;
    return static_cast<std::int64_t>(std::clamp(std::floor(v / cell_), -limit, limit));
}

// Every cylinder whose centre may lie within the reach of p, some more than
// once, in no set order.
template <typename Visit>
void FlangeSearch::visit_near(Vec3 p, const Visit& visit) const {
    for (const std::int32_t q : off_grid_) visit(q);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    const std::int64_t x0 = cell_index(p.x - reach_), x1 = cell_index(p.x + reach_);
    const std::int64_t y0 = cell_index(p.y - reach_), y1 = cell_index(p.y + reach_);
    for (std::int64_t x = x0; x <= x1; ++x) {
        for (std::int64_t y = y0; y <= y1; ++y) {
            grid_.each(Cell{x, y}, visit);
        }
    }
}

// Every cylinder that may stand as the third of a flange with centres a and
// b: near their midpoint or near the reflection of either through the other.
template <typename Visit>
void FlangeSearch::visit_third_places(Vec3 a, Vec3 b, const Visit& visit) const {
    visit_near(midpoint(a, b), visit);
    visit_near(Vec3{2.0 * b.x - a.x, 2.0 * b.y - a.y, 0.0}, visit);
    visit_near(Vec3{2.0 * a.x - b.x, 2.0 * a.y - b.y, 0.0}, visit);
}

// The first triple (i, j, k) with i < j < k in list order that forms a
// flange. Both searches below find it; the walk in list order is taken for
// rows of a radius that many others share, where the pairs are many and the
// triple comes early. Rows with few pairs, rows the walk gives up, and lists
// with centres off the grid (tried with every pair) are searched by pairs.
std::optional<FlangeSearch::Triple> FlangeSearch::search_row(std::int32_t i) const {
    constexpr std::int64_t kShortestScan = 16;
    if (!is_cylinder(list_[i])) return std::nullopt;
    std::optional<Triple> found;
    if (off_grid_.empty() && pair_scan_[i] >= kShortestScan && walk_row(i, found)) return found;
    return search_row_by_pairs(i);
}

// The walk over the cylinders after i in list order, each taken as j, with
// the k after it found near the three places of the pair (i, j): the first j
// with any k that fits, and its smallest k, make the first triple of the
// row. Among circles of one radius that j comes within a few steps. True
// when the walk has decided the row (found holds its triple, or nothing at
// the end of the list). The walk gives up (false) after a few steps more
// than twice the cylinders of pair_candidates(i) it has passed, so that it
// costs at most a few times what the search by pairs costs, which tries
// each of them.
bool FlangeSearch::walk_row(std::int32_t i, std::optional<Triple>& found) const {
    constexpr std::int64_t kFirstSteps = 64;
    std::int64_t steps = kFirstSteps;
    const Vec3 pi = points_[i];
    for (auto at = std::upper_bound(cylinders_.begin(), cylinders_.end(), i); at != cylinders_.end(); ++at) {
        if (steps-- <= 0) return false;
        const std::int32_t j = *at;
        if (pair_candidate(i, j)) steps += 2;
        if (!is_cylinder(list_[j])) continue;
        std::optional<std::int32_t> first_k;
        Triple t{j, 0};
        const auto visit = [&](std::int32_t k) {
            if (k <= j || (first_k && k >= *first_k) || !radii_may_fit(i, j, k)) return;
            if (flange_triple(list_, i, j, k, &t.lug_a, &t.lug_b, &t.hub)) {
                first_k = k;
                t.k = k;
                found = t;
            }
        };
        const Vec3 pj = points_[j];
        visit_third_places(pi, pj, visit);
        if (first_k) return true;
    }
    return true;
}

// Whether pair_candidates(i) names j, a position after i.
bool FlangeSearch::pair_candidate(std::int32_t i, std::int32_t j) const {
    const double ri = radii_[i], rj = radii_[j];
    return std::fabs(rj - ri) <= tol_ || (paired_[j] && rj < ri);
}

// The first triple of row i from the pairs of i with the cylinders that
// pair_candidates names, the third entry found near them.
std::optional<FlangeSearch::Triple> FlangeSearch::search_row_by_pairs(std::int32_t i) const {
    std::optional<Triple> best;
    const auto consider = [&](std::int32_t q, std::int32_t r) {
        if (r <= i || r == q) return;
        const std::int32_t j = std::min(q, r), k = std::max(q, r);
        if (best && (j > best->j || (j == best->j && k >= best->k))) return;
        if (!radii_may_fit(i, j, k)) return;
        Triple t{j, k};
        if (flange_triple(list_, i, j, k, &t.lug_a, &t.lug_b, &t.hub)) best = t;
    };
    const auto after_i = std::upper_bound(cylinders_.begin(), cylinders_.end(), i);
    const Vec3 pi = points_[i];
    for (const std::int32_t q : pair_candidates(i)) {
        if (!on_grid_[i] || !on_grid_[q]) {
            for (auto r = after_i; r != cylinders_.end(); ++r) consider(q, *r);
            continue;
        }
        const Vec3 pq = points_[q];
        const auto visit = [&](std::int32_t r) { consider(q, r); };
        visit_third_places(pi, pq, visit);
    }
    return best;
}

// The cylinders after i that, with i, can be two entries of a triple whose
// radii may fit, the third found near them. Two radii of every fitting
// triple agree: with i's, a cylinder of i's radius is one of the two; with
// each other, smaller than i's, the first of those two. A triple of any
// kind so has an entry among these besides i, and any pair of a triple
// finds its third entry. In list order.
std::vector<std::int32_t> FlangeSearch::pair_candidates(std::int32_t i) const {
    std::vector<std::int32_t> out;
    const double ri = radii_[i];
    if (std::isnan(ri)) return out;
    // The tolerance is taken twice over for the bounds: the test is made
    // on the difference itself.
    auto q = std::lower_bound(by_radius_.begin(), by_radius_.end(), std::make_pair(ri - 2.0 * tol_, 0));
    for (; q != by_radius_.end() && q->first <= ri + 2.0 * tol_; ++q)
        if (q->second > i && std::fabs(q->first - ri) <= tol_) out.push_back(q->second);
    for (auto p = paired_by_radius_.begin(); p != paired_by_radius_.end() && p->first < ri; ++p)
        if (p->second > i) out.push_back(p->second);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// False when no case of flange_case can hold for the radii alone.
bool FlangeSearch::radii_may_fit(std::int32_t i, std::int32_t j, std::int32_t k) const {
    const double ri = radii_[i], rj = radii_[j], rk = radii_[k];
    return (std::fabs(ri - rj) <= tol_ && rk > ri) || (std::fabs(ri - rk) <= tol_ && ri < rj) ||
           (std::fabs(rj - rk) <= tol_ && ri > rj);
}

const FlangeSearch::Triple* FlangeSearch::first_triple(std::int32_t i) {
    Row& row = rows_[i];
    if (row.state == RowState::Found &&
        !(is_cylinder(list_[i]) && is_cylinder(list_[row.triple.j]) && is_cylinder(list_[row.triple.k])))
        row.state = RowState::Unknown;
    if (row.state == RowState::Unknown) {
        const std::optional<Triple> found = search_row(i);
        row.state = found ? RowState::Found : RowState::None;
        if (found) row.triple = *found;
    }
    return row.state == RowState::Found ? &row.triple : nullptr;
}

std::int32_t FlangeSearch::next(std::int32_t start, std::int32_t* lug_a, std::int32_t* lug_b, std::int32_t* hub) {
    if (listed_) return next_listed(start, lug_a, lug_b, hub);
    const std::int32_t n = count_;
    for (std::int32_t i = start; i <= n - 2; ++i) {
        if (!indexed_) {
            for (std::int32_t j = i + 1; j <= n - 1; ++j) {
                for (std::int32_t k = j + 1; k <= n; ++k) {
                    if (flange_triple(list_, i, j, k, lug_a, lug_b, hub)) return 1;
                    if (check_loop_break(kTripleInnerGate) != 0) return 0;
                }
                if (check_loop_break(kTripleMiddleGate) != 0) return 0;
            }
            if (check_loop_break(kTripleOuterGate) != 0) return 0;
            continue;
        }
        const Triple* found = first_triple(i);
        if (found == nullptr) {
            // The row's gates at once, as the walk over its triples passes them.
            if (pass_rows(i, i + 1) != 0) return 0;
            continue;
        }
        // Every j before the triple's passes n-j+1 gates, its middle one
        // last, then the inner gates up to k.
        const auto sum_to = [](std::int64_t x) { return x * (x + 1) / 2; };
        const std::int64_t before = sum_to(n - i) - sum_to(n - found->j + 1);
        if (before > 0) {
            if (pass_loop_gates(kTripleInnerGate, before - 1) != 0) return 0;
            if (check_loop_break(kTripleMiddleGate) != 0) return 0;
        }
        if (pass_loop_gates(kTripleInnerGate, found->k - found->j - 1) != 0) return 0;
        *lug_a = found->lug_a;
        *lug_b = found->lug_b;
        *hub = found->hub;
        return 1;
    }
    return 0;
}

}  // namespace

void gather_feature_candidates(bool unmarked_only, CountedRefs& cylinders, CountedRefs& planes, CountedRefs* lines) {
    UniqueRefs unique_cylinders(cylinders, UniqueRefs::Hand::AtEnd), unique_planes(planes, UniqueRefs::Hand::AtEnd);
    std::optional<UniqueRefs> unique_lines;
    if (lines != nullptr) unique_lines.emplace(*lines, UniqueRefs::Hand::AtEnd);
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        ObjectRef s1, s2;
        if (is_arc(entity_kind(i)) && get_defining_surfaces(r.object, &s1, &s2) == 1) {
            const ObjectRef cylinder = arc_cylinder(r.object);
            std::int32_t mark = 0;
            if (cylinder.serial >= 1 && !(unmarked_only && get_feature_mark(cylinder, &mark) != 0))
                unique_cylinders.append(cylinder);
        } else if (is_line(entity_kind(i)) && get_end_members(r.object, &s1, &s2) != 0 &&
                   entity_linetype_class(i) == 1) {
            unique_planes.append_unless_ucs(s1);
            unique_planes.append_unless_ucs(s2);
            if (unique_lines) unique_lines->append(r.object);
        }
        if (check_loop_break(kGatherGate) != 0) return;
    }
}

std::int32_t find_flange_cylinders(std::int32_t start, std::int32_t n, const ObjectRef* list, std::int32_t* lug_a,
                                   std::int32_t* lug_b, std::int32_t* hub) {
    FlangeSearch search(n, list);
    return search.next(start, lug_a, lug_b, hub);
}

namespace {

// The walk of find_flange_tangent_planes over the given positions of the
// plane list (all of them, or those an index names), the others passing
// their gates only.
std::int32_t tangent_planes_at(const std::vector<std::int32_t>& positions, std::int32_t n, const ObjectRef* planes,
                               ObjectRef lug_a, ObjectRef lug_b, ObjectRef hub, std::int32_t* first_a,
                               std::int32_t* first_b, std::int32_t* second_a, std::int32_t* second_b) {
    std::int32_t found[4] = {0, 0, 0, 0};  // first A, second A, first B, second B
    const auto take = [&found](std::int32_t first, std::int32_t position) {
        found[found[first] == 0 ? first : first + 1] = position;
    };
    walk_gated_positions(kTangentPlaneGate, n, positions, [&](std::int32_t i) {
        const ObjectRef entry = planes[i];
        if (entry.serial != 0) {
            if (found[1] == 0 && plane_tangent_to_cylinder(1, lug_a, entry) == 1 &&
                plane_tangent_to_cylinder(2, hub, entry) == 1) {
                if (cylinders_on_opposite_sides(21, entry, lug_a, hub) == 0) take(0, i);
            } else if (found[3] == 0 && plane_tangent_to_cylinder(3, lug_b, entry) == 1 &&
                       plane_tangent_to_cylinder(4, hub, entry) == 1 &&
                       cylinders_on_opposite_sides(22, entry, lug_b, hub) == 0) {
                take(2, i);
            }
        }
        return found[1] != 0 && found[3] != 0 ? WalkStep::EndBeforeGate : WalkStep::Next;
    });
    const bool all = found[0] != 0 && found[1] != 0 && found[2] != 0 && found[3] != 0;
    *first_a = all ? found[0] : 0;
    *second_a = all ? found[1] : 0;
    *first_b = all ? found[2] : 0;
    *second_b = all ? found[3] : 0;
    return all ? 1 : 0;
}

std::vector<std::int32_t> every_position(std::int32_t n) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 1; i <= n; ++i) out.push_back(i);
    return out;
}

// The positions of the planes that may be tangent to the cylinder.
std::vector<std::int32_t> tangent_candidates(const PlaneDistanceIndex& index, ObjectRef cylinder) {
    const CylinderRecord c = saved_cylinder(cylinder);
    return index.within(c.axis.point, c.radius1 - up_length(), c.radius1 + up_length());
}

}  // namespace

std::int32_t find_flange_tangent_planes(std::int32_t n, const ObjectRef* planes, ObjectRef lug_a, ObjectRef lug_b,
                                        ObjectRef hub, std::int32_t* first_a, std::int32_t* first_b,
                                        std::int32_t* second_a, std::int32_t* second_b) {
    return tangent_planes_at(every_position(n), n, planes, lug_a, lug_b, hub, first_a, first_b, second_a, second_b);
}

void attach_tangent_line_ends(std::int32_t n, const ObjectRef* lines, ObjectRef plane, ObjectRef lug, ObjectRef hub) {
    const CylinderRecord e = stored_cylinder(lug);
    const CylinderRecord h = stored_cylinder(hub);
    for (std::int32_t i = 1; i <= n; ++i) {
        if (check_loop_break(kGatherGate) != 0) return;
        const ObjectRef line = lines[i];
        ObjectRef start, end;
        if (find_member(line, plane) <= 0 || get_curve_end_points(line, &start, &end) != 1) continue;
        attach_end(start, plane, lug, e, hub, h);
        attach_end(end, plane, lug, e, hub, h);
    }
}

std::int32_t cylinders_on_opposite_sides(std::int32_t, ObjectRef plane, ObjectRef a, ObjectRef b) {
    const PlaneValue p = stored_plane(plane);
    const double d1 = signed_plane_distance(stored_cylinder(a).axis.point, p.point, p.direction);
    const double d2 = signed_plane_distance(stored_cylinder(b).axis.point, p.point, p.direction);
    return d1 * d2 < 0.0 ? 1 : 0;
}

std::int32_t recognize_flange(CandidateWalk walk) {
    CountedRefs cylinders, planes, lines;
    gather_feature_candidates(false, cylinders, planes, &lines);
    std::int32_t flanges = 0;
    FlangeSearch search(cylinders.count(), cylinders.data(), walk);
    // The planes are indexed when the first triple is found: the search
    // changes nothing before it, and a drawing without one needs no index.
    std::optional<PlaneDistanceIndex> index;
    for (std::int32_t i = 1; i <= cylinders.count(); ++i) {
        std::int32_t la = 0, lb = 0, hc = 0;
        if (search.next(i, &la, &lb, &hc) == 0) break;
        if (walk == CandidateWalk::Indexed && !index) index.emplace(planes.count(), planes.data());
        const ObjectRef a = cylinders[la], b = cylinders[lb], c = cylinders[hc];
        std::int32_t fa = 0, fb = 0, sa = 0, sb = 0;
        const std::vector<std::int32_t> positions =
            index ? tangent_candidates(*index, c) : every_position(planes.count());
        if (tangent_planes_at(positions, planes.count(), planes.data(), a, b, c, &fa, &fb, &sa, &sb) == 1) {
            const ObjectRef tangents[4] = {planes[fa], planes[sa], planes[fb], planes[sb]};
            build_flange(a, b, c, tangents, lines);
            for (const std::int32_t position : {la, lb, hc}) cylinders[position] = ObjectRef{};
            for (const std::int32_t position : {fa, sa, fb, sb}) planes[position] = ObjectRef{};
            for (const ObjectRef cylinder : {a, b, c}) set_feature_mark(cylinder, 1, kFlangeMark);
            ++flanges;
        }
        if (check_loop_break(kGatherGate) != 0) break;
    }
    return flanges;
}

}  // namespace kv
