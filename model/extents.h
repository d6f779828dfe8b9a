// Extents of model objects: a box in the drawing plane for every object
// built from drawing geometry, in the two coordinates u and v (signed
// distances from two perpendicular planes through the part origin), and the
// cheap box tests that let constraint generation skip pairs far apart.
#pragma once

#include <cstdint>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/curve_record.h"
#include "model/refs/object_ref.h"

namespace kv {

struct ExtentFrames {
    Axis u;
    Axis v;
    Axis third;  // kept with the others, not read
};

// Prefilter figures of the three tests; nothing reads them back.
struct ExtentCounters {
    std::int64_t contain_passed = 0;
    std::int64_t contain_rejected = 0;
    std::int64_t line_passed = 0;
    std::int64_t line_rejected = 0;
    std::int64_t plane_passed = 0;
    std::int64_t plane_rejected = 0;
};

void set_extent_frames(const Axis& u, const Axis& v, const Axis& third);
// Frames unset and counters zeroed (a registry reset does this).
void reset_extent_prefilter();
int extents_active();
const ExtentFrames& extent_frames();
const ExtentCounters& extent_counters();

// Boxes grow only while the frames are set and the object is registered.
void widen_object_extents(ObjectRef object, Vec3 p);
void widen_extents_by_segment(ObjectRef object, Vec3 p, Vec3 v);
void widen_extents_by_arc(ObjectRef object, const ArcRecord& arc);
void widen_extents_by_points(ObjectRef object, const CurveRecord& curve);

// The tests answer 1 (no prefiltering) while their constraint option is off.
int extents_contain_point(int option, ObjectRef object, Vec3 p);
int line_meets_extents(int option, ObjectRef object, Vec3 p, Vec3 normal);
int plane_meets_extents(int option, ObjectRef a, ObjectRef b);
// Notes `n` box-against-box tests answered "apart" that a caller settled
// from the same boxes without asking.
void count_plane_rejections(std::int64_t n);
// The same for `n` tests answered "near".
void count_plane_passes(std::int64_t n);
void list_object_extents();

// 1 when the segment p1-p2 passes within d of the axis line; *out is the
// point of the segment's line nearest to the axis (the foot of p1 for a
// segment of no length).
int segment_axis_proximity(Vec3 p1, Vec3 p2, double d, const Axis& axis, Vec3* out);

}  // namespace kv
