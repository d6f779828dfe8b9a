// Allocation and release of result-buffer items: the one place that knows
// which item types own heap memory (see resbuf_kinds.h).
#include "ads.h"
#include "host/api/api_edge.h"
#include "host/api/release_guard.h"
#include "host/api/resbuf_kinds.h"

#include <cstdlib>
#include <cstring>

namespace {

host::ReleaseGuard& release_guard() {
    static host::ReleaseGuard guard = nullptr;
    return guard;
}

}  // namespace

void host::set_release_guard(ReleaseGuard guard) { release_guard() = guard; }

static resbuf* newrb_body(int type) {
    auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    if (rb == nullptr) return nullptr;
    rb->restype = static_cast<short>(type);
    return rb;
}
resbuf* ads_newrb(int type) { return host::at_api_edge(newrb_body, type); }

static int relrb_body(resbuf* rb) {
    // The argument list of a call is freed by whoever made the call; a
    // release of it here is noted by the guard and not obeyed.
    if (rb != nullptr && release_guard() != nullptr && release_guard()(rb)) return RTNORM;
    while (rb != nullptr) {
        resbuf* next = rb->rbnext;
        switch (host::rb_kind(rb->restype)) {
            case host::RbKind::Binary: std::free(rb->resval.rbinary.buf); break;
            case host::RbKind::String: std::free(rb->resval.rstring); break;
            default: break;
        }
        std::free(rb);
        rb = next;
    }
    return RTNORM;
}
int ads_relrb(resbuf* rb) { return host::at_api_edge(relrb_body, rb); }
