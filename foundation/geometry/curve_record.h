// The curve record: the value of a fitted curve (spline objects, spline
// members of chains, the temporary curve of an arc whose ends move). It owns
// growable per-point arrays obtained from the memory manager; whoever holds a
// record releases it with curve_free and copies it with curve_from_arrays.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/geometry/axes.h"

namespace kv {

struct CurveRecord {
    int32_t capacity = 0;    // points every array has room for; 0 without arrays
    int32_t last_index = 0;  // index of the last fit point (points 0..last_index)
    std::array<int32_t, 4> reserved_ints{};
    std::array<int32_t, 2> reserved_switches{};
    Vec3 reserved_direction;
    std::array<Axis, 4> reserved_frames{};
    double* point_params = nullptr;
    Vec3* fit_points = nullptr;
    std::array<double*, 5> point_values{};
    std::array<int32_t*, 2> point_flags{};
    std::array<Vec3*, 4> point_vectors{};
};

void curve_clear(CurveRecord* c);
void curve_free(CurveRecord* c);
int32_t curve_grow(CurveRecord* c);
void curve_append_point(Vec3 p, CurveRecord* c);
void curve_set_point(int32_t i, Vec3 p, CurveRecord* c);
CurveRecord curve_from_arrays(const CurveRecord& s);
double curve_polygon_length(const CurveRecord& c);
// Mode 1 carries the shape rigidly onto the new chord (shift, turn, scale);
// mode 0 shifts the interior when both ends moved by the same distance; any
// other mode moves only the ends. `flag` is accepted for the callers and
// must be 0.
void curve_refit_ends(int32_t mode, int32_t flag, Vec3 s, Vec3 e, CurveRecord* c);

}  // namespace kv
