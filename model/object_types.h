// The vocabulary of model objects: type names and name ids, the name record
// of a new object, registration, detachment and deletion, and the models
// themselves with their serial counters and three reference planes.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/runtime/indexed_table.h"
#include "model/refs/object_ref.h"

namespace kv {

struct ModelRecord {
    std::int32_t model = 0;
    std::int32_t next_serial = 0;
    std::int32_t ref_plane_x = 0;
    std::int32_t ref_plane_y = 0;
    std::int32_t ref_plane_z = 0;
    std::int32_t kind = 150;
    std::int32_t units_code = 112;
};

struct ModelTableState {
    IndexedTable<ModelRecord> table;
    // The number a new model record takes (set_current_model).
    std::int32_t current_number = 1;
    std::int64_t probes = 0;
    ModelTableState();
};
ModelTableState& model_table_state();

std::string object_type_name(ModelType type);
std::string name_id_text(std::int32_t id);

NameRecord make_name_record(ObjectRef ref, ModelType type);
int register_object(ObjectRef* ref, const NameRecord& record);
NameRecord get_name_record(ObjectRef ref);
int is_object_defined(ObjectRef ref);
void detach_object(ObjectRef ref);
int delete_object(ObjectRef ref);

// Models.
std::int32_t next_serial(std::int32_t n);
ObjectRef create_model(const char* name, std::int32_t kind);
ObjectRef create_model_object(std::int32_t model, ModelRecord record);
ModelRecord default_model_record();
int make_reference_planes(std::int32_t model);
// A registered ENTLIST object: the drawing objects of one polyline.
ObjectRef make_entlist_object(std::int32_t model);
ModelRecord model_record_of(ObjectRef ref);
void set_current_model(std::int32_t n);
// 1 when the object is one of its model's three reference planes.
int is_model_reference_plane(ObjectRef ref);

// The model table.
void init_model_table();
int ensure_model_capacity(std::int32_t wanted);
void grow_model_table(std::int32_t wanted);
std::int32_t model_table_free_slot();
void clear_model_slot(std::int32_t slot);
std::int32_t model_table_find(ObjectRef ref);
int model_table_add(ObjectRef* ref, const ModelRecord& record);
int model_table_get(ObjectRef* ref, ModelRecord* out);
int model_table_set(ObjectRef* ref, const ModelRecord& record);
int model_table_clear(ObjectRef* ref);
void free_model_table();
// The model table released and the next model number back to 1.
void reset_object_types();
std::int32_t model_table_capacity();

}  // namespace kv
