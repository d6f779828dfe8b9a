// The selection of drawing objects a command works on: the implied or
// pending selection, else a prompt that depends on the command; each entity
// handed to the command layer's selection. A lone block insert is replaced
// by its exploded parts when constraint option 45 is on, so that the parts
// can be edited and made into a block again at the end of the command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/vectors.h"
#include "host/include/ads_types.h"
#include "model/entity_table.h"

namespace kv {

// What the selection asks of the command layer, which installs it at the
// module's initialisation. The defaults take nothing and prompt as a
// command with no selection work pending.
struct DrawingSelectionServices {
    // Appends the entity to the command's selection when it lies in the
    // current space and is not a viewport; 1 when appended.
    int (*add_selected_entity)(const ads_name entity) = [](const ads_name) { return 0; };
    // The message number of the pending selection command's prompt, -1: none.
    int (*selection_prompt_id)() = [] { return -1; };
    // The kind of an entity type name, 0 for a name without one.
    std::int32_t (*entity_kind_code)(const char* type_name) = [](const char*) { return std::int32_t{0}; };
    // Clears the objects the pick loop highlights.
    void (*clear_pick_highlights)() = [] {};
    // Notes that a block is to be made again from the exploded parts.
    void (*set_block_pending)(std::int32_t on) = [](std::int32_t) {};
};
DrawingSelectionServices& drawing_selection_services();

// The lone insert this command exploded.
struct BlockSelection {
    std::int32_t active = 0;
    ads_name insert = {0, 0};
    // " " from the start of every selection until an insert is exploded.
    std::string name = " ";
    Vec3 base_point{};
    // The exploded parts, so that they can be erased when no block is made
    // of them again.
    std::vector<EntityName> parts;
};
BlockSelection& block_selection();

// Retries of the selection prompt after an answer that is neither a
// selection nor a cancel.
inline constexpr int kSelectionPromptRetries = 20;

// Mode 1 KVDIM and KVDIMM, 0 KVDATABASE and the selection commands, -1 the
// reload after a new origin. 1 when a selection was obtained; its entities
// then went to the command layer's selection.
int select_drawing_objects(std::int32_t mode);
// The entity's kind from its type name; -1 when it cannot be read or for
// an insert that stands for a hatch (first extended-data string "HATCH").
std::int32_t selected_entity_kind(const ads_name entity);
// Group 2 of the entity into name; 1 when it has one (name unchanged else).
int get_block_name(const ads_name entity, std::string& name);
// Group 10 of the entity; 1 when found.
int get_insert_point(const ads_name entity, Vec3* point);

// Erases the exploded parts of the lone insert that are still in the
// drawing; for the end of a model command when no block is made of them
// again (nothing changed, or the user pressed Esc), so that the parts do not
// stay on top of the restored insert. The number erased.
int erase_exploded_parts();

// Back to the state at module load.
void reset_drawing_selection();

}  // namespace kv
