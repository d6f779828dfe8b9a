// SPLINE objects and their one construction: the saved curve carried onto
// the current end points. Starting from the saved curve every time keeps
// repeated changes from accumulating.
#include "model/objects/spline_objects.h"

#include "model/evaluation.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/value_tables.h"

namespace kv {

namespace {

CurveRecord empty_curve_record() {
    CurveRecord c;
    curve_clear(&c);
    return c;
}

CurveRecord refit_spline(ObjectRef spline, ObjectRef start, ObjectRef end) {
    // A closed curve keeps its shape and only follows a common shift; an open
    // one (flag 0x80) is carried rigidly onto its new chord.
    const std::int32_t mode = start.serial == end.serial ? 0 : get_object_bit7(spline);
    CurveRecord curve = empty_curve_record();
    if (get_saved_spline(&spline, &curve) != 1) return empty_curve_record();
    const Vec3 a = eval_point(start);
    const Vec3 b = eval_point(end);
    curve_refit_ends(mode, 0, a, b, &curve);
    return curve;
}

}  // namespace

ObjectRef create_spline(std::int32_t model, const CurveRecord& curve) {
    ObjectRef ref{model, next_serial(model), 0, 0, 0};
    register_object(&ref, make_name_record(ref, ModelType::SPLINE));
    add_spline(&ref, &curve);
    return ref;
}

int define_spline(ObjectRef spline, ObjectRef start, ObjectRef end) {
    ObjectRef parents[3] = {ObjectRef{}, start, end};
    return set_object_definition(spline, SPLINE_BETWEEN_POINTS, 2, parents);
}

int spline_parents(ObjectRef spline, ObjectRef* start, ObjectRef* end) {
    if (object_construction(spline) != SPLINE_BETWEEN_POINTS) return 0;
    *start = get_member(1, spline);
    *end = get_member(2, spline);
    return 1;
}

CurveRecord evaluate_spline_construction(ObjectRef spline) {
    if (object_construction(spline) == SPLINE_BETWEEN_POINTS) {
        return refit_spline(spline, get_member(1, spline), get_member(2, spline));
    }
    CurveRecord stored = empty_curve_record();
    if (object_type(spline) == ModelType::SPLINE) get_spline(&spline, &stored);
    return stored;
}

void install_spline_objects() { evaluators().spline = evaluate_spline_construction; }

}  // namespace kv
