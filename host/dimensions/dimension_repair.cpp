// Drawing the dimensions a drawing was read without.
#include "host/dimensions/dimension_repair.h"

#include "host/dimensions/dimension_update.h"
#include "host/dxf/tag_list.h"

namespace host {

void repair_dimension_blocks(Database& db, RepairLog& log) {
    int drawn = 0;
    for (ObjectId id : db.all_entities()) {
        if (db.type(id) != "DIMENSION") continue;
        const std::string name = dxf::first_value(db.tags(id), 2).value_or("");
        const DbBlock* block = name.empty() ? nullptr : db.find_block(name);
        if (block != nullptr && !block->contents.empty()) continue;
        if (regenerate_dimension(db, id, {.keep_text_point = true})) ++drawn;
    }
    log.note(Repair::DimensionWithoutBlock, drawn);
}

}  // namespace host
