// The table of entity kinds: reader, writer and final pass of each.
#include "commands/loading/entity_kinds.h"

#include <algorithm>

#include "annotations/notes/leaders.h"
#include "annotations/notes/multiline_text.h"
#include "annotations/notes/tolerance_frames.h"
#include "dimensions/readers/dimension_reader.h"
#include "dimensions/write/dimension_write_back.h"
#include "dimensions/write/dimension_writer.h"
#include "drawing/centre_marks/centre_marks.h"
#include "drawing/readers/arc_reader.h"
#include "drawing/readers/insert_reader.h"
#include "drawing/readers/line_reader.h"
#include "drawing/write/arc_writer.h"
#include "drawing/write/insert_writer.h"
#include "drawing/write/line_writer.h"
#include "drawing/write/polyline_reader.h"
#include "drawing/write/polyline_writer.h"
#include "model/entity_table.h"

namespace kv {
namespace {

// ---- Adapters that make a column of a named function. ----

// A reader of the list alone.
template <void (*Read)(const resbuf*, std::int32_t)>
void by_list(const ads_name, const resbuf* list, std::int32_t index) {
    // The entity name is dropped here; the wrapper exists so that a two-argument reader fits the
    // EntityReader column.
    Read(list, index);
}

// A writer of the record's model object.
template <int (*Write)(ObjectRef)>
int by_object(std::int32_t index) {
    // The record is dereferenced unchecked, so the index must be valid; write_entity checks it
    // before it calls a writer.
    return Write(entity_record(index)->object);
}

// A writer whose result is a count.
template <std::int32_t (*Write)(std::int32_t)>
int counted(std::int32_t index) {
    // A count above 1 passes through unchanged. That suits update_record, which only asks whether
    // the result is 0 before it gives the entity its state colour.
    return static_cast<int>(Write(index));
}

// A pass that counts nothing in the result.
template <void (*Pass)()>
int uncounted() {
    Pass();
    // write_back_changes sums what the passes return, so 0 keeps this pass out of the reported
    // number.
    return 0;
}

// Leaves the record untouched, including its kind, so this is not a refusal, which would set the
// kind to -1.
void not_read(const ads_name, const resbuf*, std::int32_t) {}
// The 0 reaches the caller of write_entity as "not written".
int not_written(std::int32_t) { return 0; }
// A real function instead of a null pointer, because write_back_changes calls the final pass of
// each row without testing it.
int no_final_pass() { return 0; }

// clang-format off
constexpr EntityKindRow kKinds[] = {
//   kind                    reader                   writer                          final pass
    {EntityKind::DIMENSION,    load_dimension_entity,   write_dimension,                write_back_changed_dimensions},
    {EntityKind::ARC,          load_arc,                by_object<write_arc>,           no_final_pass},
    {EntityKind::CIRCLE,       load_arc,                by_object<write_arc>,           no_final_pass},
    {EntityKind::LINE,         by_list<load_line>,      by_object<write_line>,          no_final_pass},
    {EntityKind::POLYLINE,     load_polyline,           by_object<write_polyline>,      no_final_pass},
    {EntityKind::INSERT,       load_insert,             by_object<move_insert>,         no_final_pass},
    {EntityKind::POLYCURVE,    not_read,                not_written,                    no_final_pass},
    {EntityKind::LEADER,       load_leader,             write_leader,                   uncounted<write_leaders>},
    {EntityKind::MTEXT,        load_mtext,              write_mtext,                    uncounted<write_mtexts>},
    {EntityKind::TOLERANCE,    load_tolerance_entity,   write_back_tolerance,           uncounted<write_back_changed_tolerances>},
    {EntityKind::ELLIPSE,      load_arc,                by_object<write_arc>,           no_final_pass},
    {EntityKind::X_LINE,       by_list<load_line>,      by_object<write_line>,          no_final_pass},
    {EntityKind::RAY_LINE,     by_list<load_line>,      by_object<write_line>,          no_final_pass},
    {EntityKind::LWPOLYLINE,   load_polyline,           by_object<write_polyline>,      no_final_pass},
    {EntityKind::PART_ORIGIN,  not_read,                not_written,                    no_final_pass},
    {EntityKind::CENTRE_MARK,  not_read,                counted<write_center_mark>,     uncounted<write_center_marks>},
};
// clang-format on

static_assert(std::ranges::is_sorted(kKinds, {}, &EntityKindRow::kind), "the rows go in the order of the kinds");

// Stands in for any kind missing from the table. Its own kind is 0, so a caller must not read the
// requested kind back from it.
constexpr EntityKindRow kNoRow{EntityKind{0}, not_read, not_written, no_final_pass};

}  // namespace

// A view of the constant table, valid for the whole run. Its order matters to write_back_changes,
// which runs the passes from first to last, dimensions before the annotations.
std::span<const EntityKindRow> entity_kinds() { return kKinds; }

// Never fails: EntityKind::DELETE, for example, has no row, so it gets kNoRow and write_entity
// then returns 0. The reference points to constant static data and may be kept.
const EntityKindRow& entity_kind_row(EntityKind kind) {
    // A linear search by kind, which does not itself depend on the sorted order asserted above.
    const auto* row = std::ranges::find(kKinds, kind, &EntityKindRow::kind);
    return row != std::end(kKinds) ? *row : kNoRow;
}

}  // namespace kv
