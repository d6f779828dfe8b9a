// Layer helpers of the host interface layer: the module's colour layers, the
// locked and off tests, linetypes of entities and layers, the list of
// centre-line linetypes, and the check that keeps a name that is not a
// symbol name from ever reaching a host command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/include/ads_types.h"

namespace kv {

// Buffers that receive a layer or linetype name hold this many bytes.
inline constexpr std::size_t kNameBufferSize = 256;

// 1 when the name may be sent to a host command as a table name: not empty,
// at most 255 characters, letters, digits, "$", "-" and "_" (and characters
// outside ASCII).
int valid_symbol_name(const char* name);

// A code other than 1000 is a colour number and names the layer
// "VUREZO_DOZAZ_<code>" into the buffer; 1000 means the buffer holds the name.
// Answers 1 when the layer exists and is usable afterwards.
int make_layer(std::int32_t code, char* name_buffer);
int layer_is_locked(const char* name);
int record_is_locked(const resbuf* record);
// 0 when the layer is off; 1 otherwise, also when there is no such layer.
int layer_is_on(const char* name);
int entity_on_off_layer(const ads_name entity);
// CLAYER when it is not locked, else the first unlocked layer; its name
// replaces the heap string in *name_out (when name_out is not null).
int use_unlocked_layer(char** name_out);
// The linetype of the layer (group 6), or of the entity (its own group 6, or
// the linetype of its layer), into a buffer of kNameBufferSize bytes.
int layer_linetype(const char* layer_name, char* buffer);
int entity_linetype(const ads_name entity, char* buffer);

// Refuses a name already listed or one that is not a symbol name, so that
// a name from kvset.dat never reaches the LAYER command unchecked.
int add_centerline_type(const char* name);
int remove_centerline_type(const char* name);
int clear_centerline_types();
int centerline_type_at(std::int32_t i, char* buffer);
// 2 when the name is a centre-line linetype, 1 otherwise.
int match_centerline_type(const char* name);
int is_centerline_linetype(const char* name);
int layer_has_centerline_type(const char* layer_name);
// The last name found by match_centerline_type; empty when none.
std::string_view chosen_centerline_type();
// Releases the name; the end of a model command does so.
void clear_chosen_centerline_type();
void reset_layers();

// Adds the entity to the set (creating the set when *count is 0) and counts.
int ADS_tools_ssadd(const ads_name entity, ads_name selection_set, std::int32_t* count);

}  // namespace kv
