// ads_getvar and ads_setvar: the result-buffer face of the system-variable
// table. A wrong type, a read-only or unknown variable answer RTERROR and
// change nothing. Every set sent is logged by name (setvar_log.h).
#include "ads_sysvars.h"

#include "host/api/api_edge.h"
#include "host/sysvars/setvar_log.h"
#include "host/sysvars/sysvar_table.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

namespace {

// Copies the terminating zero too, hence the extra byte. The copy comes from malloc and belongs to
// whoever receives it; nullptr means there was no memory.
char* dup_string(const std::string& s) {
    auto* out = static_cast<char*>(std::malloc(s.size() + 1));
    if (out != nullptr) std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// Maps the buffer's type to a table value and leaves out untouched when it returns false. Whether
// the type suits the variable is decided later by sysvar_set, which for example takes a short for
// a real variable.
bool value_from_resbuf(const resbuf* val, host::VarValue& out) {
    switch (val->restype) {
        case RTSHORT: out = host::VarValue::of_short(val->resval.rint); return true;
        case RTLONG:
            // The table holds 16-bit integers, so a long such as 40000 is refused rather than
            // wrapped to -25536.
            if (val->resval.rlong < -32768 || val->resval.rlong > 32767) return false;
            out = host::VarValue::of_short(static_cast<std::int16_t>(val->resval.rlong));
            return true;
        case RTREAL:
        case RTANG:
        case RTORINT: out = host::VarValue::of_real(val->resval.rreal); return true;
        case RTSTR:
            // A drawing file holds a value on one line.
            if (val->resval.rstring == nullptr || std::strpbrk(val->resval.rstring, "\r\n") != nullptr) return false;
            out = host::VarValue::of_string(val->resval.rstring);
            return true;
        case RTPOINT: out = host::VarValue::of_point2(val->resval.rpoint[0], val->resval.rpoint[1]); return true;
        case RT3DPOINT:
            out = host::VarValue::of_point(val->resval.rpoint[0], val->resval.rpoint[1], val->resval.rpoint[2]);
            return true;
        default: return false;
    }
}

std::deque<std::string>& log_entries() {
    static std::deque<std::string> entries;
    return entries;
}

}  // namespace

namespace host {

// Hands out the live log, not a copy: later sets and clears show through the reference.
const std::deque<std::string>& setvar_log() { return log_entries(); }
void clear_setvar_log() { log_entries().clear(); }
// The name must not be null; setvar_body checks that first. The new name is added before trimming,
// so the 1001st entry pushes out the oldest.
void log_setvar(const char* name) {
    auto& entries = log_entries();
    entries.emplace_back(name);
    if (entries.size() > kSetvarLogLimit) entries.pop_front();
}

}  // namespace host

static int getvar_body(const char* sym, resbuf* result) {
    if (sym == nullptr || result == nullptr) return RTERROR;
    // This can run the variable's access hook and provider, so the value may be computed at this
    // moment rather than stored.
    auto v = host::sysvar_get(sym);
    if (!v) return RTERROR;
    switch (v->type) {
        case host::VarType::Short:
            result->restype = RTSHORT;
            result->resval.rint = v->i;
            break;
        case host::VarType::Real:
            result->restype = RTREAL;
            result->resval.rreal = v->r;
            break;
        case host::VarType::String: {
            // Copied before the result is written, so running out of memory leaves the caller's
            // buffer as it was.
            char* s = dup_string(v->s);
            if (s == nullptr) return RTERROR;
            result->restype = RTSTR;
            result->resval.rstring = s;
            break;
        }
        case host::VarType::Point2:
        case host::VarType::Point3:
            result->restype = v->type == host::VarType::Point2 ? RTPOINT : RT3DPOINT;
            // The third coordinate is copied for a 2D point as well; sysvar_set stores it as 0.
            for (int i = 0; i < 3; ++i) result->resval.rpoint[i] = v->p[static_cast<std::size_t>(i)];
            break;
    }
    return RTNORM;
}
int ads_getvar(const char* sym, resbuf* result) { return host::at_api_edge(getvar_body, sym, result); }

static int setvar_body(const char* sym, const resbuf* val) {
    if (sym == nullptr || val == nullptr) return RTERROR;
    // Logged before the value is converted or set, so refused sets appear too, with the name
    // spelled as it was sent.
    host::log_setvar(sym);
    host::VarValue v;
    if (!value_from_resbuf(val, v)) return RTERROR;
    // Unknown, read-only, wrongly typed and validator-refused sets all come back as the same
    // RTERROR.
    return host::sysvar_set(sym, v) == host::SetResult::Ok ? RTNORM : RTERROR;
}
int ads_setvar(const char* sym, const resbuf* val) { return host::at_api_edge(setvar_body, sym, val); }
