// Curve record life cycle and end refitting. The thirteen per-point arrays
// are always handled in one fixed order with their own call-site ids, so that
// the memory accounting of a curve reads the same on every run.
#include "foundation/geometry/curve_record.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "foundation/core/memory.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"

namespace kv {

namespace {

// The ids that one array passes to mem_alloc, mem_realloc and mem_free.
struct ArraySites {
    SiteId allocate;
    SiteId reallocate;
    SiteId release;
};

// Visits the thirteen arrays in the order of allocation, reallocation and
// release, with each array's call-site ids.
template <class F>
void for_each_array(CurveRecord& c, F&& f) {
    // The allocation ids skip 2010, so an array's id cannot be counted up from its place in the
    // list.
    f(c.point_params, ArraySites{2006, 4001, 6006});
    f(c.fit_points, ArraySites{2007, 4002, 6007});
    f(c.point_values[0], ArraySites{2008, 4003, 6008});
    f(c.point_values[1], ArraySites{2009, 4004, 6009});
    f(c.point_values[2], ArraySites{2011, 4005, 6010});
    f(c.point_flags[0], ArraySites{2012, 4006, 6011});
    f(c.point_flags[1], ArraySites{2013, 4007, 6012});
    f(c.point_values[3], ArraySites{2014, 4008, 6013});
    f(c.point_values[4], ArraySites{2015, 4009, 6014});
    f(c.point_vectors[0], ArraySites{2016, 4010, 6015});
    f(c.point_vectors[1], ArraySites{2017, 4011, 6016});
    f(c.point_vectors[2], ArraySites{2018, 4012, 6017});
    f(c.point_vectors[3], ArraySites{2019, 4013, 6018});
}

// Pairs the same thirteen arrays of two records for copying. An array added to the record must be
// added here, in for_each_array and in curve_clear.
template <class F>
void for_each_array_pair(CurveRecord& to, const CurveRecord& from, F&& f) {
    f(to.point_params, from.point_params);
    f(to.fit_points, from.fit_points);
    for (int k = 0; k < 5; ++k) f(to.point_values[k], from.point_values[k]);
    for (int k = 0; k < 2; ++k) f(to.point_flags[k], from.point_flags[k]);
    for (int k = 0; k < 4; ++k) f(to.point_vectors[k], from.point_vectors[k]);
}

// One pointer can answer for all thirteen because curve_grow leaves either the full set or none.
bool has_arrays(const CurveRecord& c) { return c.point_params != nullptr; }

void release_arrays(CurveRecord& c) {
    for_each_array(c, [](auto*& block, ArraySites sites) {
        mem_free(sites.release, block);
        block = nullptr;
    });
}

// Expects the new ends already in place at 0 and n, with the old ones passed in. The interior is
// shifted, turned and scaled about the new start, so its shape relative to the chord is kept. Old
// ends (0,0) and (2,0), new ends (0,0) and (0,4): the point (1,1) turns to (-1,1) and scales to
// (-2,2).
void carry_interior_rigidly(CurveRecord& c, Vec3 old_start, Vec3 old_end) {
    const int32_t n = c.last_index;
    Vec3* pts = c.fit_points;
    const Vec3 s = pts[0];
    const Vec3 e = pts[n];
    const Vec3 shift = vec_sub(s, old_start);
    Vec3 old_chord = vec_sub(old_end, old_start);
    Vec3 new_chord = vec_sub(e, s);
    const double old_length = vec_length(old_chord);
    const double new_length = vec_length(new_chord);
    old_chord = vec_normalize(old_chord);
    new_chord = vec_normalize(new_chord);
    const double turn = vector_angle(old_chord, new_chord);
    // A length change below a millionth of the two lengths together is taken as rounding and not
    // scaled: for chords 2 and 4 the limit is 0.000006.
    const double eps = (new_length + old_length) * 1e-6;

    if (vec_length(shift) > 0.0)
        for (int32_t i = 1; i < n; ++i) pts[i] = vec_add(pts[i], shift);

    if (turn != 0.0) {
        // Opposite chords give a zero turning axis; the matrix is then minus the
        // identity and the turn is a reflection through the new start.
        const Vec3 axis = vec_normalize(vec_cross(old_chord, new_chord));
        // The turn is about the new start, so the shift has to come first.
        const RotationMatrix r = rotation_matrix(s, axis, turn * kRadiansPerDegree);
        for (int32_t i = 1; i < n; ++i) pts[i] = rotate_about_centre(pts[i], Axis{s, axis}, r);
    }

    // Old ends that coincide leave no chord to scale by: the interior is then
    // only carried, never scaled, so no infinity or NaN enters the record.
    if (std::fabs(old_length - new_length) > eps && old_length > 0.0) {
        const double k = new_length / old_length;
        // A minute old chord can make the quotient overflow; the interior then stays shifted and
        // turned but unscaled.
        if (!std::isfinite(k)) return;
        for (int32_t i = 1; i < n; ++i) {
            const Vec3 d = vec_sub(pts[i], pts[0]);
            pts[i] = offset_point(pts[0], d, vec_length(d) * k);
        }
    }
}

}  // namespace

// Drops the pointers without releasing them. It is meant for a fresh record or one whose arrays
// are already released; a record that owns arrays goes through curve_free.
void curve_clear(CurveRecord* c) {
    c->capacity = 0;
    c->last_index = 0;
    c->reserved_ints[0] = 0;
    c->reserved_ints[2] = 0;
    c->reserved_ints[3] = 0;
    c->reserved_switches = {};
    c->reserved_direction = {};
    c->reserved_frames.fill(axis_default());
    c->point_params = nullptr;
    c->fit_points = nullptr;
    c->point_values.fill(nullptr);
    c->point_flags.fill(nullptr);
    c->point_vectors.fill(nullptr);
}

// The arrays are released before the record is cleared, since clearing loses their addresses. The
// record can be filled again afterwards, as curve_refit_ends does.
void curve_free(CurveRecord* c) {
    release_arrays(*c);
    curve_clear(c);
}

// Makes room for the index in last_index, which the caller sets first. The capacity becomes
// exactly last_index + 1, with no spare, so each appended point resizes the arrays.
int32_t curve_grow(CurveRecord* c) {
    if (mem_failed()) return 0;
    // Noted before allocation, because the failure path must know whether the arrays are new or
    // held the caller's points.
    const bool had_arrays = has_arrays(*c);
    if (c->capacity > c->last_index) return 1;
    c->capacity = c->last_index + 1;
    const std::size_t count = static_cast<std::size_t>(c->capacity);
    if (!had_arrays) {
        for_each_array(*c, [count](auto*& block, ArraySites sites) {
            block = static_cast<std::remove_reference_t<decltype(block)>>(
                mem_alloc(sites.allocate, count * sizeof(*block)));
        });
    } else {
        for_each_array(*c, [count](auto*& block, ArraySites sites) {
            // After one refusal the remaining arrays keep their old size; those already grown are
            // merely larger than the capacity says.
            if (mem_failed()) return;
            void* grown = mem_realloc(sites.reallocate, block, count * sizeof(*block));
            // A refused resize leaves the old block in place and still ours.
            if (grown) block = static_cast<std::remove_reference_t<decltype(block)>>(grown);
        });
    }
    if (mem_failed()) {
        // When appending, this is the old capacity: five points have capacity 5, the sixth asks
        // for index 5, and a failure sets 5 again.
        c->capacity = c->last_index;
        // A record holds all thirteen arrays or none.
        if (!had_arrays) release_arrays(*c);
        return 0;
    }
    return 1;
}

void curve_append_point(Vec3 p, CurveRecord* c) {
    const int32_t previous = c->last_index;
    // An empty record and a record of one point both have last_index 0; only the capacity tells
    // them apart.
    const int32_t i = c->capacity == 0 ? 0 : c->last_index + 1;
    c->last_index = i;
    if (!curve_grow(c) || !has_arrays(*c)) {
        // A failed append reports nothing and leaves the count as it was, so a caller that needs
        // the point checks last_index, as arc_move_ends does.
        c->last_index = previous;
        return;
    }
    // New memory is not taken as zeroed: each array gets its value at the new index.
    c->point_params[i] = 0.0;
    c->fit_points[i] = p;
    for (double* values : c->point_values) values[i] = 0.0;
    for (int32_t* flags : c->point_flags) flags[i] = 0;
    for (Vec3* vectors : c->point_vectors) vectors[i] = Vec3{};
}

// Replaces a point in place and resets its parameter and last two vectors; its other values stay.
// An index outside the record is ignored.
void curve_set_point(int32_t i, Vec3 p, CurveRecord* c) {
    if (!has_arrays(*c) || i < 0 || i > c->last_index) return;
    c->point_params[i] = 0.0;
    c->fit_points[i] = p;
    c->point_vectors[2][i] = Vec3{};
    c->point_vectors[3][i] = Vec3{};
}

// A deep copy whose arrays belong to the caller, to be released with curve_free. A source with
// fewer than two points, without arrays or with too small a capacity gives an empty record, as
// does failing memory.
CurveRecord curve_from_arrays(const CurveRecord& s) {
    CurveRecord r;
    curve_clear(&r);
    if (s.last_index <= 0 || !has_arrays(s) || s.capacity <= s.last_index) return r;
    // Set before curve_grow, which takes the size from it.
    r.last_index = s.last_index;
    if (!curve_grow(&r)) {
        curve_free(&r);
        return r;
    }
    r.reserved_ints[0] = s.reserved_ints[0];
    r.reserved_ints[2] = s.reserved_ints[2];
    r.reserved_ints[3] = s.reserved_ints[3];
    r.reserved_switches = s.reserved_switches;
    r.reserved_direction = s.reserved_direction;
    r.reserved_frames = s.reserved_frames;
    // Counts the points in use, not the source's capacity, matching what curve_grow has just
    // allocated.
    const std::size_t count = static_cast<std::size_t>(s.last_index) + 1;
    for_each_array_pair(r, s, [count](auto* to, const auto* from) { std::memcpy(to, from, count * sizeof(*to)); });
    return r;
}

// Sums the straight pieces between neighbouring fit points, so a curve bending between them is
// longer than this.
double curve_polygon_length(const CurveRecord& c) {
    if (!c.fit_points || c.last_index <= 0) return 0.0;
    double length = 0.0;
    for (int32_t i = 1; i <= c.last_index; ++i) length += point_distance(c.fit_points[i - 1], c.fit_points[i]);
    return length;
}

// Mode 1 carries the interior along with the chord, mode 0 at most shifts it, and other modes move
// the ends only.
void curve_refit_ends(int32_t mode, int32_t flag, Vec3 s, Vec3 e, CurveRecord* c) {
    (void)flag;  // every caller passes 0; nothing further is filled in
    if (!c || c->last_index <= 0 || !has_arrays(*c)) return;
    const int32_t n = c->last_index;
    // The old ends are copied before curve_set_point overwrites them; both modes measure the move
    // from them.
    const Vec3 old_start = c->fit_points[0];
    const Vec3 old_end = c->fit_points[n];
    curve_set_point(0, s, c);
    curve_set_point(n, e, c);

    if (mode == 1) {
        // Ends that coincide leave no chord to turn or scale to, so the curve shrinks to the two
        // end points and loses its interior.
        if (points_equal_tol(s, e, 0.0)) {
            curve_free(c);
            curve_append_point(s, c);
            curve_append_point(e, c);
            return;
        }
        if (n > 1) carry_interior_rigidly(*c, old_start, old_end);
        return;
    }
    if (mode == 0 && n > 1) {
        const Vec3 shift = vec_sub(s, old_start);
        const Vec3 end_shift = vec_sub(e, old_end);
        const double length = curve_polygon_length(*c);
        // The interior follows the start's shift only when both ends moved equally far, to within
        // a millionth of the polygon's length (0.0001 for length 100); otherwise it stays put.
        if (std::fabs(vec_length(shift) - vec_length(end_shift)) <= length * 1e-6)
            for (int32_t i = 1; i < n; ++i) c->fit_points[i] = vec_add(c->fit_points[i], shift);
    }
}

}  // namespace kv
