// Dependency walks and evaluation levels. The level walk cuts a chain where it
// meets an object already on its path and counts that as a cycle; the
// remembered walk below reproduces it exactly while measuring every object
// outside cycles only once.
#include "model/dependency_levels.h"

#include <algorithm>
#include <span>
#include <vector>

#include "foundation/core/run_flags.h"
#include "model/foundation_links.h"
#include "model/object_registry.h"
#include "model/object_types.h"

namespace kv {

LevelState& level_state() {
    static LevelState state;
    return state;
}

void reset_level_statistics() {
    level_state().maximum_level = 0;
    level_state().cycle_count = 0;
}

void reset_dependency_levels() { level_state() = LevelState{}; }

void reset_level_walks() {
    LevelState& s = level_state();
    s.levels_computed = 0;
    s.root = ObjectRef{};
    s.root_cycle = 0;
    s.walk_depth = 0;
    s.deepest = 0;
    s.cycle_stop = 0;
}

int poll_model_break(SiteId site) { return model_check_loop_break(site); }

namespace {

// -------- depends_on --------

int depends_on_step(ObjectRef node, ObjectRef target) {
    LevelState& s = level_state();
    ++s.dependency_nesting;
    struct Leave {
        ~Leave() { --level_state().dependency_nesting; }
    } leave;
    if (poll_model_break(7206) != 0 || node.serial == 0) return 0;
    if (is_model_reference_plane(node)) return 0;
    if (is_object_visited(node)) return 0;
    if (s.dependency_nesting > 25) return 1;
    const std::int32_t n = member_count(node);
    set_object_visited(node, 1);
    if (n < 1) return 0;
    int found = 0;
    if (poll_model_break(7204) == 0) {
        for (std::int32_t i = 1; i <= n && !found; ++i) {
            if (get_member_ref(i, node).serial == target.serial) found = 1;
            if (poll_model_break(7204) != 0) break;
        }
    }
    if (found) return 1;
    if (poll_model_break(7205) != 0) return 0;
    for (std::int32_t i = 1; i <= n && !found; ++i) {
        const ObjectRef m = get_member_ref(i, node);
        if (m.serial != node.serial) found = depends_on_step(m, target);
        set_object_visited(m, 1);
        if (poll_model_break(7205) != 0) break;
    }
    return found;
}

// -------- level walks --------

std::int32_t counted_members(ObjectRef node, std::int32_t n) {
    return (n > 3 && object_type(node) == ModelType::POINT) ? 3 : n;
}

// Height of an object outside every cycle, as the plain walk sees it: the
// deepest a walk entering it reaches below its caller (1 for an object
// without members), or 0 when the walk reaches no end at all (only absent
// members).
struct Memo {
    std::vector<std::int32_t> height;  // by slot; valid where clean[slot]
    std::vector<char> clean;           // the object reaches no cycle
    bool active = false;
};

Memo& memo() {
    static Memo m;
    return m;
}

// The objects a cycle search has walked through to the end without meeting
// a cycle, by slot, stamped with the search that walked them. A cycle
// reachable from an object is met on the first walk through it, so a walk
// that comes back to one walked clean meets none there either: the plain
// walk of every path would only take time exponential in the depth of a
// model whose objects share members.
struct CycleMemo {
    std::vector<std::uint32_t> clean;
    std::uint32_t search = 0;
    bool active = false;
};

CycleMemo& cycle_memo() {
    static CycleMemo m;
    return m;
}

bool walked_clean(std::int32_t slot) {
    const CycleMemo& c = cycle_memo();
    return c.active && slot >= 0 && static_cast<std::size_t>(slot) < c.clean.size() &&
           c.clean[static_cast<std::size_t>(slot)] == c.search;
}

void mark_walked_clean(std::int32_t slot) {
    CycleMemo& c = cycle_memo();
    if (!c.active || slot < 0) return;
    if (static_cast<std::size_t>(slot) >= c.clean.size()) c.clean.resize(static_cast<std::size_t>(slot) + 1, 0);
    c.clean[static_cast<std::size_t>(slot)] = c.search;
}

void walk_object_depth(ObjectRef node);

// true when every member was walked without a break or a cycle.
bool walk_members(ObjectRef node, std::int32_t n) {
    LevelState& s = level_state();
    if (poll_model_break(1113) != 0) return false;
    for (std::int32_t i = 1; i <= n && s.cycle_stop == 0; ++i) {
        const ObjectRef m = get_member_ref(i, node);
        if (m.serial != node.serial) walk_object_depth(m);
        if (poll_model_break(1113) != 0) return false;
    }
    return s.cycle_stop == 0;
}

void walk_object_depth(ObjectRef node) {
    LevelState& s = level_state();
    ++s.walk_depth;
    if (s.cycle_stop == 1) {
        --s.walk_depth;
        return;
    }
    const std::int32_t slot = find_object_slot(node);
    Memo& mm = memo();
    if (mm.active && slot >= 0 && mm.clean[static_cast<std::size_t>(slot)]) {
        // Nothing below a clean object is on the current path, so the walk
        // would meet no busy object there and only raise the deepest mark.
        const std::int32_t h = mm.height[static_cast<std::size_t>(slot)];
        if (h > 0) s.deepest = std::max(s.deepest, s.walk_depth - 1 + h);
        --s.walk_depth;
        return;
    }
    if (walked_clean(slot)) {
        --s.walk_depth;
        return;
    }
    if (is_object_busy(node)) {
        ++s.cycle_count;
        s.cycle_stop = 1;
        s.deepest = std::max(s.deepest, s.walk_depth);
        set_object_busy(node, 0);
        if (node.serial == s.root.serial) {
            s.root_cycle = 1;
            if (kverror_level() == 10) list_object(s.root);
        }
    } else {
        const std::int32_t n = member_count(node);
        if (n == 0) {
            s.deepest = std::max(s.deepest, s.walk_depth);
        } else {
            set_object_busy(node, 1);
            if (walk_members(node, counted_members(node, n))) mark_walked_clean(slot);
            set_object_busy(node, 0);
        }
    }
    --s.walk_depth;
}

void measure_object_depth(ObjectRef object) {
    LevelState& s = level_state();
    const std::int32_t slot = find_object_slot(object);
    if (slot < 0) return;
    const std::int32_t n = counted_members(object, member_count(object));
    set_object_busy(object, 1);
    std::int32_t best = 0;
    if (poll_model_break(1112) == 0) {
        for (std::int32_t i = 1; i <= n; ++i) {
            s.deepest = 0;
            s.walk_depth = 0;
            s.cycle_stop = 0;
            const ObjectRef m = get_member_ref(i, object);
            if (m.serial != object.serial) walk_object_depth(m);
            if (s.cycle_stop == 1) {
                s.cycle_stop = 0;
                set_object_busy(object, 1);
            }
            best = std::max(best, s.deepest);
            if (poll_model_break(1112) != 0) break;
        }
    }
    set_object_busy(object, 0);
    if (RegistryEntry* e = registry_entry(slot)) e->level = best;
    s.maximum_level = std::max(s.maximum_level, best);
}

// The slots each object's walk steps into, in member order, all in one
// array: the successors of slot s are targets[first[s]..first[s + 1]).
struct Successors {
    std::vector<std::size_t> first;
    std::vector<std::int32_t> targets;

    std::span<const std::int32_t> of(std::size_t slot) const {
        return std::span<const std::int32_t>(targets).subspan(first[slot], first[slot + 1] - first[slot]);
    }
};

// The successors of every object, and each object's member count (-1 for a
// slot without an object).
void gather_successors(std::int32_t cap, Successors& next, std::vector<std::int32_t>& member_total) {
    const auto size = static_cast<std::size_t>(cap) + 1;
    next.first.assign(size + 1, 0);
    next.targets.clear();
    member_total.assign(size, -1);
    for (std::int32_t s = 1; s <= cap; ++s) {
        const auto at = static_cast<std::size_t>(s);
        next.first[at] = next.targets.size();
        const ObjectRef node = object_ref_at_slot(s);
        if (node.serial <= 0) continue;
        const std::int32_t total = member_count(node);
        member_total[at] = total;
        const std::int32_t n = counted_members(node, total);
        for (std::int32_t i = 1; i <= n; ++i) {
            const ObjectRef m = get_member_ref(i, node);
            if (m.serial == node.serial) continue;
            const std::int32_t ms = find_object_slot(m);
            if (ms >= 0) next.targets.push_back(ms);
        }
    }
    next.first[size] = next.targets.size();
}

// Marks the objects that reach no cycle and measures their heights, with an
// iterative strongly-connected-component pass (components come out after
// everything they reach, so heights are ready when needed).
void prepare_memo() {
    const std::int32_t cap = registry_capacity();
    const auto size = static_cast<std::size_t>(cap) + 1;
    Memo& mm = memo();
    mm.height.assign(size, 0);
    mm.clean.assign(size, 0);
    Successors next;
    std::vector<std::int32_t> member_total;
    gather_successors(cap, next, member_total);
    std::vector<std::int32_t> index(size, -1), low(size, 0);
    std::vector<char> on_stack(size, 0);
    std::vector<std::int32_t> stack;
    std::int32_t counter = 0;
    struct Frame {
        std::int32_t slot;
        std::size_t child;
    };
    std::vector<Frame> frames;
    for (std::int32_t start = 1; start <= cap; ++start) {
        if (member_total[static_cast<std::size_t>(start)] < 0 || index[static_cast<std::size_t>(start)] >= 0) {
            continue;
        }
        frames.assign(1, Frame{start, 0});
        index[static_cast<std::size_t>(start)] = low[static_cast<std::size_t>(start)] = counter++;
        stack.push_back(start);
        on_stack[static_cast<std::size_t>(start)] = 1;
        while (!frames.empty()) {
            Frame& f = frames.back();
            const auto v = static_cast<std::size_t>(f.slot);
            const std::span<const std::int32_t> steps = next.of(v);
            if (f.child < steps.size()) {
                const auto w = static_cast<std::size_t>(steps[f.child++]);
                if (index[w] < 0) {
                    index[w] = low[w] = counter++;
                    stack.push_back(static_cast<std::int32_t>(w));
                    on_stack[w] = 1;
                    frames.push_back({static_cast<std::int32_t>(w), 0});
                } else if (on_stack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            if (low[v] == index[v]) {
                // Pops the component; only a component of one object can
                // be clean.
                std::size_t component_size = 0;
                std::int32_t w = 0;
                do {
                    w = stack.back();
                    stack.pop_back();
                    on_stack[static_cast<std::size_t>(w)] = 0;
                    ++component_size;
                } while (w != f.slot);
                if (component_size == 1) {
                    // A single object is clean when everything it steps into is.
                    bool clean = true;
                    std::int32_t height = 0;
                    for (std::int32_t w2 : steps) {
                        const auto u = static_cast<std::size_t>(w2);
                        if (!mm.clean[u]) {
                            clean = false;
                            break;
                        }
                        if (mm.height[u] > 0) height = std::max(height, mm.height[u] + 1);
                    }
                    if (member_total[v] == 0) height = 1;
                    mm.clean[v] = clean ? 1 : 0;
                    mm.height[v] = height;
                }
            }
            const std::int32_t done = f.slot;
            frames.pop_back();
            if (!frames.empty()) {
                const auto parent = static_cast<std::size_t>(frames.back().slot);
                low[parent] = std::min(low[parent], low[static_cast<std::size_t>(done)]);
            }
        }
    }
    mm.active = true;
}

void run_level_computation(bool remembered) {
    LevelState& s = level_state();
    if (s.levels_computed != 0) return;
    s.cycle_count = 0;
    s.levels_computed = 1;
    s.maximum_level = 1;
    const std::int32_t cap = registry_capacity();
    for (std::int32_t slot = 0; slot <= cap; ++slot) {
        RegistryEntry* e = registry_entry(slot);
        if (e != nullptr && e->name.model >= 1 && e->name.construction == CONSTRUCTION_UNDEFINED) {
            e->level = 1;
        }
    }
    if (poll_model_break(1111) != 0) return;
    if (remembered) prepare_memo();
    for (std::int32_t slot = 0; slot <= cap; ++slot) {
        const RegistryEntry* e = registry_entry(slot);
        if (e == nullptr || e->name.construction == CONSTRUCTION_UNDEFINED) continue;
        s.root = object_ref_at_slot(slot);
        s.root_cycle = 0;
        measure_object_depth(s.root);
        if (poll_model_break(1111) != 0) break;
    }
    memo().active = false;
}

}  // namespace

int depends_on(ObjectRef object, ObjectRef target) {
    set_all_visited(0);
    return depends_on_step(object, target);
}

void compute_object_levels() { run_level_computation(true); }
void compute_object_levels_literal() { run_level_computation(false); }

int next_object_of_level(std::int32_t level, std::int32_t* cursor, ObjectRef* out) {
    const std::int32_t cap = registry_capacity();
    if (registry_entry(1) == nullptr) return 0;
    if (*cursor < 0) *cursor = 0;
    for (std::int32_t s = *cursor + 1; s <= cap; ++s) {
        const RegistryEntry* e = registry_entry(s);
        if (e->name.model >= 1 && e->level == level) {
            *out = ObjectRef{e->name.model, e->name.serial, 0, s, e->name.store_slot};
            *cursor = s;
            return 1;
        }
    }
    *cursor = cap + 1;
    return 0;
}

namespace {

int search_cycle(ObjectRef object, bool remembered) {
    LevelState& s = level_state();
    s.root_cycle = 0;
    s.walk_depth = 0;
    s.deepest = 0;
    s.cycle_stop = 0;
    set_all_busy(0);
    CycleMemo& memo = cycle_memo();
    memo.active = remembered;
    if (++memo.search == 0) {
        // The stamps wrapped: no old stamp may pass for this search's.
        std::fill(memo.clean.begin(), memo.clean.end(), 0);
        memo.search = 1;
    }
    walk_object_depth(object);
    memo.active = false;
    const int result = (s.cycle_stop != 0 || s.root_cycle != 0) ? 1 : 0;
    s.root_cycle = 0;
    s.walk_depth = 0;
    s.deepest = 0;
    s.cycle_stop = 0;
    return result;
}

}  // namespace

int is_on_cycle(ObjectRef object) { return search_cycle(object, true); }
int is_on_cycle_literal(ObjectRef object) { return search_cycle(object, false); }

void recursion_counter(std::int32_t mode, std::int32_t /*type*/) {
    LevelState& s = level_state();
    switch (mode) {
        case 1:
            ++s.recursion_depth;
            s.recursion_maximum = std::max(s.recursion_maximum, s.recursion_depth);
            break;
        case -1: --s.recursion_depth; break;
        case 0:
            s.recursion_depth = 0;
            s.recursion_maximum = 0;
            break;
        default: break;
    }
}

}  // namespace kv
