// The dimension steps of the load: linear values oriented by the side their
// plane lies on, equal sizes tied together, the measured surfaces of linear
// dimensions put in a fixed order, dimensions whose number disagrees with
// the model marked not to be dimensioned, the leg offsets of angular
// dimensions measured after the load, and free planes tied to a parallel
// offset plane nearby.
#include "dimensions/load/dimension_load_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/points/definition_points.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/styles/value_text.h"
#include "dimensions/write/dimension_writer.h"
#include "drawing/marking/change_marking.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/settings/settings.h"
#include "foundation/units/units.h"
#include "model/entity_table.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/arc_objects.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/equal_value_links.h"
#include "model/objects/plane_chains.h"
#include "model/objects/plane_objects.h"
#include "model/objects/value_items.h"
#include "model/services/command_services.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// The ids are not one per loop: the radial pass runs on the linear gates, reset_planes and
// finish_dimension_load share kPlanesGate, and 3117 serves both clone_all_dimensions and
// set_dimensions_not_to_dim.
constexpr SiteId kDirectionsGate = 3121;
constexpr SiteId kCloneGate = 3115;
constexpr SiteId kCloneItemsGate = 3116;
constexpr SiteId kCloneValuesGate = 3117;
constexpr SiteId kLinearOuterGate = 3111;
constexpr SiteId kLinearInnerGate = 3112;
constexpr SiteId kAngularOuterGate = 3113;
constexpr SiteId kAngularInnerGate = 3114;
constexpr SiteId kPlanesGate = 3109;
constexpr SiteId kNotToDimGate = 3102;
constexpr SiteId kNotToDimValuesGate = 3117;
constexpr SiteId kOriginsGate = 3120;
constexpr SiteId kOffsetPlaneGate = 3119;

constexpr std::int32_t kLinearLinkSite = 11;
constexpr std::int32_t kAngularLinkSite = 12;
constexpr std::int32_t kRadialLinkSite = 13;
constexpr std::int32_t kNotToDimSite = 501;
constexpr std::int32_t kLocalOriginMode = 23;

// Put on the radius values of arcs by clone_all_dimensions; a tag of 0 there means not yet tagged.
constexpr std::int32_t kFullCircleTag = 1;
constexpr std::int32_t kArcTag = 8;

// The display class of a value selects the comparison in value_not_to_dim; values of other classes
// are never reported as disagreeing.
constexpr std::int32_t kLengthClass = 102;
constexpr std::int32_t kAngleClass = 103;

bool linear_type(std::int32_t t) { return t == 0 || t == 1 || t == 128 || t == 129; }
bool angular_type(std::int32_t t) { return t == 2 || t == 5 || t == 130 || t == 133; }

bool is_dimension(std::int32_t i) { return entity_kind(i) == EntityKind::DIMENSION; }

ValueRecord current_record(ObjectRef item) {
    ValueRecord v{};
    get_dimension_value(&item, &v);
    return v;
}

// An item that is no DIMENSION gives NULL_DIM, so callers can compare the kind without testing the
// object type first.
ValueKind current_kind(ObjectRef item) {
    if (object_type(item) != ModelType::DIMENSION) return ValueKind::NULL_DIM;
    return current_record(item).dimension_kind;
}

bool linear_kind(ValueKind k) { return k == ValueKind::LINEAR || k == ValueKind::LINEAR_SIZE; }

// up_tol decides whether two sizes are taken as equal and linked; lo_tol decides whether a
// remaining difference is large enough to be marked.
double up_tol() { return geometry_tolerances().up_length; }
double lo_tol() { return geometry_tolerances().lo_length; }

// A link that makes record j's item follow record i's; the write-back mark
// when their numbers differ.
struct LinkOutcome {
    // The default is no link. mark_site 0 means no mark, and link_pass reads follows and mark_site
    // only after the link was made, so a decision may fill them in for a pair it turns down.
    bool link = false;
    bool follows = false;  // flag 0x800
    std::int32_t mark_site = 0;
};

// How a pass finds the records that may link: each record is found by one
// or two sizes, each within its own tolerance, among the records of its
// group; a record of group -1 links with none (its decision says no to every
// pair).
struct PassKeys {
    // With a count of 1 the second size and tolerance are ignored. The tolerances must not be
    // smaller than those the decision uses, or the indexed search would miss pairs that the
    // all-pairs search links.
    std::int32_t count = 1;
    std::array<double, 2> tolerance{};
    std::function<std::array<double, 2>(std::int32_t, ObjectRef)> sizes;
    std::function<std::int32_t(std::int32_t, ObjectRef)> group;
};

// The records of a pass sorted by size: a record leaves the index when the
// pass passes it or links it, so a query finds only later, still free ones.
class PassIndex {
public:
    // The keys are held by reference and must outlive the index.
    explicit PassIndex(const PassKeys& keys) : keys_(keys) {}

    void add(std::int32_t index, ObjectRef item) {
        const std::int32_t group = keys_.group(index, item);
        if (group < 0) return;
        Entry e{group, keys_.sizes(index, item)};
        for (std::int32_t k = 0; k < keys_.count; ++k) {
            // A size that is not finite is left out, since NaN has no place in the order the set
            // depends on. The record can still be found by its other size.
            if (std::isfinite(e.sizes[k])) sorted_[{group, k}].emplace(e.sizes[k], index);
        }
        entries_.emplace(index, e);
    }

    void take_out(std::int32_t index) {
        // The record is erased by the sizes stored when it was added, not by newly computed ones,
        // so its entries are found even if its value has changed since. A record that was never
        // added, or is already out, is ignored.
        const auto found = entries_.find(index);
        if (found == entries_.end()) return;
        for (std::int32_t k = 0; k < keys_.count; ++k)
            sorted_[{found->second.group, k}].erase({found->second.sizes[k], index});
        entries_.erase(found);
    }

    // The records near the sizes of record i, in table order: a superset of
    // those its decision may link (the window is wider than the tolerance,
    // so rounding loses none; a size that is not finite links with none).
    std::vector<std::int32_t> near(std::int32_t index, ObjectRef item) const {
        std::vector<std::int32_t> found;
        const std::int32_t group = keys_.group(index, item);
        if (group < 0) return found;
        const std::array<double, 2> sizes = keys_.sizes(index, item);
        for (std::int32_t k = 0; k < keys_.count; ++k) {
            const double m = sizes[k];
            const auto s = sorted_.find({group, k});
            if (!std::isfinite(m) || s == sorted_.end()) continue;
            // For a tolerance of 0.01 and a size of 100 the window is about 0.02, so sizes from
            // 99.98 to 100.02 are offered and the decision makes the exact test. The relative term
            // covers rounding of large sizes, and the last term keeps the window positive when
            // tolerance and size are both 0.
            const double window = 2.0 * std::max(keys_.tolerance[k], 0.0) + 1e-9 * std::fabs(m) + 1e-300;
            // Record indices start at 1, so the pair with index 0 sorts before every record of
            // that same size and the lower bound skips none.
            for (auto it = s->second.lower_bound({m - window, 0}); it != s->second.end() && it->first <= m + window;
                 ++it)
                found.push_back(it->second);
        }
        // The sets are ordered by size, but the masters must try their partners in table order to
        // link the same pairs as the all-pairs search. A record found by both of its sizes appears
        // twice and is reduced to one.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

private:
    struct Entry {
        std::int32_t group = 0;
        std::array<double, 2> sizes{};
    };
    const PassKeys& keys_;
    // Keyed by group and size number; each set is ordered by size and then by record index.
    std::map<std::pair<std::int32_t, std::int32_t>, std::set<std::pair<double, std::int32_t>>> sorted_;
    std::map<std::int32_t, Entry> entries_;
};

// Record i's item when the pass may use it: a dimension of the pass's types
// whose item is a value item not yet defined.
bool pass_item(std::int32_t i, bool (*types)(std::int32_t), ObjectRef* item) {
    const EntityRecord& r = *entity_record(i);
    if (!is_dimension(i) || !types(r.dimension().dimension_type)) return false;
    *item = r.object;
    // A defined item can be neither master nor follower. The output item may already be set when
    // the result is false, so callers must use it only after true.
    return object_type(*item) == ModelType::DIMENSION && is_object_defined(*item) == 0;
}

// Each record's free item, in table order, is made the master of every later
// free item its decision accepts (the later item follows it). The index
// search tries, in the same order, only the records near in size; the
// all-pairs search tries every later record.
template <class Decide>
std::int32_t link_pass(SiteId outer, SiteId inner, std::int32_t site, bool (*types)(std::int32_t), bool save_first,
                       const PassKeys& keys, LinkSearch search, Decide decide) {
    std::int32_t links = 0;
    // Read once, so records added while the pass runs take no part in it.
    const std::int32_t count = entity_count();
    PassIndex index(keys);
    // In the all-pairs search the index stays empty, and the take_out calls below find nothing to
    // remove.
    if (search == LinkSearch::Indexed) {
        for (std::int32_t j = 1; j <= count; ++j) {
            ObjectRef b{};
            if (pass_item(j, types, &b)) index.add(j, b);
        }
    }
    // Tries record j against record i's item a: Stop when the user breaks,
    // Next once a is no longer free.
    enum class Step { Go, Next, Stop };
    auto try_pair = [&](std::int32_t i, std::int32_t j, ObjectRef a) {
        if (check_loop_break(inner) != 0) return Step::Stop;
        // Tested before every pair, because a link just made may have defined the master as well;
        // the rest of its list is then dropped.
        if (is_object_defined(a) != 0) return Step::Next;
        ObjectRef b{};
        // The candidate is tested again, since the list was gathered before the earlier links of
        // this master were made.
        if (!pass_item(j, types, &b)) return Step::Go;
        const LinkOutcome outcome = decide(i, j, a, b);
        // A link that link_equal_value does not confirm with 1 is not counted, and record j stays
        // in the index for later masters.
        if (!outcome.link || link_equal_value(site, b, b, a) != 1) return Step::Go;
        ++links;
        index.take_out(j);
        if (outcome.follows) set_object_bit11(b, 1);
        if (outcome.mark_site != 0) mark_entity_for_write_back(outcome.mark_site, j);
        return Step::Go;
    };
    // The last record has no later one to link. Followers do not pass a size on: with a tolerance
    // of 0.01 and sizes 10.000, 10.006 and 10.012, record 1 takes record 2, whose item is then
    // defined and no longer acts as master, so record 3 stays free although it is only 0.006 from
    // record 2.
    for (std::int32_t i = 1; i < count; ++i) {
        if (check_loop_break(outer) != 0) return links;
        // Taken out before the query and even when the record is unusable, so near() returns
        // neither the record itself nor an earlier one.
        index.take_out(i);
        ObjectRef a{};
        if (!pass_item(i, types, &a)) continue;
        // The current number is stored as the saved one for each free master, whether or not
        // anything then links to it.
        if (save_first) {
            const ValueRecord v = current_record(a);
            set_saved_dimension_value(&a, &v);
        }
        std::vector<std::int32_t> later;
        if (search == LinkSearch::AllPairs) {
            for (std::int32_t j = i + 1; j <= count; ++j) later.push_back(j);
        } else {
            later = index.near(i, a);
        }
        for (std::int32_t j : later) {
            const Step step = try_pair(i, j, a);
            if (step == Step::Stop) return links;
            if (step == Step::Next) break;
        }
    }
    return links;
}

bool cloneable_linear(std::int32_t t) { return linear_type(t); }
bool cloneable_angular(std::int32_t t) { return angular_type(t); }
bool cloneable_radial(std::int32_t t) { return radial_dimension_type(t); }

// The class of a pair of kinds for the test of a defined length.
std::int32_t pair_class(ValueKind k, ValueKind k2) {
    // The order of the tests matters. LINEAR and LINEAR_SIZE count as one kind and equal linear
    // kinds must give 10, so these tests come before the general k == k2, which leaves class 1 for
    // equal kinds such as two angular values. The first argument is the item and the second its
    // root, so 4 and 6 are not interchangeable.
    const bool l1 = linear_kind(k);
    const bool l2 = linear_kind(k2);
    const bool r1 = k == ValueKind::RADIAL;
    const bool r2 = k2 == ValueKind::RADIAL;
    const bool d1 = k == ValueKind::DIAMETRAL;
    const bool d2 = k2 == ValueKind::DIAMETRAL;
    if (l1 && l2) return 10;
    if (r1 && r2) return 9;
    if (d1 && d2) return 8;
    if (k == k2) return 1;
    if (r1 && d2) return 2;
    if (d1 && r2) return 3;
    if (l1 && r2) return 4;
    if (l1 && d2) return 5;
    if (r1 && l2) return 6;
    if (d1 && l2) return 7;
    return -2;
}

// The smaller of a and b, b on a tie.
double smaller(double a, double b) { return a < b ? a : b; }

// The difference between a defined length and the root of its equal chain.
double defined_difference(std::int32_t cls, double s, double s2) {
    // s belongs to the item and s2 to its root. Where one is linear and the other round, the size
    // may match directly or by a factor of two, and the better fit counts: a linear 20 against a
    // radius of 10 differs by 10 directly but by 0 against 2 * 10, so the result is 0. Radius
    // against diameter, classes 2 and 3, falls to the default and is compared without a factor.
    const double a = std::fabs(s - s2);
    switch (cls) {
        case 4:
        case 5: return smaller(a, std::fabs(s - 2.0 * s2));
        case 6: return smaller(a, std::fabs(s - s2 / 2.0));
        case 7: return smaller(a, std::fabs(s / 2.0 - s2));
        case 10:
            // Two linear sizes may be equal, half or double. When none of these fits within up_tol
            // the result is 0, so a ratio such as 30 to 10 is not reported as a disagreement.
            if (a < up_tol()) return a;
            if (std::fabs(s - s2 / 2.0) < up_tol()) return std::fabs(s - s2 / 2.0);
            if (std::fabs(s - 2.0 * s2) < up_tol()) return std::fabs(s - 2.0 * s2);
            return 0.0;
        default: return a;
    }
}

double acute_degrees(double degrees) {
    // The tangent repeats every 180 degrees and its sign is dropped, which folds any angle into 0
    // to 90. Both 150 and 210 degrees give 30, so an angle and its supplement compare as equal.
    return std::fabs(std::atan(std::fabs(std::tan(degrees * kRadiansPerDegree)))) * kDegreesPerRadian;
}

double signed_distance(Vec3 p, const PlaneValue& plane) {
    return signed_plane_distance(p, plane.point, plane.direction);
}

}  // namespace

int is_cloneable_value(ObjectRef item) {
    // A value item of construction VALUE_FREE is refused. The linear pass and the equal-value
    // search over the records ask for this; the angular and radial passes do not.
    return object_type(item) == ModelType::DIMENSION && object_construction(item) != VALUE_FREE ? 1 : 0;
}

void reset_dimension_directions() {
    std::int32_t cursor = 0;
    ObjectRef p{};
    while (next_object_of_type(ModelType::PLANE, &cursor, &p) == 1) {
        if (check_loop_break(kDirectionsGate) != 0) return;
        const ObjectRef base = follow_plane_chain(CHAIN_PARENT, p);
        ObjectRef item = plane_dimension_value(p);
        // Only a plane with a PLANE parent in its chain and a plain LINEAR value has a side to
        // compare; the rest are passed over.
        if (object_type(base) != ModelType::PLANE || current_kind(item) != ValueKind::LINEAR) continue;
        const PlaneValue bp = eval_plane(base);
        const double d = signed_distance(eval_plane(p).point, bp);
        ValueRecord v = current_record(item);
        // The sign must agree with the side of the parent on which the plane lies. With the plane
        // at -5 and a sign of 1, the sign becomes -1 while the value itself is untouched. A plane
        // lying on its parent, or a sign of 0, is left alone.
        if ((d < 0.0 && v.sign > 0) || (d > 0.0 && v.sign < 0)) {
            v.sign = -v.sign;
            // The current and the saved value are set together, so both carry the new sign.
            set_dimension_value(&item, &v);
            set_saved_dimension_value(&item, &v);
        }
    }
}

std::int32_t link_equal_linear_dimensions(LinkSearch search) {
    PassKeys keys;
    keys.tolerance = {up_tol(), 0.0};
    keys.sizes = [](std::int32_t i, ObjectRef item) {
        // The sizes are compared as scaled by each dimension's own factor, so 50 with factor 1 and
        // 25 with factor 2 both count as 50.
        return std::array<double, 2>{current_record(item).value * dimension_dimlfac(i), 0.0};
    };
    // Group -1 keeps the items the decision would refuse out of the index.
    keys.group = [](std::int32_t, ObjectRef item) { return is_cloneable_value(item) == 1 ? 0 : -1; };
    return link_pass(kLinearOuterGate, kLinearInnerGate, kLinearLinkSite, cloneable_linear, false, keys, search,
                     [](std::int32_t i, std::int32_t j, ObjectRef a, ObjectRef b) {
                         LinkOutcome out;
                         // Needed for the all-pairs search, which does not go through the groups.
                         if (is_cloneable_value(a) != 1 || is_cloneable_value(b) != 1) return out;
                         const double fa = dimension_dimlfac(i);
                         const double fb = dimension_dimlfac(j);
                         const double diff = std::fabs(current_record(a).value * fa - current_record(b).value * fb);
                         out.link = diff <= up_tol();
                         // The item follows its master only when both factors are exactly equal.
                         // The 50 and 25 above are linked, but without the follow flag.
                         out.follows = fa == fb;
                         if (diff > lo_tol()) out.mark_site = 100;
                         return out;
                     });
}

std::int32_t link_equal_angular_dimensions(LinkSearch search) {
    PassKeys keys;
    // The values are compared as they stand, without folding, so 30 and 150 degrees do not link
    // here although value_not_to_dim treats them as equal.
    keys.tolerance = {settings_state().active.angle_tol, 0.0};
    keys.sizes = [](std::int32_t, ObjectRef item) { return std::array<double, 2>{current_record(item).value, 0.0}; };
    keys.group = [](std::int32_t, ObjectRef) { return 0; };
    // This is the one pass that saves each master's current value before linking.
    return link_pass(kAngularOuterGate, kAngularInnerGate, kAngularLinkSite, cloneable_angular, true, keys, search,
                     [](std::int32_t, std::int32_t, ObjectRef a, ObjectRef b) {
                         LinkOutcome out;
                         const double diff = std::fabs(current_record(a).value - current_record(b).value);
                         out.link = diff <= settings_state().active.angle_tol;
                         out.follows = true;
                         if (diff > 1e-6) out.mark_site = 103;
                         return out;
                     });
}

std::int32_t link_equal_radial_dimensions(LinkSearch search) {
    // Found by either size: the secondary value, or the value scaled.
    PassKeys keys;
    // Either size alone can justify a link, so a record has to be reachable by both; an index over
    // one size would lose pairs that agree only in the other.
    keys.count = 2;
    keys.tolerance = {up_tol(), up_tol()};
    keys.sizes = [](std::int32_t i, ObjectRef item) {
        const ValueRecord v = current_record(item);
        return std::array<double, 2>{v.secondary_value, v.value * dimension_dimlfac(i)};
    };
    // The group is the exact type code, so two codes of radial dimensions that differ only by 128
    // do not link with each other.
    keys.group = [](std::int32_t i, ObjectRef) { return entity_record(i)->dimension().dimension_type; };
    return link_pass(
        kLinearOuterGate, kLinearInnerGate, kRadialLinkSite, cloneable_radial, false, keys, search,
        [](std::int32_t i, std::int32_t j, ObjectRef a, ObjectRef b) {
            LinkOutcome out;
            if (entity_record(i)->dimension().dimension_type != entity_record(j)->dimension().dimension_type)
                return out;
            const ValueRecord va = current_record(a);
            const ValueRecord vb = current_record(b);
            const double fa = dimension_dimlfac(i);
            const double fb = dimension_dimlfac(j);
            const double scaled = std::fabs(va.value * fa - vb.value * fb);
            // Agreement of the secondary values is enough by itself, whatever the scaled values
            // say. With secondary values 5 and 5 but values 5 and 5.2 the pair is linked and
            // follows, and the later record is marked with 101 if 0.2 exceeds lo_tol. Only when
            // the secondary values differ are the scaled ones tried, and the follow flag then
            // needs equal factors.
            if (std::fabs(va.secondary_value - vb.secondary_value) <= up_tol()) {
                out.link = true;
                out.follows = true;
                if (scaled > lo_tol()) out.mark_site = 101;
            } else if (scaled <= up_tol()) {
                out.link = true;
                out.follows = fa == fb;
                if (scaled > lo_tol()) out.mark_site = 102;
            }
            return out;
        });
}

std::int32_t clone_all_dimensions() { return clone_all_dimensions_with(LinkSearch::Indexed); }

std::int32_t clone_all_dimensions_with(LinkSearch search) {
    std::int32_t count = 0;
    const SettingSwitches& switches = settings_state().active.switches;
    // The two switches act independently: assoc_flag equates the values among themselves,
    // assoc_dims runs the three link passes over the records. A break inside the first part
    // returns at once, so the link passes are then not reached.
    if (switches.assoc_flag == 1) {
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            if (check_loop_break(kCloneGate) != 0) return count;
            const ObjectRef circle = entity_record(i)->object;
            if (object_type(circle) != ModelType::ARC) continue;
            const ObjectRef radius = cylinder_radius_value(arc_cylinder(circle));
            if (object_type(radius) != ModelType::DIMENSION) continue;
            // A tag already set is kept, and defined radii are not tagged.
            if (get_dimension_value_tag(radius) != 0 || is_object_defined(radius) != 0) continue;
            set_dimension_value_tag(radius, arc_is_full_circle(eval_circle(circle)) == 1 ? kFullCircleTag : kArcTag);
        }
        // The free items by size, made once the tags above are set.
        std::optional<EqualValueIndex> free_items;
        for (std::int32_t i = 1; i <= entity_count(); ++i) {
            if (check_loop_break(kCloneItemsGate) != 0) return count;
            const EntityRecord& r = *entity_record(i);
            // Angular dimensions take no part in this loop; they are linked only by their own pass
            // below.
            if (!is_dimension(i) || is_cloneable_value(r.object) != 1) continue;
            const std::int32_t t = r.dimension().dimension_type;
            if (!linear_type(t) && !radial_dimension_type(t)) continue;
            if (search == LinkSearch::AllPairs) {
                count += equate_equal_values(r.object);
                continue;
            }
            // Made on first use and shared with the loop over the remaining values, so the index
            // is built once at most, and not at all when nothing qualifies or the all-pairs search
            // runs.
            if (!free_items) free_items.emplace();
            count += free_items->equate(r.object);
        }
        std::int32_t cursor = 0;
        ObjectRef item{};
        while (next_object_of_type(ModelType::DIMENSION, &cursor, &item) == 1) {
            if (check_loop_break(kCloneValuesGate) != 0) return count;
            // Values that belong to a record had their turn in the loop above; here come the
            // undefined ones that belong to none.
            if (is_object_defined(item) != 0 || object_entity_index(item) != 0) continue;
            const ValueKind k = current_kind(item);
            if (k != ValueKind::LINEAR && k != ValueKind::DIAMETRAL && k != ValueKind::RADIAL) continue;
            if (search == LinkSearch::AllPairs) {
                count += equate_equal_values(item);
                continue;
            }
            if (!free_items) free_items.emplace();
            count += free_items->equate(item);
        }
    }
    if (switches.assoc_dims == 1)
        count += link_equal_linear_dimensions(search) + link_equal_angular_dimensions(search) +
                 link_equal_radial_dimensions(search);
    return count;
}

void reset_planes() {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (check_loop_break(kPlanesGate) != 0) return;
        EntityRecord& r = *entity_record(i);
        if (!is_dimension(i) || current_kind(r.object) != ValueKind::LINEAR) continue;
        // The plane that the value positions becomes surface_2 and its parent in the chain becomes
        // surface_1, which gives both surfaces a fixed order whatever order they were read in.
        const ObjectRef p = command_services().dimension_counterpart(r.object);
        if (object_type(p) != ModelType::PLANE) continue;
        // Must be worked out before surface_2 is overwritten. Only a change of surface_2 counts as
        // a turn; a surface_1 that alone differs is replaced without resetting the planes.
        const bool turn = r.surface_2.serial != p.serial;
        r.surface_2 = p;
        r.surface_1 = follow_plane_chain(CHAIN_PARENT, p);
        if (!turn) continue;
        reset_dimension_planes(i);
        // The completion mark is cleared only for a dimension whose surfaces were turned.
        entity_record(i)->dimension().completion_mark = 0;
    }
}

int value_not_to_dim(ObjectRef item) {
    // Marked before any of the returns, so that set_dimensions_not_to_dim evaluates an item only
    // once even when several records share it.
    set_object_visited(item, 1);
    const ValueRecord v = current_record(item);
    // Items constructed as equal, combined or proportional are defined too, but they are checked
    // by their own number like free items and not against a root.
    const std::int32_t c = object_construction(item);
    const bool defined =
        is_object_defined(item) != 0 && c != VALUE_EQUAL && c != VALUE_COMBINED && c != VALUE_PROPORTIONAL;
    if (defined) {
        if (v.display_class != kLengthClass) return 0;
        const ValueRecord root = current_record(root_equal_value(item));
        const std::int32_t cls = pair_class(v.dimension_kind, root.dimension_kind);
        // Kinds that cannot be compared, such as a length against an angle, count as a
        // disagreement.
        if (cls == -2) return 1;
        return defined_difference(cls, v.secondary_value, root.secondary_value) > lo_tol() ? 1 : 0;
    }
    if (v.display_class == kAngleClass) {
        // The number is first rounded to the decimals the dimension shows, and both angles are
        // then folded, so a value of 30 agrees with a measured 150.
        const double t = round_to_decimals(v.decimals, v.value, 0);
        return std::fabs(acute_degrees(t) - acute_degrees(v.secondary_value)) > 1e-6 ? 1 : 0;
    }
    if (v.display_class == kLengthClass) {
        const std::int32_t e = object_entity_index(item);
        const double factor = dimension_dimlfac(e);
        // The number and the measured size are scaled by the same factor, so the comparison is
        // made in the units of the drawing's text.
        double value = v.value * factor;
        const double s = v.secondary_value * factor;
        // The number is written as text and read back, which leaves it with just the precision
        // shown. If 10.004 is shown as 10.00, it is compared as 10.00 and is 0.004 off a measured
        // 10.004; whether that is marked depends on lo_tol. An item without a record skips this
        // and is compared at full precision.
        if (entity_record(e) != nullptr) {
            const std::int32_t units = dimension_units_format(e);
            ValueRecord shown = v;
            shown.value = value;
            std::string text;
            value_to_text(units, shown, text, 1.0);
            value = text_to_value(units, shown, text);
        }
        // The secondary value of a diameter is compared as a radius: a shown 20 is halved and
        // agrees with 10.
        if (v.dimension_kind == ValueKind::DIAMETRAL) value /= 2.0;
        return std::fabs(value - s) > lo_tol() ? 1 : 0;
    }
    return 0;
}

void set_dimensions_not_to_dim() {
    // The visited marks must start cleared, because an item still marked from other work would be
    // skipped below.
    set_all_visited(0);
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (check_loop_break(kNotToDimGate) != 0) return;
        const EntityRecord& r = *entity_record(i);
        if ((r.flags & ENTITY_NOT_TO_DIMENSION) != 0) continue;
        ObjectRef item{};
        switch (entity_kind(i)) {
            case EntityKind::DIMENSION: {
                // A dimension without variables, or one that is excluded, leaves the item empty
                // and is dropped by the type test below.
                const DimensionVariables* v = dimension_variables(i);
                if (v != nullptr && v->excluded == 0) item = r.object;
                break;
            }
            case EntityKind::ARC:
            case EntityKind::CIRCLE: item = arc_radius_value(r.object); break;
            case EntityKind::LINE: item = end_dimension_object(r.object); break;
            default: continue;
        }
        // When records share an item, only the first of them in table order is tested and can be
        // marked.
        if (object_type(item) != ModelType::DIMENSION || is_object_visited(item) == 1) continue;
        if (value_not_to_dim(item) == 1) set_entity_not_to_dim(kNotToDimSite, i, 1);
    }
    std::int32_t cursor = 0;
    ObjectRef item{};
    while (next_object_of_type(ModelType::DIMENSION, &cursor, &item) == 1) {
        if (check_loop_break(kNotToDimValuesGate) != 0) return;
        if (is_object_visited(item) == 0) value_not_to_dim(item);
    }
}

void finish_dimension_load() {
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (check_loop_break(kPlanesGate) != 0) return;
        const EntityRecord& r = *entity_record(i);
        // Selected by the kind of the value and not by the record's type code, so an angular
        // record without an angular value keeps its leg offsets.
        if (!is_dimension(i) || current_kind(r.object) != ValueKind::ANGULAR) continue;
        const Vec3 n = eval_plane(r.dimension_plane).direction;
        const Vec3 a1 = eval_plane(r.surface_1).direction;
        const Vec3 a2 = eval_plane(r.surface_2).direction;
        const Vec3 v = get_dimension_point(i, 7);
        // The drawing normal crossed with a leg plane's normal runs along the leg, so the plane
        // through the vertex with that normal stands square to the leg and distances from it are
        // measured along the leg. With normals (0, 0, 1) and (0, 1, 0) the leg lies along x, and
        // points 2 and 5 from the vertex on one side get offsets of size 2 and 5 with the same
        // sign.
        const PlaneValue m1{v, vec_normalize(vec_cross(n, a1))};
        const PlaneValue m2{v, vec_normalize(vec_cross(n, a2))};
        const Vec3 p3 = get_dimension_point(i, 3);
        const Vec3 p4 = get_dimension_point(i, 4);
        const Vec3 p0 = get_dimension_point(i, 0);
        const Vec3 p5 = get_dimension_point(i, 5);
        // The even places belong to the first leg, points 3 and 4, and the odd ones to the second
        // leg, points 0 and 5.
        double* offsets = entity_record(i)->dimension().leg_offsets;
        offsets[0] = signed_distance(p3, m1);
        offsets[2] = signed_distance(p4, m1);
        offsets[1] = signed_distance(p0, m2);
        offsets[3] = signed_distance(p5, m2);
    }
}

ObjectRef find_parallel_offset_plane(Vec3 point, Vec3 direction) {
    (void)point;
    // The first match in object order is returned, not the nearest one. An empty reference means
    // either that no offset plane is parallel within the angle tolerance or that the user broke.
    std::int32_t cursor = 0;
    ObjectRef q{};
    while (next_object_of_type(ModelType::PLANE, &cursor, &q) == 1) {
        if (check_loop_break(kOffsetPlaneGate) != 0) return ObjectRef{};
        if (object_construction(q) != PLANE_OFFSET) continue;
        if (directions_parallel(eval_plane(q).direction, direction, geometry_tolerances().angle_sine) == 1) return q;
    }
    return ObjectRef{};
}

void tie_planes_to_local_origins() {
    std::int32_t cursor = 0;
    ObjectRef p{};
    while (next_object_of_type(ModelType::PLANE, &cursor, &p) == 1) {
        if (check_loop_break(kOriginsGate) != 0) return;
        // Origin planes and planes that already carry a dimension value have their position and
        // are left as they are.
        if (is_origin_plane(p) == 1 || plane_dimension_value(p).serial != 0) continue;
        const PlaneValue pv = eval_plane(p);
        const ObjectRef q = find_parallel_offset_plane(pv.point, pv.direction);
        // A plane cannot be offset from itself, and if the chain of q already leads to p, tying p
        // to q would close a loop in the chain.
        if (q.serial == 0 || q.serial == p.serial || plane_chain_reaches(q, p) == 1) continue;
        // The offset is the plane's present signed distance from q, so the tie describes p where
        // it already lies. With q at x = 100 facing +x and p at x = 98, the new value is -2.
        const double d = signed_distance(pv.point, eval_plane(q));
        const ObjectRef item = create_value_item(current_model(), make_value_record(d, ValueKind::LINEAR));
        define_offset_plane(kLocalOriginMode, p, q, item);
    }
}

}  // namespace kv
