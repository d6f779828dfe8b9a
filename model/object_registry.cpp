// The object registry: slots, lookups with hints, flags, member lists,
// iterators and counted reference arrays. The table itself is the shared
// IndexedTable, so growth, failure and slot reuse follow one rule everywhere.
#include "model/object_registry.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/core/memory.h"
#include "model/dependency_levels.h"
#include "model/extents.h"
#include "model/kept_state.h"
#include "model/services/services.h"

namespace kv {

// Stores each registered object as an entry in a table of numbered slots and answers questions
// about it by first finding its slot. The slot hint carried in a reference is tried first, then an
// index by model and serial, then the other slots that were given the same identity. The type
// column, the dependents lists, the raised-flag lists and the edit counters run beside the table,
// so a change to an entry has to go through the functions that keep them in step. The index and
// the dependents lists may name slots that have since changed, and their readers therefore check
// the entry itself. Member lists and reference arrays count from 1, with a null reference at
// position 0.
ObjectRegistry& object_registry() {
    static ObjectRegistry registry;
    return registry;
}

namespace {

ObjectRegistry& the_registry() { return kept_state<object_registry>(); }

IndexedTable<RegistryEntry>& table() { return the_registry().table; }

// Counts events, not objects: marking a whole model invalid raises it once, however many entries
// change.
std::uint64_t& loss_count() {
    static std::uint64_t count = 0;
    return count;
}
void note_loss(std::int32_t valid) {
    if (valid != 1) ++loss_count();
}

// The model fills the upper 32 bits and the serial the lower, so model 2 with serial 5 gives
// 0x0000000200000005. Casting to unsigned first keeps a negative serial from spreading its sign
// over the model.
std::uint64_t identity_key(std::int32_t model, std::int32_t serial) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(model)) << 32) | static_cast<std::uint32_t>(serial);
}

bool slot_holds(std::int32_t slot, std::int32_t model, std::int32_t serial) {
    if (!table().valid_slot(slot)) return false;
    const NameRecord& n = table()[slot].name;
    return n.model == model && n.serial == serial;
}

void add_ascending(std::vector<std::int32_t>* slots, std::int32_t slot) {
    if (slots->empty() || slots->back() < slot) {
        slots->push_back(slot);
        return;
    }
    // Slots mostly arrive in rising order and take the short way above. Otherwise 5 given to 3, 8
    // lands between them, while 8 given again changes nothing.
    const auto at = std::lower_bound(slots->begin(), slots->end(), slot);
    if (at == slots->end() || *at != slot) slots->insert(at, slot);
}

// Keeps the slot that holds an identity; a second slot given the same
// identity while the first still holds it is kept beside it.
void index_slot(std::int32_t slot) {
    const NameRecord& n = table()[slot].name;
    if (n.serial < 1) return;
    // Clearing a slot leaves its index entry behind, so the slot found here may no longer hold the
    // identity. Such a stale entry is overwritten, while one that still holds stays and the new
    // slot joins the duplicates.
    auto [indexed, fresh] = the_registry().slot_index.try_emplace(n.model, n.serial, slot);
    if (fresh || *indexed == slot) return;
    if (slot_holds(*indexed, n.model, n.serial))
        add_ascending(&the_registry().duplicate_slots[identity_key(n.model, n.serial)], slot);
    else
        *indexed = slot;
}

// The lowest slot holding an identity whose indexed slot no longer holds
// it: only slots that were given the identity can hold it.
std::int32_t lowest_holder(std::uint64_t key, std::int32_t indexed, std::int32_t model, std::int32_t serial) {
    auto& registry = the_registry();
    std::int32_t best = -1;
    const auto consider = [&](std::int32_t s) {
        ++registry.slots_probed;
        if ((best < 0 || s < best) && slot_holds(s, model, serial)) best = s;
    };
    // The indexed slot competes with the duplicates on equal terms, so the answer is the lowest
    // holder whatever order the slots were registered in.
    consider(indexed);
    const auto more = registry.duplicate_slots.find(key);
    if (more != registry.duplicate_slots.end())
        for (const std::int32_t s : more->second) consider(s);
    return best;
}

// Notes that the member list of a slot was given a parent.
void note_dependent(std::int32_t slot, const ObjectRef& member) {
    if (member.serial == 0) return;
    auto& registry = the_registry();
    const auto next = static_cast<std::int32_t>(registry.dependent_lists.size());
    const auto [list, fresh] = registry.dependent_slots.try_emplace(member.model, member.serial, next);
    const std::int32_t at = *list;
    // The position was taken from the size before growing, so the new list lands exactly where the
    // map says it is.
    if (fresh) registry.dependent_lists.emplace_back();
    // A slot is not taken off this list when the member is replaced or dropped. The list says
    // where to look, and next_dependent confirms it in the entry.
    registry.dependent_lists[static_cast<std::size_t>(at)].add(slot);
}

// One byte a slot for the type of the object registered there (0 for a slot
// without one), so that a walk over the objects of a type reads a byte a
// slot instead of a whole entry: at a hundred thousand entities the entries
// fill far more memory than the caches hold. The only writers of a slot's
// model and type keep it: registration, a new name record, the clearing of
// a slot and the release of the table. Slots past its end have no object.
constexpr std::int32_t kTypeCodeBase = 150;
constexpr std::uint8_t kOtherTypeCode = 255;  // a type outside the codes: the walk reads the entry

std::vector<std::uint8_t>& type_column() {
    static std::vector<std::uint8_t> column;
    return column;
}

// Type 153 becomes code 3, and types 151 to 404 fit codes 1 to 254. Type 150 would give 0, which
// means an empty slot, so it gets the catch-all code like the types outside the range.
std::uint8_t type_code(const NameRecord& n) {
    if (n.model <= 0) return 0;
    const std::int32_t code = static_cast<std::int32_t>(n.type) - kTypeCodeBase;
    return (code >= 1 && code < kOtherTypeCode) ? static_cast<std::uint8_t>(code) : kOtherTypeCode;
}

void note_type(std::int32_t slot) {
    if (slot < 0) return;
    std::vector<std::uint8_t>& column = type_column();
    const std::uint8_t code = table().valid_slot(slot) ? type_code(table()[slot].name) : 0;
    const auto at = static_cast<std::size_t>(slot);
    if (at >= column.size()) {
        // An empty slot past the end needs no byte, because readers take what lies past the end as
        // empty. Only a slot with an object makes the column grow, and the slots between are
        // filled with 0.
        if (code == 0) return;
        column.resize(at + 1, 0);
    }
    column[at] = code;
}

// The slot holding (model, serial) by the index; -1 when none does. Kept
// out of line: the hint answers most look-ups, and its short test then
// costs no more than a short call.
[[gnu::noinline]] std::int32_t indexed_slot_of(std::int32_t model, std::int32_t serial) {
    const std::int32_t* indexed = the_registry().slot_index.find(model, serial);
    // Every slot given an identity is indexed, so an identity never
    // indexed is held by no slot.
    if (indexed == nullptr) return -1;
    if (slot_holds(*indexed, model, serial)) return *indexed;
    const std::int32_t s = lowest_holder(identity_key(model, serial), *indexed, model, serial);
    // The indexed slot has lost the identity at this point, so this re-points the index to the
    // holder found and the next look-up needs no search.
    if (s > 0) index_slot(s);
    return s;
}

// The entry at the hint when it holds (model, serial) and the slot was
// reached before (reading a slot never reached writes it, which the slow
// path still does); null otherwise. Counts the look-up when it answers.
[[gnu::always_inline]] inline RegistryEntry* hinted_entry(ObjectRegistry& registry, std::int32_t model,
                                                          std::int32_t serial, std::int32_t hint) {
    auto& t = registry.table;
    if (serial < 1 || hint < 1 || hint > t.filled() || !t.valid_slot(hint)) return nullptr;
    RegistryEntry& e = t[hint];
    if (e.name.model != model || e.name.serial != serial) return nullptr;
    // Only an answer is counted here; a miss is counted once in slot_of, so no look-up counts
    // twice.
    ++registry.lookups;
    return &e;
}

// The slot holding (model, serial): the hint when it holds it, else the
// indexed slot; -1 when none does. find_object_slot answers with it.
std::int32_t slot_of(std::int32_t model, std::int32_t serial, std::int32_t registry_hint) {
    auto& registry = the_registry();
    if (hinted_entry(registry, model, serial, registry_hint) != nullptr) return registry_hint;
    auto& t = registry.table;
    if (!t.exists() || serial < 1) return -1;
    ++registry.lookups;
    // The quick test also turns away hints past the last slot reached. They get a full test here
    // before the index is asked.
    if (t.valid_slot(registry_hint)) {
        const NameRecord& n = t[registry_hint].name;
        if (n.model == model && n.serial == serial) return registry_hint;
    }
    if (model < 1) return -1;
    return indexed_slot_of(model, serial);
}

// Most look-ups are answered by the hint in place; the rest go the long way.
[[gnu::always_inline]] inline RegistryEntry* entry_of(const ObjectRef& ref) {
    auto& registry = the_registry();
    if (RegistryEntry* e = hinted_entry(registry, ref.model, ref.serial, ref.registry_hint)) return e;
    const std::int32_t slot = slot_of(ref.model, ref.serial, ref.registry_hint);
    return slot < 0 ? nullptr : &registry.table[slot];
}

// An object that is not registered reads as 0, the same as a flag that is not set.
int bit_of(const ObjectRef& ref, std::uint32_t bit) {
    const RegistryEntry* e = entry_of(ref);
    return (e != nullptr && (e->flags & bit) != 0) ? 1 : 0;
}

// The slots where each flag bit was raised since it was last cleared
// everywhere, so that clearing a bit everywhere (which the searches do
// before every walk) visits those slots instead of the whole registry. A
// list is trusted while it is complete: raising a bit everywhere, or a list
// grown far past the registry, leaves the next clearing to the full walk.
struct RaisedSlots {
    std::vector<std::int32_t> slots;
    bool complete = true;
};
std::array<RaisedSlots, 32> g_raised;

// A single bit's position picks its list: bit 8 has three zeros below it and uses list 3. The mask
// keeps the index inside the 32 lists even for a value of 0, which has 32 trailing zeros.
RaisedSlots& raised_of(std::uint32_t bit) { return g_raised[static_cast<std::size_t>(std::countr_zero(bit)) & 31U]; }

void forget_raised_slots() {
    for (RaisedSlots& r : g_raised) {
        r.slots.clear();
        r.complete = true;
    }
}

void put_bit(RegistryEntry* e, std::uint32_t bit, int on) {
    // Only the lowest bit of the argument counts: 1 and 3 raise the flag, 0 and 2 clear it.
    if ((on & 1) != 0) {
        if ((e->flags & bit) == 0 && std::has_single_bit(bit)) {
            RaisedSlots& raised = raised_of(bit);
            if (raised.complete) {
                // The slot number is the entry's distance from slot 0, so the entry must lie in
                // the table and not be a copy.
                raised.slots.push_back(static_cast<std::int32_t>(e - &table()[0]));
                // Clearing one object's bit leaves its slot listed, and raising it again lists the
                // slot twice, so the list can outgrow the table. With capacity 100 the 265th note
                // drops the list, and the next clearing walks the table.
                if (raised.slots.size() > 2 * static_cast<std::size_t>(table().capacity()) + 64) {
                    raised.slots.clear();
                    raised.complete = false;
                }
            }
        }
        e->flags |= bit;
    } else {
        e->flags &= ~bit;
    }
}

void set_bit_of(const ObjectRef& ref, std::uint32_t bit, int on) {
    if (RegistryEntry* e = entry_of(ref)) put_bit(e, bit, on);
}

void set_bit_everywhere(std::uint32_t bit, int on) {
    if (!table().exists()) return;
    RaisedSlots& raised = raised_of(bit);
    // The short way needs a single bit and a complete list. A slot listed twice, or whose bit is
    // already clear, does no harm, since clearing again changes nothing.
    if ((on & 1) == 0 && std::has_single_bit(bit) && raised.complete) {
        for (const std::int32_t s : raised.slots)
            if (table().valid_slot(s)) table()[s].flags &= ~bit;
    } else {
        for (std::int32_t s = 1; s <= table().capacity(); ++s) {
            if ((on & 1) != 0)
                table()[s].flags |= bit;
            else
                table()[s].flags &= ~bit;
        }
    }
    raised.slots.clear();
    // After a clearing everywhere the empty list is exact again. After a raising everywhere it
    // would miss nearly all slots, so it is marked incomplete.
    raised.complete = (on & 1) == 0;
}

// The flag decides whether CURVES objects count as members of the curve group: the walk over
// objects lets them in, the searches for dependents leave them out.
bool matches_filter(ModelType type, ModelType filter, bool curves_in_group) {
    switch (filter) {
        case ModelType::ANY_TYPE: return true;
        case ModelType::CURVE_GROUP:
            return type == ModelType::LINE || type == ModelType::ARC || type == ModelType::SPLINE ||
                   (curves_in_group && type == ModelType::CURVES);
        case ModelType::SURFACE_GROUP: return type == ModelType::PLANE || type == ModelType::CYLINDER;
        default: return type == filter;
    }
}

// Edits of the member lists of LINE objects, for the caches of what lines
// depend on (see line_member_edits).
std::uint64_t g_line_member_edits = 0;
// Edits of the member lists and constructions of ARC objects, for the
// caches of which points end which arcs (see arc_definition_edits).
std::uint64_t g_arc_definition_edits = 0;

void note_members_changed(const RegistryEntry& e) {
    if (e.name.type == ModelType::LINE) ++g_line_member_edits;
    if (e.name.type == ModelType::ARC) ++g_arc_definition_edits;
}

// Where changes of PLANE constructions are noted while someone listens.
std::vector<ObjectRef>* g_plane_construction_log = nullptr;

// It reads only the type, so a caller that replaces a whole record has to pass both the old and
// the new one; otherwise an object that stops being an ARC would go unnoticed.
void note_construction_changed(const NameRecord& name) {
    if (name.type == ModelType::ARC) ++g_arc_definition_edits;
    if (name.type == ModelType::PLANE && g_plane_construction_log != nullptr)
        g_plane_construction_log->push_back(ObjectRef{name.model, name.serial, 0, 0, 0});
}

// The definition count in the name record is left alone here, so callers that drop the definition
// have to set it themselves.
void release_members(RegistryEntry* e, SiteId site) {
    note_members_changed(*e);
    mem_free(site, e->members);
    e->members = nullptr;
    e->member_count = 0;
}

// Drops the null members of a list, keeping order.
void compact_members(RegistryEntry* e) {
    // Positions shift down over a dropped member: A, null, C becomes A, C with count 2. Positions
    // remembered from before the call may then name another member.
    note_members_changed(*e);
    std::int32_t kept = 0;
    for (std::int32_t i = 1; i <= e->member_count; ++i) {
        if (e->members[i].serial > 0) ++kept;
    }
    auto* fresh = static_cast<ObjectRef*>(mem_alloc(2042, (static_cast<std::size_t>(kept) + 1) * sizeof(ObjectRef)));
    // Without memory for the shorter list the whole list is let go, so that the count and the list
    // still agree.
    if (fresh == nullptr) {
        release_members(e, 6029);
        e->name.definition_count = 0;
        return;
    }
    fresh[0] = ObjectRef{};
    std::int32_t at = 0;
    for (std::int32_t i = 1; i <= e->member_count; ++i) {
        if (e->members[i].serial > 0) fresh[++at] = e->members[i];
    }
    mem_free(6029, e->members);
    e->members = fresh;
    e->member_count = kept;
    e->name.definition_count = kept;
}

}  // namespace

std::int32_t current_model() { return the_registry().current_model; }
void set_registry_current_model(std::int32_t model) { the_registry().current_model = model; }

void init_registry() {
    // Releasing first lets this run on a live registry too: the old entries' member lists are
    // freed before a new table takes over.
    free_registry();
    table().create();
    reset_level_statistics();
}

int ensure_registry_capacity(std::int32_t wanted) {
    if (!table().exists()) {
        init_registry();
        return 1;
    }
    return table().ensure_capacity(wanted) ? 1 : 0;
}

void grow_registry(std::int32_t wanted) { table().grow(wanted); }

std::int32_t registry_free_slot() {
    // A slot counts as free when its serial is 0, the state that marks an entry without an object.
    if (!table().exists()) init_registry();
    // A failed growth answers -1: the registration fails and nothing is
    // written past the table.
    return table().take_slot([](const RegistryEntry& e) { return e.name.serial == 0; });
}

void clear_registry_slot(std::int32_t slot) {
    // Both counters rise whatever type the slot held. Caches may then rebuild without need, but
    // they never miss a removed line or arc.
    ++g_line_member_edits;
    ++g_arc_definition_edits;
    // The entry owns its member list: an emptied slot lets it go.
    if (table().valid_slot(slot) && table()[slot].members != nullptr) release_members(&table()[slot], 6024);
    table().clear_slot(slot);
    // Must follow the clearing, since the type code is read from the entry as it stands now.
    note_type(slot);
}

std::uint64_t line_member_edits() { return g_line_member_edits; }
std::uint64_t arc_definition_edits() { return g_arc_definition_edits; }

void set_plane_construction_log(std::vector<ObjectRef>* log) { g_plane_construction_log = log; }
std::vector<ObjectRef>* plane_construction_log() { return g_plane_construction_log; }

void free_registry() {
    // The lists hold slot numbers of the table about to go; kept, they would be applied to
    // unrelated objects in the next one.
    forget_raised_slots();
    ++g_line_member_edits;
    ++g_arc_definition_edits;
    if (table().exists()) {
        // Member lists go before the table, because the entries hold the pointers to them. This
        // walk starts at slot 0, unlike the walks over objects, which start at 1.
        for (std::int32_t s = 0; s <= table().capacity(); ++s) {
            mem_free(6024, table()[s].members);
            table()[s].members = nullptr;
        }
    }
    table().release();
    type_column().clear();
    // The index and the dependents lists name slots too, so they are emptied with the table. The
    // current model is kept here; reset_current_model clears it.
    the_registry().slot_index.clear();
    the_registry().duplicate_slots.clear();
    the_registry().dependent_slots.clear();
    the_registry().dependent_lists.clear();
    note_loss(0);
}

void reset_object_registry() {
    free_registry();
    reset_level_walks();
    reset_extent_prefilter();
}

void reset_current_model() { the_registry().current_model = 0; }

std::int32_t registry_capacity() { return table().capacity(); }
std::int32_t registry_used() { return table().used(); }

RegistryEntry* registry_entry(std::int32_t slot) { return table().valid_slot(slot) ? &table()[slot] : nullptr; }

std::int32_t find_object_slot(std::int32_t model, std::int32_t serial, std::int32_t /*aux*/, std::int32_t registry_hint,
                              std::int32_t /*store_hint*/) {
    return slot_of(model, serial, registry_hint);
}

// Answers -1 when no slot holds the identity. The hint is only a shortcut: a stale one costs an
// index look-up but gives no wrong object, as model and serial are compared.
std::int32_t find_object_slot(const ObjectRef& ref) { return slot_of(ref.model, ref.serial, ref.registry_hint); }

// Serials are looked up in the current model. One that is not found still comes back as a
// reference with that serial, but with both hints 0.
ObjectRef object_ref_of_serial(std::int32_t serial) {
    ObjectRef ref{current_model(), serial, 0, 0, 0};
    const std::int32_t slot = find_object_slot(ref);
    if (slot >= 0) {
        ref.registry_hint = slot;
        ref.store_hint = table()[slot].name.store_slot;
    }
    return ref;
}

ObjectRef object_ref_at_slot(std::int32_t slot) {
    if (!table().valid_slot(slot)) return null_object_ref();
    const NameRecord& n = table()[slot].name;
    if (n.serial <= 0) return null_object_ref();
    return ObjectRef{n.model, n.serial, 0, slot, n.store_slot};
}

// An identity that is already registered is not refused: the new slot is kept beside the first as
// a duplicate. On failure the hint in the reference becomes -1.
int register_name_record(ObjectRef* ref, const NameRecord& record) {
    const std::int32_t slot = registry_free_slot();
    ref->registry_hint = slot;
    if (slot < 0) return 0;
    table()[slot].name = record;
    // The store slot in the given record is not taken over, so a record copied from another object
    // cannot bring that object's slot along. It is set afterwards through set_object_store_slot.
    table()[slot].name.store_slot = 0;
    // The type column and the index read the entry in the table, so both updates have to come
    // after the record is written.
    note_type(slot);
    note_loss(record.value_valid);
    index_slot(slot);
    return 1;
}

int get_registry_name_record(ObjectRef* ref, NameRecord* out) {
    const std::int32_t slot = find_object_slot(*ref);
    ref->registry_hint = slot;
    if (slot < 0) return 0;
    *out = table()[slot].name;
    return 1;
}

// The reference names the object by its old identity, while the record may bring a new one. The
// store slot is taken as the record gives it, unlike at registration.
int set_name_record(ObjectRef* ref, const NameRecord& record) {
    const std::int32_t slot = find_object_slot(*ref);
    ref->registry_hint = slot;
    if (slot < 0) return 0;
    note_construction_changed(table()[slot].name);
    note_construction_changed(record);
    table()[slot].name = record;
    note_type(slot);
    note_loss(record.value_valid);
    // Indexes the identity just written. If it changed, the entry for the old one stays behind and
    // is found stale by the slot check at its next use.
    index_slot(slot);
    return 1;
}

int unregister_object(ObjectRef* ref) {
    const std::int32_t slot = find_object_slot(*ref);
    if (slot < 0) return 0;
    clear_registry_slot(slot);
    return 1;
}

ModelType object_type(ObjectRef ref) {
    const RegistryEntry* e = entry_of(ref);
    return e ? e->name.type : ModelType::NULL_ENT;
}

std::int32_t object_warning(ObjectRef ref) {
    const RegistryEntry* e = entry_of(ref);
    return e ? e->warning : 0;
}

void set_object_warning(ObjectRef ref, std::int32_t code) {
    if (RegistryEntry* e = entry_of(ref)) e->warning = code;
}

std::int32_t is_value_valid(ObjectRef ref) {
    const RegistryEntry* e = entry_of(ref);
    return e ? e->name.value_valid : 0;
}

void set_value_valid(ObjectRef ref, std::int32_t valid) {
    if (RegistryEntry* e = entry_of(ref)) {
        e->name.value_valid = valid;
        // Counted only when the object was found, so a write that reached no entry does not make
        // validity_losses rise.
        note_loss(valid);
    }
}

std::uint64_t validity_losses() { return loss_count(); }

std::int32_t object_entity_index(ObjectRef ref) {
    const RegistryEntry* e = entry_of(ref);
    return e ? e->name.entity_index : 0;
}

void set_object_entity_index(ObjectRef ref, std::int32_t index) {
    if (RegistryEntry* e = entry_of(ref)) e->name.entity_index = index;
}

void set_object_store_slot(std::int32_t slot, ObjectRef ref) {
    if (RegistryEntry* e = entry_of(ref)) e->name.store_slot = slot;
}

// An unknown object answers CONSTRUCTION_ABSENT here, while get_registry_definition reports
// CONSTRUCTION_UNDEFINED with count 0 for it.
std::int32_t object_construction(ObjectRef ref) {
    const RegistryEntry* e = entry_of(ref);
    return e ? e->name.construction : CONSTRUCTION_ABSENT;
}

int set_object_construction(ObjectRef ref, std::int32_t code) {
    RegistryEntry* e = entry_of(ref);
    if (e == nullptr) return 0;
    note_construction_changed(e->name);
    e->name.construction = code;
    return 1;
}

int get_registry_definition(ObjectRef ref, std::int32_t* construction, std::int32_t* count) {
    const RegistryEntry* e = entry_of(ref);
    if (e == nullptr) {
        *construction = CONSTRUCTION_UNDEFINED;
        *count = 0;
        return 0;
    }
    *construction = e->name.construction;
    *count = e->name.definition_count;
    return 1;
}

// Writes only the code and the count in the name record. The member list keeps its length, so the
// caller has to bring the two into step, as set_object_definition does.
int set_registry_definition(ObjectRef ref, std::int32_t code, std::int32_t count) {
    RegistryEntry* e = entry_of(ref);
    if (e == nullptr) return 0;
    note_construction_changed(e->name);
    e->name.construction = code;
    e->name.definition_count = count;
    return 1;
}

ObjectDefinition get_object_definition(ObjectRef ref) {
    ObjectDefinition d;
    get_registry_definition(ref, &d.construction, &d.definition_count);
    return d;
}

void set_object_code(ObjectRef ref, std::int32_t code, std::int32_t count) {
    set_registry_definition(ref, code, count);
}

// An unknown object gives -1, which tells it apart from a registered object without members.
std::int32_t member_count(ObjectRef ref) {
    const RegistryEntry* e = entry_of(ref);
    return e ? e->member_count : -1;
}

int is_defined_slot(ObjectRef ref) {
    const RegistryEntry* e = entry_of(ref);
    return (e != nullptr && e->name.construction != CONSTRUCTION_UNDEFINED) ? 1 : 0;
}

std::int32_t object_level(ObjectRef ref) {
    const RegistryEntry* e = entry_of(ref);
    return e ? e->level : 0;
}

int get_object_bit0(ObjectRef ref) { return bit_of(ref, FLAG_LOCKED_LAYER); }
void set_object_bit0(ObjectRef ref, int on) { set_bit_of(ref, FLAG_LOCKED_LAYER, on); }
int is_object_picked(ObjectRef ref) { return bit_of(ref, FLAG_PICKED); }
void set_object_picked(ObjectRef ref, int on) { set_bit_of(ref, FLAG_PICKED, on); }
int is_change_marked(ObjectRef ref) { return bit_of(ref, FLAG_CHANGE_MARKED); }
void set_change_marked(ObjectRef ref, int on) { set_bit_of(ref, FLAG_CHANGE_MARKED, on); }
int is_object_edited(ObjectRef ref) { return bit_of(ref, FLAG_EDITED); }
// Returns the whole flag word after the change, not just the edited bit, and -1 when the object is
// unknown.
std::int64_t set_object_edited(ObjectRef ref, int on) {
    RegistryEntry* e = entry_of(ref);
    if (e == nullptr) return -1;
    put_bit(e, FLAG_EDITED, on);
    return e->flags;
}
int is_object_visited(ObjectRef ref) { return bit_of(ref, FLAG_VISITED); }
void set_object_visited(ObjectRef ref, int on) { set_bit_of(ref, FLAG_VISITED, on); }
int get_object_bit7(ObjectRef ref) { return bit_of(ref, FLAG_ANGLE_BRACKETS); }
void set_object_bit7(ObjectRef ref, int on) { set_bit_of(ref, FLAG_ANGLE_BRACKETS, on); }
int is_object_busy(ObjectRef ref) { return bit_of(ref, FLAG_BUSY); }
void set_object_busy(ObjectRef ref, int on) { set_bit_of(ref, FLAG_BUSY, on); }
int get_object_bit9(ObjectRef ref) { return bit_of(ref, FLAG_PLAIN); }
void set_object_bit9(ObjectRef ref, int on) { set_bit_of(ref, FLAG_PLAIN, on); }
int get_object_bit10(ObjectRef ref) { return bit_of(ref, FLAG_BOUNDS_DATA); }
void set_object_bit10(ObjectRef ref, int on) { set_bit_of(ref, FLAG_BOUNDS_DATA, on); }
int get_object_bit11(ObjectRef ref) { return bit_of(ref, FLAG_FOLLOWS_EQUAL); }
void set_object_bit11(ObjectRef ref, int on) { set_bit_of(ref, FLAG_FOLLOWS_EQUAL, on); }
int get_object_bit12(ObjectRef ref) { return bit_of(ref, FLAG_ANGLE_ITEM); }
void set_object_bit12(ObjectRef ref, int on) { set_bit_of(ref, FLAG_ANGLE_ITEM, on); }
// The value is written whenever the object is found, even with the mark off, and is left untouched
// for an unknown object. The result says whether the mark is on.
int get_feature_mark(ObjectRef ref, std::int32_t* value) {
    const RegistryEntry* e = entry_of(ref);
    if (e == nullptr) return 0;
    *value = e->mark_value;
    return (e->flags & FLAG_FEATURE_MARK) != 0 ? 1 : 0;
}
void set_feature_mark(ObjectRef ref, int on, std::int32_t value) {
    RegistryEntry* e = entry_of(ref);
    if (e == nullptr) return;
    put_bit(e, FLAG_FEATURE_MARK, on);
    e->mark_value = value;
}
int is_from_block(ObjectRef ref) { return bit_of(ref, FLAG_FROM_BLOCK); }
void set_from_block(ObjectRef ref, int on) { set_bit_of(ref, FLAG_FROM_BLOCK, on); }

void clear_all_picked() { set_bit_everywhere(FLAG_PICKED, 0); }
void set_all_edited(int on) { set_bit_everywhere(FLAG_EDITED, on); }
void set_all_busy(int on) { set_bit_everywhere(FLAG_BUSY, on); }
void set_all_visited(int on) { set_bit_everywhere(FLAG_VISITED, on); }

void set_all_warnings(std::int32_t code) {
    if (!table().exists()) return;
    for (std::int32_t s = 1; s <= table().capacity(); ++s) table()[s].warning = code;
}

void set_model_values_valid(std::int32_t model, std::int32_t value) {
    // Entries without an object carry no model above 0, so asking for such a model would match
    // empty slots.
    if (model < 1 || !table().exists()) return;
    // One note covers the whole model, because the loop writes the entries directly and not
    // through set_value_valid.
    note_loss(value);
    for (std::int32_t s = 1; s <= table().capacity(); ++s) {
        if (table()[s].name.model == model) table()[s].name.value_valid = value;
    }
}

void invalidate_edited_objects() {
    if (!table().exists()) return;
    note_loss(0);
    for (std::int32_t s = 1; s <= table().filled(); ++s) {
        RegistryEntry& e = table()[s];
        if ((e.flags & FLAG_EDITED) != 0) {
            e.name.value_valid = 0;
            // The edited flag itself stays raised, so a later call invalidates the same objects
            // again until set_all_edited or set_object_edited clears it.
            e.flags &= ~FLAG_CHANGE_MARKED;
        }
    }
}

// Positions run from 1 to the member count. An unknown object and a position outside that range
// both give the null reference.
ObjectRef get_member_ref(std::int32_t n, ObjectRef ref) {
    const RegistryEntry* e = entry_of(ref);
    if (e == nullptr || n < 1 || n > e->member_count || e->members == nullptr) {
        return null_object_ref();
    }
    return e->members[n];
}

// Compares serials only, where next_dependent also compares the model. 0 means not found, which no
// real position can be.
std::int32_t find_member(ObjectRef ref, ObjectRef member) {
    const RegistryEntry* e = entry_of(ref);
    if (e == nullptr || member.serial == 0 || e->members == nullptr) return 0;
    for (std::int32_t i = 1; i <= e->member_count; ++i) {
        if (e->members[i].serial == member.serial) return i;
    }
    return 0;
}

int reserve_members(std::int32_t slot, std::int32_t n) {
    if (!table().valid_slot(slot) || n == 0) return 0;
    // The sign of the wanted count is ignored, so -3 reserves three positions just as 3 does.
    const std::int32_t wanted = std::abs(n);
    RegistryEntry& e = table()[slot];
    // The list is never shortened here; a longer one is left as it is and counts as success.
    if (e.member_count >= wanted) return 1;
    const std::size_t bytes = (static_cast<std::size_t>(wanted) + 1) * sizeof(ObjectRef);
    auto* list =
        static_cast<ObjectRef*>(e.members != nullptr ? mem_realloc(4023, e.members, bytes) : mem_alloc(2041, bytes));
    // The entry has not been changed yet, so after a failure the old list and its count still
    // belong together.
    if (list == nullptr) return 0;
    // New positions are null references: a half-filled list never shows
    // leftovers of memory or of an earlier definition.
    const std::int32_t first_new = e.members != nullptr ? e.member_count + 1 : 0;
    for (std::int32_t i = first_new; i <= wanted; ++i) list[i] = ObjectRef{};
    e.members = list;
    e.member_count = wanted;
    e.name.definition_count = wanted;
    return 1;
}

int set_member(std::int32_t n, ObjectRef ref, ObjectRef member) {
    if (n < 1) return 0;
    const std::int32_t slot = find_object_slot(ref);
    // Setting a position past the end first grows the list, and the positions in between stay
    // null.
    if (slot < 0 || reserve_members(slot, n) == 0) return 0;
    RegistryEntry& e = table()[slot];
    note_members_changed(e);
    e.members[n] = member;
    note_dependent(slot, member);
    // Setting a member to null removes it: null at position 2 of A, B, C leaves A, C. Nulls left
    // by earlier growth go at the same time.
    if (member.serial == 0) compact_members(&e);
    return 1;
}

// The wanted length comes in the aux field of the reference, not as an argument of its own. A
// length below 1 releases the list, and a length above the present count changes nothing.
void shrink_members(ObjectRef ref) {
    RegistryEntry* e = entry_of(ref);
    if (e == nullptr) return;
    const std::int32_t n = ref.aux;
    if (n < 1) {
        release_members(e, 6028);
        return;
    }
    if (e->member_count > n) {
        note_members_changed(*e);
        auto* list = static_cast<ObjectRef*>(
            mem_realloc(4024, e->members, (static_cast<std::size_t>(n) + 1) * sizeof(ObjectRef)));
        // When the shorter block cannot be had, the longer list and its count stay in place and
        // still agree.
        if (list == nullptr) return;
        e->members = list;
        e->member_count = n;
    }
}

// The object stays registered, with its type and value state. Its slot also stays on the former
// parents' dependents lists, where the missing members now rule it out.
void clear_definition(ObjectRef ref) {
    RegistryEntry* e = entry_of(ref);
    if (e == nullptr) return;
    release_members(e, 6029);
    note_construction_changed(e->name);
    e->name.construction = CONSTRUCTION_UNDEFINED;
    e->name.definition_count = 0;
}

// Parents are read from position 1 on, and a null array fills the list with n null members.
// Position 0 of the array is not used.
int set_object_definition(ObjectRef ref, std::int32_t code, std::int32_t n, const ObjectRef* parents) {
    const std::int32_t slot = find_object_slot(ref);
    if (slot < 0) return 0;
    ref.registry_hint = slot;
    set_object_code(ref, code, n);
    if (n > 0) {
        if (reserve_members(slot, n) == 0) return 0;
        RegistryEntry& e = table()[slot];
        note_members_changed(e);
        for (std::int32_t i = 1; i <= n; ++i) {
            e.members[i] = parents ? parents[i] : ObjectRef{};
            note_dependent(slot, e.members[i]);
        }
    }
    // Cuts off what a longer old definition leaves over: going from 4 parents to 2, the first two
    // are overwritten and this drops the rest. With n = 0 the whole list goes.
    ObjectRef cut = ref;
    cut.aux = n;
    shrink_members(cut);
    table()[slot].name.definition_count = n;
    return 1;
}

// Start with the cursor at 0 and pass it back unchanged; each call gives the next matching object
// in slot order. Objects registered behind the cursor during the walk are not seen.
int next_object_of_type(ModelType filter, std::int32_t* cursor, ObjectRef* out) {
    auto& t = table();
    if (!t.exists()) return 0;
    if (*cursor < 0) *cursor = 0;
    // Slots no access reached hold the empty entry (no model): the walk
    // ends at the last slot reached, or at the last slot given an object.
    const std::vector<std::uint8_t>& column = type_column();
    const std::int32_t last = std::min(t.filled(), static_cast<std::int32_t>(column.size()) - 1);
    for (std::int32_t s = *cursor + 1; s <= last; ++s) {
        const std::uint8_t code = column[static_cast<std::size_t>(s)];
        if (code == 0) continue;
        // The code alone turns away most slots of another type without reading their entries. The
        // catch-all code cannot decide this, so those slots go on to the full test.
        if (code != kOtherTypeCode && !matches_filter(static_cast<ModelType>(code + kTypeCodeBase), filter, true))
            continue;
        const NameRecord& n = t[s].name;
        if (n.model > 0 && matches_filter(n.type, filter, true)) {
            *out = ObjectRef{n.model, n.serial, 0, s, n.store_slot};
            *cursor = s;
            return 1;
        }
    }
    *cursor = t.capacity() + 1;
    // The cursor now stands past the table, so another call with it answers 0 at once.
    return 0;
}

// Gives one dependent a call, in slot order, with the position of the parent in its member list in
// the aux field. A dependent naming the parent twice is given once, at the first position, because
// the cursor then moves past its slot.
int next_dependent(ObjectRef ref, ModelType filter, ObjectRef* out, std::int32_t* cursor) {
    auto& t = table();
    // No dependents are noted for a null reference, so its walk is over before it starts.
    if (ref.serial == 0) *cursor = t.capacity();
    if (t.exists()) {
        const auto& registry = the_registry();
        const std::int32_t* listed = registry.dependent_slots.find(ref.model, ref.serial);
        if (listed != nullptr) {
            const std::int32_t from = (*cursor > 0 ? *cursor : 0) + 1;
            // A listed slot past the table ends the walk without an answer.
            bool beyond = false;
            const AscendingSlots& slots = registry.dependent_lists[static_cast<std::size_t>(*listed)];
            const bool found = slots.visit_from(from, [&](std::int32_t s) {
                if (s > t.capacity()) {
                    beyond = true;
                    return true;
                }
                const RegistryEntry& e = t[s];
                if (!matches_filter(e.name.type, filter, false)) return false;
                // The list only says that the slot was once given this parent. The member may have
                // been replaced or the slot reused since, so the entry's present members decide.
                for (std::int32_t i = 1; i <= e.member_count && e.members != nullptr; ++i) {
                    const ObjectRef& m = e.members[i];
                    if (m.serial != ref.serial || m.model != ref.model) continue;
                    *out = ObjectRef{e.name.model, e.name.serial, i, s, e.name.store_slot};
                    *cursor = s;
                    return true;
                }
                return false;
            });
            if (found && !beyond) return 1;
        }
    }
    *out = null_object_ref();
    *cursor = t.capacity() + 1;
    return 0;
}

// Keeps the slots in two ascending lists, a long main one and a short side one for slots that
// arrive out of order, with no slot in both. Rising slots are simply appended, and the rest avoid
// shifting the main list each time.
void AscendingSlots::add(std::int32_t slot) {
    const auto in_side = [this](std::int32_t s) { return std::binary_search(side_.begin(), side_.end(), s); };
    if (main_.empty() || main_.back() < slot) {
        if (!in_side(slot)) main_.push_back(slot);
        return;
    }
    if (std::binary_search(main_.begin(), main_.end(), slot)) return;
    const auto at = std::lower_bound(side_.begin(), side_.end(), slot);
    if (at != side_.end() && *at == slot) return;
    side_.insert(at, slot);
    // Merging costs the main list's length; doing it once the side list
    // reaches about its square root keeps both costs per slot near that root.
    const std::size_t limit = 32 + static_cast<std::size_t>(std::sqrt(static_cast<double>(main_.size())));
    if (side_.size() > limit) merge_side();
}

void AscendingSlots::merge_side() {
    if (side_.empty()) return;
    const std::size_t middle = main_.size();
    main_.insert(main_.end(), side_.begin(), side_.end());
    // Both parts are sorted, and the old size marks where the second begins, so one merge orders
    // the whole. No duplicates can come out, since add refuses a slot that either list holds.
    std::inplace_merge(main_.begin(), main_.begin() + static_cast<std::ptrdiff_t>(middle), main_.end());
    side_.clear();
}

// Takes a picture of the member lists as they are now. Later edits do not show until it is built
// again, unlike in next_dependent, which reads the live entries.
void DependentIndex::build(ModelType filter) {
    list_of_.clear();
    dependents_.clear();
    auto& t = table();
    if (!t.exists()) return;
    for (std::int32_t s = 1; s <= t.filled(); ++s) {
        const RegistryEntry& e = t[s];
        if (e.members == nullptr || !matches_filter(e.name.type, filter, false)) continue;
        // One answer per dependent and parent: the first member naming it.
        for (std::int32_t i = 1; i <= e.member_count; ++i) {
            const ObjectRef& m = e.members[i];
            if (m.serial == 0) continue;
            bool earlier = false;
            // Members A, B, A give A one entry, with position 1. Looking back over the list costs
            // little for short lists but grows with the square of their length.
            for (std::int32_t j = 1; j < i && !earlier; ++j)
                earlier = e.members[j].serial == m.serial && e.members[j].model == m.model;
            if (earlier) continue;
            const auto next = static_cast<std::int32_t>(dependents_.size());
            const auto [list, fresh] = list_of_.try_emplace(m.model, m.serial, next);
            const std::int32_t at = *list;
            if (fresh) dependents_.emplace_back();
            // Slots are visited in rising order, so each parent's dependents come out in the order
            // that next_dependent gives them.
            dependents_[static_cast<std::size_t>(at)].push_back(
                ObjectRef{e.name.model, e.name.serial, i, s, e.name.store_slot});
        }
    }
}

// A parent without dependents gets a shared empty list, so the result can be looped over without a
// test. The reference points into this index and does not outlast the next build.
const std::vector<ObjectRef>& DependentIndex::of(ObjectRef parent) const {
    static const std::vector<ObjectRef> none;
    if (parent.serial == 0) return none;
    const std::int32_t* list = list_of_.find(parent.model, parent.serial);
    return list == nullptr ? none : dependents_[static_cast<std::size_t>(*list)];
}

// A null array must come with a count of 0, because the new element goes to position count + 1 of
// the block. The first append makes room for two references, the unused front one and the element.
void append_ref(ObjectRef ref, ObjectRef** array, std::int32_t* count) {
    const std::int32_t n = *count + 1;
    const std::size_t bytes = (static_cast<std::size_t>(n) + 1) * sizeof(ObjectRef);
    auto* block =
        static_cast<ObjectRef*>(*array != nullptr ? mem_realloc(4020, *array, bytes) : mem_alloc(2039, bytes));
    // On failure neither the array nor the count changes, so a caller notices it by comparing the
    // count before and after.
    if (block == nullptr) return;
    if (*array == nullptr) block[0] = ObjectRef{};
    block[n] = ref;
    *array = block;
    *count = n;
}

std::int32_t find_ref(ObjectRef ref, const ObjectRef* array, std::int32_t count) {
    if (array == nullptr) return 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        if (array[i].serial == ref.serial) return i;
    }
    return 0;
}

// Searches from the end, so among equal serials it answers the highest position where find_ref
// answers the lowest.
std::int32_t find_ref_last(ObjectRef ref, const ObjectRef* array, std::int32_t count) {
    if (array == nullptr) return 0;
    for (std::int32_t i = count; i >= 1; --i) {
        if (array[i].serial == ref.serial) return i;
    }
    return 0;
}

void append_ref_unique(ObjectRef ref, ObjectRef** array, std::int32_t* count) {
    if (find_ref(ref, *array, *count) == 0) append_ref(ref, array, count);
}

void insert_ref_at(ObjectRef ref, std::int32_t position, ObjectRef** array, std::int32_t* count) {
    // A position outside 1 to count means the end, so inserting never fails for a bad position.
    if (*array == nullptr || position < 1 || position > *count) {
        append_ref(ref, array, count);
        return;
    }
    const std::int32_t old = *count;
    // Inserting X at 2 into A, B, C first repeats the last element, giving A, B, C, C; the loop
    // makes it A, B, B, C, and X then takes position 2.
    append_ref((*array)[old], array, count);
    if (*count == old) return;  // no room: nothing moved
    for (std::int32_t i = old; i > position; --i) (*array)[i] = (*array)[i - 1];
    (*array)[position] = ref;
}

void insert_ref_by_serial(ObjectRef ref, ObjectRef** array, std::int32_t* count) {
    if (*array != nullptr) {
        for (std::int32_t i = 1; i <= *count; ++i) {
            // The reference goes before the first larger serial, hence after equal ones: 5 put
            // into 2, 5, 5, 9 lands at position 4. The result is ascending only if the array was
            // so before.
            if ((*array)[i].serial > ref.serial) {
                insert_ref_at(ref, i, array, count);
                return;
            }
        }
    }
    append_ref(ref, array, count);
}

// Only the pointer is reset. A caller that goes on using its count has to set it to 0 before it
// appends again.
void free_ref_array(ObjectRef** array) {
    mem_free(6027, *array);
    *array = nullptr;
}

void list_object(ObjectRef ref) {
    RegistryEntry* e = entry_of(ref);
    if (e == nullptr || e->members == nullptr) return;
    for (std::int32_t i = 1; i <= e->member_count; ++i) {
        if (e->members[i].serial == 0) continue;
        NameRecord scratch;
        // The record read is thrown away; what remains is the hint in the stored member, which
        // this call sets to the slot found, or to -1 when the member is not registered.
        get_registry_name_record(&e->members[i], &scratch);
    }
}

void list_objects() {
    if (!table().exists()) return;
    for (std::int32_t s = 1; s <= table().capacity(); ++s) {
        // Slots without members are passed over, so only entries whose stored references can be
        // refreshed are visited.
        if (table()[s].member_count > 0) list_object(object_ref_at_slot(s));
    }
}

}  // namespace kv
