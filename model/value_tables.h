// The per-type value tables: for every POINT, LINE, PLANE, ARC, CYLINDER,
// value item, SPLINE and CURVES object a record of its key, current value and saved value.
// The model is saved once after a load and rolled back before every change;
// one table shape (ValueTable) serves all of them.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/flat_cell_map.h"
#include "foundation/runtime/indexed_table.h"
#include "model/curve_members.h"
#include "model/cylinder_index.h"
#include "model/plane_index.h"
#include "model/point_grid.h"
#include "model/refs/object_ref.h"
#include "model/value_records.h"

namespace kv {

struct NoExtraFields {};
struct PointScalars {
    double scalar1 = 0.0;
    double scalar2 = 0.0;
};
struct OffsetRange {
    double max_offset = 0.0;
    double min_offset = 0.0;
};

// How a table copies values in and out: plain values are copied whole, a
// curve is deep-copied and released.
template <class Value>
struct PlainValues {
    static Value copy(const Value& v) { return v; }
    static void release(Value*) {}
};
struct CurveValues {
    static CurveRecord copy(const CurveRecord& v) { return curve_from_arrays(v); }
    static void release(CurveRecord* v) {
        curve_free(v);
        curve_clear(v);
    }
};

// A CURVES value is a member list that owns its members' values.
struct MemberListValues {
    static CurveMemberList copy(const CurveMemberList& v) { return copy_member_list(v.count, v.items); }
    static void release(CurveMemberList* v) { free_member_list(v); }
};

// What a table tells its position index when a record's current value
// changes: nothing for most tables; the point table keeps a grid.
struct NoPositionIndex {
    template <class Value>
    void moved(std::int32_t, const Value&) {}
    void removed(std::int32_t) {}
    void forget() {}
};
// The point table keeps two grids: one over the current positions and one
// over the saved ones, which the load's searches of saved points use.
struct PointPositionIndex {
    PointGrid grid;
    PointGrid saved_grid;
    void moved(std::int32_t slot, const Vec3& p) { grid.put(slot, p); }
    void saved_moved(std::int32_t slot, const Vec3& p) { saved_grid.put(slot, p); }
    void removed(std::int32_t slot) {
        grid.remove(slot);
        saved_grid.remove(slot);
    }
    void forget() {
        grid.drop();
        saved_grid.drop();
    }
};

template <class Value, class Extra, class Copy = PlainValues<Value>, class Positions = NoPositionIndex>
class ValueTable {
public:
    struct Record {
        ObjectRef key{};
        Value current{};
        Value saved{};
        Extra extra{};
    };

    ValueTable(TableSites sites, Value cleared) : table_(sites, 10, Record{ObjectRef{}, cleared, cleared, Extra{}}) {}

    std::int32_t capacity() const { return table_.capacity(); }
    // The highest slot any access reached: every slot above it up to the
    // capacity holds the cleared record (no key), so a walk that skips
    // records without a key can stop there.
    std::int32_t reached() const { return table_.exists() ? table_.filled() : 0; }
    std::int32_t count() const { return table_.used(); }
    std::int32_t saved_flag() const { return saved_flag_; }
    bool exists() const { return table_.exists(); }
    // Counts the changes to the saved values and to the set of records: a
    // copy kept of what the saved values say stands while it is unchanged.
    std::uint64_t saved_revision() const { return saved_revision_; }

    std::int32_t find(const ObjectRef& key) const {
        if (!table_.exists()) return -1;
        if (table_.valid_slot(key.store_hint) && same(table_[key.store_hint].key, key)) {
            return key.store_hint;
        }
        if (key.model < 1 || key.serial < 1) return -1;
        // Every record is indexed when it is added, so the scan runs only
        // for a key without a record.
        const std::int32_t* indexed = index_.find(identity(key));
        if (indexed != nullptr && table_.valid_slot(*indexed) && same(table_[*indexed].key, key)) return *indexed;
        for (std::int32_t s = 1; s <= reached(); ++s) {
            if (same(table_[s].key, key)) return s;
        }
        return -1;
    }

    // The slot of a new record, or -1 (the table is left as it was).
    std::int32_t add(ObjectRef* key, const Value& value) {
        if (!table_.exists()) saved_flag_ = 0;
        const std::int32_t slot = table_.take_slot([](const Record& r) { return r.key.serial == 0; });
        if (slot < 0) return -1;
        ++saved_revision_;
        key->store_hint = slot;
        Record& r = table_[slot];
        r.key = *key;
        r.current = Copy::copy(value);
        r.saved = Copy::copy(value);
        index_.try_emplace(identity(*key), slot);
        positions_.moved(slot, r.current);
        saved_moved(slot, r.saved);
        return slot;
    }

    // The record of the key, writing the found slot (or -1) into the hint.
    Record* lookup(ObjectRef* key) {
        const std::int32_t slot = find(*key);
        key->store_hint = slot;
        return slot < 0 ? nullptr : &table_[slot];
    }
    Record* lookup_quiet(const ObjectRef& key) {
        const std::int32_t slot = find(key);
        return slot < 0 ? nullptr : &table_[slot];
    }

    int get(ObjectRef* key, Value* out) {
        Record* r = lookup(key);
        if (r == nullptr) return 0;
        *out = Copy::copy(r->current);
        return 1;
    }
    int set(ObjectRef* key, const Value& value) {
        Record* r = lookup(key);
        if (r == nullptr) return 0;
        replace(&r->current, value);
        positions_.moved(key->store_hint, r->current);
        return 1;
    }
    int get_saved(ObjectRef* key, Value* out) {
        Record* r = lookup(key);
        if (r == nullptr) return 0;
        *out = Copy::copy(r->saved);
        return 1;
    }
    int set_saved(ObjectRef* key, const Value& value) {
        Record* r = lookup(key);
        if (r == nullptr) return 0;
        replace(&r->saved, value);
        saved_moved(key->store_hint, r->saved);
        ++saved_revision_;
        return 1;
    }
    int remove(const ObjectRef& key) {
        const std::int32_t slot = find(key);
        if (slot < 0) return 0;
        clear(slot);
        return 1;
    }

    void save_all(std::int32_t mode) {
        ++saved_revision_;
        if (mode != 1 || !table_.exists()) {
            saved_flag_ = 0;
            return;
        }
        for (std::int32_t s = 1; s <= reached(); ++s) {
            Record& r = table_[s];
            if (r.key.model > 0) {
                replace(&r.saved, r.current);
                saved_moved(s, r.saved);
            }
        }
        saved_flag_ = 1;
    }

    void restore_all() {
        if (saved_flag_ != 1 || !table_.exists()) return;
        for (std::int32_t s = 1; s <= reached(); ++s) {
            Record& r = table_[s];
            if (r.key.model > 0) {
                replace(&r.current, r.saved);
                positions_.moved(s, r.current);
            }
        }
    }

    void free() {
        if (table_.exists()) {
            for (std::int32_t s = 1; s <= reached(); ++s) {
                Record& r = table_[s];
                if (r.key.serial > 0) {
                    Copy::release(&r.current);
                    Copy::release(&r.saved);
                }
            }
        }
        table_.release();
        index_.clear();
        positions_.forget();
        saved_flag_ = 0;
        ++saved_revision_;
    }

    // Slots 1..capacity for the queries that walk a table. A query must not
    // change a current value through it (the position index would not know).
    Record* at(std::int32_t slot) { return table_.valid_slot(slot) ? &table_[slot] : nullptr; }
    Positions& positions() { return positions_; }

private:
    static bool same(const ObjectRef& a, const ObjectRef& b) { return a.model == b.model && a.serial == b.serial; }
    static std::uint64_t identity(const ObjectRef& k) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.model)) << 32) |
               static_cast<std::uint32_t>(k.serial);
    }
    // Tells an index that keeps saved positions where a saved value went.
    void saved_moved(std::int32_t slot, const Value& value) {
        if constexpr (requires { positions_.saved_moved(slot, value); }) positions_.saved_moved(slot, value);
    }
    void replace(Value* target, const Value& value) {
        if (target == &value) return;
        Value copy = Copy::copy(value);
        Copy::release(target);
        *target = copy;
    }
    void clear(std::int32_t slot) {
        Record& r = table_[slot];
        const std::int32_t* indexed = index_.find(identity(r.key));
        if (indexed != nullptr && *indexed == slot) index_.erase(identity(r.key));
        Copy::release(&r.current);
        Copy::release(&r.saved);
        table_.clear_slot(slot);
        positions_.removed(slot);
        ++saved_revision_;
    }

    IndexedTable<Record> table_;
    // The slot of each key by (model, serial), kept with the table.
    FlatCellMap<std::uint64_t, std::int32_t, std::hash<std::uint64_t>> index_;
    Positions positions_;
    std::int32_t saved_flag_ = 0;
    std::uint64_t saved_revision_ = 0;
};

using PointTable = ValueTable<Vec3, PointScalars, PlainValues<Vec3>, PointPositionIndex>;
using LineTable = ValueTable<LineValue, NoExtraFields>;
using PlaneTable = ValueTable<PlaneValue, OffsetRange, PlainValues<PlaneValue>, PlanePositionIndex>;
using ArcTable = ValueTable<ArcRecord, NoExtraFields>;
using CylinderTable = ValueTable<CylinderRecord, OffsetRange, PlainValues<CylinderRecord>, CylinderPositionIndex>;
using DimensionValueTable = ValueTable<ValueRecord, NoExtraFields>;
using SplineTable = ValueTable<CurveRecord, NoExtraFields, CurveValues>;
using CurvesTable = ValueTable<CurveMemberList, NoExtraFields, MemberListValues>;

struct ValueTables {
    PointTable points;
    LineTable lines;
    PlaneTable planes;
    ArcTable arcs;
    CylinderTable cylinders;
    DimensionValueTable dimension_values;
    SplineTable splines;
    CurvesTable curves;
    std::int32_t save_running = 0;
    ValueTables();
};
ValueTables& value_tables();

std::int32_t find_point_slot(ObjectRef key);
int add_point(ObjectRef* key, const Vec3* value);
int get_point(ObjectRef* key, Vec3* out);
int set_point(ObjectRef* key, const Vec3* value);
int get_saved_point(ObjectRef* key, Vec3* out);
int delete_point_value(ObjectRef* key);
void save_all_points(std::int32_t mode);
void restore_all_points();
void free_point_table();
void list_points();
double get_point_scalar(std::int32_t which, ObjectRef key);
void set_point_scalar(std::int32_t which, ObjectRef key, double value);

// Point queries (slot order, live records only).
ObjectRef find_point_near_saved(Vec3 p, double tol);
ObjectRef find_point_on_plane(Vec3 p, PlaneValue plane, double tol);
// The first point (in slot order) whose current position lies within tol of
// p in every coordinate; looked up through the table's grid.
ObjectRef find_point_near_current(Vec3 p, double tol);
// Within UP_LENGTH_TOL of the current position; a point that is not also
// within LO_LENGTH_TOL is marked changed so that it is written back exact.
ObjectRef find_point_near_marking(Vec3 p);
void track_point_change(Vec3 a, Vec3 b);
struct PointChangeTracker {
    double smallest = 999.0;
    double largest = 0.0;
};
PointChangeTracker& point_change_tracker();

std::int32_t find_line_slot(ObjectRef key);
int add_line(ObjectRef* key, const LineValue* value);
int get_line(ObjectRef* key, LineValue* out);
int set_line(ObjectRef* key, const LineValue* value);
int get_saved_line(ObjectRef* key, LineValue* out);
int set_saved_line(ObjectRef* key, const LineValue* value);
int delete_line_value(ObjectRef* key);
void save_all_lines(std::int32_t mode);
void restore_all_lines();
void free_line_table();
void list_lines();

std::int32_t find_plane_slot(ObjectRef key);
int add_plane(ObjectRef* key, const PlaneValue* value);
int get_plane(ObjectRef* key, PlaneValue* out);
int set_plane(ObjectRef* key, const PlaneValue* value);
int get_saved_plane(ObjectRef* key, PlaneValue* out);
int delete_plane_value(ObjectRef* key);
void save_all_planes(std::int32_t mode);
void restore_all_planes();
void free_plane_table();
void get_plane_range(ObjectRef key, double* min_offset, double* max_offset);
void widen_plane_range(ObjectRef key, Vec3 p);
// The plane searches answer the first live plane in slot order that passes
// their test, looked up through the table's plane index.
ObjectRef find_plane_through_line(PlaneValue q, double tol);
ObjectRef find_plane_through_line_marking(PlaneValue q);
std::int32_t find_plane_parallel(Vec3 direction, Vec3* normal);

std::int32_t find_arc_slot(ObjectRef key);
int add_arc(ObjectRef* key, const ArcRecord* value);
// Delivers arc_default when the object has no record.
int get_arc(ObjectRef* key, ArcRecord* out);
int set_arc(ObjectRef* key, const ArcRecord* value);
int get_saved_arc(ObjectRef* key, ArcRecord* out);
int set_saved_arc(ObjectRef* key, const ArcRecord* value);
int delete_arc_value(ObjectRef* key);
void save_all_arcs(std::int32_t mode);
void restore_all_arcs();
void free_arc_table();
void list_arcs();

std::int32_t find_cylinder_slot(ObjectRef key);
// Sets value->circular (1 for exactly equal radii) before storing it.
int add_cylinder(ObjectRef* key, CylinderRecord* value);
int get_cylinder(ObjectRef* key, CylinderRecord* out);
int set_cylinder(ObjectRef* key, const CylinderRecord* value);
int get_saved_cylinder(ObjectRef* key, CylinderRecord* out);
void save_all_cylinders(std::int32_t mode);
void restore_all_cylinders();
void free_cylinder_table();
void list_cylinders();
// The first cylinder (in slot order) equal to c within UP_LENGTH_TOL; one
// not also equal within LO_LENGTH_TOL is marked changed. Looked up through
// the table's axis index.
ObjectRef find_cylinder_near_marking(CylinderRecord c);
// A cylinder value whose radius1 lies within tol of the radius and whose
// axis passes within tol of the centre.
bool cylinder_around_centre(const CylinderRecord& c, Vec3 centre, double radius, double tol);
// Of the live records whose current value is around the centre, the one
// whose object comes first in the registry (as a CYLINDER object); the
// null reference when none is. False when the index cannot answer: the
// caller then walks the registry.
bool find_cylinder_around_centre(Vec3 centre, double radius, double tol, ObjectRef* found);
void widen_cylinder_range(ObjectRef key, Vec3 p);
void trace_cylinder(CylinderRecord c);

std::int32_t find_dimension_value_slot(ObjectRef key);
int add_dimension_value(ObjectRef* key, const ValueRecord* value);
// Delivers default_value_record when the object has no record.
int get_dimension_value(ObjectRef* key, ValueRecord* out);
int set_dimension_value(ObjectRef* key, const ValueRecord* value);
int get_saved_dimension_value(ObjectRef* key, ValueRecord* out);
int set_saved_dimension_value(ObjectRef* key, const ValueRecord* value);
int delete_dimension_value(ObjectRef* key);
void save_all_dimension_values(std::int32_t mode);
void restore_all_dimension_values();
void free_dimension_value_table();
void list_dimension_values();
std::int32_t get_dimension_value_tag(ObjectRef key);
void set_dimension_value_tag(ObjectRef key, std::int32_t tag);

// Splines are deep copies throughout: what a getter hands out is the
// caller's to free (curve_free).
std::int32_t find_spline_slot(ObjectRef key);
int add_spline(ObjectRef* key, const CurveRecord* value);
int get_spline(ObjectRef* key, CurveRecord* out);
int set_spline(ObjectRef* key, const CurveRecord* value);
int get_saved_spline(ObjectRef* key, CurveRecord* out);
int delete_spline_value(ObjectRef* key);
void save_all_splines(std::int32_t mode);
void restore_all_splines();
void free_spline_table();
void reset_spline_table();
void list_splines();

// The whole model: the registry, the models and the value tables.
int free_all_tables();
// The value tables alone, in the order free_all_tables releases them.
void reset_value_tables();
void save_all_geometry(std::int32_t mode);
// Rolls every table back to its saved values, in the order a value change
// needs: dimension values, points, lines, arcs, splines, CURVES, planes,
// cylinders.
void restore_all_geometry();

}  // namespace kv
