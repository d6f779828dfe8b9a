// The entity table and the layer and linetype name tables. Every operation
// that takes an index passes entity_index_ok first, with its own call-site id.
#include "model/entity_table.h"

#include <cstdio>
#include <cstring>

#include "foundation/core/memory.h"
#include "foundation/host_layer/layers.h"
#include "model/entity_kind_traits.h"
#include "model/kept_state.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/services/services.h"
#include "model/value_tables.h"

namespace kv {

EntityTableState& entity_table_state() {
    static EntityTableState state;
    return state;
}

namespace {

EntityTableState& table_state() { return kept_state<entity_table_state>(); }

IndexedTable<EntityRecord>& entities() { return table_state().entities; }

// Null counts as an empty text, and a text too long for the field is cut so that the terminator
// still fits.
void set_name_text_of(EntityRecord& r, const char* text) {
    if (text == nullptr) text = "";
    std::size_t n = std::strlen(text);
    if (n >= sizeof(r.name)) n = sizeof(r.name) - 1;
    std::memcpy(r.name, text, n);
    r.name[n] = '\0';
}

// Packs the two words into one key, the first in the upper half: {1, 2} gives 0x0000000100000002.
// The cast through the unsigned 32-bit type keeps a negative second word from spreading its sign
// over the first.
std::uint64_t name_key(const EntityName& name) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(name.words[0])) << 32) |
           static_cast<std::uint32_t>(name.words[1]);
}

bool same_name(const EntityName& a, const EntityName& b) {
    return a.words[0] == b.words[0] && a.words[1] == b.words[1];
}

// Grows a counted list of `count` elements (slots 0..count-1) by one; the old
// block stays the caller's when memory runs out.
template <class T>
T* grown(T* block, std::int32_t count, SiteId first, SiteId growth) {
    // Room for one element more than the list holds: a count of 4 asks for 5. The count itself is
    // left to the caller, who must store the returned block at once, since the old one may have
    // moved.
    const std::size_t bytes = (static_cast<std::size_t>(count) + 1) * sizeof(T);
    return static_cast<T*>(block == nullptr ? mem_alloc(first, bytes) : mem_realloc(growth, block, bytes));
}

char* heap_copy(const char* text, SiteId site) {
    const std::size_t n = std::strlen(text);
    auto* copy = static_cast<char*>(mem_alloc(site, n + 1));
    if (copy != nullptr) std::memcpy(copy, text, n + 1);
    return copy;
}

// Finds the name (exactly) or appends it with the value; 0 when it cannot be added.
std::int32_t find_or_add_name(IndexedTable<NamedSlot>& table, const char* name, std::int32_t (*value_of)(const char*),
                              SiteId name_site, SiteId release_site) {
    // Slots are numbered from 1, which leaves 0 free to mean "no name" in the records.
    for (std::int32_t i = 1; i <= table.used(); ++i) {
        if (table[i].name != nullptr && std::strcmp(table[i].name, name) == 0) return i;
    }
    // The copy is made before the slot is taken, so running out of memory here leaves no nameless
    // slot behind. When the append fails instead, the copy is given back.
    char* copy = heap_copy(name, name_site);
    if (copy == nullptr) return 0;
    const std::int32_t slot = table.append();
    if (slot < 0) {
        mem_free(release_site, copy);
        return 0;
    }
    table[slot].name = copy;
    // The value is worked out once, when the name is first added. Later finds return the slot with
    // the value as it was then.
    table[slot].value = value_of(name);
    return slot;
}

void release_names(IndexedTable<NamedSlot>& table, SiteId site) {
    if (table.exists()) {
        // Goes to the capacity and not just to the used count, slot 0 included. The names are
        // separate heap copies, so they must be freed before the table that points to them.
        for (std::int32_t i = 0; i <= table.capacity(); ++i) {
            mem_free(site, table[i].name);
            table[i].name = nullptr;
        }
    }
    table.release();
}

std::int32_t layer_flag(const char* name) { return host_layer_services().layer_is_on(name); }

// Folds the answer to two classes: 2 stays 2, and whatever else comes back becomes 1.
std::int32_t linetype_class(const char* name) {
    return host_layer_services().is_centerline_linetype(name) == 2 ? 2 : 1;
}

int send_layer_command(const char* option, const char* name) {
    return host_layer_services().send_layer_command(option, name);
}

// Identity rests on the serial alone. The store hint may differ between two references to the same
// object, as list_entity rewrites it.
bool has_serial(const ObjectRef& ref, const ObjectRef& object) { return ref.serial == object.serial; }

bool is_surface_kind(EntityKind kind) { return entity_kind_traits(kind).surface_highlight; }

bool is_related_kind(EntityKind kind) { return entity_kind_traits(kind).related_highlight; }

// Gives a record's dimension group back to the side table; its slot is
// handed out again with the defaults.
void release_dimension_group(std::int32_t slot) {
    EntityTableState& s = table_state();
    // Slots count from 1, so slot 3 is element 2 of the vector. Slot 0 marks a record without a
    // group and is passed over here.
    if (slot < 1 || static_cast<std::size_t>(slot) > s.dimension_groups.size()) return;
    *s.dimension_groups[static_cast<std::size_t>(slot) - 1] = DimensionFields{};
    // A slot may be released only once per use, or two records would later be given the same
    // group. The callers see to it by zeroing the record's slot or overwriting the record.
    s.free_dimension_groups.push_back(slot);
}

// A slot of the side table holding a group at its defaults.
std::int32_t new_dimension_group() {
    EntityTableState& s = table_state();
    if (!s.free_dimension_groups.empty()) {
        const std::int32_t slot = s.free_dimension_groups.back();
        s.free_dimension_groups.pop_back();
        return slot;
    }
    // Each group is its own allocation, so a reference from dimension() stays valid when the
    // vector grows. The size after the push is the new slot number: the fourth group gets slot 4.
    s.dimension_groups.push_back(std::make_unique<DimensionFields>());
    return static_cast<std::int32_t>(s.dimension_groups.size());
}

}  // namespace

DimensionFields& EntityRecord::dimension() {
    // The group is made on first access through a non-const record, so even a read takes a slot.
    // Read through a const record where none is wanted.
    if (dimension_group.value_ == 0) dimension_group.value_ = new_dimension_group();
    return *table_state().dimension_groups[static_cast<std::size_t>(dimension_group.value_) - 1];
}

// Reading leaves a record without a group as it is and answers with shared defaults, the same
// object for all such records.
const DimensionFields& EntityRecord::dimension() const {
    static const DimensionFields defaults{};
    if (dimension_group.value_ == 0) return defaults;
    return *table_state().dimension_groups[static_cast<std::size_t>(dimension_group.value_) - 1];
}

// Groups in use: with 5 made and 2 waiting on the free list, the answer is 3.
std::int32_t dimension_group_count() {
    const EntityTableState& s = table_state();
    return static_cast<std::int32_t>(s.dimension_groups.size() - s.free_dimension_groups.size());
}

std::int32_t entity_capacity() { return entities().exists() ? entities().capacity() : 0; }

void set_entity_kind(std::int32_t index, EntityKind kind) {
    if (!entity_index_ok(0, index)) return;
    auto& kinds = table_state().kinds;
    const auto at = static_cast<std::size_t>(index);
    // The kind is kept twice, in this array and in the record, and both must change together. The
    // array grows on demand; setting index 7 on an empty one makes 8 entries, the gaps being
    // EMPTY.
    if (at >= kinds.size()) kinds.resize(at + 1, EntityKind::EMPTY);
    kinds[at] = kind;
    entities()[index].kind.value_ = kind;
}

// Returns the new index, or 0 when there is no room. The name goes in after the initialisation,
// which would wipe it.
std::int32_t add_entity(const EntityName& name) {
    const std::int32_t index = entities().append();
    if (index < 0) return 0;
    init_entity_record(index);
    entities()[index].entity_name = name;
    // A name of two zero words is not indexed; find_entity finds such a record by walking the
    // table.
    if (name.words[0] != 0 || name.words[1] != 0) table_state().by_name.try_emplace(name_key(name), index);
    return index;
}

std::int32_t add_silhouette_entity(ObjectRef object, ObjectRef surface_1, ObjectRef surface_2) {
    // Silhouettes take their room under their own ids.
    const std::int32_t index = entities().append(1011, 3009);
    if (index > 0) {
        init_entity_record(index);
        set_entity_kind(index, EntityKind::SILHOUETTE);
        EntityRecord& r = entities()[index];
        r.object = object;
        r.surface_1 = surface_1;
        r.surface_2 = surface_2;
        set_name_text_of(r, "SILHOUETTE_LINE");
    }
    const std::int32_t result = index > 0 ? index : 0;
    // The drawing comes last, when the record already holds its kind, objects and name.
    if (result > 0) command_services().draw_entity_overlay(result);
    return result;
}

// Puts a record back to its defaults without freeing the heap blocks it points to. For a record
// that owns any, free_entity_record has to run first, as in drop_entity_record.
void init_entity_record(std::int32_t index) {
    if (!entities().exists() || index < 0 || index > entities().capacity()) return;
    auto& by_name = table_state().by_name;
    const std::uint64_t key = name_key(entities()[index].entity_name);
    const std::int32_t* indexed = by_name.find(key);
    // The index entry goes only if it leads to this record; another record with the same name
    // keeps its own.
    if (indexed != nullptr && *indexed == index) by_name.erase(key);
    // The group must be released before the assignment below, which overwrites the slot number.
    release_dimension_group(entities()[index].dimension_group.value_);
    entities()[index] = EntityRecord{};
    auto& kinds = table_state().kinds;
    if (static_cast<std::size_t>(index) < kinds.size()) kinds[static_cast<std::size_t>(index)] = EntityKind::EMPTY;
}

std::int32_t find_entity(const EntityName& name) {
    EntityTableState& s = table_state();
    ++s.find_calls;
    const bool null_name = name.words[0] == 0 && name.words[1] == 0;
    const std::int32_t* indexed = s.by_name.find(name_key(name));
    // A real name missing from the index is answered with 0 at once, without a walk, so a name
    // written into a record without an index entry would not be found.
    if (indexed == nullptr && !null_name) return 0;
    if (indexed != nullptr) {
        ++s.find_compares;
        const std::int32_t at = *indexed;
        // The entry is trusted only if its index is in use and the record there still bears the
        // name. Otherwise the search falls through to the walk.
        if (at >= 1 && at <= entities().used() && same_name(entities()[at].entity_name, name)) return at;
    }
    // Reached for a null name or an outdated index entry. The lowest matching index wins.
    for (std::int32_t i = 1; i <= entities().used(); ++i) {
        ++s.find_compares;
        if (same_name(entities()[i].entity_name, name)) return i;
    }
    return 0;
}

// When the object has no valid entity the answer is 0 and the output is left untouched.
int object_entity_name(ObjectRef object, EntityName* out) {
    const std::int32_t index = object_entity_index(object);
    if (!entity_index_ok(9910, index)) return 0;
    *out = entities()[index].entity_name;
    return 1;
}

void set_entity_name(std::int32_t index, const char* text) {
    if (!entity_index_ok(9909, index)) return;
    set_name_text_of(entities()[index], text);
}

void set_entity_not_to_dim(std::int32_t /*site*/, std::int32_t index, int on) {
    if (!entity_index_ok(9914, index)) return;
    EntityRecord& r = entities()[index];
    // Only the lowest bit counts: 1 and 3 set the flag, 0 and 2 clear it.
    if ((on & 1) != 0)
        r.flags |= ENTITY_NOT_TO_DIMENSION;
    else
        r.flags &= ~ENTITY_NOT_TO_DIMENSION;
}

void exclude_dimension(std::int32_t index) {
    if (!entity_index_ok(9908, index)) return;
    dimension_services().mark_dimension_variables_excluded(index);
    set_entity_not_to_dim(201, index, 1);
}

void set_dimension_direction(std::int32_t site, std::int32_t index, std::int32_t value) {
    if (entity_index_ok(site, index)) entities()[index].dimension().direction = value;
}

// The record keeps its slot, its blocks and its name, so find_entity still finds it; only the kind
// tells that it is deleted.
void mark_entity_deleted(std::int32_t /*reason*/, std::int32_t index, double size) {
    if (!entity_index_ok(9914, index)) return;
    set_entity_kind(index, EntityKind::DELETE);
    EntityRecord& r = entities()[index];
    r.changed = 1;
    r.size = size;
}

void set_entity_point(std::int32_t index, std::int32_t slot, Vec3 point) {
    if (!entity_index_ok(9906, index) || slot < 0 || slot > 6) return;
    EntityRecord& r = entities()[index];
    // The seven points share one block, made when the first is set and zeroed, so slots not yet
    // set read as the zero point. If the allocation fails, the point is dropped.
    if (r.point_block == nullptr) {
        auto* block = static_cast<Vec3*>(mem_alloc(1008, 7 * sizeof(Vec3)));
        if (block == nullptr) return;
        for (int i = 0; i < 7; ++i) block[i] = Vec3{};
        r.point_block = block;
    }
    r.point_block[slot] = point;
}

void append_entity_vertex(std::int32_t index, Vec3 point, Vec3 point_2, const EntityName& name) {
    if (!entity_index_ok(9902, index)) return;
    EntityRecord& r = entities()[index];
    // With 2 vertices, each block grows to 3 elements, slot 2 is filled and the count becomes 3.
    // If the second block fails, the count stays 2 and the next append simply asks for 3 elements
    // again.
    const std::int32_t n = r.vertices.vertex_count;
    // Each list keeps its grown block even when a later one fails; the count
    // rises only when all three have room.
    Vec3* a = grown(r.vertices.vertex_points, n, 1001, 3001);
    if (a == nullptr) return;
    r.vertices.vertex_points = a;
    Vec3* b = grown(r.vertices.vertex_points_2, n, 1002, 3002);
    if (b == nullptr) return;
    r.vertices.vertex_points_2 = b;
    EntityName* c = grown(r.vertices.vertex_names, n, 1003, 3003);
    if (c == nullptr) return;
    r.vertices.vertex_names = c;
    a[n] = point;
    b[n] = point_2;
    c[n] = name;
    r.vertices.vertex_count = n + 1;
}

void append_entity_arc(std::int32_t index, const ArcRecord& arc) {
    if (!entity_index_ok(9903, index)) return;
    EntityRecord& r = entities()[index];
    ArcRecord* block = grown(r.arc_list.arcs, r.arc_list.arc_count, 1004, 3004);
    if (block == nullptr) return;
    r.arc_list.arcs = block;
    block[r.arc_list.arc_count] = arc;
    ++r.arc_list.arc_count;
}

void append_entity_point(std::int32_t index, std::int32_t list, Vec3 point) {
    if (!entity_index_ok(9905, index) || (list != 1 && list != 2)) return;
    EntityRecord& r = entities()[index];
    // The references bind to the chosen list's own fields, so the assignments below change the
    // record itself.
    Vec3*& points = list == 1 ? r.point_lists.points_1 : r.point_lists.points_2;
    std::int32_t& count = list == 1 ? r.point_lists.point_count_1 : r.point_lists.point_count_2;
    Vec3* block = grown(points, count, list == 1 ? 1006 : 1007, list == 1 ? 3006 : 3007);
    if (block == nullptr) return;
    points = block;
    block[count] = point;
    ++count;
}

// Releases what the record owns but leaves its kind, name and list counts standing. It must be
// initialised again before a list is appended to, since the counts would no longer match the null
// blocks.
void free_entity_record(std::int32_t index) {
    if (!entity_index_ok(9906, index)) return;
    EntityRecord& r = entities()[index];
    mem_free(5008, r.vertices.vertex_points);
    mem_free(5009, r.vertices.vertex_points_2);
    mem_free(5010, r.vertices.vertex_names);
    mem_free(5011, r.arc_list.arcs);
    mem_free(5012, r.text.text_boxes);
    mem_free(5013, r.point_lists.points_1);
    mem_free(5014, r.point_lists.points_2);
    mem_free(5015, r.point_block);
    if (r.side_record != nullptr) {
        // The memory comes from mem_alloc's family and not from new, so the destructor has to be
        // called by hand before the bytes go back.
        r.side_record->~SideRecord();
        mem_free(5022, r.side_record);
    }
    release_dimension_group(r.dimension_group.value_);
    // Without the zero, the init_entity_record call that follows in drop_entity_record would
    // release the same slot again. A record with slot 3 puts 3 on the free list once.
    r.dimension_group.value_ = 0;
    // The record is about to be discarded; nulling keeps a second release harmless.
    r.vertices.vertex_points = r.vertices.vertex_points_2 = nullptr;
    r.vertices.vertex_names = nullptr;
    r.arc_list.arcs = nullptr;
    r.text.text_boxes = nullptr;
    r.point_lists.points_1 = r.point_lists.points_2 = r.point_block = nullptr;
    r.side_record = nullptr;
}

void drop_entity_record(std::int32_t index) {
    if (!entity_index_ok(9906, index)) return;
    // Freeing must come first, because the initialisation overwrites the pointers it needs.
    free_entity_record(index);
    init_entity_record(index);
    // Only the last record gives its slot back. With 5 in use, dropping 3 leaves an empty record
    // there, so the indices of 4 and 5 still hold.
    if (index == entities().used()) entities().drop_last();
}

void register_entity_layer(std::int32_t index, const char* layer_name) {
    if (!entity_index_ok(9911, index) || layer_name == nullptr) return;
    // If the name cannot be added, the record's layer becomes 0.
    entities()[index].layer = find_or_add_name(table_state().layers, layer_name, layer_flag, 1012, 5024);
}

void register_entity_linetype(std::int32_t index, const char* linetype_name) {
    if (!entity_index_ok(9912, index) || linetype_name == nullptr) return;
    entities()[index].linetype = find_or_add_name(table_state().linetypes, linetype_name, linetype_class, 1013, 5025);
}

void register_entity_linetype_from_list(std::int32_t index, const char* layer_name) {
    if (layer_name == nullptr) return;
    char linetype[kNameBufferSize];
    // The linetype is registered only when the lookup answers 1; otherwise the record keeps the
    // one it has.
    if (layer_linetype(layer_name, linetype) == 1) register_entity_linetype(index, linetype);
}

// Class 1 is also the answer for a bad index and for a record whose linetype was never registered.
std::int32_t entity_linetype_class(std::int32_t index) {
    if (!entity_index_ok(9913, index)) return 1;
    const std::int32_t i = entities()[index].linetype;
    auto& types = table_state().linetypes;
    if (i < 1 || i > types.used()) return 1;
    return types[i].value;
}

std::int32_t layer_count() { return table_state().layers.used(); }
std::int32_t linetype_count() { return table_state().linetypes.used(); }

std::string layer_name_at(std::int32_t i) {
    auto& t = table_state().layers;
    return (i >= 1 && i <= t.used() && t[i].name) ? std::string(t[i].name) : std::string();
}

std::string linetype_name_at(std::int32_t i) {
    auto& t = table_state().linetypes;
    return (i >= 1 && i <= t.used() && t[i].name) ? std::string(t[i].name) : std::string();
}

// Returns 1 once both commands are sent, whatever they answer; 0 means there was no such named
// layer.
int hide_layer(std::int32_t i) {
    auto& t = table_state().layers;
    if (i < 1 || i > t.used() || t[i].name == nullptr) return 0;
    send_layer_command("_ON", t[i].name);
    send_layer_command("_OFF", t[i].name);
    return 1;
}

int hide_unflagged_layers() {
    int any = 0;
    auto& t = table_state().layers;
    for (std::int32_t i = 1; i <= t.used(); ++i) {
        // The value is the on/off state noted when the layer was registered, not the present one.
        if (t[i].value == 0 && hide_layer(i) == 1) any = 1;
    }
    return any;
}

// Works in three steps: the records that refer to the object directly, then, if the option is on,
// surfaces whose value follows the object's, and last the choice of the current dimension.
// Switching off clears that choice first.
void highlight_object(ObjectRef object, int on) {
    if (on == 0) dimension_services().set_current_dimension(0);
    auto& t = entities();
    const std::int32_t n = t.used();
    // A serial below 1 names no object; letting it through would light up records whose references
    // are unset.
    if (object.serial >= 1) {
        for (std::int32_t i = 1; i <= n; ++i) {
            EntityRecord& r = t[i];
            if (entity_kind(i) == EntityKind::DIMENSION) {
                // At most one of the three highlights changes per call. If the object matches but
                // its highlight already equals the wanted state, the side tests still get their
                // turn.
                if (has_serial(r.object, object) && r.dimension().highlight != on) {
                    r.dimension().highlight = on;
                } else if (r.dimension().extension_line_index_1 >= 0 && has_serial(r.surface_1, object)) {
                    r.side_1_highlight = on;
                } else if (r.dimension().extension_line_index_2 >= 0 && has_serial(r.surface_2, object)) {
                    r.side_2_highlight = on;
                }
            } else if (is_surface_kind(entity_kind(i))) {
                // When both sides are the same object, only side 1 changes here, while the related
                // pass further down tests each side on its own.
                if (has_serial(r.surface_1, object))
                    r.side_1_highlight = on;
                else if (has_serial(r.surface_2, object))
                    r.side_2_highlight = on;
            }
        }
    }
    if (command_services().highlight_related_on() != 1) return;
    ObjectRef v{};
    // Finds the value that stands for the object. For other types v stays at its default.
    switch (object_type(object)) {
        case ModelType::PLANE: v = plane_chain_services().plane_dimension_value(object); break;
        case ModelType::DIMENSION: v = object; break;
        case ModelType::CYLINDER: v = plane_chain_services().cylinder_radius_value(object); break;
        default: break;
    }
    auto related = [&](const ObjectRef& surface) {
        // The object's own surfaces were dealt with in the first pass.
        if (surface.serial == object.serial) return false;
        const ObjectRef c = dimension_services().follow_equal_links(command_services().dimension_counterpart(surface));
        // Two surfaces are related when the counterpart's chain of equal links ends at the same
        // value. The test for at least 1 keeps an unset end from matching an unset v.
        return c.serial >= 1 && c.serial == v.serial;
    };
    for (std::int32_t i = 1; i <= n; ++i) {
        EntityRecord& r = t[i];
        if (!is_related_kind(entity_kind(i))) continue;
        if (related(r.surface_1)) r.side_1_highlight = on;
        if (related(r.surface_2)) r.side_2_highlight = on;
    }
    // The value's own entity becomes current if any of its highlights is 1, even after a call that
    // switched others off. The const reference lets dimension() read without making a group.
    const std::int32_t vi = object_entity_index(v);
    if (entity_index_ok(9915, vi)) {
        const EntityRecord& r = t[vi];
        if (r.dimension().highlight == 1 || r.side_1_highlight == 1 || r.side_2_highlight == 1) {
            dimension_services().set_current_dimension(vi);
        }
    }
}

void reset_entity_table() {
    if (entities().exists()) {
        // The records go first: freeing them needs both the table and the dimension groups, which
        // are cleared below.
        for (std::int32_t i = 1; i <= entities().used(); ++i) free_entity_record(i);
    }
    entities().release();
    table_state().kinds.clear();
    table_state().dimension_groups.clear();
    table_state().free_dimension_groups.clear();
    table_state().by_name.clear();
    release_names(table_state().layers, 5024);
    release_names(table_state().linetypes, 5025);
}

int reset_all() {
    plane_chain_services().clear_part_origins();
    free_all_tables();
    // Every reference into the registry just emptied goes with it.
    drawing_services().forget_load_objects();
    command_services().set_model_loaded(0);
    command_services().clear_pick_list();
    command_services().reset_write_back();
    reset_text_frames();
    reset_entity_table();
    return 0;
}

std::string entity_kind_name(EntityKind kind) {
    const char* name = entity_kind_traits(kind).listing_name;
    // A kind without a row is named by its number; code 42, had it no row, would read "ENT 42".
    return name != nullptr ? std::string(name) : "ENT " + std::to_string(code_of(kind));
}

// Listing also changes the record: for arcs, circles, ellipses and lines the object's store hint
// is set to the slot found. Other kinds keep theirs.
void list_entity(std::int32_t index) {
    if (!entity_index_ok(9901, index)) return;
    EntityRecord& r = entities()[index];
    (void)entity_kind_name(entity_kind(index));
    list_object(r.object);
    if (entity_kind(index) == EntityKind::ARC || entity_kind(index) == EntityKind::CIRCLE ||
        entity_kind(index) == EntityKind::ELLIPSE) {
        r.object.store_hint = find_arc_slot(r.object);
    } else if (entity_kind(index) == EntityKind::LINE) {
        r.object.store_hint = find_line_slot(r.object);
    }
}

// The dimension tags follow in a second pass, after every record has been listed.
void list_entities() {
    for (std::int32_t i = 1; i <= entities().used(); ++i) list_entity(i);
    list_dimension_tags();
}

void list_dimension_tags() {
    for (std::int32_t i = 1; i <= entities().used(); ++i) {
        const EntityRecord& r = entities()[i];
        if (entity_kind(i) == EntityKind::DIMENSION) (void)get_dimension_value_tag(r.object);
    }
}

void list_layers() {}
void list_linetypes() {}

}  // namespace kv
