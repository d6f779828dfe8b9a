// Arcs by cylinder: the cylinders are numbered in registry order, every
// member of every arc that names one is noted with its number, and a
// counting sort (stable, so registry order holds within a cylinder) cuts
// the notes into one run per cylinder.
#include "drawing/complete/cylinder_arc_index.h"

#include "model/object_registry.h"
#include "model/object_types.h"

namespace kv {

std::uint64_t CylinderArcIndex::key_of(std::int32_t model, std::int32_t serial) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(model)) << 32) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(serial));
}

void CylinderArcIndex::build() {
    numbers_.clear();
    starts_.clear();
    arcs_.clear();
    std::int32_t cursor = 0;
    ObjectRef object;
    std::int32_t cylinders = 0;
    while (next_object_of_type(ModelType::CYLINDER, &cursor, &object) != 0) {
        numbers_.try_emplace(key_of(object.model, object.serial), cylinders);
        ++cylinders;
    }
    if (cylinders == 0) return;

    struct Note {
        std::int32_t cylinder;
        ObjectRef arc;
    };
    std::vector<Note> notes;
    // Every registry entry that is an arc and has members, as the walk of
    // next_dependent sees it.
    for (std::int32_t s = 1; s <= registry_used(); ++s) {
        const RegistryEntry* e = registry_entry(s);
        if (e == nullptr || e->members == nullptr || e->name.type != ModelType::ARC) continue;
        for (std::int32_t i = 1; i <= e->member_count; ++i) {
            const ObjectRef& m = e->members[i];
            if (m.serial == 0) continue;
            const std::int32_t* number = numbers_.find(key_of(m.model, m.serial));
            if (number == nullptr) continue;
            // One note per arc and cylinder: the first member naming it.
            bool earlier = false;
            for (std::int32_t j = 1; j < i && !earlier; ++j)
                earlier = e->members[j].serial == m.serial && e->members[j].model == m.model;
            if (earlier) continue;
            notes.push_back(Note{*number, ObjectRef{e->name.model, e->name.serial, i, s, e->name.store_slot}});
        }
    }

    starts_.assign(static_cast<std::size_t>(cylinders) + 1, 0);
    for (const Note& n : notes) ++starts_[static_cast<std::size_t>(n.cylinder) + 1];
    for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    arcs_.resize(notes.size());
    std::vector<std::int32_t> next(starts_.begin(), starts_.end() - 1);
    for (const Note& n : notes) arcs_[static_cast<std::size_t>(next[static_cast<std::size_t>(n.cylinder)]++)] = n.arc;
}

std::span<const ObjectRef> CylinderArcIndex::of(ObjectRef cylinder) const {
    if (cylinder.serial == 0) return {};
    const std::int32_t* number = numbers_.find(key_of(cylinder.model, cylinder.serial));
    if (number == nullptr) return {};
    const auto k = static_cast<std::size_t>(*number);
    return std::span<const ObjectRef>(arcs_).subspan(static_cast<std::size_t>(starts_[k]),
                                                     static_cast<std::size_t>(starts_[k + 1] - starts_[k]));
}

}  // namespace kv
