// What the host interface layer asks of later layers, one struct per layer
// that answers: the model's entity table, the drawing layer's colour layers
// of entity records, the dimension layer's captured dimension variables and
// the command layer's entity kinds and end-of-command write-back. Each
// provider installs its answers; until then the defaults answer as an empty
// drawing with the default colours would, and send nothing.
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"

namespace kv {

struct HostLayerModelServices {
    // Index of the entity in the entity table, 0 when it is not there.
    std::int32_t (*find_entity)(const ads_name entity) = [](const ads_name) { return std::int32_t{0}; };
};
HostLayerModelServices& host_layer_model_services();

struct HostLayerDrawingServices {
    // Puts the entity on the colour layer of its record; RTNORM on success.
    int (*set_entity_color_layer)(std::int32_t index, const ads_name entity) = [](std::int32_t, const ads_name) {
        return RTNORM;
    };
};
HostLayerDrawingServices& host_layer_drawing_services();

struct HostLayerDimensionServices {
    // Mode 2 captures the host's dimension variables as the defaults, 3 writes
    // them back, 4 forgets the captured texts.
    void (*sync_dimension_variables)(int mode) = [](int) {};
    // Makes the named dimension style current by command; the command's
    // status, 0 when nothing was sent.
    int (*restore_dimstyle_by_command)(const char* name) = [](const char*) { return 0; };
};
HostLayerDimensionServices& host_layer_dimension_services();

struct HostLayerCommandServices {
    // The module's entity kind (7 for POLYLINE), 0 when unknown.
    int (*entity_kind_of)(const ads_name entity) = [](const ads_name) { return 0; };
    // 1 while the end-of-command write-back runs.
    int (*final_write_back_active)() = [] { return 0; };
};
HostLayerCommandServices& host_layer_command_services();

}  // namespace kv
