// The module's layers in the drawing (colour layers and the sentinel layer
// made usable by the LAYER command), the layer and linetype queries the
// loader asks, and the centre-line linetype list kept in the settings file.
#include "foundation/host_layer/layers.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/colours/colours.h"
#include "foundation/core/memory.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/counted_arrays.h"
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

// The centre-line linetype names in slots 1..count of a counted array, and
// the last of them a linetype was found to be, as heap blocks of the memory
// manager so that the memory report accounts for them.
ShortName* g_centerline_types = nullptr;
std::int32_t g_centerline_type_count = 0;
char* g_chosen_centerline_type = nullptr;

constexpr SiteId kChosenAllocSite = 1015;
constexpr SiteId kChosenReplaceSite = 5002;
constexpr SiteId kChosenReleaseSite = 5006;

// The slot 1..count holding the name, compared exactly; 0 when none does.
std::int32_t centerline_slot(std::string_view name) {
    for (std::int32_t i = 1; i <= g_centerline_type_count; ++i) {
        if (name == g_centerline_types[i].text) return i;
    }
    return 0;
}

void release_chosen_centerline_type(SiteId site) {
    mem_free(site, g_chosen_centerline_type);
    g_chosen_centerline_type = nullptr;
}

void free_centerline_types() {
    free_short_name_array(g_centerline_types);
    g_centerline_type_count = 0;
}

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
    // The entity's own linetype (group 6) wins; without one, or with
    // BYLAYER, its layer's. The layer (group 8) comes first in the data, so
    // the whole list is read before the layer is asked.
    const char* own = nullptr;
    const char* layer = nullptr;
    for (const resbuf* group = list; group != nullptr; group = group->rbnext) {
        if (group->restype == 6 && group->resval.rstring != nullptr && own == nullptr) own = group->resval.rstring;
        if (group->restype == 8 && group->resval.rstring != nullptr && layer == nullptr) layer = group->resval.rstring;
    }
    int found = 0;
    if (own != nullptr && std::string_view(own) != "BYLAYER") {
        copy_name(own, buffer);
        found = 1;
    } else if (layer != nullptr) {
        found = layer_linetype(layer, buffer);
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
        // Asked through the counted tests, so that the memory report shows
        // the two look-ups of a layer made usable.
        if (layer_is_locked(name_buffer) == 0 && layer_is_on(name_buffer) == 1) return 1;
        return ads_command(RTSTR, "_.LAYER", RTSTR, "_THAW", RTSTR, name_buffer, RTSTR, "_ON", RTSTR, name_buffer,
                           RTSTR, "_UNLOCK", RTSTR, name_buffer, RTSTR, "", RTNONE) == RTNORM
                   ? 1
                   : 0;
    }
    const char* linetype = kContinuous;
    if (code != kSentinelCode && colour == part_origin_layer_colour() && g_chosen_centerline_type != nullptr &&
        valid_symbol_name(g_chosen_centerline_type) == 1) {
        linetype = g_chosen_centerline_type;
    }
    return ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, name_buffer, RTSTR, "_COLOR", RTSHORT,
                       static_cast<int>(static_cast<short>(colour)), RTSTR, name_buffer, RTSTR, "_LTYPE", RTSTR,
                       linetype, RTSTR, name_buffer, RTSTR, "", RTNONE) == RTNORM
               ? 1
               : 0;
}

int add_centerline_type(const char* name) {
    if (name == nullptr || valid_symbol_name(name) == 0) return 0;
    const std::string_view text(name, strnlen(name, kShortNameChars));
    if (centerline_slot(text) != 0) return 0;
    const std::int32_t before = g_centerline_type_count;
    append_short_name(text, g_centerline_types, g_centerline_type_count);
    return g_centerline_type_count > before ? 1 : 0;
}

int remove_centerline_type(const char* name) {
    if (name == nullptr) return 0;
    const std::int32_t slot = centerline_slot(name);
    if (slot == 0) return 0;
    // The last name moves into the freed slot.
    g_centerline_types[slot] = g_centerline_types[g_centerline_type_count];
    if (--g_centerline_type_count == 0) free_centerline_types();
    return 1;
}

int clear_centerline_types() {
    const int had = g_centerline_type_count > 0 ? 1 : 0;
    free_centerline_types();
    return had;
}

int centerline_type_at(std::int32_t i, char* buffer) {
    if (i < 1 || i > g_centerline_type_count) return 0;
    std::memcpy(buffer, g_centerline_types[i].text, std::strlen(g_centerline_types[i].text) + 1);
    return 1;
}

int match_centerline_type(const char* name) {
    if (name == nullptr || centerline_slot(name) == 0) return 1;
    release_chosen_centerline_type(kChosenReplaceSite);
    const std::size_t bytes = std::strlen(name) + 1;
    // Without memory the name stays unset; the out-of-memory latch is up.
    g_chosen_centerline_type = static_cast<char*>(mem_alloc(kChosenAllocSite, bytes));
    if (g_chosen_centerline_type != nullptr) std::memcpy(g_chosen_centerline_type, name, bytes);
    return 2;
}

int is_centerline_linetype(const char* name) { return match_centerline_type(name); }

int layer_has_centerline_type(const char* layer_name) {
    const LayerRecord record(19, layer_name);
    const char* linetype = group_string(record.get(), 6);
    return linetype != nullptr ? is_centerline_linetype(linetype) : 1;
}

std::string_view chosen_centerline_type() {
    return g_chosen_centerline_type != nullptr ? std::string_view(g_chosen_centerline_type) : std::string_view();
}

void clear_chosen_centerline_type() { release_chosen_centerline_type(kChosenReleaseSite); }

void reset_layers() {
    free_centerline_types();
    release_chosen_centerline_type(kChosenReleaseSite);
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
