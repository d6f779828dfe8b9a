// Object types and names, creation of names and models, and deletion. A model
// record is found by its number alone, trying the reference's store hint.
#include "model/object_types.h"

#include <cstdio>

#include "foundation/geometry/axes.h"
#include "model/foundation_links.h"
#include "model/object_registry.h"
#include "model/value_tables.h"

namespace kv {

namespace {

// The units code is read at the moment of the call; the other fields keep their defaults. The
// table's constructor receives one such record, so a later change of the units code does not alter
// the record it was given.
ModelRecord empty_model_record() {
    ModelRecord r;
    r.units_code = model_units_code();
    return r;
}

IndexedTable<ModelRecord>& models() { return model_table_state().table; }

// Answers 0 for a type without an id, which name_id_text then turns into "name_id_0".
std::int32_t type_name_id(std::int32_t type) {
    switch (type) {
        case 300: return 45;
        case 301: return 23;
        case 302: return 24;
        case 303: return 25;
        case 304: return 26;
        case 305: return 27;
        case 307: return 29;
        case 308: return 30;
        case 309: return 2;
        case 310: return 31;
        case 311: return 32;
        case 312: return 33;
        case 313: return 35;
        case 314: return 36;
        case 315: return 37;
        case 323: return 303;
        case 324: return 425;
        case 325: return 424;
        case 326: return 442;
        case 327: return 441;
        case 328: return 445;
        case 329: return 446;
        default: return 0;
    }
}

// Null tells object_type_name to go through the name id instead.
const char* fixed_type_name(std::int32_t type) {
    switch (type) {
        case 153: return "FEATURE";
        case 309: return "DIMENSION";
        case 314: return "PART_FEATURE";
        case 330: return "SPLINE";
        case 331: return "CROSS_SEC";
        case 332: return "CS_DATA";
        case 334: return "COMP_SURF";
        case 335: return "BLK_BODY";
        case 336: return "BLK_FACE";
        case 337: return "BLK_EDGE";
        case 340: return "VRX_BREP";
        case 341: return "CYLINDER";
        case 343: return "BUNCH_DATA";
        case 345: return "BOUND_COND";
        case 348: return "CAD_POINTERS";
        case 349: return "DIM_PAT";
        case 352: return "CURVES";
        case 353: return "ENTLIST";
        default: return nullptr;
    }
}

// The short prefix of a new object's name, or null for "<type name>_<serial>".
const char* name_prefix(std::int32_t type) {
    switch (type) {
        case 305: return "pt";
        case 307: return "lin";
        case 308: return "pln";
        case 309: return "d";
        case 311: return "gt";
        case 312: return "df";
        case 313: return "sf";
        case 326: return "p";
        case 329: return "arc";
        case 330: return "spln";
        case 341: return "cyl";
        case 348: return "cadptr";
        case 352: return "curv";
        case 353: return "el";
        default: return nullptr;
    }
}

}  // namespace

ModelTableState::ModelTableState() : table(TableSites{2043, 4026, 6031}, 10, empty_model_record()) {}

// Built on the first call, so empty_model_record, and with it model_units_code, first runs then
// and not at program start.
ModelTableState& model_table_state() {
    static ModelTableState state;
    return state;
}

// An id without a text still gives a distinct name: type code 302 has id 24, which comes out as
// "name_id_24".
std::string name_id_text(std::int32_t id) {
    switch (id) {
        case 2: return "D";
        case 13: return "EQ_BILATERAL";
        case 14: return "BILATERAL";
        case 15: return "LIMITS";
        case 16: return "BASIC";
        case 23: return "MODEL";
        case 27: return "POINT";
        case 29: return "LINE";
        case 30: return "PLANE";
        case 45: return "NULL_ENT";
        case 67: return "NULL_TOL";
        case 446: return "ARC";
        default: return "name_id_" + std::to_string(id);
    }
}

std::string object_type_name(ModelType type) {
    // The fixed names win over the ids: code 309 gives "DIMENSION" here, not the "D" of id 2.
    if (const char* fixed = fixed_type_name(code_of(type))) return fixed;
    return name_id_text(type_name_id(code_of(type)));
}

// Only fills a record; the caller still has to register it. With serial 12, code 305 has a prefix
// and gives "pt12", while code 301 has none and gives "MODEL_12".
NameRecord make_name_record(ObjectRef ref, ModelType type) {
    NameRecord r;
    r.model = ref.model;
    r.serial = ref.serial;
    r.type = type;
    r.value_valid = 1;
    r.store_slot = 0;
    r.entity_index = 0;
    r.construction = CONSTRUCTION_UNDEFINED;
    r.definition_count = 0;
    std::string text;
    if (const char* prefix = name_prefix(code_of(type))) {
        text = prefix + std::to_string(ref.serial);
    } else {
        text = object_type_name(type) + "_" + std::to_string(ref.serial);
    }
    set_name_text(&r, text.c_str());
    return r;
}

int register_object(ObjectRef* ref, const NameRecord& record) { return register_name_record(ref, record); }

// Works on its own copy of the reference, so hints found by the lookup do not reach the caller. A
// model or serial below 1 is answered with the null record without a lookup.
NameRecord get_name_record(ObjectRef ref) {
    NameRecord out;
    if (ref.model > 0 && ref.serial > 0 && get_registry_name_record(&ref, &out) == 1) return out;
    return null_name_record();
}

int is_object_defined(ObjectRef ref) { return is_defined_slot(ref); }

void detach_object(ObjectRef ref) {
    // Tested before clear_definition, while the definition is still there to be seen. Unlike
    // delete_object, this neither deletes the value nor unregisters the object.
    if (is_object_defined(ref)) set_value_valid(ref, 1);
    clear_definition(ref);
}

int delete_object(ObjectRef ref) {
    // The type is read first because it picks the value table to delete from, and the registry
    // entry that holds it goes in the last step. A type without a case has no value deleted here.
    // The answer is 1 whatever the steps answered.
    const NameRecord name = get_name_record(ref);
    switch (name.type) {
        case ModelType::MODEL: model_table_clear(&ref); break;
        case ModelType::POINT: delete_point_value(&ref); break;
        case ModelType::LINE: delete_line_value(&ref); break;
        case ModelType::PLANE: delete_plane_value(&ref); break;
        case ModelType::DIMENSION: delete_dimension_value(&ref); break;
        case ModelType::ARC: delete_arc_value(&ref); break;
        case ModelType::SPLINE: delete_spline_value(&ref); break;
        default: break;
    }
    clear_definition(ref);
    unregister_object(&ref);
    return 1;
}

// A positive n takes a serial, a negative one only looks. If model 3 stands at 8, next_serial(3)
// answers 8 and leaves 9; next_serial(-3) then answers 9 and leaves it there. A model without a
// record answers 1 and nothing is counted.
std::int32_t next_serial(std::int32_t n) {
    const std::int32_t model = n >= 0 ? n : -n;
    ObjectRef key{model, 0, 0, 0, 0};
    const std::int32_t slot = model_table_find(key);
    if (slot < 0) return 1;
    ModelRecord& r = models()[slot];
    const std::int32_t serial = r.next_serial;
    if (n >= 0) ++r.next_serial;
    return serial;
}

ModelRecord default_model_record() {
    ModelRecord r = empty_model_record();
    r.model = model_table_state().current_number;
    r.next_serial = 1;
    return r;
}

// The record's model must equal the model argument, since later lookups compare the stored number.
// The model object takes the first serial itself: a record starting at 1 gives the object serial 1
// and is stored with 2.
ObjectRef create_model_object(std::int32_t model, ModelRecord record) {
    ObjectRef ref{model, record.next_serial, 0, 0, 0};
    ++record.next_serial;
    // Registered before model_table_add, which writes the store slot into the registry entry; that
    // setter does nothing when the entry is absent.
    register_object(&ref, make_name_record(ref, ModelType::MODEL));
    model_table_add(&ref, record);
    return ref;
}

ObjectRef create_model(const char* name, std::int32_t kind) {
    ModelRecord record = default_model_record();
    // Kinds 150 to 155 are kept and anything else becomes 150, so 160 is stored as 150.
    record.kind = (kind >= 150 && kind <= 155) ? kind : 150;
    ObjectRef ref = create_model_object(record.model, record);
    NameRecord n;
    // The registered record is read back and only its text replaced, so the store slot written by
    // model_table_add is kept.
    if (get_registry_name_record(&ref, &n) == 1) {
        set_name_text(&n, name);
        set_name_record(&ref, n);
    }
    // Needs the model's record in the table, because the planes draw their serials from it; in a
    // new model they get 2, 3 and 4.
    make_reference_planes(ref.model);
    return ref;
}

// Takes a serial from the model but stores no value in a table; the object is a registry entry
// only.
ObjectRef make_entlist_object(std::int32_t model) {
    ObjectRef ref{model, next_serial(model), 0, 0, 0};
    register_object(&ref, make_name_record(ref, ModelType::ENTLIST));
    return ref;
}

int make_reference_planes(std::int32_t model) {
    const Vec3 normals[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    std::int32_t serials[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        ObjectRef plane{model, next_serial(model), 0, 0, 0};
        register_object(&plane, make_name_record(plane, ModelType::PLANE));
        const PlaneValue value = make_axis(vec_zero(), normals[i]);
        add_plane(&plane, &value);
        serials[i] = plane.serial;
    }
    ObjectRef key{model, 0, 0, 0, 0};
    ModelRecord record;
    // Read after the loop on purpose: each next_serial call advanced the stored record, and
    // model_table_set writes back the whole of it. A copy taken before the loop would return the
    // counter from 5 to 2 in a new model, and the planes' serials would be given out again.
    if (model_table_get(&key, &record) == 1) {
        record.ref_plane_x = serials[0];
        record.ref_plane_y = serials[1];
        record.ref_plane_z = serials[2];
        model_table_set(&key, record);
    }
    return 1;
}

ModelRecord model_record_of(ObjectRef ref) {
    // Asking for the record also marks the object's value valid.
    if (is_value_valid(ref) == 0) set_value_valid(ref, 1);
    ModelRecord out = empty_model_record();
    // A failed lookup leaves out untouched, so the caller then gets the empty record.
    model_table_get(&ref, &out);
    return out;
}

// Sets the number that default_model_record gives the next model; the registry's own current_model
// is separate and stays as it is.
void set_current_model(std::int32_t n) { model_table_state().current_number = n; }

int is_model_reference_plane(ObjectRef ref) {
    if (ref.serial <= 0) return 0;
    ObjectRef key{ref.model, 0, 0, 0, 0};
    const std::int32_t slot = model_table_find(key);
    if (slot < 0) return 0;
    const ModelRecord& r = models()[slot];
    return (ref.serial == r.ref_plane_x || ref.serial == r.ref_plane_y || ref.serial == r.ref_plane_z) ? 1 : 0;
}

void init_model_table() {
    models().release();
    models().create();
}

int ensure_model_capacity(std::int32_t wanted) { return models().ensure_capacity(wanted) ? 1 : 0; }

void grow_model_table(std::int32_t wanted) { models().grow(wanted); }

std::int32_t model_table_free_slot() {
    // Model number 0 marks a free slot, so a stored record needs a nonzero number or its slot
    // would be taken again.
    return models().take_slot([](const ModelRecord& r) { return r.model == 0; });
}

void clear_model_slot(std::int32_t slot) { models().clear_slot(slot); }

// Only the model number counts, so a reference to any object of a model finds that model's record.
// Answers -1 when there is none.
std::int32_t model_table_find(ObjectRef ref) {
    auto& t = models();
    if (!t.exists()) return -1;
    // The hint is believed only if its slot holds the right model; a stale one just leads to the
    // scan.
    if (t.valid_slot(ref.store_hint) && t[ref.store_hint].model == ref.model) return ref.store_hint;
    // Free slots carry model 0, so a scan for 0 would stop at one of them.
    if (ref.model < 1) return -1;
    for (std::int32_t s = 1; s <= t.capacity(); ++s) {
        // Counts scanned slots only; a lookup answered by the hint adds nothing.
        ++model_table_state().probes;
        if (t[s].model == ref.model) return s;
    }
    return -1;
}

int model_table_add(ObjectRef* ref, const ModelRecord& record) {
    const std::int32_t slot = model_table_free_slot();
    // Set before the test, so after a failure the reference carries the negative slot as its hint.
    ref->store_hint = slot;
    if (slot < 0) return 0;
    models()[slot] = record;
    set_object_store_slot(slot, *ref);
    return 1;
}

int model_table_get(ObjectRef* ref, ModelRecord* out) {
    const std::int32_t slot = model_table_find(*ref);
    ref->store_hint = slot;
    if (slot < 0) return 0;
    *out = models()[slot];
    return 1;
}

// Replaces the whole record, next_serial included, so start from a copy read after the last serial
// was taken.
int model_table_set(ObjectRef* ref, const ModelRecord& record) {
    const std::int32_t slot = model_table_find(*ref);
    ref->store_hint = slot;
    if (slot < 0) return 0;
    models()[slot] = record;
    return 1;
}

int model_table_clear(ObjectRef* ref) {
    const std::int32_t slot = model_table_find(*ref);
    if (slot < 0) return 0;
    clear_model_slot(slot);
    return 1;
}

void free_model_table() { models().release(); }

// Models can be stored again after init_model_table has made a new table; numbering restarts at 1.
void reset_object_types() {
    free_model_table();
    model_table_state().current_number = 1;
}

std::int32_t model_table_capacity() { return models().capacity(); }

}  // namespace kv
