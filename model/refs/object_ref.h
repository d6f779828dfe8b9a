// The five-word reference by which every model object is passed, the name
// record each object carries, and the model type codes. Kept apart so that
// the registry, the type vocabulary and the value tables can all name them.
#pragma once

#include <cstdint>

#include "foundation/runtime/code_of.h"

namespace kv {

// Identity is (model, serial); the hints only speed up lookups and may be
// stale, 0 or -1. aux carries small numbers for a few operations.
struct ObjectRef {
    std::int32_t model = 0;
    std::int32_t serial = 0;
    std::int32_t aux = 0;
    std::int32_t registry_hint = 0;
    std::int32_t store_hint = 0;
};

inline ObjectRef null_object_ref() { return ObjectRef{}; }
inline int same_object(const ObjectRef& ref, std::int32_t model, std::int32_t serial) {
    return (ref.model == model && ref.serial == serial) ? 1 : 0;
}

// Model type codes. An object's type may be a code without a name here; the
// last three are no types but group filters of the registry iterators.
enum class ModelType : std::int32_t {
    FEATURE = 153,
    NULL_ENT = 300,
    MODEL = 301,
    POINT = 305,
    LINE = 307,
    PLANE = 308,
    DIMENSION = 309,
    PART_FEATURE = 314,
    ARC = 329,
    SPLINE = 330,
    VRX_BREP = 340,
    CYLINDER = 341,
    CAD_POINTERS = 348,
    DIM_PAT = 349,
    CURVES = 352,
    ENTLIST = 353,
    ANY_TYPE = 300,
    CURVE_GROUP = 350,
    SURFACE_GROUP = 351,
};

// Construction codes with a meaning of their own.
inline constexpr std::int32_t CONSTRUCTION_UNDEFINED = -2000;
inline constexpr std::int32_t CONSTRUCTION_ABSENT = -1998;

inline constexpr int kNameLength = 36;

// Carried by value inside the registry entry; the name is NUL-terminated
// and always fits (copies are cut, never overrun).
struct NameRecord {
    std::int32_t model = 0;
    std::int32_t serial = 0;
    ModelType type = ModelType::NULL_ENT;
    char name[kNameLength] = "NULL_ENTITY";
    std::int32_t value_valid = 0;
    std::int32_t store_slot = 0;
    std::int32_t entity_index = 0;
    std::int32_t construction = CONSTRUCTION_UNDEFINED;
    std::int32_t definition_count = 0;
};

inline NameRecord null_name_record() { return NameRecord{}; }
// Copies text into a name field, cut to fit.
void set_name_text(NameRecord* record, const char* text);

}  // namespace kv
