// The module's layers in the drawing (colour layers and the sentinel layer
// made usable by the LAYER command), the layer and linetype queries the
// loader asks, and the centre-line linetype list kept in the settings file.
#include "foundation/host_layer/layers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/colours/colours.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/system_variables.h"
#include "foundation/runtime/memory.h"
#include "foundation/text/symbol_names.h"
#include "host/include/ads_command.h"
#include "host/include/ads_entities.h"
#include "host/include/ads_select.h"

namespace kv {
namespace {

constexpr std::size_t kNameChars = 32;
constexpr std::int32_t kSentinelCode = 1000;
constexpr const char* kColourLayerPrefix = "VUREZO_DOZAZ_";
constexpr const char* kContinuous = "CONTINUOUS";

std::vector<std::string> g_centerline_types;
std::string g_chosen_centerline_type;

const resbuf* find_group(const resbuf* list, int code) {
    for (; list != nullptr; list = list->rbnext)
        if (list->restype == code) return list;
    return nullptr;
}

const char* group_string(const resbuf* list, int code) {
    const resbuf* group = find_group(list, code);
    return group != nullptr ? group->resval.rstring : nullptr;
}

int record_is_on(const resbuf* record) {
    const resbuf* colour = find_group(record, 62);
    return colour != nullptr && colour->resval.rint < 0 ? 0 : 1;
}

void copy_name(const char* name, char* buffer) {
    const std::size_t n = strnlen(name, kNameBufferSize - 1);
    std::memcpy(buffer, name, n);
    buffer[n] = '\0';
}

// A LAYER record looked up under the site, released when it goes.
class LayerRecord {
public:
    LayerRecord(std::int32_t site, const char* name)
        : site_(site), list_(name != nullptr ? ADS_tools_tblsearch(site, "LAYER", name, 0) : nullptr) {}
    ~LayerRecord() { ADS_tools_relrb(site_, &list_); }
    LayerRecord(const LayerRecord&) = delete;
    LayerRecord& operator=(const LayerRecord&) = delete;
    const resbuf* get() const { return list_; }

private:
    std::int32_t site_;
    resbuf* list_;
};

// Replaces the caller's heap string by a copy of the name.
void store_heap_name(char** out, const std::string& name, SiteId alloc_site, SiteId free_site) {
    if (out == nullptr) return;
    mem_free(free_site, *out);
    *out = static_cast<char*>(mem_alloc(alloc_site, name.size() + 1));
    if (*out != nullptr) std::memcpy(*out, name.c_str(), name.size() + 1);
}

}  // namespace

int valid_symbol_name(const char* name) { return name == nullptr ? 0 : symbol_name_ok(name); }

int record_is_locked(const resbuf* record) {
    const resbuf* flags = find_group(record, 70);
    return flags != nullptr && (flags->resval.rint & 4) != 0 ? 1 : 0;
}

int layer_is_locked(const char* name) {
    const LayerRecord record(14, name);
    return record_is_locked(record.get());
}

int layer_is_on(const char* name) {
    const LayerRecord record(15, name);
    return record_is_on(record.get());
}

int entity_on_off_layer(const ads_name entity) {
    resbuf* list = ADS_tools_entget(12, 0, entity);
    const char* layer = group_string(list, 8);
    const int on = layer != nullptr ? layer_is_on(layer) : 1;
    ADS_tools_relrb(12, &list);
    return on;
}

int use_unlocked_layer(char** name_out) {
    const std::string current = ADS_tools_getvar_string("CLAYER");
    if (!current.empty() && layer_is_locked(current.c_str()) == 0) {
        store_heap_name(name_out, current, 1016, 5003);
        return 1;
    }
    // The first record is counted under its own site, the later ones under
    // another, so that a leak shows which of the two walks it was.
    std::int32_t site = 17;
    for (resbuf* record = ads_tblnext("LAYER", 1); record != nullptr; record = ads_tblnext("LAYER", 0)) {
        ADS_tools_objget(site, record);
        const char* name = group_string(record, 2);
        const bool usable = name != nullptr && record_is_locked(record) == 0;
        if (usable) store_heap_name(name_out, name, 1017, 5004);
        ADS_tools_relrb(site, &record);
        if (usable) return 1;
        site = 16;
    }
    return 0;
}

int layer_linetype(const char* layer_name, char* buffer) {
    const LayerRecord record(21, layer_name);
    const char* linetype = group_string(record.get(), 6);
    if (linetype == nullptr) return 0;
    copy_name(linetype, buffer);
    return 1;
}

int entity_linetype(const ads_name entity, char* buffer) {
    resbuf* list = ADS_tools_entget(18, 0, entity);
    int found = 0;
    for (const resbuf* group = list; group != nullptr && found == 0; group = group->rbnext) {
        if (group->restype == 6 && group->resval.rstring != nullptr) {
            copy_name(group->resval.rstring, buffer);
            found = 1;
        } else if (group->restype == 8 && group->resval.rstring != nullptr) {
            found = layer_linetype(group->resval.rstring, buffer);
        }
    }
    ADS_tools_relrb(18, &list);
    return found;
}

namespace {

// Before the colour file is read the table holds drawing codes; a layer
// takes the colour number a code stands for.
std::int32_t part_origin_layer_colour() { return draw_colour_number(part_origin_colour()); }

}  // namespace

int make_layer(std::int32_t code, char* name_buffer) {
    std::int32_t colour = code;
    if (code != kSentinelCode) {
        std::snprintf(name_buffer, kNameChars + 1, "%s%d", kColourLayerPrefix, code);
    } else {
        colour = part_origin_layer_colour();
    }
    if (valid_symbol_name(name_buffer) == 0) return 0;
    const LayerRecord record(13, name_buffer);
    if (record.get() != nullptr) {
        if (record_is_locked(record.get()) == 0 && record_is_on(record.get()) == 1) return 1;
        return ads_command(RTSTR, "_.LAYER", RTSTR, "_THAW", RTSTR, name_buffer, RTSTR, "_ON", RTSTR, name_buffer,
                           RTSTR, "_UNLOCK", RTSTR, name_buffer, RTSTR, "", RTNONE) == RTNORM
                   ? 1
                   : 0;
    }
    const char* linetype = kContinuous;
    if (code != kSentinelCode && colour == part_origin_layer_colour() && !g_chosen_centerline_type.empty() &&
        valid_symbol_name(g_chosen_centerline_type.c_str()) == 1) {
        linetype = g_chosen_centerline_type.c_str();
    }
    return ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, name_buffer, RTSTR, "_COLOR", RTSHORT,
                       static_cast<int>(static_cast<short>(colour)), RTSTR, name_buffer, RTSTR, "_LTYPE", RTSTR,
                       linetype, RTSTR, name_buffer, RTSTR, "", RTNONE) == RTNORM
               ? 1
               : 0;
}

int add_centerline_type(const char* name) {
    if (name == nullptr || valid_symbol_name(name) == 0) return 0;
    const std::string text(name, strnlen(name, kNameChars));
    if (std::find(g_centerline_types.begin(), g_centerline_types.end(), text) != g_centerline_types.end()) return 0;
    g_centerline_types.push_back(text);
    return 1;
}

int remove_centerline_type(const char* name) {
    if (name == nullptr) return 0;
    auto it = std::find(g_centerline_types.begin(), g_centerline_types.end(), std::string(name));
    if (it == g_centerline_types.end()) return 0;
    // The last name moves into the freed slot.
    *it = g_centerline_types.back();
    g_centerline_types.pop_back();
    return 1;
}

int clear_centerline_types() {
    const int had = g_centerline_types.empty() ? 0 : 1;
    g_centerline_types.clear();
    return had;
}

int centerline_type_at(std::int32_t i, char* buffer) {
    if (i < 1 || i > static_cast<std::int32_t>(g_centerline_types.size())) return 0;
    const std::string& name = g_centerline_types[static_cast<std::size_t>(i - 1)];
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 1;
}

int match_centerline_type(const char* name) {
    if (name == nullptr) return 1;
    if (std::find(g_centerline_types.begin(), g_centerline_types.end(), std::string(name)) == g_centerline_types.end())
        return 1;
    g_chosen_centerline_type = name;
    return 2;
}

int is_centerline_linetype(const char* name) { return match_centerline_type(name); }

int layer_has_centerline_type(const char* layer_name) {
    const LayerRecord record(19, layer_name);
    const char* linetype = group_string(record.get(), 6);
    return linetype != nullptr ? is_centerline_linetype(linetype) : 1;
}

const std::string& chosen_centerline_type() { return g_chosen_centerline_type; }

void clear_chosen_centerline_type() { g_chosen_centerline_type.clear(); }

void reset_layers() {
    g_centerline_types.clear();
    g_chosen_centerline_type.clear();
}

int ADS_tools_ssadd(const ads_name entity, ads_name selection_set, std::int32_t* count) {
    if (entity[0] < 1 || entity[1] <= 0) return 0;
    const int status =
        *count != 0 ? ads_ssadd(entity, selection_set, selection_set) : ads_ssadd(entity, nullptr, selection_set);
    if (status != RTNORM) return 0;
    ++*count;
    return 1;
}

}  // namespace kv
