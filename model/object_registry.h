// The object registry: one entry per model object with its name record,
// flags, warning, level, extents and member list (its parents, in the order
// its construction gives them). Every lookup goes by (model, serial) and
// tries the caller's slot hint first. Also the counted ObjectRef arrays that
// many walks use as lists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/runtime/indexed_table.h"
#include "model/identity_map.h"
#include "model/refs/object_ref.h"

namespace kv {

// Bits of RegistryEntry::flags.
inline constexpr std::uint32_t FLAG_LOCKED_LAYER = 0x1;
inline constexpr std::uint32_t FLAG_PICKED = 0x2;
inline constexpr std::uint32_t FLAG_CHANGE_MARKED = 0x4;
inline constexpr std::uint32_t FLAG_EDITED = 0x8;
inline constexpr std::uint32_t FLAG_VISITED = 0x10;
inline constexpr std::uint32_t FLAG_ANGLE_BRACKETS = 0x80;
inline constexpr std::uint32_t FLAG_BUSY = 0x100;
inline constexpr std::uint32_t FLAG_PLAIN = 0x200;
inline constexpr std::uint32_t FLAG_BOUNDS_DATA = 0x400;
inline constexpr std::uint32_t FLAG_FOLLOWS_EQUAL = 0x800;
inline constexpr std::uint32_t FLAG_ANGLE_ITEM = 0x1000;
inline constexpr std::uint32_t FLAG_FEATURE_MARK = 0x2000;
inline constexpr std::uint32_t FLAG_FROM_BLOCK = 0x4000;
inline constexpr std::uint32_t FLAGS_NEW_ENTRY = FLAG_ANGLE_BRACKETS | FLAG_PLAIN;

struct RegistryEntry {
    std::uint32_t flags = FLAGS_NEW_ENTRY;
    std::int32_t mark_value = 0;
    std::int32_t warning = 0;
    NameRecord name{};
    std::int32_t extents_valid = 0;
    double extents[4] = {0.0, 0.0, 0.0, 0.0};
    std::int32_t level = 0;
    std::int32_t member_count = 0;
    ObjectRef* members = nullptr;  // elements 1..member_count; element 0 unused
};

// Slots in ascending order without repeats. A slot that comes after every
// slot listed is appended; an earlier one waits in a short sorted side list
// that is merged into the main list once it has grown to about the square
// root of the main list, so that filing many dependents of one parent out of
// order costs no shift of the whole list per slot. A walk sees both lists
// as one ascending sequence.
class AscendingSlots {
public:
    void add(std::int32_t slot);
    // Calls visit(slot) for every slot >= from in ascending order until it
    // answers true; answers whether one did.
    template <class Visit>
    bool visit_from(std::int32_t from, Visit visit) const {
        auto a = std::lower_bound(main_.begin(), main_.end(), from);
        auto b = std::lower_bound(side_.begin(), side_.end(), from);
        while (a != main_.end() || b != side_.end()) {
            const bool take_main = b == side_.end() || (a != main_.end() && *a < *b);
            const std::int32_t slot = take_main ? *a++ : *b++;
            if (visit(slot)) return true;
        }
        return false;
    }
    std::size_t size() const { return main_.size() + side_.size(); }

private:
    void merge_side();

    std::vector<std::int32_t> main_;
    std::vector<std::int32_t> side_;
};

// Module-wide registry state; reached through object_registry().
struct ObjectRegistry {
    IndexedTable<RegistryEntry> table{TableSites{2038, 4019, 6025}, 10};
    // The model the registry helpers and the evaluation address.
    std::int32_t current_model = 0;
    // Scan statistics of find_object_slot.
    std::int64_t lookups = 0;
    std::int64_t slots_probed = 0;
    // The slot of each registered (model, serial), so that a reference whose
    // hint missed is found without a scan; an entry is checked against its
    // slot before it is believed.
    IdentityMap slot_index;
    // The other slots that were given an identity while slot_index named a
    // slot still holding it (duplicates are rare): with slot_index, every
    // slot that ever held each identity, so a lookup never scans the table.
    std::unordered_map<std::uint64_t, std::vector<std::int32_t>> duplicate_slots;
    // For each parent (by model and serial), the slots whose member list
    // was given it, ascending: next_dependent visits these instead of the
    // whole table. A slot whose list has dropped the parent since stays in
    // the list; the walk checks every slot's members before answering.
    // The parent's list is dependent_lists[dependent_slots of the parent].
    IdentityMap dependent_slots;
    std::vector<AscendingSlots> dependent_lists;
};
ObjectRegistry& object_registry();

std::int32_t current_model();
void set_registry_current_model(std::int32_t model);

// Table lifetime and slots.
void init_registry();
int ensure_registry_capacity(std::int32_t wanted);
void grow_registry(std::int32_t wanted);
std::int32_t registry_free_slot();
void clear_registry_slot(std::int32_t slot);
void free_registry();
// Drops every entry (free_registry), clears the level walks and switches the
// extents prefilter off.
void reset_object_registry();
// The model the registry helpers address back to 0, as at module load.
void reset_current_model();
std::int32_t registry_capacity();
std::int32_t registry_used();
// The entry of a slot in 1..capacity, or null.
RegistryEntry* registry_entry(std::int32_t slot);

// Lookup.
std::int32_t find_object_slot(std::int32_t model, std::int32_t serial, std::int32_t aux, std::int32_t registry_hint,
                              std::int32_t store_hint);
std::int32_t find_object_slot(const ObjectRef& ref);
ObjectRef object_ref_of_serial(std::int32_t serial);
ObjectRef object_ref_at_slot(std::int32_t slot);

// Entries and their name record.
int register_name_record(ObjectRef* ref, const NameRecord& record);
int get_registry_name_record(ObjectRef* ref, NameRecord* out);
int set_name_record(ObjectRef* ref, const NameRecord& record);
int unregister_object(ObjectRef* ref);

// Fields; getters answer the absent default, setters do nothing when absent.
ModelType object_type(ObjectRef ref);
std::int32_t object_warning(ObjectRef ref);
void set_object_warning(ObjectRef ref, std::int32_t code);
std::int32_t is_value_valid(ObjectRef ref);
void set_value_valid(ObjectRef ref, std::int32_t valid);
// Counts the writes that may leave an object's value not valid (a flag
// cleared, an entry written with its flag clear, the registry dropped): a
// search that reads the stored values of valid objects looks for the
// others again when the count moved.
std::uint64_t validity_losses();
std::int32_t object_entity_index(ObjectRef ref);
void set_object_entity_index(ObjectRef ref, std::int32_t index);
void set_object_store_slot(std::int32_t slot, ObjectRef ref);
std::int32_t object_construction(ObjectRef ref);
int set_object_construction(ObjectRef ref, std::int32_t code);
int get_registry_definition(ObjectRef ref, std::int32_t* construction, std::int32_t* count);
int set_registry_definition(ObjectRef ref, std::int32_t code, std::int32_t count);
struct ObjectDefinition {
    std::int32_t construction = CONSTRUCTION_UNDEFINED;
    std::int32_t definition_count = 0;
};
ObjectDefinition get_object_definition(ObjectRef ref);
void set_object_code(ObjectRef ref, std::int32_t code, std::int32_t count);
std::int32_t member_count(ObjectRef ref);
int is_defined_slot(ObjectRef ref);
std::int32_t object_level(ObjectRef ref);

// Flags: getters answer 0 or 1 (0 when absent); setters take the lowest bit of on.
int get_object_bit0(ObjectRef ref);
void set_object_bit0(ObjectRef ref, int on);
int is_object_picked(ObjectRef ref);
void set_object_picked(ObjectRef ref, int on);
int is_change_marked(ObjectRef ref);
void set_change_marked(ObjectRef ref, int on);
int is_object_edited(ObjectRef ref);
// Answers the new flags word, -1 when absent.
std::int64_t set_object_edited(ObjectRef ref, int on);
int is_object_visited(ObjectRef ref);
void set_object_visited(ObjectRef ref, int on);
int get_object_bit7(ObjectRef ref);
void set_object_bit7(ObjectRef ref, int on);
int is_object_busy(ObjectRef ref);
void set_object_busy(ObjectRef ref, int on);
int get_object_bit9(ObjectRef ref);
void set_object_bit9(ObjectRef ref, int on);
int get_object_bit10(ObjectRef ref);
void set_object_bit10(ObjectRef ref, int on);
int get_object_bit11(ObjectRef ref);
void set_object_bit11(ObjectRef ref, int on);
int get_object_bit12(ObjectRef ref);
void set_object_bit12(ObjectRef ref, int on);
int get_feature_mark(ObjectRef ref, std::int32_t* value);
void set_feature_mark(ObjectRef ref, int on, std::int32_t value);
int is_from_block(ObjectRef ref);
void set_from_block(ObjectRef ref, int on);

// Every entry at once.
void clear_all_picked();
void set_all_edited(int on);
void set_all_busy(int on);
void set_all_visited(int on);
void set_all_warnings(std::int32_t code);
void set_model_values_valid(std::int32_t model, std::int32_t value);
void invalidate_edited_objects();

// Member lists.
ObjectRef get_member_ref(std::int32_t n, ObjectRef ref);
std::int32_t find_member(ObjectRef ref, ObjectRef member);
int reserve_members(std::int32_t slot, std::int32_t n);
int set_member(std::int32_t n, ObjectRef ref, ObjectRef member);
void shrink_members(ObjectRef ref);
void clear_definition(ObjectRef ref);
// Parents are 1-based: parents[1..n]. Writes them exactly as given (null
// parents stay in place) and cuts the list to n. 1 when stored.
int set_object_definition(ObjectRef ref, std::int32_t code, std::int32_t n, const ObjectRef* parents);

// Iterators; the cursor is a slot number kept by the caller (start at 0 or -1).
int next_object_of_type(ModelType filter, std::int32_t* cursor, ObjectRef* out);
int next_dependent(ObjectRef ref, ModelType filter, ObjectRef* out, std::int32_t* cursor);

// A count that moves whenever the member list of a LINE object may have
// changed (or a registry slot was emptied): a cache of what lines depend on
// is current while the count stays.
std::uint64_t line_member_edits();
// The same for the member lists and constructions of ARC objects: which
// point objects end which arcs stays as it was while the count stays.
std::uint64_t arc_definition_edits();
// While a list is set, the construction of a PLANE object set, cleared or
// rewritten is noted in it (by model and serial; the same plane may be
// noted again). Null stops the noting.
void set_plane_construction_log(std::vector<ObjectRef>* log);
std::vector<ObjectRef>* plane_construction_log();

// The dependents of the given type of every object at once, gathered in one
// pass over the registry: for each parent (by model and serial) what
// next_dependent walks, in the same order. A snapshot: objects defined later
// are not in it.
class DependentIndex {
public:
    void build(ModelType filter);
    const std::vector<ObjectRef>& of(ObjectRef parent) const;

private:
    IdentityMap list_of_;  // parent -> its list in dependents_
    std::vector<std::vector<ObjectRef>> dependents_;
};

// Counted ObjectRef arrays: elements 1..count, element 0 allocated and empty.
void append_ref(ObjectRef ref, ObjectRef** array, std::int32_t* count);
void append_ref_unique(ObjectRef ref, ObjectRef** array, std::int32_t* count);
void insert_ref_at(ObjectRef ref, std::int32_t position, ObjectRef** array, std::int32_t* count);
void insert_ref_by_serial(ObjectRef ref, ObjectRef** array, std::int32_t* count);
std::int32_t find_ref(ObjectRef ref, const ObjectRef* array, std::int32_t count);
std::int32_t find_ref_last(ObjectRef ref, const ObjectRef* array, std::int32_t count);
void free_ref_array(ObjectRef** array);

// Listings: no output; they refresh the hints held in member lists.
void list_objects();
void list_object(ObjectRef ref);

}  // namespace kv
