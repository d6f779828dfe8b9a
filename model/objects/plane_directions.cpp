#include "model/objects/plane_directions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"

namespace kv {

namespace {

// Normals may drift by rounding when a plane is evaluated again; cells are
// this much wider than the tolerance so such a plane stays in reach.
constexpr double kDrift = 1e-6;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The unit normal, or nothing for a normal of no length.
std::optional<Vec3> unit_of(Vec3 d) {
    const Vec3 u = vec_normalize(d);
    if (!finite(u) || vec_length(u) < 0.5) return std::nullopt;
    return u;
}

// Whether the slot still holds the object.
bool still_at_slot(ObjectRef ref) {
    const ObjectRef now = object_ref_at_slot(ref.registry_hint);
    return now.model == ref.model && now.serial == ref.serial && object_type(now) == ModelType::PLANE;
}

bool before(ObjectRef a, ObjectRef b) { return a.registry_hint < b.registry_hint; }

// Files the plane into a list ascending by slot, once.
void file_in_order(std::vector<ObjectRef>& list, ObjectRef plane) {
    if (list.empty() || before(list.back(), plane)) {
        list.push_back(plane);
        return;
    }
    const auto at = std::lower_bound(list.begin(), list.end(), plane, before);
    if (at == list.end() || at->registry_hint != plane.registry_hint || at->serial != plane.serial)
        list.insert(at, plane);
}

// Drops the entries at the given positions of their lists, unless a list
// changed size since the positions were taken.
void drop_entries(std::vector<std::pair<std::vector<ObjectRef>*, std::size_t>>& entries,
                  const std::vector<std::pair<std::vector<ObjectRef>*, std::size_t>>& sizes) {
    if (entries.empty()) return;
    std::sort(entries.begin(), entries.end());
    for (std::size_t i = 0; i < entries.size();) {
        std::vector<ObjectRef>* list = entries[i].first;
        std::size_t end = i;
        while (end < entries.size() && entries[end].first == list) ++end;
        const auto size = std::find_if(sizes.begin(), sizes.end(), [&](const auto& s) { return s.first == list; });
        if (size != sizes.end() && size->second == list->size()) {
            std::size_t kept = 0, next = i;
            for (std::size_t at = 0; at < list->size(); ++at) {
                if (next < end && entries[next].second == at) {
                    ++next;
                    continue;
                }
                (*list)[kept++] = (*list)[at];
            }
            list->resize(kept);
        }
        i = end;
    }
}

}  // namespace

std::size_t PlaneDirectionIndex::CellHash::operator()(const Cell& c) const {
    std::size_t h = static_cast<std::size_t>(c[0]) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::size_t>(c[1]) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::size_t>(c[2]) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return h;
}

void PlaneDirectionIndex::clear() {
    if (built_ && plane_construction_log() == &changed_) set_plane_construction_log(nullptr);
    built_ = false;
    for (auto& list : always_) list.clear();
    cells_.clear();
    counters_.clear();
    changed_.clear();
    classify_ = nullptr;
    version_ = nullptr;
}

void PlaneDirectionIndex::build(double tol, Classify classify, ClassesVersion version) {
    clear();
    if (!std::isfinite(tol) || !classify || !version) return;
    tol_ = tol;
    cell_ = std::max(tol, 0.0) + kDrift;
    classify_ = std::move(classify);
    version_ = std::move(version);
    classes_at_ = version_();
    counters_ = serial_counters();
    std::int32_t cursor = 0;
    ObjectRef plane;
    while (next_object_of_type(ModelType::PLANE, &cursor, &plane) == 1) file(plane);
    set_plane_construction_log(&changed_);
    built_ = true;
}

// Files the plane under its cell and its class now. An entry filed before
// under another class stays until a visit finds it out of date.
void PlaneDirectionIndex::file(ObjectRef plane) {
    const int c = classify_(plane);
    if (c < 0 || c >= kClasses) return;
    const std::optional<Vec3> unit = unit_of(stored_plane(plane).direction);
    Lists& lists = unit ? cells_[cell_of(*unit)] : always_;
    file_in_order(lists[static_cast<std::size_t>(c)], plane);
}

PlaneDirectionIndex::Cell PlaneDirectionIndex::cell_of(Vec3 unit) const {
    return Cell{static_cast<std::int64_t>(std::floor(unit.x / cell_)),
                static_cast<std::int64_t>(std::floor(unit.y / cell_)),
                static_cast<std::int64_t>(std::floor(unit.z / cell_))};
}

std::vector<std::pair<std::int32_t, std::int32_t>> PlaneDirectionIndex::serial_counters() const {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    const auto& models = model_table_state().table;
    if (!models.exists()) return out;
    for (std::int32_t slot = 1; slot <= models.capacity(); ++slot) {
        const ModelRecord& m = models[slot];
        if (m.model > 0) out.emplace_back(m.model, m.next_serial);
    }
    return out;
}

// Every plane filed again under its class now.
void PlaneDirectionIndex::classify_again() {
    for (auto& list : always_) list.clear();
    cells_.clear();
    changed_.clear();
    std::int32_t cursor = 0;
    ObjectRef plane;
    while (next_object_of_type(ModelType::PLANE, &cursor, &plane) == 1) file(plane);
    classes_at_ = version_();
}

// Planes registered since the last look (every new object takes the next
// serial of its model), and planes whose construction changed since.
void PlaneDirectionIndex::catch_up() {
    const auto now = serial_counters();
    if (now != counters_) {
        for (const auto& [model, next] : now) {
            std::int32_t from = 1;
            for (const auto& [old_model, old_next] : counters_)
                if (old_model == model) from = old_next;
            for (std::int32_t serial = from; serial < next; ++serial) {
                ObjectRef ref{model, serial, 0, 0, 0};
                const std::int32_t slot = find_object_slot(ref);
                if (slot < 0) continue;
                ref = object_ref_at_slot(slot);
                if (object_type(ref) == ModelType::PLANE) file(ref);
            }
        }
        counters_ = now;
    }
    if (version_() != classes_at_) {
        classify_again();
        return;
    }
    std::vector<ObjectRef> changed;
    changed.swap(changed_);
    for (ObjectRef ref : changed) {
        const std::int32_t slot = find_object_slot(ref);
        if (slot < 0) continue;
        ref = object_ref_at_slot(slot);
        if (object_type(ref) == ModelType::PLANE) file(ref);
    }
}

bool PlaneDirectionIndex::visit_parallel(Vec3 direction, double tol, unsigned classes,
                                         const std::function<bool(ObjectRef)>& visit) {
    if (!built_ || !(tol <= tol_)) return false;
    const std::optional<Vec3> unit = unit_of(direction);
    if (!unit) return false;
    catch_up();
    // The lists of the wanted classes in the cells about both senses of the
    // direction, and the list of normals of no length.
    struct Head {
        std::vector<ObjectRef>* list;
        std::size_t at;
        int cls;
    };
    std::vector<Head> heads;
    const auto take = [&](Lists& lists) {
        for (int c = 0; c < kClasses; ++c)
            if ((classes >> c) & 1U && !lists[static_cast<std::size_t>(c)].empty())
                heads.push_back(Head{&lists[static_cast<std::size_t>(c)], 0, c});
    };
    take(always_);
    for (const Vec3 u : {*unit, vec_scale(*unit, -1.0)}) {
        const Cell c = cell_of(u);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells_.find(Cell{c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it != cells_.end()) take(it->second);
                }
    }
    // The two senses may share cells: a cell's lists are taken once.
    std::sort(heads.begin(), heads.end(), [](const Head& a, const Head& b) { return a.list < b.list; });
    heads.erase(std::unique(heads.begin(), heads.end(), [](const Head& a, const Head& b) { return a.list == b.list; }),
                heads.end());
    std::vector<std::pair<std::vector<ObjectRef>*, std::size_t>> sizes;
    for (const Head& h : heads) sizes.emplace_back(h.list, h.list->size());
    const auto later = [](const Head& a, const Head& b) {
        return (*a.list)[a.at].registry_hint > (*b.list)[b.at].registry_hint;
    };
    std::make_heap(heads.begin(), heads.end(), later);
    // Entries found out of date (the slot holds another object, or the
    // plane left the class): dropped after the walk, so that a walk does
    // not pass them again and again as planes leave a class.
    std::vector<std::pair<std::vector<ObjectRef>*, std::size_t>> out_of_date;
    std::int32_t last_slot = -1;
    while (!heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), later);
        Head& head = heads.back();
        const ObjectRef ref = (*head.list)[head.at];
        const int cls = head.cls;
        std::vector<ObjectRef>* list = head.list;
        const std::size_t at = head.at;
        if (++head.at < head.list->size())
            std::push_heap(heads.begin(), heads.end(), later);
        else
            heads.pop_back();
        if (ref.registry_hint == last_slot) continue;
        if (!still_at_slot(ref) || classify_(ref) != cls) {
            out_of_date.emplace_back(list, at);
            continue;
        }
        last_slot = ref.registry_hint;
        if (!visit(ref)) break;
    }
    drop_entries(out_of_date, sizes);
    return true;
}

}  // namespace kv
