// Value items: creation, the definers that the reading, dimension and
// constraint steps call, and the dispatch of the value evaluator.
#include "model/objects/value_items.h"

#include <cmath>

#include "foundation/units/units.h"
#include "model/evaluation.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/construction_helpers.h"
#include "model/objects/value_item_constructions.h"
#include "model/value_tables.h"

namespace kv {

namespace {

bool is_type(ObjectRef ref, ModelType type) { return object_type(ref) == type; }

// Shared tail of the definers that test types: the caller folds its tests into types_fit, and a
// false one answers 0 before anything is written, so the item keeps the definition it had.
int define_checked(bool types_fit, ObjectRef item, std::int32_t code, std::initializer_list<ObjectRef> parents) {
    if (!types_fit) return 0;
    define_construction(item, code, parents);
    return 1;
}

}  // namespace

ObjectRef create_value_item(std::int32_t model, ValueRecord r) {
    ObjectRef ref{model, next_serial(model), 0, 0, 0};
    // Registration takes the reference by pointer and comes before the value is added, so the
    // record is attached to an object that is already registered.
    register_object(&ref, make_name_record(ref, ModelType::DIMENSION));
    add_dimension_value(&ref, &r);
    return ref;
}

void apply_default_decimals(ObjectRef item) {
    // A nonzero entity index means a drawing entity exists, and the item's own decimals then stay
    // as they are.
    if (object_entity_index(item) != 0) return;
    // The whole record is read, changed in one field and written back, so the value and its other
    // fields survive the change of precision.
    ValueRecord r = stored_value_record(item);
    get_precision(&r.decimals);
    set_dimension_value(&item, &r);
}

void define_measured_value(ObjectRef item, ObjectRef a, ObjectRef b) {
    define_construction(item, VALUE_MEASURED, {a, b});
    apply_default_decimals(item);
}

int define_half_value(ObjectRef item, ObjectRef v) {
    // The array counts from 1: slot 0 is an empty filler and the count leaves it out, so one
    // parent means two entries and a count of 1.
    const ObjectRef parents[] = {ObjectRef{}, v};
    return set_object_definition(item, VALUE_HALF, 1, parents);
}

void define_point_plane_value(ObjectRef item, ObjectRef plane, ObjectRef point) {
    define_construction(item, VALUE_POINT_PLANE, {plane, point});
    apply_default_decimals(item);
}

int define_surface_distance_value(ObjectRef item, ObjectRef cylinder, ObjectRef surface) {
    const ObjectRef parents[] = {ObjectRef{}, cylinder, surface};
    return set_object_definition(item, VALUE_SURFACE_DISTANCE, 2, parents);
}

int define_tangent_value(ObjectRef item, ObjectRef first, ObjectRef second) {
    const ObjectRef parents[] = {ObjectRef{}, first, second};
    return set_object_definition(item, VALUE_TANGENT, 2, parents);
}

int define_value_difference(ObjectRef item, ObjectRef first, ObjectRef second) {
    // The item and both operands must be dimensions; a plane passed as second, for example, gives
    // 0 and leaves the item untouched.
    const bool fit = is_type(item, ModelType::DIMENSION) && is_type(first, ModelType::DIMENSION) &&
                     is_type(second, ModelType::DIMENSION);
    return define_checked(fit, item, VALUE_DIFFERENCE, {first, second});
}

int define_proportional_value(ObjectRef a, ObjectRef b) {
    // Here a is the item being defined and b its only parent; the factor is not passed on.
    return define_checked(is_type(a, ModelType::DIMENSION) && is_type(b, ModelType::DIMENSION), a, VALUE_PROPORTIONAL,
                          {b});
}

int define_free_value(ObjectRef item) {
    // A free item has an empty parent list but still carries a construction code of its own.
    return define_checked(is_type(item, ModelType::DIMENSION), item, VALUE_FREE, {});
}

int define_combined_value(ObjectRef item, std::int32_t n, const ObjectRef* parents) {
    // The count and the pointer are tested here because the array is handed on as it is; the types
    // of its entries are not looked at.
    if (!is_type(item, ModelType::DIMENSION) || n <= 0 || parents == nullptr) return 0;
    set_object_definition(item, VALUE_COMBINED, n, parents);
    return 1;
}

int define_taper_value(std::int32_t mark, ObjectRef item, ObjectRef v, ObjectRef p1, ObjectRef p2, ObjectRef p3,
                       ObjectRef p4) {
    const bool fit = is_type(item, ModelType::DIMENSION) && is_type(v, ModelType::DIMENSION) &&
                     is_type(p1, ModelType::PLANE) && is_type(p2, ModelType::PLANE) && is_type(p3, ModelType::PLANE) &&
                     is_type(p4, ModelType::PLANE);
    // The mark is written only once the definition is in place, so a refused call changes neither.
    if (define_checked(fit, item, VALUE_TAPER, {v, p1, p2, p3, p4}) == 0) return 0;
    set_feature_mark(item, 1, mark);
    return 1;
}

int define_toggle_value(ObjectRef item, ObjectRef a, ObjectRef b, ObjectRef p, ObjectRef q, ObjectRef plane) {
    // Only the item's type decides the answer; the five parents are handed on as given, in this
    // order.
    return define_checked(is_type(item, ModelType::DIMENSION), item, VALUE_TOGGLE, {a, b, p, q, plane});
}

int define_two_point_plane_value(ObjectRef item, ObjectRef p1, ObjectRef p2, ObjectRef plane1, ObjectRef plane2) {
    const bool fit = is_type(item, ModelType::DIMENSION) && is_type(p1, ModelType::POINT) &&
                     is_type(p2, ModelType::POINT) && is_type(plane1, ModelType::PLANE) &&
                     is_type(plane2, ModelType::PLANE);
    return define_checked(fit, item, VALUE_TWO_POINT_PLANE, {p1, p2, plane1, plane2});
}

int define_slider_crank_value(ObjectRef item, ObjectRef p1, ObjectRef p2, ObjectRef plane, ObjectRef arm) {
    // The arm is a dimension, unlike the points and the plane before it, and comes last among the
    // parents.
    const bool fit = is_type(item, ModelType::DIMENSION) && is_type(p1, ModelType::POINT) &&
                     is_type(p2, ModelType::POINT) && is_type(plane, ModelType::PLANE) &&
                     is_type(arm, ModelType::DIMENSION);
    return define_checked(fit, item, VALUE_SLIDER_CRANK, {p1, p2, plane, arm});
}

ValueRecord evaluate_value_construction(ObjectRef item) {
    // Read before the evaluator runs, since it serves twice: as the result for a code without an
    // evaluator, and as the source of the limit selection below.
    const ValueRecord stored = stored_value_record(item);
    const ValueEvaluator evaluate = value_construction_evaluator(object_construction(item));
    ValueRecord result = evaluate != nullptr ? evaluate(item) : stored;
    // The last guard of the table: a number no construction could derive
    // keeps the saved record rather than reach the geometry.
    if (!std::isfinite(result.value) || !std::isfinite(result.secondary_value)) result = saved_value_record(item);
    // Applies on every path, the fallback included: with a value of 12.5 and an infinite secondary
    // value, the whole saved record replaces the result, yet the limit selection still comes from
    // the stored one.
    result.limit_select = stored.limit_select;
    return result;
}

// The hook holds one function, so this call replaces whatever evaluator was set before it.
void install_value_items() { evaluators().value = evaluate_value_construction; }

}  // namespace kv
