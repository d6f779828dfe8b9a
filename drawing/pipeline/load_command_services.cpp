// The command layer's slots of the load.
#include "drawing/pipeline/load_command_services.h"

namespace kv {

LoadCommandServices& load_command_services() {
    static LoadCommandServices services;
    return services;
}

void reset_load_command_services() { load_command_services() = LoadCommandServices{}; }

}  // namespace kv
