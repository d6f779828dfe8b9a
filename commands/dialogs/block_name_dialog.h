// The block-naming dialog "kvinsert": before an edited block is written
// back, the user chooses between redefining the block under its own name
// (every insert changes) and a new block under a new name (only the edited
// insert changes). The dialog proposes a free name for the new block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Runs "kvinsert" on the block selection's name. 1 when accepted, else 0;
// an accepted one-insert choice replaces the block selection's name by the
// new name. Acceptance is refused while the proposed name is not free.
std::int32_t block_name_dialog();

// 1 when the name can be given to a new block: it does not begin with "*"
// and the BLOCK table has no entry of that name.
int block_name_is_free(std::string_view name);
// The name the dialog proposes for a block of the given name: the name
// itself when it is free, else the first free "DAVA_VUVEZ_%d"; empty when
// none is free.
std::string propose_block_name(std::string_view current);

// The remembered choice: 1 all inserts, 0 this insert only.
std::int32_t block_name_mode();
void set_block_name_mode(std::int32_t mode);

// Back to the state at module load.
void reset_block_name_dialog();

}  // namespace kv
