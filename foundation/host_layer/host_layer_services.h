// What the host interface layer asks of other units: the entity table, the
// colour layers of entity records, entity kinds, the end-of-command
// write-back, the database class listing and the part-origin colour. Their
// owners install their answers; until then the defaults answer as an empty
// drawing with the default colours would.
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"

namespace kv {

struct HostLayerUpServices {
    // Index of the entity in the entity table, 0 when it is not there.
    std::int32_t (*find_entity)(const ads_name entity) = [](const ads_name) { return std::int32_t{0}; };
    // Puts the entity on the colour layer of its record; RTNORM on success.
    int (*set_entity_color_layer)(std::int32_t index, const ads_name entity) = [](std::int32_t, const ads_name) {
        return RTNORM;
    };
    // The module's entity kind (7 for POLYLINE), 0 when unknown.
    int (*entity_kind_of)(const ads_name entity) = [](const ads_name) { return 0; };
    // 1 while the end-of-command write-back runs.
    int (*final_write_back_active)() = [] { return 0; };
    // Prints the entity's database class listing after a KVLIST entry.
    void (*print_entity_class)(const ads_name entity) = [](const ads_name) {};
    // 1 when system-variable strings are released once read.
    int (*getvar_strings_released)() = [] { return 1; };
    // The display colour of the part origin (the colour table's slot 3).
    std::int32_t (*part_origin_colour)() = [] { return std::int32_t{6}; };
};
HostLayerUpServices& host_layer_up_services();

}  // namespace kv
