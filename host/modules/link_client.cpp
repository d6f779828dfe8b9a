// The program side of the link pipe (library kvlink): an external program
// calls ads_init, then ads_link in a loop; registered handlers run inside
// ads_link for function calls, and the program's other API calls travel to
// the host as calls answered with "OK". See link_protocol.h.
#include "ads.h"

#include "host/api/api_edge.h"
#include "host/api/release_guard.h"
#include "host/console/printf_text.h"
#include "host/modules/link_protocol.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

namespace link = host::link;

// The whole state of the one connection and of the call being answered. The args, result, failed,
// fail_text and funcode fields belong to a single call and are reset together by clear_call; the
// descriptors and handlers last for the life of the program.
struct ClientState {
    // Descriptors of the pipe ends for reading and writing; -1 means ads_init has not succeeded
    // yet.
    int in = -1;
    int out = -1;
    // True while a request from the host waits for its REPLY. It decides whether the next ads_link
    // sends its argument or ignores it.
    bool request_open = false;
    int funcode = RTERROR;
    resbuf* args = nullptr;
    resbuf* result = nullptr;
    bool failed = false;
    std::string fail_text;
    // Maps a function code to the handler that ads_link runs for it.
    std::map<int, int (*)()> handlers;
};

// A function-local static is built on first use, so code that runs during static initialisation,
// before main, can already ask for it.
ClientState& client() {
    static ClientState s;
    return s;
}

// The arguments of the call being answered are released by the library once
// the reply is sent; a program that releases them itself is ignored.
bool guard_call_arguments(const resbuf* list) { return list == client().args; }
// The constant exists for its side effect: initialising it installs the guard without the program
// having to call anything.
const bool kGuardInstalled = (host::set_release_guard(guard_call_arguments), true);

bool connected() { return client().in >= 0 && client().out >= 0; }

// A call to the host; the fields of its "OK" answer after the verb, or
// nullopt when the link broke.
std::optional<std::vector<std::string>> call(const std::vector<std::string>& fields) {
    // A call before ads_init is treated like a broken link. Each request waits for exactly one
    // answer line, so requests and answers stay paired on the pipe.
    if (!connected() || !link::write_line(client().out, link::join(fields))) return std::nullopt;
    auto line = link::read_line(client().in);
    if (!line) return std::nullopt;
    auto f = link::split(*line);
    // At least one field must follow "OK". This lets callers read element 0 of the answer without
    // a test of their own.
    if (f.empty() || f[0] != "OK" || f.size() < 2) return std::nullopt;
    return std::vector<std::string>(f.begin() + 1, f.end());
}

// The first field of an answer is the host's status as a decimal number. A broken link becomes
// RTFAIL.
int status_of(const std::optional<std::vector<std::string>>& answer) {
    return answer ? std::atoi((*answer)[0].c_str()) : RTFAIL;
}

void clear_call() {
    auto& c = client();
    // The pointer is taken out of the state before the release. While c.args still names the list,
    // guard_call_arguments claims it and the release would be ignored, leaking the arguments of
    // each call.
    resbuf* args = std::exchange(c.args, nullptr);
    ads_relrb(args);
    ads_relrb(c.result);
    c.result = nullptr;
    c.failed = false;
    c.fail_text.clear();
    c.funcode = RTERROR;
}

// Ends the open request: an optional FAIL line, then REPLY with the code and the encoded result.
// False means the link broke.
bool send_reply(int reply) {
    auto& c = client();
    // The failure text has to go out before REPLY, because REPLY closes the exchange for this
    // request.
    if (c.failed && !link::write_line(c.out, link::join({"FAIL", c.fail_text}))) return false;
    // Once ads_fail was called the code is RSERR, whatever the program or the handler passed.
    std::vector<std::string> fields{"REPLY", std::to_string(c.failed ? RSERR : reply)};
    auto values = link::encode_values(c.result);
    fields.insert(fields.end(), values.begin(), values.end());
    bool ok = link::write_line(c.out, link::join(fields));
    // The result is released here, so this must stay behind encode_values, which reads it.
    clear_call();
    c.request_open = false;
    return ok;
}

// Takes ownership of rb and drops an earlier result, so the last result call before the reply
// wins. The list goes to the host only in send_reply.
int set_result(resbuf* rb) {
    ads_relrb(client().result);
    client().result = rb;
    return RTNORM;
}

// The resbuf that receives this copy owns it. s must not be null.
char* dup(const char* s) {
    std::size_t n = std::strlen(s) + 1;
    auto* p = static_cast<char*>(std::malloc(n));
    if (p != nullptr) std::memcpy(p, s, n);
    return p;
}

}  // namespace

// The host passes the two descriptors in the environment as "in,out": with "3,4" the program reads
// from 3 and writes to 4. The command line is not used.
static int init_body(int, char*[]) {
    const char* fds = std::getenv("KV_LINK_FD");
    if (fds == nullptr) return RTERROR;
    int in = -1, out = -1;
    // Both numbers must be present and not negative before the state changes, so a bad value
    // leaves the connection as it was.
    if (std::sscanf(fds, "%d,%d", &in, &out) != 2 || in < 0 || out < 0) return RTERROR;
    client().in = in;
    client().out = out;
    return RTNORM;
}
int ads_init(int argc, char* argv[]) { return host::at_api_edge(init_body, argc, argv); }

// Answers the previous request with reply, then waits for the next one. Calls with a registered
// handler are served inside the loop; it returns only for requests the program must handle itself,
// for the end, or for a broken link.
static int link_body(int reply) {
    auto& c = client();
    if (!connected()) return RTERROR;
    // On the first call no request is open, so reply is ignored. Later it answers the request that
    // the previous ads_link returned.
    if (c.request_open && !send_reply(reply)) return RTERROR;
    while (true) {
        auto line = link::read_line(c.in);
        if (!line) return RTERROR;
        auto f = link::split(*line);
        if (f.size() < 2 || f[0] != "RQ") return RTERROR;
        int code = std::atoi(f[1].c_str());
        c.request_open = true;
        if (code == RQQUIT) {
            // A quit request gets no REPLY, so it must not stay open, or another ads_link would
            // try to answer it.
            c.request_open = false;
            return RTERROR;  // the host ends the program
        }
        // Any other request goes to the program and stays open; the reply argument of its next
        // ads_link answers it.
        if (code != RQSUBR) return code;
        if (f.size() < 3) return RTERROR;
        c.funcode = std::atoi(f[2].c_str());
        // Values start at field 3, after "RQ", the request code and the function code. With 7 and
        // "h:5" in fields 2 and 3, funcode is 7 and args holds the short 5.
        auto args = link::decode_values(f, 3);
        // Values that cannot be decoded reach the function as an empty argument list.
        c.args = args ? *args : nullptr;
        auto h = c.handlers.find(c.funcode);
        // Without a handler the program does the work: it reads ads_getfuncode and ads_getargs,
        // sets a result and calls ads_link again. The arguments stay valid until then.
        if (h == c.handlers.end()) return code;
        // A registered handler answers the call itself.
        int r = h->second();
        // The handler's own status is turned into a link code: RTNORM gives RSRSLT, anything else
        // RSERR.
        if (!send_reply(r == RTNORM ? RSRSLT : RSERR)) return RTERROR;
    }
}
int ads_link(int reply) { return host::at_api_edge(link_body, reply); }

// The table is local to this program and the host is not told; ads_defun does that. A second
// handler for the same code replaces the first.
static int regfunc_body(int (*handler)(), int fcode) {
    if (handler == nullptr) return RTERROR;
    client().handlers[fcode] = handler;
    return RTNORM;
}
int ads_regfunc(int (*handler)(), int fcode) { return host::at_api_edge(regfunc_body, handler, fcode); }

static int defun_body(const char* sname, short funcno) {
    if (sname == nullptr) return RTERROR;
    return status_of(call({"DEFUN", sname, std::to_string(funcno)}));
}
int ads_defun(const char* sname, short funcno) { return host::at_api_edge(defun_body, sname, funcno); }

static int undef_body(const char* sname, short funcno) {
    if (sname == nullptr) return RTERROR;
    return status_of(call({"UNDEF", sname, std::to_string(funcno)}));
}
int ads_undef(const char* sname, short funcno) { return host::at_api_edge(undef_body, sname, funcno); }

// Between calls this is RTERROR, the value clear_call restores.
static int getfuncode_body() { return client().funcode; }
int ads_getfuncode() { return host::at_api_edge(getfuncode_body); }
static resbuf* getargs_body() { return client().args; }  // released by the library after the call
resbuf* ads_getargs() { return host::at_api_edge(getargs_body); }

static int retvoid_body() { return set_result(ads_newrb(RTVOID)); }
int ads_retvoid() { return host::at_api_edge(retvoid_body); }
static int retnil_body() { return set_result(ads_newrb(RTNIL)); }
int ads_retnil() { return host::at_api_edge(retnil_body); }
static int rett_body() { return set_result(ads_newrb(RTT)); }
int ads_rett() { return host::at_api_edge(rett_body); }

static int retstr_body(const char* s) {
    resbuf* rb = ads_newrb(RTSTR);
    if (rb != nullptr) rb->resval.rstring = dup(s != nullptr ? s : "");
    return set_result(rb);
}
int ads_retstr(const char* s) { return host::at_api_edge(retstr_body, s); }

static int retint_body(int ival) {
    // The range is tested on the full int, so 40000 becomes RTLONG and is not cut to a short. The
    // branch below then follows the type chosen here.
    resbuf* rb = ads_newrb(ival >= -32768 && ival <= 32767 ? RTSHORT : RTLONG);
    if (rb == nullptr) return RTERROR;
    if (rb->restype == RTSHORT) {
        rb->resval.rint = static_cast<short>(ival);
    } else {
        rb->resval.rlong = ival;
    }
    return set_result(rb);
}
int ads_retint(int ival) { return host::at_api_edge(retint_body, ival); }

static int retreal_body(ads_real rval) {
    resbuf* rb = ads_newrb(RTREAL);
    if (rb != nullptr) rb->resval.rreal = rval;
    return set_result(rb);
}
int ads_retreal(ads_real rval) { return host::at_api_edge(retreal_body, rval); }

static int retpoint_body(const ads_point pt) {
    resbuf* rb = ads_newrb(RT3DPOINT);
    if (rb != nullptr && pt != nullptr) std::memcpy(rb->resval.rpoint, pt, sizeof(ads_point));
    return set_result(rb);
}
int ads_retpoint(const ads_point pt) { return host::at_api_edge(retpoint_body, pt); }

static int retlist_body(const resbuf* rbuf) {
    // The list is copied through its wire form, which is what the host gets.
    auto copy = link::decode_values(link::encode_values(rbuf), 0);
    // Starting at 0 fits because these fields carry no status in front. The copy has the types the
    // wire knows, so an RTANG item comes back as RTREAL. An empty list is a valid result, while a
    // value that will not decode is an error.
    return copy ? set_result(*copy) : RTERROR;
}
int ads_retlist(const resbuf* rbuf) { return host::at_api_edge(retlist_body, rbuf); }

static int retname_body(const ads_name aname, int type) {
    // These two types are the ones stored as a pair of words in rlname.
    if (aname == nullptr || (type != RTENAME && type != RTPICKS)) return RTERROR;
    resbuf* rb = ads_newrb(static_cast<short>(type));
    if (rb == nullptr) return RTERROR;
    rb->resval.rlname[0] = aname[0];
    rb->resval.rlname[1] = aname[1];
    return set_result(rb);
}
int ads_retname(const ads_name aname, int type) { return host::at_api_edge(retname_body, aname, type); }

// Nothing is sent yet: the text waits in the state until send_reply writes it ahead of the REPLY.
// A second ads_fail in the same call replaces the text.
static int fail_body(const char* str) {
    client().failed = true;
    client().fail_text = str != nullptr ? str : "";
    return RTNORM;
}
int ads_fail(const char* str) { return host::at_api_edge(fail_body, str); }

static int printf_body(const char* format, va_list args) {
    if (format == nullptr) return RTERROR;
    const std::optional<std::string> text = host::format_text(format, args);
    // The pipe's fields are C strings: the text ends at its first NUL.
    return status_of(call({"PRINT", text ? text->c_str() : ""}));
}
int ads_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int status = host::at_api_edge(printf_body, format, args);
    va_end(args);
    return status;
}

// The caller supplies the item to fill and afterwards owns the string in it, if there is one. On
// failure the item is left untouched.
static int getvar_body(const char* sym, resbuf* result) {
    if (sym == nullptr || result == nullptr) return RTERROR;
    auto answer = call({"GETVAR", sym});
    int st = status_of(answer);
    if (st != RTNORM) return st;
    // Field 0 is the status, so the value starts at 1. Reading *answer is valid here, as a missing
    // answer gave RTFAIL above.
    auto v = link::decode_values(*answer, 1);
    if (!v || *v == nullptr) return RTERROR;
    // The item is copied into the caller's buffer; a string moves with it.
    *result = **v;
    result->rbnext = nullptr;
    // Only the item itself is freed. ads_relrb would also release the string that the caller's
    // item now points to.
    std::free(*v);
    return RTNORM;
}
int ads_getvar(const char* sym, resbuf* result) { return host::at_api_edge(getvar_body, sym, result); }

static int setvar_body(const char* sym, const resbuf* val) {
    if (sym == nullptr || val == nullptr) return RTERROR;
    // A shallow copy with its link cut, so that one value is sent even when val heads a longer
    // list. It borrows val's string and must not be released.
    resbuf one = *val;
    one.rbnext = nullptr;
    std::vector<std::string> fields{"SETVAR", sym};
    auto v = link::encode_values(&one);
    fields.insert(fields.end(), v.begin(), v.end());
    return status_of(call(fields));
}
int ads_setvar(const char* sym, const resbuf* val) { return host::at_api_edge(setvar_body, sym, val); }

// result must have room for 512 bytes, the final NUL included; a longer path is cut to fit.
static int findfile_body(const char* fname, char* result) {
    if (fname == nullptr || result == nullptr) return RTERROR;
    auto answer = call({"FINDFILE", fname});
    int st = status_of(answer);
    // Success needs a path field with the "s:" tag. A good status without one becomes RTERROR,
    // while the host's own error codes pass through unchanged.
    if (st != RTNORM || answer->size() < 2 || (*answer)[1].rfind("s:", 0) != 0) return st == RTNORM ? RTERROR : st;
    std::string path = (*answer)[1].substr(2);
    std::snprintf(result, 512, "%s", path.c_str());
    return RTNORM;
}
int ads_findfile(const char* fname, char* result) { return host::at_api_edge(findfile_body, fname, result); }

// The argument list is only read for encoding and stays with the caller.
static int cmd_body(const resbuf* args) {
    std::vector<std::string> fields{"COMMAND"};
    auto v = link::encode_values(args);
    fields.insert(fields.end(), v.begin(), v.end());
    return status_of(call(fields));
}
int ads_cmd(const resbuf* args) { return host::at_api_edge(cmd_body, args); }

static int command_body(int rtype, va_list ap) {
    // Typed arguments as the host takes them: strings, reals, shorts and
    // points, ending with RTNONE or 0.
    resbuf* head = nullptr;
    resbuf** tail = &head;
    // Each value is preceded by its type, so the loop reads pairs until the end marker. The first
    // type is the named parameter and does not come from ap.
    for (int type = rtype; type != RTNONE && type != 0; type = va_arg(ap, int)) {
        resbuf* rb = ads_newrb(type);
        if (rb == nullptr) break;
        switch (type) {
            case RTSTR: rb->resval.rstring = dup(va_arg(ap, const char*)); break;
            case RTREAL:
            case RTANG:
            case RTORINT: rb->resval.rreal = va_arg(ap, double); break;
            // A short passed through "..." arrives as an int, so it must be read as one and then
            // narrowed.
            case RTSHORT: rb->resval.rint = static_cast<short>(va_arg(ap, int)); break;
            case RTLONG: rb->resval.rlong = va_arg(ap, std::int32_t); break;
            case RTPOINT:
            // Three doubles are copied for a 2D point too, so the caller's array has to hold three
            // in both cases.
            case RT3DPOINT: std::memcpy(rb->resval.rpoint, va_arg(ap, const double*), sizeof(ads_point)); break;
            case RTENAME:
            case RTPICKS: {
                const std::int32_t* n = va_arg(ap, const std::int32_t*);
                rb->resval.rlname[0] = n[0];
                rb->resval.rlname[1] = n[1];
                break;
            }
            // Types without a case carry no value, so nothing is taken from ap; reading one here
            // would shift all later arguments.
            default: break;
        }
        *tail = rb;
        tail = &rb->rbnext;
    }
    // The call waits for the host's answer, after which the temporary list and its copied strings
    // can go.
    int st = ads_cmd(head);
    ads_relrb(head);
    return st;
}
int ads_command(int rtype, ...) {
    va_list ap;
    va_start(ap, rtype);
    const int status = host::at_api_edge(command_body, rtype, ap);
    va_end(ap);
    return status;
}

// A null prompt is sent as empty text. The answer has the same form as in ads_findfile: the
// status, then a field tagged "s:".
static int getstring_body(int cronly, const char* prompt, char* result) {
    if (result == nullptr) return RTERROR;
    auto answer = call({"GETSTRING", std::to_string(cronly), prompt != nullptr ? prompt : ""});
    int st = status_of(answer);
    if (st != RTNORM || answer->size() < 2 || (*answer)[1].rfind("s:", 0) != 0) return st == RTNORM ? RTERROR : st;
    // At most 132 characters and the NUL are stored, so result must hold 133 bytes.
    std::snprintf(result, 133, "%s", (*answer)[1].substr(2).c_str());
    return RTNORM;
}
int ads_getstring(int cronly, const char* prompt, char* result) {
    return host::at_api_edge(getstring_body, cronly, prompt, result);
}

namespace host::link {

// Opens the file-local call to the other sources of the library, so that all of them share one
// connection and one reading of answers.
std::optional<std::vector<std::string>> client_call(const std::vector<std::string>& fields) { return call(fields); }

}  // namespace host::link
