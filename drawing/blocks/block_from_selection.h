// The parts of an exploded insert made into a block again at the end of a
// model command: the block redefined under its own name, or a new block
// made and inserted where the old insert stood.
#pragma once

#include <cstdint>
#include <string>

#include "host/include/ads_types.h"

namespace kv {

// What the block maker asks of the command layer, which installs it at the
// module's initialisation. The defaults offer no dialog and no selection.
struct BlockMakingServices {
    // The block-naming dialog: may replace the block selection's name by a
    // new one for this insert only; 1 when accepted.
    std::int32_t (*block_name_dialog)() = [] { return std::int32_t{0}; };
    // The number of the command's selected entities.
    std::int32_t (*selected_count)() = [] { return std::int32_t{0}; };
    // The name of the selected entity at the 1-based slot.
    void (*selected_name)(std::int32_t slot, ads_name out) = [](std::int32_t, ads_name out) {
        out[0] = 0;
        out[1] = 0;
    };
};
BlockMakingServices& block_making_services();

// The pattern of the names of blocks made for one insert only.
inline constexpr const char* kOwnBlockNamePattern = "DAVA_VUVEZ_%d";
// The numbers tried for such a name.
inline constexpr int kOwnBlockNameTries = 101;

// 0 for an anonymous block (a name beginning with "*"); else 1 when the
// BLOCK table holds the name.
std::int32_t block_exists(const std::string& name);

// The first "DAVA_VUVEZ_<n>" name that no block has (n from 1); the last
// one tried when all are taken.
std::string free_own_block_name();

// Mode 2: the selection made into the block of the block selection again,
// 1. Any other mode does nothing: 0.
std::int32_t make_block_from_selection(std::int32_t mode);

}  // namespace kv
