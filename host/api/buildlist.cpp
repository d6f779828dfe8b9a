// ads_buildlist: a result-buffer list from (type, value) pairs, the value's
// C type following the item's kind (see resbuf_kinds.h).
#include "ads.h"
#include "host/api/api_edge.h"
#include "host/api/item_strings.h"
#include "host/api/resbuf_kinds.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string_view>

// Builds a linked list of result buffers from a variable argument list. The exported function
// opens the va_list and runs the body through the API edge; the body takes a type, lets its kind
// decide how the next argument is read, and repeats. The caller gets the whole list or null, as a
// failed allocation releases what was built.
static resbuf* buildlist_body(int rtype, va_list ap) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    bool ok = true;
    // Type 0 or RTNONE must close the arguments, or va_arg reads past them. A first type of 0
    // gives a null list without any failure.
    for (int type = rtype; type != 0 && type != RTNONE; type = va_arg(ap, int)) {
        resbuf* rb = ads_newrb(type);
        if (!rb) {
            ok = false;
            break;
        }
        // Linked before its value is read, so a failure below releases this item with the earlier
        // ones.
        if (tail)
            tail->rbnext = rb;
        else
            head = rb;
        tail = rb;
        switch (host::rb_kind(type)) {
            case host::RbKind::String: {
                // A null text is an empty one. The block comes from the
                // texts kept from released items, as an entity's list does.
                const char* s = va_arg(ap, const char*);
                rb->resval.rstring = host::new_item_string(s ? std::string_view{s} : std::string_view{});
                if (!rb->resval.rstring) ok = false;
                break;
            }
            case host::RbKind::Real: rb->resval.rreal = va_arg(ap, double); break;
            case host::RbKind::Point: {
                const double* p = va_arg(ap, const double*);
                if (p) {
                    rb->resval.rpoint[0] = p[0];
                    rb->resval.rpoint[1] = p[1];
                    // An RTPOINT may come from an array of two doubles: p[2] is not read for it.
                    rb->resval.rpoint[2] = type == RTPOINT ? 0.0 : p[2];
                }
                break;
            }
            // A short passes through the ellipsis as an int, so it must be read as one.
            case host::RbKind::Short: rb->resval.rint = static_cast<short>(va_arg(ap, int)); break;
            case host::RbKind::Long: rb->resval.rlong = static_cast<std::int32_t>(va_arg(ap, int)); break;
            case host::RbKind::Name: {
                const std::int32_t* n = va_arg(ap, const std::int32_t*);
                if (n) {
                    rb->resval.rlname[0] = n[0];
                    rb->resval.rlname[1] = n[1];
                }
                break;
            }
            case host::RbKind::Binary: {
                // Binary chunks take a length and a pointer.
                int len = va_arg(ap, int);
                const char* data = va_arg(ap, const char*);
                // The length has to fit a short: 40000 gives an empty chunk, not a wrapped count.
                if (len < 0 || len > 32767) len = 0;
                rb->resval.rbinary.buf = static_cast<char*>(std::malloc(static_cast<std::size_t>(len) + 1));
                if (!rb->resval.rbinary.buf) {
                    ok = false;
                    break;
                }
                if (len && data) std::memcpy(rb->resval.rbinary.buf, data, static_cast<std::size_t>(len));
                rb->resval.rbinary.clen = static_cast<short>(len);
                break;
            }
            case host::RbKind::None: break;
        }
        // The breaks above leave only the switch; this one ends the walk.
        if (!ok) break;
    }
    if (!ok) {
        ads_relrb(head);
        return nullptr;
    }
    return head;
}

resbuf* ads_buildlist(int rtype, ...) {
    va_list ap;
    va_start(ap, rtype);
    resbuf* list = host::at_api_edge(buildlist_body, rtype, ap);
    va_end(ap);
    return list;
}
