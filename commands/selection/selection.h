// The selection a command works on: the drawing entities it loads, kept in
// database order and then grouped by entity kind, with the range of
// positions each kind holds; the kinds of entity type names; the implied
// selection taken at the command's set-up and the selection step of a load.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "foundation/runtime/indexed_table.h"
#include "host/include/ads_types.h"
#include "model/entity_table.h"

namespace kv {

// The kinds a selection keeps ranges for, in this order.
inline constexpr std::array<std::int32_t, 14> kRangedKinds = {2, 4, 5, 6, 7, 11, 12, 16, 17, 18, 19, 20, 21, 22};

struct SelectionRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

struct Selection {
    // Positions 1..count; slot 0 stays empty.
    IndexedTable<EntityName> names{TableSites{1019, 3014, 5041}, 1000};
    std::int32_t count = 0;
    std::int32_t sorted = 0;
    // The last position filled by the database-order pass.
    std::int32_t cursor = 0;
    // 0 while plain dimensions are placed, 1 while proportional ones are.
    std::int32_t proportional_pass = 0;
    // Per kind of kRangedKinds; (0, 0) when the selection holds none.
    std::array<SelectionRange, kRangedKinds.size()> ranges{};
    // Entities offered since the last report that lie in the space that is
    // not current, and so were not taken.
    std::int32_t other_space = 0;
};
Selection& selection();

// The entity name at a position of 1..count.
void selection_name(std::int32_t position, ads_name out);

// Empties the selection and releases its names.
void free_selection();
// Where an entity stands for a selection: only one that is not a viewport
// and lies in the space (model or paper) that is current is taken.
enum class EntityPlacement { Selectable, Viewport, OtherSpace, Unreadable };
EntityPlacement entity_placement(const ads_name entity);
// 1 when the entity is selectable.
int entity_selectable(const ads_name entity);
// Says how many of the objects offered since the last report were left out
// because they lie in the other space, when there were any; starts the count
// again.
void report_other_space();
// Appends the entity when it is selectable (one in the other space is
// counted for report_other_space); 1 when appended. A failed allocation
// leaves the selection as it was.
int add_selected_entity(const ads_name entity);
// The host's implied selection, each selectable entity appended; the count.
std::int32_t take_implied_selection();
// The first step of a load: the interactive selection when there is none
// (and none is being kept), then the sort; 1 when there is a selection to
// load, else what the interactive selection answered.
int take_selection(std::int32_t mode);

// Database order, then grouped by kind (dimensions first, plain before
// proportional; then circles, arcs, ellipses, polylines, lines, ...), with
// the ranges; once per filling. Entries without a kind keep their place
// after the grouped ones, in database order.
void sort_selection(std::int32_t mode);

// The kind of an entity type name (exact, case-sensitive), 0 for others.
std::int32_t entity_kind_code(std::string_view type_name);
// The kind of a drawing entity; 0 when it cannot be read.
std::int32_t entity_kind_of(const ads_name entity);
// 1 when the entity is a DIMENSION whose text holds a "<" before its first
// "<>" and a ">" after it (the proportional mark), else 0.
int is_proportional_dimension(const ads_name entity);
// The range of a kind of kRangedKinds, null for any other kind.
const SelectionRange* selection_range(std::int32_t kind);
std::int32_t count_selected_of_kind(std::int32_t kind);
int has_selected_of_kind(std::int32_t kind);

// The message number of the prompt of the pending selection command: 170
// KVREF, 171 KVUNREF, 172 KVPROP, 173 KVUNPROP, 174 centre-line types, 175
// KVORDER, 176 KVLIST; -1 when none is pending.
int selection_prompt_id();

// Back to the state at module load.
void reset_selection();

}  // namespace kv
