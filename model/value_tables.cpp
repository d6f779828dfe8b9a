// The eight value tables of the model, their named operations and the
// whole-model helpers (free everything, save everything, roll everything
// back). The CURVES table lives with the curve members and is reached
// through the hooks its unit installs.
#include "model/value_tables.h"

#include "foundation/geometry/line_plane_helpers.h"
#include "model/object_registry.h"
#include "model/object_types.h"

namespace kv {

ValueTables::ValueTables()
    : points(TableSites{2045, 4028, 6033}, vec_zero()),
      lines(TableSites{2042, 4025, 6030}, null_plane()),
      planes(TableSites{2044, 4027, 6032}, axis_default()),
      arcs(TableSites{2020, 4014, 6019}, arc_default()),
      cylinders(TableSites{2036, 4017, 6022}, empty_cylinder_record()),
      dimension_values(TableSites{2037, 4018, 6023}, default_value_record()),
      splines(TableSites{2046, 4029, 6034}, [] {
          CurveRecord c;
          curve_clear(&c);
          return c;
      }()) {}

ValueTables& value_tables() {
    static ValueTables tables;
    return tables;
}

namespace {

CurvesTableHooks& curves_hooks() {
    static CurvesTableHooks hooks;
    return hooks;
}

// Adds the record and tells the registry where it went.
template <class Table, class Value>
int add_to(Table& table, ObjectRef* key, const Value& value) {
    const std::int32_t slot = table.add(key, value);
    if (slot < 0) return 0;
    set_object_store_slot(slot, *key);
    return 1;
}

}  // namespace

void set_curves_table_hooks(const CurvesTableHooks& hooks) { curves_hooks() = hooks; }

// ---- points ----
std::int32_t find_point_slot(ObjectRef key) { return value_tables().points.find(key); }
int add_point(ObjectRef* key, const Vec3* value) { return add_to(value_tables().points, key, *value); }
int get_point(ObjectRef* key, Vec3* out) { return value_tables().points.get(key, out); }
int set_point(ObjectRef* key, const Vec3* value) { return value_tables().points.set(key, *value); }
int get_saved_point(ObjectRef* key, Vec3* out) { return value_tables().points.get_saved(key, out); }
int delete_point_value(ObjectRef* key) { return value_tables().points.remove(*key); }
void save_all_points(std::int32_t mode) { value_tables().points.save_all(mode); }
void restore_all_points() { value_tables().points.restore_all(); }
void free_point_table() { value_tables().points.free(); }
void list_points() {}

double get_point_scalar(std::int32_t which, ObjectRef key) {
    auto* r = value_tables().points.lookup_quiet(key);
    if (r == nullptr) return 0.0;
    if (which == 1) return r->extra.scalar1;
    if (which == 2) return r->extra.scalar2;
    return 0.0;
}

void set_point_scalar(std::int32_t which, ObjectRef key, double value) {
    auto* r = value_tables().points.lookup_quiet(key);
    if (r == nullptr) return;
    if (which == 1) r->extra.scalar1 = value;
    else if (which == 2) r->extra.scalar2 = value;
}

// ---- lines ----
std::int32_t find_line_slot(ObjectRef key) { return value_tables().lines.find(key); }
int add_line(ObjectRef* key, const LineValue* value) { return add_to(value_tables().lines, key, *value); }
int get_line(ObjectRef* key, LineValue* out) { return value_tables().lines.get(key, out); }
int set_line(ObjectRef* key, const LineValue* value) { return value_tables().lines.set(key, *value); }
int get_saved_line(ObjectRef* key, LineValue* out) { return value_tables().lines.get_saved(key, out); }
int set_saved_line(ObjectRef* key, const LineValue* value) {
    return value_tables().lines.set_saved(key, *value);
}
int delete_line_value(ObjectRef* key) { return value_tables().lines.remove(*key); }
void save_all_lines(std::int32_t mode) { value_tables().lines.save_all(mode); }
void restore_all_lines() { value_tables().lines.restore_all(); }
void free_line_table() { value_tables().lines.free(); }
void list_lines() {}

// ---- planes ----
std::int32_t find_plane_slot(ObjectRef key) { return value_tables().planes.find(key); }
int add_plane(ObjectRef* key, const PlaneValue* value) {
    return add_to(value_tables().planes, key, *value);
}
int get_plane(ObjectRef* key, PlaneValue* out) { return value_tables().planes.get(key, out); }
int set_plane(ObjectRef* key, const PlaneValue* value) { return value_tables().planes.set(key, *value); }
int get_saved_plane(ObjectRef* key, PlaneValue* out) {
    return value_tables().planes.get_saved(key, out);
}
int delete_plane_value(ObjectRef* key) { return value_tables().planes.remove(*key); }
void save_all_planes(std::int32_t mode) { value_tables().planes.save_all(mode); }
void restore_all_planes() { value_tables().planes.restore_all(); }
void free_plane_table() { value_tables().planes.free(); }

void get_plane_range(ObjectRef key, double* min_offset, double* max_offset) {
    auto* r = value_tables().planes.lookup_quiet(key);
    *min_offset = r ? r->extra.min_offset : 0.0;
    *max_offset = r ? r->extra.max_offset : 0.0;
}

// ---- arcs ----
std::int32_t find_arc_slot(ObjectRef key) { return value_tables().arcs.find(key); }
int add_arc(ObjectRef* key, const ArcRecord* value) { return add_to(value_tables().arcs, key, *value); }
int get_arc(ObjectRef* key, ArcRecord* out) {
    if (value_tables().arcs.get(key, out) == 1) return 1;
    *out = arc_default();
    return 0;
}
int set_arc(ObjectRef* key, const ArcRecord* value) { return value_tables().arcs.set(key, *value); }
int get_saved_arc(ObjectRef* key, ArcRecord* out) { return value_tables().arcs.get_saved(key, out); }
int set_saved_arc(ObjectRef* key, const ArcRecord* value) {
    return value_tables().arcs.set_saved(key, *value);
}
int delete_arc_value(ObjectRef* key) { return value_tables().arcs.remove(*key); }
void save_all_arcs(std::int32_t mode) { value_tables().arcs.save_all(mode); }
void restore_all_arcs() { value_tables().arcs.restore_all(); }
void free_arc_table() { value_tables().arcs.free(); }
void list_arcs() {}

// ---- cylinders ----
std::int32_t find_cylinder_slot(ObjectRef key) { return value_tables().cylinders.find(key); }
int add_cylinder(ObjectRef* key, CylinderRecord* value) {
    value->circular = (value->radius1 == value->radius2) ? 1 : 0;
    return add_to(value_tables().cylinders, key, *value);
}
int get_cylinder(ObjectRef* key, CylinderRecord* out) {
    return value_tables().cylinders.get(key, out);
}
int set_cylinder(ObjectRef* key, const CylinderRecord* value) {
    return value_tables().cylinders.set(key, *value);
}
int get_saved_cylinder(ObjectRef* key, CylinderRecord* out) {
    return value_tables().cylinders.get_saved(key, out);
}
void save_all_cylinders(std::int32_t mode) { value_tables().cylinders.save_all(mode); }
void restore_all_cylinders() { value_tables().cylinders.restore_all(); }
void free_cylinder_table() { value_tables().cylinders.free(); }
void list_cylinders() {}

// ---- dimension values ----
std::int32_t find_dimension_value_slot(ObjectRef key) {
    return value_tables().dimension_values.find(key);
}
int add_dimension_value(ObjectRef* key, const ValueRecord* value) {
    return add_to(value_tables().dimension_values, key, *value);
}
int get_dimension_value(ObjectRef* key, ValueRecord* out) {
    if (value_tables().dimension_values.get(key, out) == 1) return 1;
    *out = default_value_record();
    return 0;
}
int set_dimension_value(ObjectRef* key, const ValueRecord* value) {
    return value_tables().dimension_values.set(key, *value);
}
int get_saved_dimension_value(ObjectRef* key, ValueRecord* out) {
    return value_tables().dimension_values.get_saved(key, out);
}
int set_saved_dimension_value(ObjectRef* key, const ValueRecord* value) {
    return value_tables().dimension_values.set_saved(key, *value);
}
int delete_dimension_value(ObjectRef* key) { return value_tables().dimension_values.remove(*key); }
void save_all_dimension_values(std::int32_t mode) { value_tables().dimension_values.save_all(mode); }
void restore_all_dimension_values() { value_tables().dimension_values.restore_all(); }
void free_dimension_value_table() { value_tables().dimension_values.free(); }
void list_dimension_values() {}

std::int32_t get_dimension_value_tag(ObjectRef key) {
    auto* r = value_tables().dimension_values.lookup_quiet(key);
    return r ? r->current.tag : 0;
}

void set_dimension_value_tag(ObjectRef key, std::int32_t tag) {
    if (auto* r = value_tables().dimension_values.lookup_quiet(key)) r->current.tag = tag;
}

// ---- splines ----
std::int32_t find_spline_slot(ObjectRef key) { return value_tables().splines.find(key); }
int add_spline(ObjectRef* key, const CurveRecord* value) {
    return add_to(value_tables().splines, key, *value);
}
int get_spline(ObjectRef* key, CurveRecord* out) { return value_tables().splines.get(key, out); }
int set_spline(ObjectRef* key, const CurveRecord* value) {
    return value_tables().splines.set(key, *value);
}
int get_saved_spline(ObjectRef* key, CurveRecord* out) {
    return value_tables().splines.get_saved(key, out);
}
int delete_spline_value(ObjectRef* key) { return value_tables().splines.remove(*key); }
void save_all_splines(std::int32_t mode) { value_tables().splines.save_all(mode); }
void restore_all_splines() { value_tables().splines.restore_all(); }
void free_spline_table() { value_tables().splines.free(); }
void reset_spline_table() { free_spline_table(); }
void list_splines() {}

// ---- the whole model ----
int free_all_tables() {
    reset_registry();
    free_model_table();
    free_dimension_value_table();
    free_point_table();
    free_line_table();
    free_arc_table();
    reset_spline_table();
    if (curves_hooks().free_table) curves_hooks().free_table();
    free_plane_table();
    free_cylinder_table();
    return 1;
}

void save_all_geometry(std::int32_t mode) {
    ValueTables& t = value_tables();
    if (mode != 1 || t.save_running != 0) return;
    t.save_running = 1;
    save_all_dimension_values(mode);
    save_all_planes(mode);
    save_all_cylinders(mode);
    save_all_points(mode);
    save_all_lines(mode);
    save_all_arcs(mode);
    save_all_splines(mode);
    if (curves_hooks().save_all) curves_hooks().save_all(mode);
    t.save_running = 0;
}

void restore_all_geometry() {
    restore_all_dimension_values();
    restore_all_points();
    restore_all_lines();
    restore_all_arcs();
    restore_all_splines();
    if (curves_hooks().restore_all) curves_hooks().restore_all();
    restore_all_planes();
    restore_all_cylinders();
}

}  // namespace kv
