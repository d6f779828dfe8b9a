// The centre-mark size of a radial dimension, read from its block lines.
#include "dimensions/records/centre_mark_size.h"

#include <cmath>

#include "ads_sysvars.h"
#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"

namespace kv {
namespace {

constexpr std::int32_t kSetSite = 3109;
constexpr std::int32_t kMeasureSite = 3110;
constexpr std::int32_t kBreakSite = 3170;
// The same limit bounds how far each line's midpoint may lie from the centre and how far those two
// distances may differ.
constexpr double kMarkTolerance = 1e-5;

}  // namespace

// The record is dereferenced without a null test, so the index check has to come first. A break by
// the user gives 0.0, the same answer as a block without a mark.
double measure_centre_mark_size(std::int32_t index, Vec3 centre) {
    if (entity_index_ok(kMeasureSite, index) == 0) return 0.0;
    const VertexFields& lines = entity_record(index)->vertices;
    if (lines.vertex_points == nullptr || lines.vertex_points_2 == nullptr) return 0.0;
    for (std::int32_t i = 0; i + 1 < lines.vertex_count; ++i) {
        if (check_loop_break(kBreakSite) != 0) return 0.0;
        const double d1 = point_distance(midpoint(lines.vertex_points[i], lines.vertex_points_2[i]), centre);
        const double d2 = point_distance(midpoint(lines.vertex_points[i + 1], lines.vertex_points_2[i + 1]), centre);
        if (d1 > kMarkTolerance || d2 > kMarkTolerance || std::fabs(d1 - d2) > kMarkTolerance) continue;
        const double size = point_distance(lines.vertex_points[i], lines.vertex_points_2[i]) / 2.0;
        return lines.vertex_count > i + 2 ? -size : size;
    }
    return 0.0;
}

int set_dimcen_from_mark(std::int32_t index, Vec3 centre) {
    const int ok = entity_index_ok(kSetSite, index);
    if (ok == 0) return ok;
    const double size = measure_centre_mark_size(index, centre);
    // The record gets the size before the host is asked, so it keeps it even when setting DIMCEN
    // fails.
    entity_record(index)->dimension().centre_mark_size = size;
    resbuf value{};
    value.restype = RTREAL;
    value.resval.rreal = size;
    return ads_setvar("DIMCEN", &value);
}

}  // namespace kv
