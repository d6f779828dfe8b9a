// The entity table: one record per drawing entity taken into the model, with
// its kind, state, colour, layer and linetype, the model objects it became
// and the point, vertex, arc and text-box lists its reader collected; the
// layer and linetype name tables; and reset_all, the reset of the whole
// model state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/flat_cell_map.h"
#include "foundation/runtime/indexed_table.h"
#include "model/kept_state.h"
#include "model/refs/object_ref.h"

namespace kv {

// Entity kinds. A record may carry a kind without a name here (the listing
// shows its number).
enum class EntityKind : std::int32_t {
    DELETE = -2,
    EMPTY = -1,
    DIMENSION = 2,
    ARC = 4,
    CIRCLE = 5,
    LINE = 6,
    POLYLINE = 7,
    INSERT = 11,
    POLYCURVE = 15,
    LEADER = 16,
    MTEXT = 17,
    TOLERANCE = 18,
    ELLIPSE = 19,
    X_LINE = 20,
    RAY_LINE = 21,
    LWPOLYLINE = 22,
    SILHOUETTE = 99,
    PART_ORIGIN = 100,
    CENTRE_MARK = 101,
};

// Bits of EntityRecord::flags.
inline constexpr std::uint32_t ENTITY_NOT_TO_DIMENSION = 0x10;
inline constexpr std::uint32_t ENTITY_REFERENCE_TEXT = 0x20;
inline constexpr std::uint32_t ENTITY_ANGLE_BRACKETS = 0x40;

struct EntityName {
    std::int32_t words[2] = {0, 0};
};

struct TextLineBox {
    Vec3 corners[4];
};

// What a later layer hangs at an entity record (a dimension's variables,
// say). It lives in a block of the counted memory; releasing the record runs
// its destructor and gives the block back.
struct SideRecord {
    virtual ~SideRecord() = default;
};

// A record linked to one side of a dimension: a centre mark's record with
// the line (from 0) and its end (1 or 2) the dimension's origin lies on.
// Leader, multiline-text and tolerance records attached to a dimension keep
// the dimension's record index and the attachment code in the first two
// words of their linked_entity_1.
struct EntityLink {
    std::int32_t entity = 0;
    std::int32_t line = -1;
    std::int32_t end = 0;
};

// What a dimension record owns (the dimension readers and the load stage
// fill it). Of the record's general fields a dimension uses: size (its
// measured value, the value its text gives), point_block (its seven
// definition points, slot n for DXF group 10 + n, in world coordinates),
// object (its value item), surface_1 and surface_2 (the surfaces it
// measures between: extension-line planes, leg planes, the cylinder),
// dimension_plane, locked_layer, and the point, vertex and arc lists for its
// block: vertices (the block's lines), point_lists (the two arrowheads) and
// arc_list (the block's arcs).
struct DimensionFields {
    // The release whose way the dimension's block was drawn: 12 for plain
    // text lines, 13 and above for one multiline text.
    std::int32_t block_release = 12;
    std::int32_t highlight = 0;
    std::int32_t dimension_type = -1;
    std::int32_t tolerance_mode = 181;
    // The POINTs at the dimension's origins (a linear or ordinate
    // dimension's two, an angular dimension's four at its point codes 3, 4,
    // 0 and 5).
    ObjectRef point_1{}, point_2{}, point_3{}, point_4{};
    // The planes at the feet of the extension lines.
    ObjectRef bottom_plane_1{}, bottom_plane_2{};
    Vec3 measure_direction{};  // unit measuring direction of a linear or ordinate dimension
    // The offsets of the definition points from the dimension's planes,
    // kept for the write-back.
    double offsets[7] = {0, 0, 0, 0, 0, 0, 0};
    double leg_offsets[4] = {0, 0, 0, 0};  // an angular dimension's, two per leg
    double text_offset = 0.0;              // a linear dimension's text point from its frame plane
    double arc_radius = 0.0;               // an angular dimension's arc
    std::int32_t arc_quadrant = 0;
    double centre_mark_size = 0.0;
    // The block lines (from 0) of the two extension lines, -1 for none.
    std::int32_t extension_line_index_1 = -1;
    std::int32_t extension_line_index_2 = -1;
    std::int32_t reversed = 0;         // 1 when the origins were exchanged
    std::int32_t legs_swapped = 0;     // 1 when an angular dimension's legs were exchanged
    std::int32_t completion_mark = 0;  // 1 once the geometry completion steps saw it
    std::int32_t direction = 0;
    EntityLink linked_entity_1{}, linked_entity_2{};
    Vec3 text_point{};          // group 11, in world coordinates
    Vec3 normal{};              // group 210, 0,0,0 when the entity has none
    double text_direction = 0;  // group 51, in degrees
    double line_rotation = 0;   // group 50, in degrees: a rotated linear dimension's line
    // The common base PLANE of the row of linear dimensions this one stands
    // in (null when none) and the row's distance from it.
    ObjectRef align_plane{};
    double align_offset = 0.0;
};

// A vertex per element of three parallel lists (a polyline's vertices, a
// centre mark's lines), released with the record.
struct VertexFields {
    std::int32_t vertex_count = 0;
    Vec3* vertex_points = nullptr;
    Vec3* vertex_points_2 = nullptr;
    EntityName* vertex_names = nullptr;
};

// Two point lists, released with the record.
struct PointListFields {
    std::int32_t point_count_1 = 0;
    std::int32_t point_count_2 = 0;
    Vec3* points_1 = nullptr;
    Vec3* points_2 = nullptr;
};

// The arcs a reader collected, released with the record.
struct ArcFields {
    std::int32_t arc_count = 0;
    ArcRecord* arcs = nullptr;
};

// The boxes of an entity's text lines and the index of its text frame.
struct TextFields {
    std::int32_t text_box_count = 0;
    TextLineBox* text_boxes = nullptr;
    std::int32_t frame = 0;
};

void set_entity_kind(std::int32_t index, EntityKind kind);

// A record's kind, read as an EntityKind. The table keeps every record's
// kind in a column of its own as well, so that a walk over the table for
// records of a kind reads a few bytes per record where it would read a
// whole record; the kind is therefore written only by set_entity_kind, and
// a record's kind and its entry in the column never differ.
class EntityKindField {
public:
    constexpr EntityKindField() = default;
    constexpr operator EntityKind() const { return value_; }

private:
    friend void set_entity_kind(std::int32_t index, EntityKind kind);
    EntityKind value_ = EntityKind::EMPTY;
};

// Where a record's dimension group lies in the table's side table of
// groups: 0 while the record has none. Only the table writes it.
class DimensionGroupSlot {
public:
    constexpr DimensionGroupSlot() = default;
    constexpr std::int32_t value() const { return value_; }

private:
    friend struct EntityRecord;
    friend void init_entity_record(std::int32_t index);
    friend void free_entity_record(std::int32_t index);
    std::int32_t value_ = 0;
};

// The fields every kind has at the top; what a kind owns in its groups
// below. The dimension group, which only dimensions and the leaders,
// multiline texts and tolerances tied to them use, is not in the record: the
// table keeps it in a side table and makes it on the first write, so that a
// line's record holds only what a line needs.
struct EntityRecord {
    // The record's dimension group, made (all fields at their defaults) when
    // the record has none yet. The group keeps its address until the record
    // is released, also while the table grows.
    DimensionFields& dimension();
    // The group to read: a record without one reads the defaults.
    const DimensionFields& dimension() const;
    bool has_dimension_group() const { return dimension_group.value() != 0; }

    EntityName entity_name{};
    EntityKindField kind;
    std::int32_t changed = 0;
    char name[kNameLength] = "";
    std::uint32_t flags = 0;
    std::int32_t colour = 256;
    std::int32_t colour_read = -1;
    SideRecord* side_record = nullptr;
    std::int32_t locked_layer = 0;
    double size = 0.0;
    Vec3 points[3];
    Vec3* point_block = nullptr;  // seven points, allocated on first use
    ObjectRef object{};
    // The PLANE the entity lies in: a dimension's plane through its text
    // point, a centre mark's UCS XY plane, a polyline's plane.
    ObjectRef dimension_plane{};
    // A polyline's vertex count and the first vertex after vertex 1 that its
    // fitted curve passes through (0 when none).
    std::int32_t polyline_vertex_count = 0;
    std::int32_t first_curve_vertex = 0;
    ObjectRef surface_1{}, surface_2{};
    std::int32_t side_1_highlight = 0;  // 1 while the surface_1 side is highlighted
    std::int32_t side_2_highlight = 0;
    std::int32_t became_circle = 0;  // 1 when merging made an arc record a full circle
    std::int32_t layer = 0;
    std::int32_t linetype = 0;
    DimensionGroupSlot dimension_group;
    VertexFields vertices;
    PointListFields point_lists;
    ArcFields arc_list;
    TextFields text;
};

// A name of the layer or linetype table, held on the heap whole: names are
// compared in full, so two long names never merge.
struct NamedSlot {
    char* name = nullptr;
    std::int32_t value = 0;  // layer: on when first met; linetype: its class
};

struct EntityTableState {
    IndexedTable<EntityRecord> entities{TableSites{1009, 3008, 5023}, 1000};
    IndexedTable<NamedSlot> layers{TableSites{1012, 3010, 5024}, 10};
    IndexedTable<NamedSlot> linetypes{TableSites{1013, 3011, 5025}, 10};
    std::int64_t find_calls = 0;
    std::int64_t find_compares = 0;
    // The record of each entity name, so that a load of many entities does
    // not scan the table for every one. A record's name is set only by
    // add_entity and cleared by its initialisation, which keep this index.
    struct NameHash {
        std::size_t operator()(std::uint64_t key) const noexcept { return static_cast<std::size_t>(key); }
    };
    FlatCellMap<std::uint64_t, std::int32_t, NameHash> by_name;
    // The kind of every record by index (slot 0 unused), kept by
    // set_entity_kind and by the writes of whole records here. Slots past
    // its end hold no record yet.
    std::vector<EntityKind> kinds;
    // The dimension groups of the records that have one, slot n at n - 1,
    // each in a block of its own so that it never moves; the slots of
    // released records wait in free_dimension_groups to be handed out again.
    std::vector<std::unique_ptr<DimensionFields>> dimension_groups;
    std::vector<std::int32_t> free_dimension_groups;
};
EntityTableState& entity_table_state();

// The look-ups below run for nearly every record at every load step, so
// they are written here where the compiler can inline them.
inline std::int32_t entity_count() { return kept_state<entity_table_state>().entities.used(); }
// 0 while no table exists.
std::int32_t entity_capacity();
// True for an index of 1..entity_count() of an existing table.
inline bool entity_index_valid(std::int32_t index) {
    const IndexedTable<EntityRecord>& t = kept_state<entity_table_state>().entities;
    return t.exists() && index >= 1 && index <= t.used();
}
// The record of a valid index, or null.
inline EntityRecord* entity_record(std::int32_t index) {
    return entity_index_valid(index) ? &kept_state<entity_table_state>().entities[index] : nullptr;
}
// The number of records that hold a dimension group.
std::int32_t dimension_group_count();
// The kind of a valid index's record, read from the table's column of
// kinds (EMPTY for any other index): the way to find the records of a kind.
inline EntityKind entity_kind(std::int32_t index) {
    const EntityTableState& state = kept_state<entity_table_state>();
    if (index < 1 || index > state.entities.used() || static_cast<std::size_t>(index) >= state.kinds.size())
        return EntityKind::EMPTY;
    return state.kinds[static_cast<std::size_t>(index)];
}

inline int entity_index_ok(std::int32_t /*site*/, std::int32_t index) { return entity_index_valid(index) ? 1 : 0; }

std::int32_t add_entity(const EntityName& name);
std::int32_t add_silhouette_entity(ObjectRef object, ObjectRef surface_1, ObjectRef surface_2);
void init_entity_record(std::int32_t index);
std::int32_t find_entity(const EntityName& name);
int object_entity_name(ObjectRef object, EntityName* out);
void set_entity_name(std::int32_t index, const char* text);
void set_entity_not_to_dim(std::int32_t site, std::int32_t index, int on);
void exclude_dimension(std::int32_t index);
void set_dimension_direction(std::int32_t site, std::int32_t index, std::int32_t value);
void mark_entity_deleted(std::int32_t reason, std::int32_t index, double size);
void set_entity_point(std::int32_t index, std::int32_t slot, Vec3 point);
void append_entity_vertex(std::int32_t index, Vec3 point, Vec3 point_2, const EntityName& name);
void append_entity_arc(std::int32_t index, const ArcRecord& arc);
void append_entity_point(std::int32_t index, std::int32_t list, Vec3 point);
void free_entity_record(std::int32_t index);
// A record a reader refused: released and made empty; the count drops by one
// when it is the last record of the table.
void drop_entity_record(std::int32_t index);

void register_entity_layer(std::int32_t index, const char* layer_name);
void register_entity_linetype(std::int32_t index, const char* linetype_name);
void register_entity_linetype_from_list(std::int32_t index, const char* layer_name);
std::int32_t entity_linetype_class(std::int32_t index);
std::int32_t layer_count();
std::int32_t linetype_count();
// The name of a layer or linetype index, empty outside the table.
std::string layer_name_at(std::int32_t i);
std::string linetype_name_at(std::int32_t i);
int hide_unflagged_layers();
int hide_layer(std::int32_t i);

void highlight_object(ObjectRef object, int on);

// Releases every entity record and the entity, layer and linetype tables.
void reset_entity_table();
// The reset of the whole model state a model command works on.
int reset_all();

std::string entity_kind_name(EntityKind kind);
void list_entities();
void list_entity(std::int32_t index);
// Fetches the value tag of every dimension record's object; no output.
void list_dimension_tags();
void list_layers();
void list_linetypes();

}  // namespace kv
