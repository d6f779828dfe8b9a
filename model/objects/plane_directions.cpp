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

}  // namespace

std::size_t PlaneDirectionIndex::CellHash::operator()(const Cell& c) const {
    std::size_t h = static_cast<std::size_t>(c[0]) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::size_t>(c[1]) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::size_t>(c[2]) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return h;
}

void PlaneDirectionIndex::clear() {
    built_ = false;
    planes_.clear();
    always_.clear();
    cells_.clear();
    counters_.clear();
}

void PlaneDirectionIndex::build(double tol) {
    clear();
    if (!std::isfinite(tol)) return;
    tol_ = tol;
    cell_ = std::max(tol, 0.0) + kDrift;
    counters_ = serial_counters();
    std::int32_t cursor = 0;
    ObjectRef plane;
    while (next_object_of_type(ModelType::PLANE, &cursor, &plane) == 1) add(plane);
    built_ = true;
}

void PlaneDirectionIndex::add(ObjectRef plane) {
    const auto position = static_cast<std::int32_t>(planes_.size());
    planes_.push_back(plane);
    const std::optional<Vec3> unit = unit_of(stored_plane(plane).direction);
    if (!unit) {
        always_.push_back(position);
        return;
    }
    cells_[cell_of(*unit)].push_back(position);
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

// Planes registered since the last look: every new object takes the next
// serial of its model.
void PlaneDirectionIndex::catch_up() {
    const auto now = serial_counters();
    if (now == counters_) return;
    for (const auto& [model, next] : now) {
        std::int32_t from = 1;
        for (const auto& [old_model, old_next] : counters_)
            if (old_model == model) from = old_next;
        for (std::int32_t serial = from; serial < next; ++serial) {
            ObjectRef ref{model, serial, 0, 0, 0};
            const std::int32_t slot = find_object_slot(ref);
            if (slot < 0) continue;
            ref = object_ref_at_slot(slot);
            if (object_type(ref) == ModelType::PLANE) add(ref);
        }
    }
    counters_ = now;
}

std::optional<std::vector<ObjectRef>> PlaneDirectionIndex::parallel_candidates(Vec3 direction, double tol) {
    if (!built_ || !(tol <= tol_)) return std::nullopt;
    const std::optional<Vec3> unit = unit_of(direction);
    if (!unit) return std::nullopt;
    catch_up();
    std::vector<std::int32_t> positions = always_;
    for (const Vec3 u : {*unit, vec_scale(*unit, -1.0)}) {
        const Cell c = cell_of(u);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells_.find(Cell{c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it != cells_.end()) positions.insert(positions.end(), it->second.begin(), it->second.end());
                }
    }
    std::vector<ObjectRef> out;
    out.reserve(positions.size());
    for (const std::int32_t p : positions) {
        const ObjectRef ref = planes_[static_cast<std::size_t>(p)];
        if (still_at_slot(ref)) out.push_back(ref);
    }
    std::sort(out.begin(), out.end(), [](ObjectRef a, ObjectRef b) { return a.registry_hint < b.registry_hint; });
    out.erase(std::unique(out.begin(), out.end(),
                          [](ObjectRef a, ObjectRef b) { return a.registry_hint == b.registry_hint; }),
              out.end());
    return out;
}

}  // namespace kv
