// Getters and the regeneration pass. Every getter has the same shape: count
// the nesting, answer the stored value while the object is valid or busy
// (busy breaks cycles), else evaluate once and store the result.
#include "model/evaluation.h"

#include <algorithm>
#include <vector>

#include "foundation/geometry/line_plane_helpers.h"
#include "model/dependency_levels.h"
#include "model/evaluation_reference.h"
#include "model/object_registry.h"
#include "model/solver_warnings.h"
#include "model/value_tables.h"

namespace kv {

Evaluators& evaluators() {
    static Evaluators e;
    return e;
}

namespace {

std::int32_t& change_marking_flag() {
    static std::int32_t flag = 0;
    return flag;
}

struct NestingScope {
    explicit NestingScope(ModelType type) : type_(code_of(type)) { recursion_counter(1, type_); }
    ~NestingScope() { recursion_counter(-1, type_); }
    std::int32_t type_;
};

CurveRecord empty_curve() {
    CurveRecord c;
    curve_clear(&c);
    return c;
}

// The shared protocol. `stored` reads the current value, `evaluate` is the
// type's evaluator (by default it answers the stored value), `store` writes
// the result.
template <class Value, class Stored, class Evaluate, class Store>
Value run_getter(ObjectRef ref, ModelType type, Value fallback, Stored stored, Evaluate evaluate, Store store,
                 bool* evaluated) {
    NestingScope scope(type);
    *evaluated = false;
    if (object_type(ref) != type) return fallback;
    if (is_value_valid(ref) == 1 || is_object_busy(ref) == 1) return stored(ref, fallback);
    set_object_busy(ref, 1);
    Value result = evaluate(ref);
    set_object_busy(ref, 0);
    store(ref, result);
    set_value_valid(ref, 1);
    *evaluated = true;
    return result;
}

template <class Value, class Getter>
auto stored_by(Getter get) {
    return [get](ObjectRef ref, Value fallback) {
        Value out = fallback;
        get(&ref, &out);
        return out;
    };
}

template <class Value, class Setter>
auto stored_into(Setter set) {
    return [set](ObjectRef ref, const Value& value) { set(&ref, &value); };
}

}  // namespace

Vec3 stored_point_value(ObjectRef ref) { return stored_by<Vec3>(get_point)(ref, vec_zero()); }
LineValue stored_line_value(ObjectRef ref) { return stored_by<LineValue>(get_line)(ref, null_plane()); }
PlaneValue stored_plane_value(ObjectRef ref) { return stored_by<PlaneValue>(get_plane)(ref, axis_default()); }
ValueRecord stored_dimension_value(ObjectRef ref) {
    return stored_by<ValueRecord>(get_dimension_value)(ref, default_value_record());
}
ArcRecord stored_circle_value(ObjectRef ref) { return stored_by<ArcRecord>(get_arc)(ref, arc_default()); }
CylinderRecord stored_cylinder_value(ObjectRef ref) {
    return stored_by<CylinderRecord>(get_cylinder)(ref, empty_cylinder_record());
}
CurveRecord stored_spline_value(ObjectRef ref) { return stored_by<CurveRecord>(get_spline)(ref, empty_curve()); }

std::int32_t change_marking_active() { return change_marking_flag(); }
void set_change_marking_active(std::int32_t on) { change_marking_flag() = on; }

void reset_evaluation() {
    // The evaluators are installed with the model's services and stay across
    // a reset; uninstall_model_services takes them out.
    change_marking_flag() = 0;
}

Vec3 eval_point(ObjectRef ref) {
    auto stored = stored_by<Vec3>(get_point);
    bool done = false;
    return run_getter(ref, ModelType::POINT, vec_zero(), stored, evaluators().point, stored_into<Vec3>(set_point),
                      &done);
}

LineValue eval_line(ObjectRef ref) {
    auto stored = stored_by<LineValue>(get_line);
    bool done = false;
    return run_getter(ref, ModelType::LINE, null_plane(), stored, evaluators().line, stored_into<LineValue>(set_line),
                      &done);
}

PlaneValue eval_plane(ObjectRef ref) {
    auto stored = stored_by<PlaneValue>(get_plane);
    bool done = false;
    return run_getter(ref, ModelType::PLANE, axis_default(), stored, evaluators().plane,
                      stored_into<PlaneValue>(set_plane), &done);
}

ValueRecord eval_value(ObjectRef ref) {
    auto stored = stored_by<ValueRecord>(get_dimension_value);
    bool evaluated = false;
    ValueRecord result = run_getter(ref, ModelType::DIMENSION, default_value_record(), stored, evaluators().value,
                                    stored_into<ValueRecord>(set_dimension_value), &evaluated);
    // Angle items stop at a straight angle; the stored record keeps what was
    // evaluated, the caller gets the saved one.
    if (evaluated && get_object_bit12(ref) == 1 && result.value > 180.0 && record_warning(15, ref, result.value) == 1) {
        get_saved_dimension_value(&ref, &result);
    }
    return result;
}

ArcRecord eval_circle(ObjectRef ref) {
    auto stored = stored_by<ArcRecord>(get_arc);
    bool done = false;
    return run_getter(ref, ModelType::ARC, arc_default(), stored, evaluators().circle, stored_into<ArcRecord>(set_arc),
                      &done);
}

CylinderRecord eval_cylinder(ObjectRef ref) {
    auto stored = stored_by<CylinderRecord>(get_cylinder);
    bool done = false;
    return run_getter(ref, ModelType::CYLINDER, empty_cylinder_record(), stored, evaluators().cylinder,
                      stored_into<CylinderRecord>(set_cylinder), &done);
}

CurveRecord eval_spline(ObjectRef ref) {
    // get_spline hands out a deep copy, so every path answers a curve the
    // caller owns; the table keeps its own copy of an evaluated one.
    auto stored = stored_by<CurveRecord>(get_spline);
    bool done = false;
    return run_getter(ref, ModelType::SPLINE, empty_curve(), stored, evaluators().spline,
                      stored_into<CurveRecord>(set_spline), &done);
}

void eval_curves(ObjectRef ref) {
    NestingScope scope(ModelType::CURVES);
    if (object_type(ref) != ModelType::CURVES) return;
    if (is_value_valid(ref) == 1 || is_object_busy(ref) == 1) return;
    set_object_busy(ref, 1);
    evaluators().curves(ref);
    set_object_busy(ref, 0);
    set_value_valid(ref, 1);
}

namespace {

void evaluate_object(ObjectRef ref) {
    switch (object_type(ref)) {
        case ModelType::POINT: eval_point(ref); break;
        case ModelType::LINE: eval_line(ref); break;
        case ModelType::PLANE: eval_plane(ref); break;
        case ModelType::DIMENSION: eval_value(ref); break;
        case ModelType::ARC: eval_circle(ref); break;
        case ModelType::SPLINE: {
            CurveRecord copy = eval_spline(ref);
            curve_free(&copy);
            break;
        }
        case ModelType::CYLINDER: eval_cylinder(ref); break;
        case ModelType::CURVES: eval_curves(ref); break;
        default: break;
    }
}

// The objects the pass has to evaluate, in its order: level by level, by
// slot within a level. Only objects whose value is not valid are taken;
// evaluating one never invalidates another, so the objects valid now are
// the ones the level walk would skip.
std::vector<ObjectRef> objects_to_evaluate() {
    struct Pending {
        std::int32_t level;
        std::int32_t slot;
    };
    std::vector<Pending> pending;
    const std::int32_t maximum = level_state().maximum_level;
    const std::int32_t cap = registry_capacity();
    for (std::int32_t s = 1; s <= cap; ++s) {
        const RegistryEntry* e = registry_entry(s);
        if (e == nullptr || e->name.model < 1 || e->name.value_valid != 0) continue;
        if (e->level < 1 || e->level > maximum) continue;
        pending.push_back({e->level, s});
    }
    // The slots were met in ascending order, so placing them level by level
    // in the order met (a counting sort) orders them by level, then by slot.
    std::vector<std::size_t> next_place(static_cast<std::size_t>(maximum) + 2, 0);
    for (const Pending& p : pending) ++next_place[static_cast<std::size_t>(p.level) + 1];
    for (std::size_t level = 1; level < next_place.size(); ++level) next_place[level] += next_place[level - 1];
    std::vector<ObjectRef> out(pending.size());
    for (const Pending& p : pending) {
        const RegistryEntry* e = registry_entry(p.slot);
        out[next_place[static_cast<std::size_t>(p.level)]++] =
            ObjectRef{e->name.model, e->name.serial, 0, p.slot, e->name.store_slot};
    }
    return out;
}

}  // namespace

namespace {

// Levels computed afresh and what is to be evaluated made not valid: the
// edited objects while a change is marked, else the whole model.
void prepare_evaluation() {
    compute_object_levels();
    recursion_counter(0, 0);
    if (change_marking_active() == 1) {
        invalidate_edited_objects();
    } else {
        set_model_values_valid(current_model(), 0);
    }
}

}  // namespace

void init_model_objects() {
    prepare_evaluation();
    for (const ObjectRef ref : objects_to_evaluate()) {
        if (is_value_valid(ref) != 0) continue;
        evaluate_object(ref);
    }
}

void init_model_objects_by_levels() {
    prepare_evaluation();
    for (std::int32_t level = 1; level <= level_state().maximum_level; ++level) {
        std::int32_t cursor = 0;
        ObjectRef ref;
        while (next_object_of_level(level, &cursor, &ref) == 1) {
            if (is_value_valid(ref) != 0) continue;
            evaluate_object(ref);
        }
    }
}

}  // namespace kv
