#include "constraints/curves/curve_list.h"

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
    std::int32_t first_line_record = 0;
    std::int32_t last_line_record = 0;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord& r = *entity_record(i);
        if (is_arc(r.kind) && has_surfaces(r.object)) {
            list.curves.push_back(r.object);
            if (list.first_arc == 0) list.first_arc = list.count();
        } else if (is_line(r.kind)) {
            if (first_line_record == 0) first_line_record = i;
            last_line_record = i;
        }
        if (check_loop_break(kCollectGate) != 0) return;
    }
    for (std::int32_t i = first_line_record; first_line_record > 0 && i <= last_line_record; ++i) {
        const EntityRecord& r = *entity_record(i);
        if (!is_line(r.kind) || !has_surfaces(r.object)) continue;
        list.curves.push_back(r.object);
        if (list.first_line == 0) list.first_line = list.count();
    }
    if (list.count() == 0) return;
    if (list.first_line == 0) list.first_line = list.count() + 1;
    if (list.first_arc == 0) list.first_arc = list.count() + 1;
}

}  // namespace kv
