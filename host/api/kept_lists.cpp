/*
 * Takes a result-buffer list apart into plain values and builds a new list from them on each
 * request. Both directions switch on rb_kind of the same type, the rule ads_relrb frees by.
 * Strings and chunks are duplicated each way, so releasing one list leaves the others intact.
 */
#include "host/api/kept_lists.h"

#include "ads.h"
#include "host/api/item_strings.h"
#include "host/api/resbuf_kinds.h"

#include <cstdlib>
#include <cstring>

namespace host {

KeptList::KeptList(const resbuf* list) : none_(list == nullptr) {
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        Item item;
        item.type = rb->restype;
        switch (rb_kind(rb->restype)) {
            case RbKind::String:
                item.has_bytes = rb->resval.rstring != nullptr;
                if (item.has_bytes) item.bytes = rb->resval.rstring;
                break;
            case RbKind::Binary:
                item.has_bytes = rb->resval.rbinary.buf != nullptr;
                item.length = rb->resval.rbinary.clen;
                // The length test keeps a negative clen from turning into a huge size_t; bytes
                // then stays empty.
                if (item.has_bytes && item.length > 0)
                    item.bytes.assign(rb->resval.rbinary.buf, static_cast<std::size_t>(item.length));
                break;
            default: item.value = rb->resval;
        }
        items_.push_back(std::move(item));
    }
}

resbuf* KeptList::copy() const {
    if (none_) return nullptr;
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (const Item& item : items_) {
        // Items come zeroed, so a null string or chunk stays null and the last rbnext ends the
        // list.
        resbuf* rb = ads_newrb(item.type);
        if (rb == nullptr) {
            // Each item is linked before it is filled, so head reaches everything built so far.
            ads_relrb(head);
            return nullptr;
        }
        (tail != nullptr ? tail->rbnext : head) = rb;
        tail = rb;
        switch (rb_kind(item.type)) {
            case RbKind::String:
                if (item.has_bytes) rb->resval.rstring = new_item_string(item.bytes);
                break;
            case RbKind::Binary:
                rb->resval.rbinary.clen = item.length;
                if (item.has_bytes) {
                    // The extra byte keeps a non-null chunk of length 0 distinct from a null one:
                    // it asks for 1 byte, not 0.
                    rb->resval.rbinary.buf = static_cast<char*>(std::malloc(item.bytes.size() + 1));
                    if (rb->resval.rbinary.buf != nullptr && !item.bytes.empty())
                        std::memcpy(rb->resval.rbinary.buf, item.bytes.data(), item.bytes.size());
                }
                break;
            default: rb->resval = item.value;
        }
    }
    return head;
}

}  // namespace host
