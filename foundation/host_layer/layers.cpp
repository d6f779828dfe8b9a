// The centre-line linetype list: names the user declared to be centre lines,
// kept in the settings file, and making the module's layers by command.
#include "foundation/host_layer/layers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/host_layer/ads_tools.h"
#include "foundation/text/symbol_names.h"
#include "host/include/ads_command.h"

namespace kv {
namespace {

constexpr std::size_t kNameChars = 32;
constexpr std::int32_t kGivenName = 1000;
constexpr std::int32_t kLayerRecordSite = 13;
constexpr int kSentinelColour = 6;
std::vector<std::string> g_centerline_types;
std::string g_chosen_centerline_type;

}  // namespace

int make_layer(std::int32_t code, char* name_buffer) {
    if (code != kGivenName) std::snprintf(name_buffer, kNameChars, "VUREZO_DOZAZ_%d", static_cast<int>(code));
    if (symbol_name_ok(name_buffer) == 0) return 0;
    resbuf* record = ADS_tools_tblsearch(kLayerRecordSite, "LAYER", name_buffer, 0);
    const bool exists = record != nullptr;
    ADS_tools_relrb(kLayerRecordSite, &record);
    if (exists) return 1;
    const int colour = code == kGivenName ? kSentinelColour : static_cast<int>(code);
    return ads_command(RTSTR, "_.LAYER", RTSTR, "_NEW", RTSTR, name_buffer, RTSTR, "_COLOR", RTSHORT, colour, RTSTR,
                       name_buffer, RTSTR, "_LTYPE", RTSTR, "CONTINUOUS", RTSTR, name_buffer, RTSTR, "",
                       RTNONE) == RTNORM
               ? 1
               : 0;
}

int add_centerline_type(const char* name) {
    if (name == nullptr) return 0;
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

const std::string& chosen_centerline_type() { return g_chosen_centerline_type; }

void forget_chosen_centerline_type() { g_chosen_centerline_type.clear(); }

void reset_layers() {
    g_centerline_types.clear();
    g_chosen_centerline_type.clear();
}

}  // namespace kv
