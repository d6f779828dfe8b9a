#include "constraints/curves/curve_list.h"

#include <vector>

#include "drawing/complete/geometry_completion.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"

namespace kv {

namespace {

constexpr SiteId kCollectGate = 3655;

bool is_arc(EntityKind k) { return k == EntityKind::ARC || k == EntityKind::CIRCLE; }
bool is_line(EntityKind k) { return k == EntityKind::LINE || k == EntityKind::X_LINE || k == EntityKind::RAY_LINE; }

bool has_surfaces(ObjectRef object) {
    ObjectRef a, b;
    return get_defining_surfaces(object, &a, &b) == 1;
}

}  // namespace

void collect_curves(CurveList& list) {
    list = CurveList{};
    // The lines are taken from the one walk of the table and tested after
    // the arcs, so that no record is read twice. The scratch list keeps its
    // memory from one load to the next.
    static std::vector<ObjectRef> lines;
    lines.clear();
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        if (is_arc(entity_kind(i)) && has_surfaces(r.object)) {
            list.curves.push_back(r.object);
            if (list.first_arc == 0) list.first_arc = list.count();
        } else if (is_line(entity_kind(i))) {
            lines.push_back(r.object);
        }
        if (check_loop_break(kCollectGate) != 0) return;
    }
    for (const ObjectRef line : lines) {
        if (!has_surfaces(line)) continue;
        list.curves.push_back(line);
        if (list.first_line == 0) list.first_line = list.count();
    }
    if (list.count() == 0) return;
    if (list.first_line == 0) list.first_line = list.count() + 1;
    if (list.first_arc == 0) list.first_arc = list.count() + 1;
}

}  // namespace kv
