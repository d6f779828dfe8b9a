#include "drawing/attach/dimension_point_attachment.h"

#include <optional>

#include "drawing/attach/point_attachment.h"
#include "foundation/runtime/break_gates.h"
#include "model/entity_table.h"
#include "model/members.h"
#include "model/object_registry.h"

namespace kv {

namespace {

constexpr SiteId kWalkGate = 5615;

// The site and the check of each half of a record.
struct Half {
    std::int32_t site;
    std::int32_t check;
};
struct Halves {
    Half first;
    Half second;
};

// By the dimension's type: linear and aligned test the first point only,
// angular both (and their sites refuse a fourth plane), ordinate neither.
std::optional<Halves> halves_of(std::int32_t dimension_type) {
    switch (dimension_type) {
        case 0:
        case 1:
        case 128:
        case 129: return Halves{{107, 1}, {108, 0}};
        case 2:
        case 5:
        case 130:
        case 133: return Halves{{105, 1}, {106, 1}};
        case 6:
        case 70:
        case 134:
        case 198: return Halves{{103, 0}, {104, 0}};
        default: return std::nullopt;
    }
}

constexpr std::int32_t kFilletMark = 3;

// A fillet's centre stands on the two planes its construction set at the
// radius from the lines it rounds. A dimension that measured to one of those
// lines through the centre must not put it back on the line's plane: the
// reorder would then prefer the drawn plane and the corner would collapse.
bool placed_by_fillet(ObjectRef point) {
    const std::int32_t n = member_count(point);
    for (std::int32_t i = 1; i <= n; ++i) {
        const ObjectRef m = get_member(i, point);
        std::int32_t mark = 0;
        if (object_type(m) == ModelType::PLANE && get_feature_mark(m, &mark) == 1 && mark == kFilletMark) return true;
    }
    return false;
}

void attach_half(const Half& half, ObjectRef point, ObjectRef surface) {
    if (object_type(point) == ModelType::POINT && object_type(surface) == ModelType::PLANE && !placed_by_fillet(point))
        attach_point_to_surface(half.site, half.check, point, surface);
}

}  // namespace

std::int32_t attach_dimension_points_to_planes() {
    if (const int stop = check_loop_break(kWalkGate); stop != 0) return stop;
    for (std::int32_t i = 1; i <= entity_count(); ++i) {
        const EntityRecord* r = entity_record(i);
        if (r != nullptr) {
            if (const std::optional<Halves> halves = halves_of(r->dimension().dimension_type)) {
                attach_half(halves->first, r->dimension().point_1, r->surface_1);
                attach_half(halves->second, r->dimension().point_2, r->surface_2);
            }
        }
        if (const int stop = check_loop_break(kWalkGate); stop != 0) return stop;
    }
    return 0;
}

}  // namespace kv
