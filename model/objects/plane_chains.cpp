// Plane chains and part origins. Dimensions make planes hang on each other
// through parent 1; walking that chain tells where a plane is measured from.
// Planes that hang on nothing are tied to the part origin during a load, so
// that a value change moves the part relative to its origin. Every walk is
// bounded and polls the user-break gate, so a damaged chain ends the walk.
#include "model/objects/plane_chains.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/geometry/vectors.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/options_timing.h"
#include "model/dependency_levels.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/plane_directions.h"
#include "model/objects/plane_objects.h"
#include "model/objects/point_objects.h"
#include "model/services/plane_chain_services.h"
#include "model/value_records.h"
#include "model/value_tables.h"

namespace kv {

namespace {

constexpr std::int32_t kLongestRootWalk = 100;
constexpr SiteId kRootWalkBreakSite = 7002;
constexpr SiteId kAnchorWalkBreakSite = 7003;
// The constraint option and counter of the nearest-origin choice.
constexpr int kNearestOriginOption = 41;
// define_offset_plane modes: a tie the caller has already checked for
// loops, and one still to be checked.
constexpr std::int32_t kCheckedTie = 3;
constexpr std::int32_t kOriginTie = 2;

struct OriginPlaneSearch {
    bool collect = false;  // gather every parallel angle or carried plane
    bool nearest = false;  // choose the gathered plane nearest the value
    ObjectRef dimensioned;
    std::int32_t late_choices = 0;
};

struct PlaneChainState {
    PartOrigin first;
    PartOrigin second;
    OriginPlaneSearch search;
    // Built while an OriginPlaneWalkScope asks for it.
    PlaneDirectionIndex directions;
    bool walk_scoped = false;
};

PlaneChainState& state() {
    static PlaneChainState s;
    return s;
}

bool same(ObjectRef a, ObjectRef b) { return a.serial != 0 && a.model == b.model && a.serial == b.serial; }

std::uint64_t& origin_edits();

void set_origin(PartOrigin* o, ObjectRef point, ObjectRef p1, ObjectRef p2, ObjectRef p3) {
    ++origin_edits();
    o->point = point;
    const bool planes = object_type(p1) == ModelType::PLANE && object_type(p2) == ModelType::PLANE &&
                        object_type(p3) == ModelType::PLANE;
    o->set = planes ? 1 : 0;
    o->planes[0] = planes ? p1 : ObjectRef{};
    o->planes[1] = planes ? p2 : ObjectRef{};
    o->planes[2] = planes ? p3 : ObjectRef{};
}

bool is_origin_plane_of(const PartOrigin& o, ObjectRef plane) {
    if (o.set == 0) return false;
    for (const ObjectRef& p : o.planes) {
        if (same(p, plane)) return true;
    }
    return false;
}

bool point_lies_on(ObjectRef point, ObjectRef plane) {
    if (object_type(point) != ModelType::POINT) return false;
    const PlaneValue q = stored_plane(plane);
    return std::fabs(signed_plane_distance(stored_point(point), q.point, q.direction)) <=
           geometry_tolerances().up_length;
}

bool parallel(const PlaneValue& p, ObjectRef plane) {
    return directions_parallel(p.direction, stored_plane(plane).direction, geometry_tolerances().angle_sine) == 1;
}

ObjectRef parallel_origin_plane(const PartOrigin& o, const PlaneValue& p) {
    for (const ObjectRef& q : o.planes) {
        if (parallel(p, q)) return q;
    }
    return ObjectRef{};
}

// A new distance item in the model.
ObjectRef new_distance_item(std::int32_t model, double d) {
    ObjectRef ref = register_new_object(model, ModelType::DIMENSION);
    const ValueRecord r = make_value_record(d, ValueKind::LINEAR);
    add_dimension_value(&ref, &r);
    return ref;
}

bool has_member(ObjectRef object, ObjectRef member) { return find_member(object, member) > 0; }

// Among several candidates, drop those that end on the point the plane
// being dimensioned shares with its neighbour: measuring from them would
// tie the plane to itself through that point.
void filter_candidates(std::vector<ObjectRef>* candidates) {
    ObjectRef x, y;
    std::int32_t cursor = 0;
    if (next_dependent(state().search.dimensioned, ModelType::POINT, &x, &cursor) == 0) return;
    cursor = 0;
    if (next_dependent(x, ModelType::PLANE, &y, &cursor) == 0) return;
    std::erase_if(*candidates, [&](ObjectRef c) {
        const ObjectRef end = get_member(3, c);
        return object_type(end) == ModelType::POINT && has_member(end, y);
    });
}

ObjectRef choose_candidate(const std::vector<ObjectRef>& candidates, const PlaneValue& p) {
    OriginPlaneSearch& search = state().search;
    if (!search.nearest) return candidates.front();
    std::size_t best = 0;
    double best_distance = 0.0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (best != 0) ++search.late_choices;
        const PlaneValue q = stored_plane(candidates[i]);
        const double d = std::fabs(signed_plane_distance(p.point, q.point, q.direction));
        if (i == 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return candidates[best];
}

// What one scan of the planes found: the answer, the gathered candidates,
// and every plane that decided them (each candidate, each plane that set the
// answer). A plane outside that list could change its construction away
// from the three the scan looks at without changing what the scan gives.
struct OriginScan {
    ObjectRef found;
    std::vector<ObjectRef> candidates;
    std::vector<ObjectRef> deciding;
};

// The classes of planes the origin scan tells apart: turned or carried
// planes, undefined planes that are origin planes, other undefined planes;
// planes of any other construction the scan passes by.
enum OriginScanClass : int { kTurnedOrCarried = 0, kUndefinedOrigin = 1, kUndefinedOther = 2 };

int origin_scan_class(ObjectRef plane) {
    const std::int32_t code = object_construction(plane);
    if (code == PLANE_TURNED || code == PLANE_CARRIED) return kTurnedOrCarried;
    if (code != CONSTRUCTION_UNDEFINED) return -1;
    return is_origin_plane(plane) == 1 ? kUndefinedOrigin : kUndefinedOther;
}

// Moves whenever what makes a plane an origin plane may have changed: the
// part origins, or a model's reference planes.
std::uint64_t& origin_edits() {
    static std::uint64_t edits = 0;
    return edits;
}

std::uint64_t origin_classes_version() {
    std::uint64_t h = origin_edits() * 0x9E3779B97F4A7C15ull;
    const auto& models = model_table_state().table;
    if (!models.exists()) return h;
    for (std::int32_t slot = 1; slot <= models.capacity(); ++slot) {
        const ModelRecord& m = models[slot];
        if (m.model <= 0) continue;
        for (const std::int32_t v : {m.model, m.ref_plane_x, m.ref_plane_y, m.ref_plane_z})
            h = (h ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))) * 0x100000001B3ull;
    }
    return h;
}

// The planes a scan for planes parallel to p visits, in registry order: all
// of them, or, when the index is built, those of them that can decide the
// scan: every turned or carried plane and every undefined origin plane that
// may be parallel, and the first undefined plane that is parallel. Every
// plane left out is one the scan passes by without a change.
template <typename Visit>
void visit_planes_for(const PlaneValue& p, Visit&& visit) {
    PlaneDirectionIndex& index = state().directions;
    const double tol = geometry_tolerances().angle_sine;
    if (index.built()) {
        ObjectRef first_undefined;
        const unsigned undefined = (1U << kUndefinedOrigin) | (1U << kUndefinedOther);
        const bool answered = index.visit_parallel(p.direction, tol, undefined, [&](ObjectRef plane) {
            if (!parallel(p, plane)) return true;
            first_undefined = plane;
            return false;
        });
        if (answered) {
            bool undefined_due = first_undefined.serial != 0;
            bool go_on = true;
            const unsigned deciding = (1U << kTurnedOrCarried) | (1U << kUndefinedOrigin);
            index.visit_parallel(p.direction, tol, deciding, [&](ObjectRef plane) {
                if (undefined_due && first_undefined.registry_hint <= plane.registry_hint) {
                    undefined_due = false;
                    go_on = visit(first_undefined);
                    if (!go_on) return false;
                    if (first_undefined.registry_hint == plane.registry_hint) return true;
                }
                go_on = visit(plane);
                return go_on;
            });
            if (go_on && undefined_due) visit(first_undefined);
            return;
        }
    }
    std::int32_t cursor = 0;
    ObjectRef plane;
    while (next_object_of_type(ModelType::PLANE, &cursor, &plane) == 1)
        if (!visit(plane)) return;
}

OriginScan scan_for_origin_plane(const PlaneValue& p) {
    const bool collect = state().search.collect;
    OriginScan scan;
    bool undefined_seen = false;
    // False when the scan is over.
    visit_planes_for(p, [&](ObjectRef plane) {
        const std::int32_t code = object_construction(plane);
        if (code == PLANE_TURNED || code == PLANE_CARRIED) {
            if (!parallel(p, plane)) return true;
            scan.found = plane;
            scan.deciding.push_back(plane);
            if (!collect) return false;
            scan.candidates.push_back(plane);
        } else if (code == CONSTRUCTION_UNDEFINED) {
            if (!parallel(p, plane)) return true;
            if (!undefined_seen) {
                scan.found = plane;
                scan.deciding.push_back(plane);
            }
            undefined_seen = true;
            if (is_origin_plane(plane) == 1) {
                scan.found = plane;
                scan.deciding.push_back(plane);
                if (!collect) return false;
            }
        }
        return true;
    });
    return scan;
}

// Scans remembered by their exact direction while the redimensioning walks
// the planes. That walk changes nothing a scan reads but the construction
// of the plane it ties (to an offset from its origin plane), so a
// remembered scan stays the scan's answer until a plane that decided it
// changes; the walk then forgets it. Without this a part whose planes hang
// on no origin plane scans every plane for every plane.
class OriginScanMemo {
public:
    using Key = std::array<double, 3>;

    void start() {
        active_ = true;
        scans_.clear();
    }
    void stop() {
        active_ = false;
        scans_.clear();
    }

    const OriginScan* find(Vec3 direction) const {
        if (!active_ || !finite(direction)) return nullptr;
        const auto it = scans_.find(key_of(direction));
        return it == scans_.end() ? nullptr : &it->second;
    }
    void keep(Vec3 direction, const OriginScan& scan) {
        if (active_ && finite(direction)) scans_[key_of(direction)] = scan;
    }
    // A plane's construction changed from `before` to `after`.
    void construction_changed(ObjectRef plane, std::int32_t before, std::int32_t after) {
        if (before == after) return;
        if (looked_at(after)) {
            scans_.clear();
            return;
        }
        if (!looked_at(before)) return;
        std::erase_if(scans_, [&](const auto& entry) {
            const std::vector<ObjectRef>& deciding = entry.second.deciding;
            return std::any_of(deciding.begin(), deciding.end(), [&](ObjectRef d) { return same(d, plane); });
        });
    }

private:
    static bool looked_at(std::int32_t code) {
        return code == PLANE_TURNED || code == PLANE_CARRIED || code == CONSTRUCTION_UNDEFINED;
    }
    static bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
    static Key key_of(Vec3 v) { return Key{v.x, v.y, v.z}; }

    bool active_ = false;
    std::map<Key, OriginScan> scans_;
};

OriginScanMemo& origin_scan_memo() {
    static OriginScanMemo memo;
    return memo;
}

OriginScan scan_or_remembered(const PlaneValue& p) {
    OriginScanMemo& memo = origin_scan_memo();
    if (!state().search.collect) return scan_for_origin_plane(p);
    if (const OriginScan* kept = memo.find(p.direction)) return *kept;
    OriginScan scan = scan_for_origin_plane(p);
    memo.keep(p.direction, scan);
    return scan;
}

}  // namespace

void set_part_origins(ObjectRef point, ObjectRef plane1, ObjectRef plane2, ObjectRef plane3) {
    set_origin(&state().first, point, plane1, plane2, plane3);
    set_origin(&state().second, point, plane1, plane2, plane3);
}

void set_second_origin(ObjectRef point, ObjectRef plane1, ObjectRef plane2, ObjectRef plane3) {
    set_origin(&state().second, point, plane1, plane2, plane3);
}

void clear_part_origins() {
    ++origin_edits();
    PlaneChainState& s = state();
    s.first = PartOrigin{};
    s.second = PartOrigin{};
    s.search = OriginPlaneSearch{};
}

const PartOrigin& first_origin() { return state().first; }
const PartOrigin& second_origin() { return state().second; }

void show_part_origins() {
    for (const PartOrigin* origin : {&state().first, &state().second}) {
        if (object_type(origin->point) == ModelType::POINT) trace_vec(stored_point(origin->point));
        for (const ObjectRef& plane : origin->planes) {
            if (object_type(plane) == ModelType::PLANE) trace_axis(stored_plane(plane));
        }
    }
}

int is_reference_plane(ObjectRef plane) { return is_model_reference_plane(plane); }

int is_origin_plane(ObjectRef plane) {
    if (object_type(plane) != ModelType::PLANE) return 0;
    const PartOrigin& a = state().first;
    const PartOrigin& b = state().second;
    if (is_origin_plane_of(a, plane) || is_origin_plane_of(b, plane) || is_reference_plane(plane) == 1) return 1;
    if (point_lies_on(a.point, plane)) return 1;
    if (!same(b.point, a.point) && point_lies_on(b.point, plane)) return 1;
    return 0;
}

ObjectRef plane_dimension_value(ObjectRef plane) {
    const std::int32_t code = object_construction(plane);
    if (object_type(plane) != ModelType::PLANE || (code != PLANE_OFFSET && code != PLANE_TURNED)) return ObjectRef{};
    return get_member(2, plane);
}

int is_angle_plane(ObjectRef plane) {
    return object_type(plane) == ModelType::PLANE && object_construction(plane) == PLANE_TURNED ? 1 : 0;
}

int plane_parallel_to_origin_axes(ObjectRef plane) {
    if (object_type(plane) != ModelType::PLANE) return 0;
    const Vec3 n = stored_plane(plane).direction;
    const UcsFrame& frame = ucs_frame();
    const double sine = geometry_tolerances().angle_sine;
    for (const PlaneValue* p : {&frame.yz_plane, &frame.xz_plane, &frame.xy_plane}) {
        if (directions_parallel(n, p->direction, sine) == 1) return 1;
    }
    return 0;
}

ObjectRef make_ucs_frame_objects() {
    const UcsFrame& frame = ucs_frame();
    const ObjectRef existing = find_plane_through_line_marking(frame.xy_plane);
    if (object_type(existing) == ModelType::PLANE) return existing;
    const ObjectRef yz = add_origin_plane_dimension(0, frame.yz_plane);
    const ObjectRef xz = add_origin_plane_dimension(0, frame.xz_plane);
    const ObjectRef xy = add_origin_plane_dimension(0, frame.xy_plane);
    std::int32_t found = 0;
    const Vec3 corner = three_plane_intersection(frame.yz_plane, frame.xz_plane, frame.xy_plane, &found);
    // Planes that do not meet in one point give a direction, not a corner:
    // no point is made there and the second origin stays as it was.
    if (found == 0) return xy;
    ObjectRef point = find_point_near_marking(corner);
    if (object_type(point) != ModelType::POINT) point = create_point(current_model(), corner);
    set_second_origin(point, yz, xz, xy);
    return xy;
}

ObjectRef follow_plane_chain(std::int32_t mode, ObjectRef plane) {
    if (object_type(plane) != ModelType::PLANE) return plane;
    switch (mode) {
        case CHAIN_PARENT: return get_member(1, plane);
        case CHAIN_ROOT: {
            ObjectRef previous = plane;
            ObjectRef current = plane;
            for (std::int32_t step = 1;; ++step) {
                if (poll_model_break(kRootWalkBreakSite) != 0) return current;
                if (step > kLongestRootWalk) return current;
                if (current.serial == 0) return ObjectRef{};
                if (is_origin_plane_of(state().first, current) || is_origin_plane_of(state().second, current)) {
                    return current;
                }
                if (is_reference_plane(current) == 1) return previous;
                previous = current;
                current = get_member(1, current);
                if (same(current, plane)) return current;
            }
        }
        case CHAIN_ANCHOR: {
            const ObjectRef root = follow_plane_chain(CHAIN_ROOT, plane);
            ObjectRef current = plane;
            for (;;) {
                if (poll_model_break(kAnchorWalkBreakSite) != 0) return current;
                const std::int32_t code = object_construction(current);
                if (same(current, root) || code == PLANE_TURNED || code == PLANE_CARRIED) return current;
                const ObjectRef parent = get_member(1, current);
                if (parent.serial == 0) return current;
                current = parent;
            }
        }
        default: return plane;
    }
}

ObjectRef find_origin_plane(const PlaneValue& p) {
    // An origin none of whose planes is parallel hands the search on: to the
    // second origin, then to the scan of every plane.
    for (const PartOrigin* origin : {&state().first, &state().second}) {
        if (origin->set != 1) continue;
        const ObjectRef found = parallel_origin_plane(*origin, p);
        if (found.serial != 0) return found;
    }
    OriginScan scan = scan_or_remembered(p);
    ObjectRef found = scan.found;
    std::vector<ObjectRef>& candidates = scan.candidates;
    if (candidates.size() > 1) filter_candidates(&candidates);
    if (!candidates.empty()) found = choose_candidate(candidates, p);
    return found;
}

ObjectRef dimension_plane_from_plane(ObjectRef a, ObjectRef b) {
    if (object_construction(a) == PLANE_TWO_POINTS) return ObjectRef{};
    if (on_offset_chain(a, b) == 1 || on_offset_chain(b, a) == 1) return ObjectRef{};
    if (is_angle_plane(b) == 1 && is_angle_plane(a) == 1) return ObjectRef{};
    const PlaneValue base = stored_plane(b);
    const double d = signed_plane_distance(stored_plane(a).point, base.point, base.direction);
    const ObjectRef item = new_distance_item(current_model(), d);
    define_offset_plane(kCheckedTie, a, b, item);
    return item;
}

ObjectRef add_origin_plane_dimension(std::int32_t model, PlaneValue p) {
    const bool reuse = model == 0;
    if (reuse) model = current_model();
    Vec3 normal;
    if (find_plane_parallel(p.direction, &normal) == 1) p.direction = normal;
    if (reuse) {
        const ObjectRef existing = find_plane_through_line(p, geometry_tolerances().up_length);
        if (existing.serial > 0) return existing;
    }
    ObjectRef item;
    const ObjectRef origin = find_origin_plane(p);
    if (origin.serial > 0) {
        const PlaneValue o = stored_plane(origin);
        p.direction = o.direction;
        item = new_distance_item(model, signed_plane_distance(p.point, o.point, o.direction));
    }
    const ObjectRef plane = create_plane(model, p);
    if (item.serial > 0) define_offset_plane(kOriginTie, plane, find_origin_plane(p), item);
    return plane;
}

ObjectRef plane_object_for(PlaneValue* p) {
    Vec3 normal;
    if (find_plane_parallel(p->direction, &normal) == 1) p->direction = normal;
    const ObjectRef existing = find_plane_through_line_marking(*p);
    if (existing.serial > 0) {
        *p = stored_plane(existing);
        return existing;
    }
    return create_plane(current_model(), *p);
}

OriginPlaneWalkScope::OriginPlaneWalkScope(PlaneWalk walk) {
    if (state().walk_scoped) return;
    owner_ = true;
    state().walk_scoped = true;
    if (walk == PlaneWalk::Indexed)
        state().directions.build(geometry_tolerances().angle_sine, origin_scan_class, origin_classes_version);
}

OriginPlaneWalkScope::~OriginPlaneWalkScope() {
    if (!owner_) return;
    state().walk_scoped = false;
    state().directions.clear();
}

PlaneWalk& origin_plane_walk() {
    static PlaneWalk walk = PlaneWalk::Indexed;
    return walk;
}

void redimension_to_part_origin() { redimension_to_part_origin_by(origin_plane_walk()); }

void redimension_to_part_origin_by(PlaneWalk walk) {
    // The walk ties planes by new distance items and moves none.
    const OriginPlaneWalkScope scope(walk);
    OriginPlaneSearch& search = state().search;
    search.late_choices = 0;
    if (state().first.set == 1) {
        OriginScanMemo& memo = origin_scan_memo();
        memo.start();
        std::int32_t cursor = 0;
        ObjectRef plane;
        while (next_object_of_type(ModelType::PLANE, &cursor, &plane) == 1) {
            if (plane.model == current_model() && is_reference_plane(plane) == 1) continue;
            if (follow_plane_chain(CHAIN_PARENT, plane).serial != 0) continue;
            search.dimensioned = plane;
            search.nearest = option_enabled(kNearestOriginOption) != 0;
            search.collect = true;
            const ObjectRef origin = find_origin_plane(stored_plane(plane));
            search.collect = false;
            if (origin.serial >= 1 && !same(origin, plane)) {
                const std::int32_t before = object_construction(plane);
                dimension_plane_from_plane(plane, origin);
                memo.construction_changed(plane, before, object_construction(plane));
            }
        }
        memo.stop();
    }
    add_to_counter(kNearestOriginOption, search.late_choices);
}

void install_plane_chains() {
    PlaneChainServices& s = plane_chain_services();
    s.clear_part_origins = clear_part_origins;
    s.is_origin_plane = is_origin_plane;
    s.plane_dimension_value = plane_dimension_value;
}

}  // namespace kv
