// The eight value tables of the model, their named operations and the
// whole-model helpers (free everything, save everything, roll everything
// back). The CURVES table's own operations are in curves_store.
#include "model/value_tables.h"

#include <cmath>

#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/plane_geometry.h"
#include "model/curves_store.h"
#include "model/kept_state.h"
#include "model/load_services.h"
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
      splines(TableSites{2046, 4029, 6034},
              [] {
                  // curve_clear fills an existing record in place, so the lambda makes a local
                  // one, clears it and hands it to the splines table as a value.
                  CurveRecord c;
                  curve_clear(&c);
                  return c;
              }()),
      curves(TableSites{2022, 4016, 6021}, empty_member_list()) {}

// The static is built on the first call and lives until the program ends, so callers share one set
// of tables and change the same records.
ValueTables& value_tables() {
    static ValueTables tables;
    return tables;
}

namespace {

// The tables through a pointer kept once known: every value look-up of
// this file starts here.
ValueTables& tables() { return kept_state<value_tables>(); }

// Adds the record and tells the registry where it went.
template <class Table, class Value>
int add_to(Table& table, ObjectRef* key, const Value& value) {
    // A negative slot means the add failed: the registry then hears nothing and the caller gets 0.
    // The slot is passed on because the registry finds the stored value through it, and key is
    // read after the add, once the table has finished with it.
    const std::int32_t slot = table.add(key, value);
    if (slot < 0) return 0;
    set_object_store_slot(slot, *key);
    return 1;
}

}  // namespace

// ---- points ----
std::int32_t find_point_slot(ObjectRef key) { return tables().points.find(key); }
// Returns 1 once the point is stored and registered, 0 if the table refused it. The value is
// dereferenced unchecked, so it must not be null; the same holds for the add and set operations of
// the other tables.
int add_point(ObjectRef* key, const Vec3* value) { return add_to(tables().points, key, *value); }
int get_point(ObjectRef* key, Vec3* out) { return tables().points.get(key, out); }
int set_point(ObjectRef* key, const Vec3* value) { return tables().points.set(key, *value); }
int get_saved_point(ObjectRef* key, Vec3* out) { return tables().points.get_saved(key, out); }
int delete_point_value(ObjectRef* key) { return tables().points.remove(*key); }
void save_all_points(std::int32_t mode) { tables().points.save_all(mode); }
void restore_all_points() { tables().points.restore_all(); }
void free_point_table() {
    tables().points.free();
    // The extremes gathered by track_point_change describe points of the table just emptied, so
    // they go back to their initial state with it and do not mix with those of the next model.
    point_change_tracker() = PointChangeTracker{};
}
void list_points() {}

// An unknown key and a `which` other than 1 or 2 both give 0.0, so a caller cannot tell a missing
// record from a stored zero.
double get_point_scalar(std::int32_t which, ObjectRef key) {
    auto* r = tables().points.lookup_quiet(key);
    if (r == nullptr) return 0.0;
    if (which == 1) return r->extra.scalar1;
    if (which == 2) return r->extra.scalar2;
    return 0.0;
}

// Writes straight into the record's extra part, leaving the current and saved positions alone. A
// missing key or another `which` is ignored without a report.
void set_point_scalar(std::int32_t which, ObjectRef key, double value) {
    auto* r = tables().points.lookup_quiet(key);
    if (r == nullptr) return;
    if (which == 1)
        r->extra.scalar1 = value;
    else if (which == 2)
        r->extra.scalar2 = value;
}

// One tracker for the whole program: track_point_change feeds it and free_point_table puts it back
// to its initial state.
PointChangeTracker& point_change_tracker() {
    static PointChangeTracker tracker;
    return tracker;
}

namespace {

// The slot of the first live record of a table that the test accepts (0
// when none does).
template <class Table, class Accept>
std::int32_t first_slot(Table& table, Accept accept) {
    // Slots count from 1, which leaves 0 free to mean that nothing was found, and reached() is
    // itself a slot to visit. A slot can be empty or hold a record whose serial is not positive;
    // neither counts as live.
    for (std::int32_t s = 1; s <= table.reached(); ++s) {
        auto* r = table.at(s);
        if (r != nullptr && r->key.serial > 0 && accept(*r)) return s;
    }
    return 0;
}

// The same record as a reference.
template <class Table, class Accept>
ObjectRef first_record(Table& table, Accept accept) {
    // No match gives a default ObjectRef, which is why callers test serial > 0 before using the
    // result.
    const std::int32_t s = first_slot(table, accept);
    return s == 0 ? ObjectRef{} : table.at(s)->key;
}

}  // namespace

namespace {

// The first live point in slot order whose position (current or saved, as
// `position` picks) lies within tol of p and that `accept` takes: the answer
// a scan of the table gives, found through the grid over those positions.
template <class Position, class Accept>
ObjectRef first_point_near(PointGrid& grid, Vec3 p, double tol, Position position, Accept accept) {
    // Works in three steps: make sure the grid suits tol, let it name candidate slots and keep the
    // lowest that passes the exact test, or scan the table with that same test if the grid cannot
    // answer. The grid and `position` must belong together, saved_grid with saved positions and
    // grid with current ones, or points would be looked for in the wrong cells.
    PointTable& table = tables().points;
    const auto near = [&](const PointTable::Record& r) {
        return points_equal_tol(position(r), p, tol) == 1 && accept(r);
    };
    // With tol 0.01 the cells become 0.04 wide. A later lookup at 0.03 reuses them, while one at
    // 0.05 is wider than a cell and rebuilds with 0.2. A zero, negative or non-finite tol leaves
    // the grid as it is.
    if (tol > 0.0 && std::isfinite(tol) && (!grid.built() || grid.cell() < tol)) {
        // Built on the first lookup, and again when a lookup is wider than
        // a cell; from then on the table keeps it in step. Cells four times
        // the tolerance wide let a lookup visit one or two cells along each
        // axis instead of three. The slots go in from the highest down, so
        // that the grid takes its room for all of them at once.
        grid.rebuild(std::isfinite(4.0 * tol) ? 4.0 * tol : tol);
        // Live records alone are filed, under the same position that the exact test reads later.
        for (std::int32_t s = table.reached(); s >= 1; --s) {
            const auto* r = table.at(s);
            if (r != nullptr && r->key.serial > 0) grid.put(s, position(*r));
        }
    }
    // Slot 0 stands for no match yet, as real slots start at 1.
    std::int32_t best = 0;
    // The grid may name slots in another order than the table's, so the lowest match is kept to
    // give the same point as a scan. A slot that cannot improve on best is dropped before the
    // costlier distance test: with best at 7, slot 9 is skipped and slot 3 is tested.
    const bool answered = grid.near(p, tol, [&](std::int32_t s) {
        if (best != 0 && s >= best) return;
        const auto* r = table.at(s);
        if (r != nullptr && r->key.serial > 0 && near(*r)) best = s;
    });
    // The scan applies the same test in slot order, so the result does not depend on which way was
    // taken.
    if (!answered) return first_record(table, near);
    return best == 0 ? ObjectRef{} : table.at(best)->key;
}

// These accessors serve twice in first_point_near, to file a point in the grid and to test it, so
// that both steps see the same coordinates.
const Vec3& saved_position(const PointTable::Record& r) { return r.saved; }
const Vec3& current_position(const PointTable::Record& r) { return r.current; }
bool any_point(const PointTable::Record&) { return true; }

}  // namespace

// Searches the saved positions, so a point that has moved since it was saved is found where it
// stood before.
ObjectRef find_point_near_saved(Vec3 p, double tol) {
    return first_point_near(tables().points.positions().saved_grid, p, tol, saved_position, any_point);
}

ObjectRef find_point_on_plane(Vec3 p, PlaneValue plane, double tol) {
    // Two tolerances apply here: tol bounds the distance to p, while the distance to the plane, on
    // either side of it, must stay within the tighter lo_length. Both are measured from the saved
    // position.
    const double lo = active_tolerances().lo_length;
    return first_point_near(tables().points.positions().saved_grid, p, tol, saved_position,
                            [&](const PointTable::Record& r) {
                                return std::fabs(signed_plane_distance(r.saved, plane.point, plane.direction)) <= lo;
                            });
}

ObjectRef find_point_near_current(Vec3 p, double tol) {
    return first_point_near(tables().points.positions().grid, p, tol, current_position, any_point);
}

ObjectRef find_point_near_marking(Vec3 p) {
    const ActiveTolerances& t = active_tolerances();
    const ObjectRef found = find_point_near_current(p, t.up_length);
    if (found.serial > 0) {
        Vec3 current{};
        // get_point takes a pointer to a key it may write to, so it gets a copy and the reference
        // returned below stays as found.
        ObjectRef key = found;
        get_point(&key, &current);
        if (!points_equal_tol(current, p, t.lo_length)) mark_object_changed(101, found);
    }
    return found;
}

// The three coordinate differences are judged one by one, not as a distance. Those up to lo_length
// count as equal and those above up_length as a different place; what lies between widens the
// extremes. With limits 0.001 and 0.01, differences of 0.0005, 0.004 and 0.02 leave just 0.004 to
// record.
void track_point_change(Vec3 a, Vec3 b) {
    const ActiveTolerances& t = active_tolerances();
    PointChangeTracker& tracker = point_change_tracker();
    for (double d : {std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)}) {
        if (d <= t.lo_length || d > t.up_length) continue;
        if (d < tracker.smallest) tracker.smallest = d;
        if (d >= tracker.largest) tracker.largest = d;
    }
}

// ---- lines ----
std::int32_t find_line_slot(ObjectRef key) { return tables().lines.find(key); }
int add_line(ObjectRef* key, const LineValue* value) { return add_to(tables().lines, key, *value); }
int get_line(ObjectRef* key, LineValue* out) { return tables().lines.get(key, out); }
int set_line(ObjectRef* key, const LineValue* value) { return tables().lines.set(key, *value); }
// Reads the saved copy of the line, which set_line's current value may since have left behind;
// set_saved_line writes that copy directly.
int get_saved_line(ObjectRef* key, LineValue* out) { return tables().lines.get_saved(key, out); }
int set_saved_line(ObjectRef* key, const LineValue* value) { return tables().lines.set_saved(key, *value); }
int delete_line_value(ObjectRef* key) { return tables().lines.remove(*key); }
void save_all_lines(std::int32_t mode) { tables().lines.save_all(mode); }
void restore_all_lines() { tables().lines.restore_all(); }
void free_line_table() { tables().lines.free(); }
void list_lines() {}

// ---- planes ----
std::int32_t find_plane_slot(ObjectRef key) { return tables().planes.find(key); }
int add_plane(ObjectRef* key, const PlaneValue* value) { return add_to(tables().planes, key, *value); }
int get_plane(ObjectRef* key, PlaneValue* out) { return tables().planes.get(key, out); }
int set_plane(ObjectRef* key, const PlaneValue* value) { return tables().planes.set(key, *value); }
int get_saved_plane(ObjectRef* key, PlaneValue* out) { return tables().planes.get_saved(key, out); }
int delete_plane_value(ObjectRef* key) { return tables().planes.remove(*key); }
void save_all_planes(std::int32_t mode) { tables().planes.save_all(mode); }
void restore_all_planes() { tables().planes.restore_all(); }
void free_plane_table() { tables().planes.free(); }

// Gives the band of signed offsets that widen_plane_range has gathered. A plane that is not found
// reports 0.0 for both ends, and both pointers must be valid because they are written either way.
void get_plane_range(ObjectRef key, double* min_offset, double* max_offset) {
    auto* r = tables().planes.lookup_quiet(key);
    *min_offset = r ? r->extra.min_offset : 0.0;
    *max_offset = r ? r->extra.max_offset : 0.0;
}

// Stretches the plane's band of offsets along its direction so that it takes in p. With a band
// from -2 to 3, a point at 5 moves the upper end to 5, one at -1 changes nothing, and one within
// lo_length of the plane is taken as lying on it. An unknown key is ignored.
void widen_plane_range(ObjectRef key, Vec3 p) {
    PlaneTable& table = tables().planes;
    const std::int32_t slot = table.find(key);
    auto* r = table.at(slot);
    if (r == nullptr) return;
    const double lo = active_tolerances().lo_length;
    const double d = signed_plane_distance(p, r->current.point, r->current.direction);
    bool grown = false;
    if (d > lo) {
        if (d > r->extra.max_offset) {
            r->extra.max_offset = d;
            grown = true;
        }
    } else if (d < -lo) {
        if (d < r->extra.min_offset) {
            r->extra.min_offset = d;
            grown = true;
        }
    }
    // Searches through a line test against this band, so an answer kept earlier, a remembered miss
    // included, may no longer hold once the band has grown.
    if (grown) table.positions().answers.band_changed(slot);
    // The index holds its own copy of the band and must match the record, or a search could pass
    // over a plane that the exact test would accept.
    table.positions().index.set_range(slot, r->extra.min_offset, r->extra.max_offset);
}

namespace {

// The first live plane that the test accepts, found through the plane index
// (built on the first search, and again for a wider angle tolerance; from
// then on the table keeps it in step), or by a scan where it cannot answer.
// The test reads the plane of the slot it is given and the values of `key`
// (with the angle tolerance): a search asked again with the same values is
// answered from the table's kept answers while they stand.
template <class Accept, class Search>
ObjectRef first_plane(PlaneAnswers::Kind kind, const PlaneAnswers::Key& key, Accept accept, Search search) {
    // Tries the kept answers first, then the index, then a plain scan. Whatever accept reads
    // besides the plane record must be part of key; a value left out would let an answer found for
    // one question be given to another.
    PlaneTable& table = tables().planes;
    const double sine = active_tolerances().angle_sine;
    PlaneAnswers& answers = table.positions().answers;
    std::int32_t kept = 0;
    // A miss is kept as well: find returning true with slot 0 means that this search already ran
    // and matched no plane, so it is not repeated.
    if (answers.find(kind, key, &kept)) return kept == 0 ? ObjectRef{} : table.at(kept)->key;
    PlaneIndex& index = table.positions().index;
    // An angle tolerance that is negative or not finite cannot shape an index, so the index is
    // left alone and the search reports below whether it can answer.
    if (sine >= 0.0 && std::isfinite(sine) && !index.fits(sine)) {
        const double up = active_tolerances().up_length;
        // The index takes up_length as its length measure. When that is zero, negative or not
        // finite, 1e-5 stands in so that the rebuild still gets a positive size.
        index.rebuild(up > 0.0 && std::isfinite(up) ? up : 1e-5, sine);
        for (std::int32_t s = 1; s <= table.reached(); ++s) {
            const auto* r = table.at(s);
            if (r == nullptr || r->key.serial <= 0) continue;
            index.put(s, r->current);
            // The band goes in together with the plane, since searches through a line depend on
            // both.
            index.set_range(s, r->extra.min_offset, r->extra.max_offset);
        }
    }
    // The index deals in bare slots, so the live check and the caller's test are wrapped together
    // here. This is the same condition that first_slot applies in the scan.
    const auto test = [&](std::int32_t s) {
        const auto* r = table.at(s);
        return r != nullptr && r->key.serial > 0 && accept(*r);
    };
    std::int32_t found = 0;
    // A false return means the index could not answer, which differs from answering with slot 0;
    // just the former calls for the scan.
    if (!search(index, sine, SlotTest(test), &found)) found = first_slot(table, accept);
    answers.keep(kind, key, found);
    return found == 0 ? ObjectRef{} : table.at(found)->key;
}

}  // namespace

// Accepts a plane parallel to q whose offset lies in the plane's band, widened by tol at both
// ends: a band from -2 to 3 with tol 0.01 is tested as -2.01 to 3.01. The key holds q, tol and the
// angle tolerance, so changing one of them asks a new question.
ObjectRef find_plane_through_line(PlaneValue q, double tol) {
    // The model's reference planes (serials up to 4) are never matched.
    const PlaneAnswers::Key key{q.point.x,     q.point.y,     q.point.z, q.direction.x,
                                q.direction.y, q.direction.z, tol,       active_tolerances().angle_sine};
    return first_plane(
        PlaneAnswers::Kind::Through, key,
        [&](const PlaneTable::Record& r) {
            return r.key.serial > 4 &&
                   plane_parallel_in_range(q, r.current, r.extra.min_offset - tol, r.extra.max_offset + tol) == 1;
        },
        [&](const PlaneIndex& index, double sine, SlotTest test, std::int32_t* found) {
            return index.first_through(q, tol, sine, test, found);
        });
}

// Finds the plane with the band widened by up_length, then repeats the test with lo_length. A
// plane that passes the first and fails the second is still returned, but marked as changed.
ObjectRef find_plane_through_line_marking(PlaneValue q) {
    const ActiveTolerances& t = active_tolerances();
    const ObjectRef found = find_plane_through_line(q, t.up_length);
    if (found.serial > 0) {
        const auto* r = tables().planes.lookup_quiet(found);
        if (r != nullptr && plane_parallel_in_range(q, r->current, r->extra.min_offset - t.lo_length,
                                                    r->extra.max_offset + t.lo_length) != 1) {
            mark_object_changed(102, found);
        }
    }
    return found;
}

// Returns 1 and writes the direction of the plane found, which can differ from the one asked for
// within the angle tolerance. On a miss it returns 0 and leaves normal untouched. Reference planes
// count here, unlike in find_plane_through_line.
std::int32_t find_plane_parallel(Vec3 direction, Vec3* normal) {
    // Normalizing first lets directions that differ just in length, such as (0, 0, 1) and (0, 0,
    // 2), share one kept answer.
    const Vec3 d = vec_normalize(direction);
    const double sine = active_tolerances().angle_sine;
    // The key has eight places and this question needs four; the rest are set to zero so that
    // equal questions compare equal.
    const PlaneAnswers::Key key{d.x, d.y, d.z, sine, 0.0, 0.0, 0.0, 0.0};
    const ObjectRef found = first_plane(
        PlaneAnswers::Kind::Parallel, key,
        [&](const PlaneTable::Record& r) { return directions_parallel(r.current.direction, d, sine) == 1; },
        [&](const PlaneIndex& index, double, SlotTest test, std::int32_t* out) {
            return index.first_parallel(d, sine, test, out);
        });
    if (found.serial <= 0) return 0;
    *normal = tables().planes.lookup_quiet(found)->current.direction;
    return 1;
}

// ---- arcs ----
std::int32_t find_arc_slot(ObjectRef key) { return tables().arcs.find(key); }
int add_arc(ObjectRef* key, const ArcRecord* value) { return add_to(tables().arcs, key, *value); }
// A failed look-up still fills out with the default arc, so a caller that ignores the return value
// does not read an unset record.
int get_arc(ObjectRef* key, ArcRecord* out) {
    if (tables().arcs.get(key, out) == 1) return 1;
    *out = arc_default();
    return 0;
}
int set_arc(ObjectRef* key, const ArcRecord* value) { return tables().arcs.set(key, *value); }
int get_saved_arc(ObjectRef* key, ArcRecord* out) { return tables().arcs.get_saved(key, out); }
int set_saved_arc(ObjectRef* key, const ArcRecord* value) { return tables().arcs.set_saved(key, *value); }
int delete_arc_value(ObjectRef* key) { return tables().arcs.remove(*key); }
void save_all_arcs(std::int32_t mode) { tables().arcs.save_all(mode); }
void restore_all_arcs() { tables().arcs.restore_all(); }
void free_arc_table() { tables().arcs.free(); }
void list_arcs() {}

// ---- cylinders ----
std::int32_t find_cylinder_slot(ObjectRef key) { return tables().cylinders.find(key); }
// The circular flag is derived here and written into the caller's record too, which is why value
// is not const. The comparison is exact: radii 5.0 and 5.0 give 1, while 5.0 and 5.1 give 0.
int add_cylinder(ObjectRef* key, CylinderRecord* value) {
    value->circular = (value->radius1 == value->radius2) ? 1 : 0;
    return add_to(tables().cylinders, key, *value);
}
int get_cylinder(ObjectRef* key, CylinderRecord* out) { return tables().cylinders.get(key, out); }
int set_cylinder(ObjectRef* key, const CylinderRecord* value) { return tables().cylinders.set(key, *value); }
int get_saved_cylinder(ObjectRef* key, CylinderRecord* out) { return tables().cylinders.get_saved(key, out); }
void save_all_cylinders(std::int32_t mode) { tables().cylinders.save_all(mode); }
void restore_all_cylinders() { tables().cylinders.restore_all(); }
void free_cylinder_table() { tables().cylinders.free(); }
void list_cylinders() {}

namespace {

// The cylinder table's axis index, built on the first search and again when
// a search is wider than its cells; from then on the table keeps it in step.
CylinderIndex& cylinder_index_for(double tol) {
    CylinderTable& table = tables().cylinders;
    CylinderIndex& index = table.positions().index;
    // With tol 0.01 the cells are 0.02 wide; a search at 0.015 reuses them and one at 0.03
    // rebuilds them at 0.06. For a tol that is not positive and finite the index is returned as it
    // stands, so callers must heed what near_axis returns.
    if (tol > 0.0 && std::isfinite(tol) && (!index.built() || index.cell() < tol)) {
        // Cells twice the tolerance, so that a search mostly spans two a side.
        index.rebuild(2.0 * tol);
        for (std::int32_t s = 1; s <= table.reached(); ++s) {
            const auto* r = table.at(s);
            if (r != nullptr && r->key.serial > 0) index.put(s, r->current);
        }
    }
    return index;
}

// The registry slot of a live CYLINDER object, 0 for any other key.
std::int32_t registry_slot_of_cylinder(const ObjectRef& key) {
    // An object counts when it is registered, has a positive model number and is of type CYLINDER.
    // Registry slots are separate from the slots of the cylinder table.
    const std::int32_t slot = find_object_slot(key);
    const RegistryEntry* e = slot > 0 ? registry_entry(slot) : nullptr;
    return (e != nullptr && e->name.model > 0 && e->name.type == ModelType::CYLINDER) ? slot : 0;
}

}  // namespace

ObjectRef find_cylinder_near_marking(CylinderRecord c) {
    const ActiveTolerances& t = active_tolerances();
    CylinderTable& table = tables().cylinders;
    // The full comparison against c. The index search narrows the candidates by axis point and
    // radius1, so each group it offers must still pass this.
    const auto equal = [&](const CylinderRecord& v) { return cylinders_equal_tol(v, c, t.up_length) == 1; };
    // An axis coincides from either end: its point lies at the other's
    // point or at the other's point plus its direction.
    const Vec3 ends[2] = {c.axis.point, vec_add(c.axis.point, c.axis.direction)};
    std::int32_t best = 0;
    const bool answered =
        cylinder_index_for(t.up_length).near_axis(ends, 2, c.radius1, t.up_length, [&](const CylinderIndex::Group& g) {
            // The cylinders of a group share one value, so a single comparison decides for them
            // all. The group's first slot stands for it, which relies on the slots being in rising
            // order; comparing it with best keeps the lowest match, as a scan would.
            if ((best == 0 || g.slots.front() < best) && equal(g.value)) best = g.slots.front();
        });
    ObjectRef found;
    if (!answered) {
        found = first_record(table, [&](const CylinderTable::Record& r) { return equal(r.current); });
    } else if (best != 0) {
        found = table.at(best)->key;
    }
    if (found.serial > 0) {
        const auto* r = table.lookup_quiet(found);
        // The match was made at up_length; a cylinder that no longer agrees at lo_length is
        // returned all the same, but marked as changed.
        if (r != nullptr && cylinders_equal_tol(r->current, c, t.lo_length) != 1) {
            mark_object_changed(103, found);
        }
    }
    return found;
}

// The radius and the distance from centre to the axis are checked separately against tol, and
// radius2 plays no part. With tol 0.01, a cylinder of radius 5.0 whose axis passes 0.005 from the
// centre suits a radius of 5.008 but not 5.02.
bool cylinder_around_centre(const CylinderRecord& c, Vec3 centre, double radius, double tol) {
    return std::fabs(c.radius1 - radius) <= tol && point_line_distance(centre, c.axis.point, c.axis.direction) <= tol;
}

// The return value tells whether the question was settled, not whether a cylinder was found: true
// with an empty reference means there is none, while false leaves found untouched and the caller
// must search by itself.
bool find_cylinder_around_centre(Vec3 centre, double radius, double tol, ObjectRef* found) {
    // A CYLINDER object without a record evaluates to the empty record,
    // which stands around every centre: a radius that small is left to the
    // caller's walk.
    if (cylinder_around_centre(empty_cylinder_record(), centre, radius, tol)) return false;
    CylinderTable& table = tables().cylinders;
    // Holds a registry slot, not a table slot: the answer is the matching cylinder that comes
    // first in the registry.
    std::int32_t best = 0;
    const bool answered =
        cylinder_index_for(tol).near_axis(&centre, 1, radius, tol, [&](const CylinderIndex::Group& g) {
            if (!cylinder_around_centre(g.value, centre, radius, tol)) return;
            // Equal records may stand in the registry in another order.
            for (const std::int32_t s : g.slots) {
                // A record whose key has no live CYLINDER object in the registry gives 0 here and
                // is passed over.
                const std::int32_t r = registry_slot_of_cylinder(table.at(s)->key);
                if (r > 0 && (best == 0 || r < best)) best = r;
            }
        });
    if (!answered) return false;
    *found = best > 0 ? object_ref_at_slot(best) : ObjectRef{};
    return true;
}

// Measures p from the cylinder's surface, positive outside and negative inside: with radius 5, a
// point 5.2 from the axis gives 0.2 and one at 4.9 gives -0.1. Offsets within lo_length count as
// on the surface. The cylinder searches above do not read this range, so their index needs no
// update.
void widen_cylinder_range(ObjectRef key, Vec3 p) {
    auto* r = tables().cylinders.lookup_quiet(key);
    if (r == nullptr) return;
    const double lo = active_tolerances().lo_length;
    const double d = point_line_distance(p, r->current.axis.point, r->current.axis.direction) - r->current.radius1;
    if (d > lo) {
        if (d > r->extra.max_offset) r->extra.max_offset = d;
    } else if (d < -lo) {
        if (d < r->extra.min_offset) r->extra.min_offset = d;
    }
}

void trace_cylinder(CylinderRecord /*c*/) {}

// ---- dimension values ----
std::int32_t find_dimension_value_slot(ObjectRef key) { return tables().dimension_values.find(key); }
int add_dimension_value(ObjectRef* key, const ValueRecord* value) {
    return add_to(tables().dimension_values, key, *value);
}
// As with get_arc, a failed look-up returns 0 but fills out with the default record, of kind
// NULL_DIM and value 0.0.
int get_dimension_value(ObjectRef* key, ValueRecord* out) {
    if (tables().dimension_values.get(key, out) == 1) return 1;
    *out = default_value_record();
    return 0;
}
int set_dimension_value(ObjectRef* key, const ValueRecord* value) { return tables().dimension_values.set(key, *value); }
int get_saved_dimension_value(ObjectRef* key, ValueRecord* out) {
    return tables().dimension_values.get_saved(key, out);
}
int set_saved_dimension_value(ObjectRef* key, const ValueRecord* value) {
    return tables().dimension_values.set_saved(key, *value);
}
int delete_dimension_value(ObjectRef* key) { return tables().dimension_values.remove(*key); }
void save_all_dimension_values(std::int32_t mode) { tables().dimension_values.save_all(mode); }
void restore_all_dimension_values() { tables().dimension_values.restore_all(); }
void free_dimension_value_table() { tables().dimension_values.free(); }
void list_dimension_values() {}

// A missing record gives 0, which is also the tag of a default record, so 0 does not prove that
// the key exists.
std::int32_t get_dimension_value_tag(ObjectRef key) {
    auto* r = tables().dimension_values.lookup_quiet(key);
    return r ? r->current.tag : 0;
}

// Changes the tag of the current value in place and leaves the saved copy with its old tag. An
// unknown key is ignored.
void set_dimension_value_tag(ObjectRef key, std::int32_t tag) {
    if (auto* r = tables().dimension_values.lookup_quiet(key)) r->current.tag = tag;
}

// ---- splines ----
std::int32_t find_spline_slot(ObjectRef key) { return tables().splines.find(key); }
int add_spline(ObjectRef* key, const CurveRecord* value) { return add_to(tables().splines, key, *value); }
int get_spline(ObjectRef* key, CurveRecord* out) { return tables().splines.get(key, out); }
int set_spline(ObjectRef* key, const CurveRecord* value) { return tables().splines.set(key, *value); }
int get_saved_spline(ObjectRef* key, CurveRecord* out) { return tables().splines.get_saved(key, out); }
int delete_spline_value(ObjectRef* key) { return tables().splines.remove(*key); }
void save_all_splines(std::int32_t mode) { tables().splines.save_all(mode); }
void restore_all_splines() { tables().splines.restore_all(); }
void free_spline_table() { tables().splines.free(); }
void reset_spline_table() { free_spline_table(); }
void list_splines() {}

// ---- the whole model ----
int free_all_tables() {
    reset_object_registry();
    free_model_table();
    reset_value_tables();
    return 1;
}

// Empties the eight value tables and, through free_point_table, the point change tracker; the
// registry is left alone, so a caller that wants the objects gone as well uses free_all_tables.
void reset_value_tables() {
    free_dimension_value_table();
    free_point_table();
    free_line_table();
    free_arc_table();
    reset_spline_table();
    free_curves_table();
    free_plane_table();
    free_cylinder_table();
}

void save_all_geometry(std::int32_t mode) {
    ValueTables& t = tables();
    // A mode other than 1 saves nothing. The flag stops a save that is asked for while one is
    // running: the inner call returns at once and the outer one carries on through the remaining
    // tables.
    if (mode != 1 || t.save_running != 0) return;
    t.save_running = 1;
    save_all_dimension_values(mode);
    save_all_planes(mode);
    save_all_cylinders(mode);
    save_all_points(mode);
    save_all_lines(mode);
    save_all_arcs(mode);
    save_all_splines(mode);
    save_all_curves(mode);
    t.save_running = 0;
}

// Rolls back the same eight tables that save_all_geometry saves, taking neither a mode nor notice
// of save_running.
void restore_all_geometry() {
    restore_all_dimension_values();
    restore_all_points();
    restore_all_lines();
    restore_all_arcs();
    restore_all_splines();
    restore_all_curves();
    restore_all_planes();
    restore_all_cylinders();
}

}  // namespace kv
