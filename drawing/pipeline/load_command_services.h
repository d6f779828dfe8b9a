// What the load asks of the command layer: the selection, the reading of
// one entity kind through the reader of its kind, whether the running
// command is a utility command, the preparation of points and the cleaning
// of the not-to-dimension marks. The command layer installs its answers at
// the module's initialisation; the defaults are those of a module with no
// selection and nothing to read.
#pragma once

#include <cstdint>

namespace kv {

struct LoadCommandServices {
    // 1 when there is a selection (implied, pending or prompted), sorted by
    // drawing kind.
    int (*take_selection)(std::int32_t mode) = [](std::int32_t) { return 0; };
    // Reads every selected entity of the kind; the number accepted.
    std::int32_t (*load_entities_of_kind)(std::int32_t kind) = [](std::int32_t) { return 0; };
    // 1 when the running command is not a model command.
    int (*is_utility_command)() = [] { return 0; };
    void (*prepare_points)() = [] {};
    void (*clean_set_dimensions_not_to_dim)() = [] {};
};
LoadCommandServices& load_command_services();
void reset_load_command_services();

}  // namespace kv
