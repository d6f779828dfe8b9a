// System variables through result buffers on the stack. The host hands out
// every string as a heap copy that the caller owns, so the copy is freed in
// every case; the release policy decides only whether its length is counted
// as kept, which is what the release-14 module reported in KVMEM.
#include "foundation/host_access/system_variables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "foundation/host_access/coordinates.h"
#include "foundation/text/symbol_names.h"
#include "host/include/ads_sysvars.h"

namespace kv {
namespace {

// The answer to the release question together with the running count it controls. Until decided is
// set, released holds the default.
struct StringPolicy {
    int decided = 0;
    int released = 1;
    std::int32_t chars_kept = 0;
};
StringPolicy g_policy;

bool named_one_of(const char* name, std::initializer_list<std::string_view> names) {
    // A null name matches nothing, so the callers fall through to their answer for unknown names.
    if (name == nullptr) return false;
    for (std::string_view candidate : names)
        if (same_name(name, candidate)) return true;
    return false;
}

// The host's string copy, taken over and freed; counted when kept.
std::string take_string(resbuf& value) {
    // The text is copied before the host's buffer is freed.
    std::string text = value.resval.rstring != nullptr ? value.resval.rstring : "";
    // The first string read also settles the policy here, which costs one extra read of ACADVER.
    if (getvar_strings_released() == 0) g_policy.chars_kept += static_cast<std::int32_t>(text.size());
    std::free(value.resval.rstring);
    value.resval.rstring = nullptr;
    return text;
}

// Every failure gives the zero vector, which a caller cannot tell from a variable that really is
// at the origin. The type is checked first because the result is a union, and its point member is
// valid just for the two point types.
Vec3 point_variable(const char* name) {
    resbuf value{};
    if (ads_getvar(name, &value) != RTNORM) return vec_zero();
    if (value.restype == RTSTR) {
        std::free(value.resval.rstring);
        return vec_zero();
    }
    if (value.restype != RT3DPOINT && value.restype != RTPOINT) return vec_zero();
    return point_from_ads(value.resval.rpoint);
}

}  // namespace

int getvar_strings_released() {
    if (g_policy.decided != 0) return g_policy.released;
    // Marked as decided before the read, so a failed read settles the matter too and leaves the
    // default of 1 in force.
    g_policy.decided = 1;
    resbuf value{};
    if (ads_getvar("ACADVER", &value) != RTNORM || value.restype != RTSTR) return g_policy.released;
    const char* text = value.resval.rstring != nullptr ? value.resval.rstring : "";
    // The test looks for 14 anywhere in the text. An answer of 14.01 switches the policy to kept
    // and counts its own 5 characters at once.
    if (std::strstr(text, "14") != nullptr) {
        g_policy.released = 0;
        g_policy.chars_kept += static_cast<std::int32_t>(std::strlen(text));
    }
    std::free(value.resval.rstring);
    return g_policy.released;
}

std::int32_t getvar_chars_not_removed() { return g_policy.chars_kept; }

int ADS_tools_getvar_int(const char* name) {
    resbuf value{};
    if (ads_getvar(name, &value) != RTNORM) return 0;
    // Shorts and longs sit in different members of the result union, so the type picks the member.
    if (value.restype == RTSHORT) return value.resval.rint;
    if (value.restype == RTLONG) return value.resval.rlong;
    // The caller owns a string copy even when it asked for a number.
    if (value.restype == RTSTR) std::free(value.resval.rstring);
    return 0;
}

int ADS_tools_getvar_int_b(const char* name) { return ADS_tools_getvar_int(name); }

int host_runs_script() {
    constexpr int kScriptActive = 4;
    return (ADS_tools_getvar_int("CMDACTIVE") & kScriptActive) != 0 ? 1 : 0;
}

double ADS_tools_getvar_real(const char* name) {
    resbuf value{};
    if (ads_getvar(name, &value) != RTNORM) return 0.0;
    // Reals, angles and orientations share the same real member.
    if (value.restype == RTREAL || value.restype == RTANG || value.restype == RTORINT) return value.resval.rreal;
    if (value.restype == RTSTR) std::free(value.resval.rstring);
    return 0.0;
}

std::string ADS_tools_getvar_string(const char* name) {
    resbuf value{};
    if (ads_getvar(name, &value) != RTNORM || value.restype != RTSTR || value.resval.rstring == nullptr) return {};
    return take_string(value);
}

void ADS_tools_getvar_string(const char* name, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = '\0';
    const std::string text = ADS_tools_getvar_string(name);
    // One character is reserved for the terminator: a buffer of 4 turns Model into Mod.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

Vec3 read_view_state(const char* name) {
    if (named_one_of(name,
                     {"UCSXDIR", "UCSYDIR", "VSMAX", "VSMIN", "TARGET", "UCSORG", "EXTMAX", "EXTMIN", "SCREENSIZE"}))
        return point_variable(name);
    if (named_one_of(name, {"VIEWCTR", "LIMMAX", "LIMMIN"})) {
        resbuf value{};
        if (ads_getvar(name, &value) != RTNORM) return vec_zero();
        if (value.restype != RT3DPOINT && value.restype != RTPOINT) {
            if (value.restype == RTSTR) std::free(value.resval.rstring);
            return vec_zero();
        }
        // Uses the UCS that is current at the time of the call, so the value has to be read before
        // the UCS is changed.
        return trans_point(point_from_ads(value.resval.rpoint), kUcs, kWcs);
    }
    return vec_zero();
}

Vec3 getvar_vector(const char* name) {
    if (!named_one_of(name, {"VIEWDIR", "UCSXDIR", "UCSYDIR"})) return vec_zero();
    return point_variable(name);
}

// Reading first gives both the type and the present value. Variables that are not shorts are
// refused with RTERROR and left alone.
int ADS_tools_setvar_int_any(const char* name, int value) {
    resbuf current{};
    if (ads_getvar(name, &current) != RTNORM) return RTERROR;
    if (current.restype != RTSHORT) {
        if (current.restype == RTSTR) std::free(current.resval.rstring);
        return RTERROR;
    }
    // Narrowed before the comparison, so that both sides have the 16-bit form the host keeps.
    const auto wanted = static_cast<short>(value);
    if (current.resval.rint == wanted) return RTNORM;
    // The buffer from the read is sent back, so its type code is already the one the host expects.
    current.resval.rint = wanted;
    return ads_setvar(name, &current);
}

int ADS_tools_setvar_int(const char* name, int value) {
    // The host switches viewports by CVPORT only in tiled model space.
    if (named_one_of(name, {"CVPORT"}) && ADS_tools_getvar_int("TILEMODE") == 0) return RTNORM;
    return ADS_tools_setvar_int_any(name, value);
}

int ADS_tools_setvar_real(const char* name, double value, double tolerance) {
    resbuf current{};
    if (ads_getvar(name, &current) != RTNORM) return RTERROR;
    if (current.restype != RTREAL) {
        if (current.restype == RTSTR) std::free(current.resval.rstring);
        return RTERROR;
    }
    // With a tolerance of 0.001 a change from 1.0 to 1.0005 is not sent. A tolerance of 0 sends
    // even an equal value, since no difference is below 0.
    if (std::fabs(current.resval.rreal - value) < tolerance) return RTNORM;
    current.resval.rreal = value;
    return ads_setvar(name, &current);
}

// The kept count starts at 0 again as well, and the next string read asks for ACADVER once more.
void reset_system_variables() { g_policy = StringPolicy{}; }

}  // namespace kv
