// The block of an exploded insert made again from the edited parts.
#include "drawing/blocks/block_from_selection.h"

#include <cstdio>

#include "drawing/selection/drawing_selection.h"
#include "foundation/host_layer/ads_tools.h"
#include "host/include/ads_command.h"
#include "host/include/ads_entities.h"
#include "host/include/ads_select.h"

namespace kv {
namespace {

constexpr std::int32_t kBlockSearchSite = 60;

BlockMakingServices& services_storage() {
    static BlockMakingServices services;
    return services;
}

bool is_anonymous(const std::string& name) { return !name.empty() && name.front() == '*'; }

// The selected entities in slot order in one new set; 0 entities added
// leave the set empty.
int selection_set(ads_name set) {
    const BlockMakingServices& services = block_making_services();
    const std::int32_t count = services.selected_count();
    int added = 0;
    for (std::int32_t slot = 1; slot <= count; ++slot) {
        ads_name entity = {0, 0};
        services.selected_name(slot, entity);
        if (ads_ssadd(entity, added == 0 ? nullptr : set, set) == RTNORM) ++added;
    }
    return added;
}

void redefine_block(const std::string& name, const double base[3], const ads_name set) {
    ads_command(RTSTR, "_.BLOCK", RTSTR, name.c_str(), RTSTR, "YES", RT3DPOINT, base, RTPICKS, set, RTSTR, "", RTNONE);
}

// A new block of the set, the old insert replaced by an insert of it. The
// old insert goes only once the block is in the table: a refused block
// leaves the insert and the parts as they are.
void make_new_block(BlockSelection& block, const double base[3], const ads_name set) {
    ads_command(RTSTR, "_.BLOCK", RTSTR, block.name.c_str(), RT3DPOINT, base, RTPICKS, set, RTSTR, "", RTNONE);
    if (block_exists(block.name) != 1) return;
    ads_entdel(block.insert);
    ads_command(RTSTR, "_.INSERT", RTSTR, block.name.c_str(), RT3DPOINT, base, RTSTR, "", RTSTR, "", RTSTR, "", RTNONE);
    ads_name last = {0, 0};
    if (ads_entlast(last) == RTNORM) {
        block.insert[0] = last[0];
        block.insert[1] = last[1];
    }
}

}  // namespace

BlockMakingServices& block_making_services() { return services_storage(); }

std::int32_t block_exists(const std::string& name) {
    if (is_anonymous(name)) return 0;
    resbuf* entry = ADS_tools_tblsearch(kBlockSearchSite, "BLOCK", name.c_str(), 0);
    const std::int32_t found = entry != nullptr ? 1 : 0;
    ADS_tools_relrb(kBlockSearchSite, &entry);
    return found;
}

std::string free_own_block_name() {
    std::string name;
    for (int number = 1; number <= kOwnBlockNameTries; ++number) {
        char text[32];
        std::snprintf(text, sizeof text, kOwnBlockNamePattern, number);
        name = text;
        if (block_exists(name) == 0) break;
    }
    return name;
}

std::int32_t make_block_from_selection(std::int32_t mode) {
    if (mode != 2) return 0;
    block_making_services().block_name_dialog();
    BlockSelection& block = block_selection();
    // An anonymous block cannot be made under its own name: it becomes a
    // block of its own for this insert.
    if (is_anonymous(block.name)) block.name = free_own_block_name();
    ads_name set = {0, 0};
    const int added = selection_set(set);
    const double base[3] = {block.base_point.x, block.base_point.y, block.base_point.z};
    if (added > 0) {
        if (block_exists(block.name) == 1)
            redefine_block(block.name, base, set);
        else
            make_new_block(block, base, set);
        ads_ssfree(set);
    }
    return 1;
}

}  // namespace kv
