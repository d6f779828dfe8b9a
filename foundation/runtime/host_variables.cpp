// String-valued system variables: the host hands out a heap copy that the
// caller frees.
#include "foundation/runtime/host_variables.h"

#include "ads.h"

#include <cstdlib>

namespace kv {

std::string string_variable(const char* name) {
    resbuf value{};
    if (ads_getvar(name, &value) != RTNORM || value.restype != RTSTR) return {};
    std::string text = value.resval.rstring != nullptr ? value.resval.rstring : "";
    std::free(value.resval.rstring);
    return text;
}

}  // namespace kv
