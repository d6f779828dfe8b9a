// The group list of one entity as the writers fetch, change and hand back.
#include "drawing/write/entity_list.h"

#include "drawing/colours/colour_feedback.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/host_release.h"

namespace kv {

// Keeps one host group list alive for the span of a write. The constructor fetches it, the set_
// functions overwrite values inside its nodes and report whether they differed, and hand_back
// passes that same list to the host. An edit therefore stays in memory until hand_back runs, and
// pointers into the list end with the helper.
EntityList::EntityList(std::int32_t site, int mode, const ads_name entity)
    : site_(site), entity_{entity[0], entity[1]}, list_(ADS_tools_entget(site, mode, entity)) {}

EntityList::~EntityList() {
    if (list_ != nullptr) ADS_tools_relrb(site_, &list_);
}

int EntityList::hand_back(std::int32_t modify_site) const {
    const int status = ADS_tools_entmod(modify_site, list_);
    if (status == RTNORM) ADS_tools_entupd(entity_);
    return status;
}

Vec3 group_point_value(const resbuf& item) {
    return Vec3{item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]};
}

bool set_group_point(resbuf& item, Vec3 p) {
    // Compared exactly, without a tolerance, and before the stores below overwrite the old
    // coordinates.
    const bool differs = item.resval.rpoint[0] != p.x || item.resval.rpoint[1] != p.y || item.resval.rpoint[2] != p.z;
    item.resval.rpoint[0] = p.x;
    item.resval.rpoint[1] = p.y;
    item.resval.rpoint[2] = p.z;
    return differs;
}

bool set_group_real(resbuf& item, double value) {
    const bool differs = item.resval.rreal != value;
    item.resval.rreal = value;
    return differs;
}

bool set_group_layer(int tag, std::int32_t index, resbuf& item) {
    // Copied, because the layer writer gets the address of the string pointer and may replace what
    // it points to.
    const std::string before = item.resval.rstring != nullptr ? item.resval.rstring : "";
    // Release 14 moves the entity onto its colour layer once it is handed
    // back, not in the list.
    if (release_number() == 14) {
        std::string target;
        // The item itself stays untouched here, so true means a layer move is still due.
        return entity_colour_layer(index, target) && target != before;
    }
    set_color_layer_in_list(tag, index, &item.resval.rstring);
    const char* after = item.resval.rstring != nullptr ? item.resval.rstring : "";
    return before != after;
}

Vec3 list_normal(const resbuf* list) {
    for (const resbuf* rb = list; rb != nullptr && rb->restype != -3; rb = rb->rbnext)
        if (rb->restype == 210) return Vec3{rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]};
    return Vec3{0.0, 0.0, 1.0};
}

}  // namespace kv
