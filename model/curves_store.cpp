// The CURVES store on the common value-table shape: the lists are deep
// copies throughout, so save, restore and every member read hand out values
// that nobody else holds.
#include "model/curves_store.h"

#include <new>

#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// The first id goes with the allocation of a new items block and the second with its growth;
// append_curves_member picks between them by whether the list already has a block.
constexpr SiteId kFirstItems = 2023;
constexpr SiteId kGrowItems = 4039;
constexpr MemberSites kAppendSites{2024, 2025, 2026, 2027};
constexpr MemberSites kCurrentReadSites{2028, 2029, 2030, 2031};
constexpr MemberSites kSavedReadSites{2032, 2033, 2034, 2035};

CurvesTable& table() { return value_tables().curves; }

// The index is checked here, so the getters can pass on whatever the caller gave them: with a
// count of 3, the indices -1, 0 and 4 all give the empty member.
CurveMember read_member(const CurveMemberList& list, std::int32_t i, MemberSites sites) {
    if (list.items == nullptr || i < 1 || i > list.count) return null_curve_member();
    const CurveMember& m = list.items[i];
    switch (m.type) {
        case MEMBER_POINT:
        case MEMBER_LINE:
        case MEMBER_ARC:
        case MEMBER_SPLINE: return copy_curve_member(m, sites);
        // A member whose type carries no value is answered as the empty member, so its type is not
        // passed on to the caller.
        default: return null_curve_member();
    }
}

// A value block for a member of the type, not yet filled; null for a type
// without a value or when the block cannot be had.
bool allocate_value(CurveMember* m) {
    // Sets just the pointer that matches the type, as CurveMember requires. The block is raw
    // memory and has to be filled before its value is read.
    switch (m->type) {
        case MEMBER_POINT:
            return (m->point = static_cast<Vec3*>(mem_alloc(kAppendSites.point, sizeof(Vec3)))) != nullptr;
        case MEMBER_LINE:
            return (m->line = static_cast<LineValue*>(mem_alloc(kAppendSites.line, sizeof(LineValue)))) != nullptr;
        case MEMBER_ARC:
            return (m->arc = static_cast<ArcRecord*>(mem_alloc(kAppendSites.arc, sizeof(ArcRecord)))) != nullptr;
        case MEMBER_SPLINE:
            return (m->spline = static_cast<CurveRecord*>(mem_alloc(kAppendSites.spline, sizeof(CurveRecord)))) !=
                   nullptr;
        // A type without a value needs no block, so this counts as success and the append stores
        // the bare type.
        default: return true;
    }
}

// Appends one member of the type to the current list of the record and
// answers its number, or 0 when nothing was appended. The list keeps every
// earlier member in all cases.
std::int32_t append_curves_member(CurvesTable::Record* r, ModelType type) {
    CurveMemberList& list = r->current;
    const std::int32_t n = list.count + 1;
    // Members are numbered from 1, so n of them need n + 1 places: the first append asks for 2
    // places, and an append to a list of 3 members asks for 5.
    const std::size_t bytes = sizeof(CurveMember) * static_cast<std::size_t>(n + 1);
    const bool first = list.items == nullptr;
    // The result goes into a local first, so that a failed growth does not overwrite the list's
    // pointer to its old block.
    void* block = first ? mem_alloc(kFirstItems, bytes) : mem_realloc(kGrowItems, list.items, bytes);
    if (block == nullptr) return 0;
    list.items = static_cast<CurveMember*>(block);
    if (first) list.items[0] = null_curve_member();
    CurveMember m = null_curve_member();
    m.type = type;
    // On failure the list keeps its enlarged block but not a higher count, so the new place stays
    // outside the list and the next append asks for the same size again.
    if (!allocate_value(&m)) return 0;
    list.items[n] = m;
    list.count = n;
    return n;
}

// The fill step runs once the member is already in the list, so it has to write the whole value.
// The reference it gets must not be kept, since a later append may move the items block.
template <class Fill>
void append(ObjectRef* key, ModelType type, Fill fill) {
    CurvesTable::Record* r = table().lookup(key);
    if (r == nullptr) return;
    const std::int32_t n = append_curves_member(r, type);
    if (n > 0) fill(r->current.items[n]);
}

}  // namespace

std::int32_t find_curves_slot(ObjectRef key) { return table().find(key); }

int add_curves(ObjectRef* key) {
    const std::int32_t slot = table().add(key, empty_member_list());
    // A failed add returns before the object's store slot is touched, so the object never points
    // at a record that was not made.
    if (slot < 0) return 0;
    set_object_store_slot(slot, *key);
    return 1;
}

void save_all_curves(std::int32_t mode) { table().save_all(mode); }
void restore_all_curves() { table().restore_all(); }
void free_curves_table() { table().free(); }
void list_curves() {}

std::int32_t curves_list_count(ObjectRef key) {
    const CurvesTable::Record* r = table().lookup_quiet(key);
    return r == nullptr ? 0 : r->current.count;
}

CurveMember get_curves_member(ObjectRef key, std::int32_t i) {
    const CurvesTable::Record* r = table().lookup_quiet(key);
    return r == nullptr ? null_curve_member() : read_member(r->current, i, kCurrentReadSites);
}

// The saved list has its own count, so an index that is valid in the current list may give the
// empty member here.
CurveMember get_saved_curves_member(ObjectRef key, std::int32_t i) {
    const CurvesTable::Record* r = table().lookup_quiet(key);
    return r == nullptr ? null_curve_member() : read_member(r->saved, i, kSavedReadSites);
}

void set_curves_member(ObjectRef key, std::int32_t i, const CurveMember& m) {
    CurvesTable::Record* r = table().lookup_quiet(key);
    if (r == nullptr) return;
    CurveMemberList& list = r->current;
    if (list.items == nullptr || i < 1 || i > list.count) return;
    CurveMember& target = list.items[i];
    // A member keeps the type it was appended with: it has no block for a value of another type,
    // so a mismatch changes nothing.
    if (target.type != m.type) return;
    switch (m.type) {
        case MEMBER_POINT:
            if (target.point != nullptr && m.point != nullptr) *target.point = *m.point;
            break;
        case MEMBER_LINE:
            if (target.line != nullptr && m.line != nullptr) *target.line = *m.line;
            break;
        case MEMBER_ARC:
            if (target.arc != nullptr && m.arc != nullptr) *target.arc = *m.arc;
            break;
        case MEMBER_SPLINE:
            if (target.spline != nullptr && m.spline != nullptr) {
                // A plain assignment would leave two records sharing the same arrays. The old
                // contents are released and a deep copy is written into the block the member
                // already has.
                curve_free(target.spline);
                *target.spline = curve_from_arrays(*m.spline);
            }
            break;
        default: break;
    }
}

void curves_append_line(ObjectRef* key, const LineValue* value) {
    if (value == nullptr) return;
    append(key, MEMBER_LINE, [&](CurveMember& m) { *m.line = *value; });
}

void curves_append_arc(ObjectRef* key, const ArcRecord* value) {
    if (value == nullptr) return;
    append(key, MEMBER_ARC, [&](CurveMember& m) { *m.arc = *value; });
}

void curves_append_spline(ObjectRef* key, const CurveRecord* value) {
    if (value == nullptr) return;
    // The block holds no record yet, so the copy is constructed in it instead of being assigned
    // over raw bytes.
    append(key, MEMBER_SPLINE, [&](CurveMember& m) { new (m.spline) CurveRecord(curve_from_arrays(*value)); });
}

void translate_curves(ObjectRef key, Vec3 v) {
    CurvesTable::Record* r = table().lookup_quiet(key);
    if (r == nullptr || r->current.items == nullptr) return;
    // Walks the current list only; the saved members stay where they were.
    for (std::int32_t i = 1; i <= r->current.count; ++i) translate_curve_member(&r->current.items[i], v);
}

}  // namespace kv
