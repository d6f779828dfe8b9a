// Drawing the dimensions a drawing was read without.
#include "host/dimensions/dimension_repair.h"

#include <set>
#include <string>

#include "host/dimensions/dimension_update.h"
#include "host/dxf/tag_list.h"

namespace host {

void repair_dimension_blocks(Database& db, RepairLog& log) {
    int drawn = 0;
    // The blocks drawn here: a further dimension naming one of them named a
    // block the drawing lacked, and gets a block of its own.
    std::set<std::string> made;
    for (ObjectId id : db.all_entities()) {
        if (db.type(id) != "DIMENSION") continue;
        const std::string name = dxf::first_value(db.tags(id), 2).value_or("");
        const DbBlock* block = name.empty() ? nullptr : db.find_block(name);
        const bool shared = made.contains(name);
        if (block != nullptr && !block->contents.empty() && !shared) continue;
        if (!regenerate_dimension(db, id, {.new_block = shared, .keep_text_point = true})) continue;
        ++drawn;
        made.insert(dxf::first_value(db.tags(id), 2).value_or(""));
    }
    log.note(Repair::DimensionWithoutBlock, drawn);
}

}  // namespace host
