// Services of the model's CURVES store, which is not built yet: the store
// keeps member lists of its own, so the whole-model helpers reach its
// save-all, restore-all and free through here, in their order. The model
// installs them from install_model_services when the store lands; until
// then there is nothing to save, restore or free.
#pragma once

#include <cstdint>

namespace kv {

struct CurvesServices {
    void (*save_all)(std::int32_t mode) = [](std::int32_t) {};
    void (*restore_all)() = [] {};
    void (*free_table)() = [] {};
};
CurvesServices& curves_services();

}  // namespace kv
