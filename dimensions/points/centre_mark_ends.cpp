// The search for a centre-mark line end near a point.
#include "dimensions/points/centre_mark_ends.h"

#include "foundation/geometry/plane_geometry.h"
#include "foundation/runtime/break_gates.h"

namespace kv {
namespace {

// Each pass has its own pair of gates, one asked per record and one per line, so a break also
// stops the search partway through a record.
constexpr SiteId kMarkRecordGate = 3108;
constexpr SiteId kMarkLineGate = 3169;
constexpr SiteId kRadialRecordGate = 3107;
constexpr SiteId kRadialLineGate = 3168;

bool is_mark(const EntityRecord& r) { return r.kind == EntityKind::CENTRE_MARK; }

bool is_radial(const EntityRecord& r) {
    const std::int32_t t = r.dimension.dimension_type;
    return r.kind == EntityKind::DIMENSION && (t == 3 || t == 4 || t == 131 || t == 132);
}

// Broken is kept apart from None so that a break in the first pass does not start the second.
enum class Search { Found, None, Broken };

// The records the test picks, in table order, line by line.
template <typename Pick>
Search search(Pick pick, SiteId record_gate, SiteId line_gate, Vec3 point, double tolerance, EntityLink* found) {
    // Records count from 1 to entity_count() inclusive, lines within a record from 0.
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        if (check_loop_break(record_gate) != 0) return Search::Broken;
        const EntityRecord& r = *entity_record(i);
        // Line k runs from vertex_points[k] to vertex_points_2[k], so a record lacking either
        // array is skipped before indexing.
        if (!pick(r) || r.vertices.vertex_points == nullptr || r.vertices.vertex_points_2 == nullptr) continue;
        for (std::int32_t k = 0; k < r.vertices.vertex_count; ++k) {
            if (check_loop_break(line_gate) != 0) return Search::Broken;
            std::int32_t end = 0;
            // The first hit wins, not the nearest: with tolerance 2, distances of 1.5 and 0.5
            // still give end 1.
            if (point_distance(point, r.vertices.vertex_points[k]) <= tolerance) {
                end = 1;
            } else if (point_distance(point, r.vertices.vertex_points_2[k]) <= tolerance) {
                end = 2;
            }
            if (end == 0) continue;
            *found = EntityLink{i, k, end};
            return Search::Found;
        }
    }
    return Search::None;
}

}  // namespace

int find_center_mark_end(Vec3 point, double tolerance, EntityLink* found) {
    const Search marks = search(is_mark, kMarkRecordGate, kMarkLineGate, point, tolerance, found);
    // Only None goes on to the dimensions; Found and Broken both end here.
    if (marks != Search::None) return marks == Search::Found ? 1 : 0;
    return search(is_radial, kRadialRecordGate, kRadialLineGate, point, tolerance, found) == Search::Found ? 1 : 0;
}

}  // namespace kv
