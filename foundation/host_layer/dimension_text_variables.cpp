// Text dimension variables by name. A missing value means "none": "." for
// the arrow blocks and the text suffixes, the empty text for the others.
#include "foundation/host_layer/dimension_text_variables.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/host_layer/host_layer_services.h"
#include "foundation/runtime/host_release.h"
#include "foundation/text/symbol_names.h"
#include "host/include/ads_command.h"
#include "host/include/ads_sysvars.h"

namespace kv {
namespace {

// Sets a text dimension variable by one of three routes, chosen from the upper-cased name and the
// host release: style restore, the DIM command, or ads_setvar. The exact match here relies on that
// upper-casing.
bool one_of(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* candidate : names)
        if (name == candidate) return true;
    return false;
}

}  // namespace

int set_dim_string_var(const char* name, const char* value) {
    if (name == nullptr) return 0;
    const std::string key = upper_name(name);
    if (key == "DIMSTYLE") return host_layer_dimension_services().restore_dimstyle_by_command(value);
    if (release_number() == 12 && one_of(key, {"DIMBLK1", "DIMBLK2", "DIMBLK"})) {
        const char* block = value != nullptr ? value : ".";
        // "." means no block and would not have to pass as a symbol name, so it skips the check.
        if (std::strcmp(block, ".") != 0 && symbol_name_ok(block) == 0) return 0;
        // For DIMBLK1 the option sent is "_DIMBLK1"; _EXIT then leaves the DIM prompt, and RTNONE
        // ends the argument list.
        const std::string option = "_" + key;
        return ads_command(RTSTR, "_.DIM", RTSTR, option.c_str(), RTSTR, block, RTSTR, "_EXIT", RTNONE);
    }
    // The default replaces only a null value; an empty text from the caller goes to the host as it
    // is.
    const char* none = one_of(key, {"DIMBLK", "DIMBLK1", "DIMBLK2", "DIMAPOST", "DIMPOST"}) ? "." : "";
    resbuf text{};
    text.restype = RTSTR;
    text.resval.rstring = const_cast<char*>(value != nullptr ? value : none);
    return ads_setvar(name, &text);
}

}  // namespace kv
