// The helpers the object types' constructions share.
#include "model/objects/construction_helpers.h"

#include <array>
#include <string>

#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/value_tables.h"

namespace kv {

// The serial is taken once and fixed before the name is built, so the reference and the name
// agree: prefix "cir" with serial 12 gives "cir12". The text must be set before register_object
// receives the record. Only identity is set up here; the caller adds the value, as
// create_circle_item does with add_arc.
ObjectRef register_new_object(std::int32_t model, ModelType type, const char* prefix) {
    ObjectRef ref{model, next_serial(model), 0, 0, 0};
    NameRecord record = make_name_record(ref, type);
    if (prefix != nullptr) set_name_text(&record, (prefix + std::to_string(ref.serial)).c_str());
    register_object(&ref, record);
    return ref;
}

void define_construction(ObjectRef object, std::int32_t code, std::initializer_list<ObjectRef> parents) {
    // Parents count from 1, so slot 0 stays null and eight slots hold at most seven parents; the
    // loop stops there.
    std::array<ObjectRef, 8> list{};
    std::int32_t n = 0;
    for (const ObjectRef& p : parents) {
        if (n + 1 >= static_cast<std::int32_t>(list.size())) break;
        list[++n] = p;
    }
    set_object_definition(object, code, n, list.data());
}

// The sign applies to the sum, bias included: bias 90, own angle 30 and a negative sign give -120.
double turning_angle(const ValueRecord& r) {
    const double own = value_record_state().display_kind == DISPLAY_MODEL ? r.secondary_value : r.value;
    const double a = r.angle_bias + own;
    return r.sign < 0 ? -a : a;
}

// A DIAMETRAL value of 10 gives 5 under every display kind. A negative value stays negative, so
// six_parent_value takes the magnitude itself.
double radius_of_item(const ValueRecord& r) {
    const std::int32_t display = value_record_state().display_kind;
    const double x = effective_value(r, display);
    if (r.dimension_kind == ValueKind::DIAMETRAL) return x / 2.0;
    if (r.dimension_kind == ValueKind::DIAMETRAL_SIZE && display != DISPLAY_MODEL) return x / 2.0;
    return x;
}

namespace {

// The value a table reader gives for the object, or the fallback.
template <class Value, class Reader>
Value read_or(Value fallback, Reader read, ObjectRef ref) {
    // The reader's result is ignored, so the default survives only if the reader leaves its output
    // untouched when it finds nothing.
    read(&ref, &fallback);
    return fallback;
}

}  // namespace

Vec3 stored_point(ObjectRef p) { return read_or(vec_zero(), get_point, p); }
Vec3 saved_point(ObjectRef p) { return read_or(vec_zero(), get_saved_point, p); }
PlaneValue stored_plane(ObjectRef p) { return read_or(axis_default(), get_plane, p); }
PlaneValue saved_plane(ObjectRef p) { return read_or(axis_default(), get_saved_plane, p); }
LineValue stored_line(ObjectRef l) { return read_or(axis_default(), get_line, l); }
CylinderRecord stored_cylinder(ObjectRef c) { return read_or(empty_cylinder_record(), get_cylinder, c); }
CylinderRecord saved_cylinder(ObjectRef c) { return read_or(empty_cylinder_record(), get_saved_cylinder, c); }
ArcRecord stored_arc(ObjectRef a) { return read_or(arc_default(), get_arc, a); }
ArcRecord saved_arc(ObjectRef a) { return read_or(arc_default(), get_saved_arc, a); }
ValueRecord stored_value_record(ObjectRef v) { return read_or(default_value_record(), get_dimension_value, v); }
ValueRecord saved_value_record(ObjectRef v) { return read_or(default_value_record(), get_saved_dimension_value, v); }

}  // namespace kv
