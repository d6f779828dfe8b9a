// Layer helpers of the host interface layer: the module's colour layers, the
// locked and off tests, linetypes of entities and layers, and the list of
// centre-line linetypes. The centre-line list is built; the helpers that ask
// the host are declared for the units that come next.
#pragma once

#include <cstdint>
#include <string>

#include "host/include/ads_types.h"

namespace kv {

// A code other than 1000 is a colour number and names the layer
// "VUREZO_DOZAZ_<code>" into the buffer; 1000 means the buffer holds the name.
int make_layer(std::int32_t code, char* name_buffer);
int layer_is_locked(const char* name);
int record_is_locked(const resbuf* record);
// 0 when the layer is off; 1 otherwise, also when there is no such layer.
int layer_is_on(const char* name);
int entity_on_off_layer(const ads_name entity);
int use_unlocked_layer(char** name_out);
int layer_linetype(const char* layer_name, char* buffer);
int entity_linetype(const ads_name entity, char* buffer);

int add_centerline_type(const char* name);
int remove_centerline_type(const char* name);
int clear_centerline_types();
int centerline_type_at(std::int32_t i, char* buffer);
// 2 when the name is a centre-line linetype, 1 otherwise.
int match_centerline_type(const char* name);
int is_centerline_linetype(const char* name);
int layer_has_centerline_type(const char* layer_name);
// The last name found by match_centerline_type; empty when none.
const std::string& chosen_centerline_type();
// Forgets the chosen name; the end of the editing bracket calls it.
void forget_chosen_centerline_type();
void reset_layers();

int ADS_tools_ssadd(const ads_name entity, ads_name selection_set, std::int32_t* count);

}  // namespace kv
