// The function-registration half of the host API: ads_defun and friends,
// the result calls, loading calls and the dynamic linker's unlock.
#include "ads.h"

#include "host/api/api_edge.h"
#include "host/api/resbuf_kinds.h"
#include "host/console/console.h"
#include "host/console/transcript.h"
#include "host/lisp/lisp.h"
#include "host/modules/applications.h"
#include "host/modules/module_loader.h"
#include "host/text/names.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using host::apps;

using host::upper;

// Frames form a stack whose last entry is the innermost call, so a nested call sees its own
// arguments and result. Outside any call this is nullptr, and callers must test for that.
host::CallFrame* frame() { return apps().frames.empty() ? nullptr : apps().frames.back(); }

// The copy comes from malloc and its size counts the final NUL, so "abc" takes 4 bytes. s must not
// be null; callers test or substitute first. The result is nullptr when memory runs out.
char* dup(const char* s) {
    std::size_t n = std::strlen(s) + 1;
    auto* p = static_cast<char*>(std::malloc(n));
    if (p != nullptr) std::memcpy(p, s, n);
    return p;
}

// A deep copy of a result list with the strings and chunks it owns.
resbuf* copy_list(const resbuf* list) {
    // tail points at the link to fill next, first head and then the rbnext of the last copy, so
    // the order is kept and the first item needs no special case.
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        resbuf* c = ads_newrb(rb->restype);
        if (c == nullptr) break;
        // This takes over the whole value, pointers included. The cases below must then replace
        // each owned pointer with a fresh copy, or both lists would release the same memory.
        c->resval = rb->resval;
        switch (host::rb_kind(rb->restype)) {
            case host::RbKind::String:
                c->resval.rstring = rb->resval.rstring != nullptr ? dup(rb->resval.rstring) : nullptr;
                break;
            case host::RbKind::Binary:
                // At least one byte is requested, so a chunk with clen 0 still gets a buffer of
                // its own instead of depending on what malloc(0) returns.
                c->resval.rbinary.buf = static_cast<char*>(
                    std::malloc(static_cast<std::size_t>(std::max<short>(rb->resval.rbinary.clen, 1))));
                if (c->resval.rbinary.buf != nullptr && rb->resval.rbinary.buf != nullptr &&
                    rb->resval.rbinary.clen > 0) {
                    std::memcpy(c->resval.rbinary.buf, rb->resval.rbinary.buf,
                                static_cast<std::size_t>(rb->resval.rbinary.clen));
                }
                break;
            // The remaining kinds keep their value inside the item, so the assignment above has
            // already copied them.
            default: break;
        }
        *tail = c;
        tail = &c->rbnext;
    }
    return head;
}

// Takes ownership of rb in both outcomes: outside a call it is released and the caller gets
// RTERROR, otherwise the frame holds it. Callers must not touch rb afterwards.
int set_result(resbuf* rb) {
    host::CallFrame* f = frame();
    if (f == nullptr) {
        ads_relrb(rb);
        return RTERROR;
    }
    // A function may set its result more than once; the earlier list is released here and the last
    // one counts.
    ads_relrb(f->result);
    f->result = rb;
    return RTNORM;
}

resbuf* item(short type) { return ads_newrb(type); }

}  // namespace

namespace host {

// Enters the function twice, in the table that records its owner and code and in LISP under the
// same key. Registering a name again replaces the table entry, including its owner.
void register_function(Application& app, std::string_view name, short code) {
    std::string n = upper(name);
    apps().functions[n] = Function{&app, code};
    // The lambda holds its own copy of the name, since the string_view may be gone by the time
    // LISP calls. It carries no pointer to the application or code.
    lisp_define_external(n, [n](const resbuf* args, resbuf** result) { return call_registered(n, args, result); });
}

// Removes a name only for the application that owns it. An unknown name or one now owned by
// another application gives false and changes nothing.
bool unregister_function(const Application& app, std::string_view name) {
    auto it = apps().functions.find(upper(name));
    if (it == apps().functions.end() || it->second.owner != &app) return false;
    // it->first lives in the table entry, so LISP has to be told before the entry is erased.
    lisp_undefine_external(it->first);
    apps().functions.erase(it);
    return true;
}

}  // namespace host

static int defun_body(const char* sname, short funcno) {
    // Registration needs an application in apps().current, because that one becomes the owner; the
    // test also guards the dereference below. Empty names and negative codes are refused.
    if (sname == nullptr || *sname == '\0' || apps().current == nullptr || funcno < 0) return RTERROR;
    host::register_function(*apps().current, sname, funcno);
    return RTNORM;
}
int ads_defun(const char* sname, short funcno) { return host::at_api_edge(defun_body, sname, funcno); }

// The code is ignored: the name and the current application alone decide which entry goes.
static int undef_body(const char* sname, short) {
    if (sname == nullptr || apps().current == nullptr) return RTERROR;
    return host::unregister_function(*apps().current, sname) ? RTNORM : RTERROR;
}
int ads_undef(const char* sname, short funcno) { return host::at_api_edge(undef_body, sname, funcno); }

// Gives the code stored in the innermost frame, or RTERROR when no function is being called.
static int getfuncode_body() {
    host::CallFrame* f = frame();
    return f == nullptr ? RTERROR : f->code;
}
int ads_getfuncode() { return host::at_api_edge(getfuncode_body); }

static resbuf* getargs_body() {
    host::CallFrame* f = frame();
    // The list belongs to the host and is released after the call.
    return f == nullptr ? nullptr : const_cast<resbuf*>(f->args);
}
resbuf* ads_getargs() { return host::at_api_edge(getargs_body); }

static int retvoid_body() { return set_result(item(RTVOID)); }
int ads_retvoid() { return host::at_api_edge(retvoid_body); }
static int retnil_body() { return set_result(item(RTNIL)); }
int ads_retnil() { return host::at_api_edge(retnil_body); }
static int rett_body() { return set_result(item(RTT)); }
int ads_rett() { return host::at_api_edge(rett_body); }

// A null string is returned to LISP as an empty one, not as an error.
static int retstr_body(const char* s) {
    resbuf* rb = item(RTSTR);
    if (rb != nullptr) rb->resval.rstring = dup(s != nullptr ? s : "");
    return set_result(rb);
}
int ads_retstr(const char* s) { return host::at_api_edge(retstr_body, s); }

// Picks the smallest integer type that holds the value: 32767 goes back as RTSHORT, 32768 as
// RTLONG. The test must come before the cast to short, which would otherwise change larger values.
static int retint_body(int ival) {
    resbuf* rb = nullptr;
    if (ival >= -32768 && ival <= 32767) {
        rb = item(RTSHORT);
        if (rb != nullptr) rb->resval.rint = static_cast<short>(ival);
    } else {
        rb = item(RTLONG);
        if (rb != nullptr) rb->resval.rlong = ival;
    }
    return set_result(rb);
}
int ads_retint(int ival) { return host::at_api_edge(retint_body, ival); }

static int retreal_body(ads_real rval) {
    resbuf* rb = item(RTREAL);
    if (rb != nullptr) rb->resval.rreal = rval;
    return set_result(rb);
}
int ads_retreal(ads_real rval) { return host::at_api_edge(retreal_body, rval); }

static int retpoint_body(const ads_point pt) {
    if (pt == nullptr) return RTERROR;
    resbuf* rb = item(RT3DPOINT);
    // pt is a pointer here, as array parameters are in C++, so the size has to come from the type
    // ads_point and not from pt.
    if (rb != nullptr) std::memcpy(rb->resval.rpoint, pt, sizeof(ads_point));
    return set_result(rb);
}
int ads_retpoint(const ads_point pt) { return host::at_api_edge(retpoint_body, pt); }

// Only entity names and selection sets are carried by the two words of rlname, so other types are
// refused before an item is made.
static int retname_body(const ads_name aname, int type) {
    if (aname == nullptr || (type != RTENAME && type != RTPICKS)) return RTERROR;
    resbuf* rb = item(static_cast<short>(type));
    if (rb != nullptr) {
        rb->resval.rlname[0] = aname[0];
        rb->resval.rlname[1] = aname[1];
    }
    return set_result(rb);
}
int ads_retname(const ads_name aname, int type) { return host::at_api_edge(retname_body, aname, type); }

// The caller keeps its list and may release it right after the call, because the frame gets a deep
// copy. A null list stores a null result.
static int retlist_body(const resbuf* rbuf) { return set_result(copy_list(rbuf)); }
int ads_retlist(const resbuf* rbuf) { return host::at_api_edge(retlist_body, rbuf); }

// The message goes to the console at once, while the failure is only marked on the frame for the
// caller of the function to find. Outside a call the text is still written and RTNORM returned.
static int fail_body(const char* str) {
    host::console_write(std::string("; error: ") + (str != nullptr ? str : "") + "\n");
    if (host::CallFrame* f = frame()) f->failed = true;
    return RTNORM;
}
int ads_fail(const char* str) { return host::at_api_edge(fail_body, str); }

// A module may not start outside programs: the request is logged and refused.
static int xload_body(const char* app) {
    // A null name is logged as empty text, since adding a null pointer to a string is undefined.
    host::transcript_append(std::string("[xload refused] ") + (app != nullptr ? app : ""));
    return RTERROR;
}
int ads_xload(const char* app) { return host::at_api_edge(xload_body, app); }

// msg only receives the explanation the host call can give; it is dropped here, and the program
// sees the status alone. The two module calls below work the same way.
static int xunload_body(const char* app) {
    std::string msg;
    return app != nullptr ? host::stop_external_program(app, &msg) : RTERROR;
}
int ads_xunload(const char* app) { return host::at_api_edge(xunload_body, app); }

static int arxload_body(const char* app) {
    std::string msg;
    return app != nullptr ? host::load_module(app, &msg) : RTERROR;
}
int ads_arxload(const char* app) { return host::at_api_edge(arxload_body, app); }

static int arxunload_body(const char* app) {
    std::string msg;
    return app != nullptr ? host::unload_module(app, &msg) : RTERROR;
}
int ads_arxunload(const char* app) { return host::at_api_edge(arxunload_body, app); }

// Builds a new list with one string per loaded application, in the order the host reports them.
// The list passes to the caller, and nullptr means there is none.
static resbuf* loaded_body() {
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (const auto& path : host::loaded_applications()) {
        resbuf* rb = ads_newrb(RTSTR);
        if (rb == nullptr) break;
        rb->resval.rstring = dup(path.c_str());
        *tail = rb;
        tail = &rb->rbnext;
    }
    return head;
}
resbuf* ads_loaded() { return host::at_api_edge(loaded_body); }

// app is only compared with the addresses of the listed applications and never dereferenced, so a
// stale or foreign pointer just finds no match. The result is 1 or 0, not an RT status.
int acrxUnlockApplication(void* app) {
    for (auto& a : apps().list) {
        if (a.get() == app) {
            a->unlocked = true;
            apps().log.push_back("unlock " + a->path);
            return 1;
        }
    }
    return 0;
}
