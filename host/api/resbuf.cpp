// Allocation and release of result-buffer items: the one place that knows
// which item types own heap memory (see resbuf_kinds.h).
#include "ads.h"
#include "host/api/api_edge.h"
#include "host/api/item_strings.h"
#include "host/api/release_guard.h"
#include "host/api/resbuf_kinds.h"

#include <malloc.h>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

host::ReleaseGuard& release_guard() {
    static host::ReleaseGuard guard = nullptr;
    return guard;
}

// Items released are kept for the next lists: a program reads an entity's
// list, walks it and releases it, thousands of times in a row, and taking
// an item back from here costs far less than a trip to the allocator.
// Every item is still a block of its own from malloc, so an item the
// caller frees itself, or one it put into a list it did not get from here,
// stays as good as ever. A build with the address sanitizer keeps none,
// so that a use of an item after its release is still caught there.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kKeptItems = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kKeptItems = 0;
#else
constexpr std::size_t kKeptItems = 4096;
#endif
#else
constexpr std::size_t kKeptItems = 4096;
#endif

struct KeptItems {
    resbuf* first = nullptr;  // chained through rbnext
    std::size_t count = 0;
    bool flush_at_exit = false;
};
constinit KeptItems kept;

// The items still kept when the program ends go back to the allocator, so
// that a leak check sees nothing held.
void flush_kept_items() {
    while (kept.first != nullptr) {
        resbuf* next = kept.first->rbnext;
        std::free(kept.first);
        kept.first = next;
    }
    kept.count = 0;
}

resbuf* take_item() {
    resbuf* rb = kept.first;
    if (rb == nullptr) return static_cast<resbuf*>(std::malloc(sizeof(resbuf)));
    kept.first = rb->rbnext;
    --kept.count;
    return rb;
}

void give_back_item(resbuf* rb) {
    if (kept.count >= kKeptItems) {
        std::free(rb);
        return;
    }
    if (!kept.flush_at_exit) {
        kept.flush_at_exit = true;
        std::atexit(flush_kept_items);
    }
    rb->rbnext = kept.first;
    kept.first = rb;
    ++kept.count;
}

// The texts of released items are kept the same way: most are short (an
// entity's type, its layer, a subclass marker), and each is a block of its
// own from malloc all the same. A short text is given a block of
// kStringRoom bytes, so that any kept block serves it; a released block
// is kept when the allocator says it holds that much (and not much more,
// so that no large block is held), whoever made it.
constexpr std::size_t kStringRoom = 32;
constexpr std::size_t kLargestKeptString = 64;

struct KeptStrings {
    char* first = nullptr;  // chained through each block's first bytes
    std::size_t count = 0;
    bool flush_at_exit = false;
};
constinit KeptStrings kept_strings;

char* next_kept_string(char* block) {
    char* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void flush_kept_strings() {
    while (kept_strings.first != nullptr) {
        char* next = next_kept_string(kept_strings.first);
        std::free(kept_strings.first);
        kept_strings.first = next;
    }
    kept_strings.count = 0;
}

char* take_string_block(std::size_t size) {
    if (size > kStringRoom) return static_cast<char*>(std::malloc(size));
    char* block = kept_strings.first;
    if (block == nullptr) return static_cast<char*>(std::malloc(kStringRoom));
    kept_strings.first = next_kept_string(block);
    --kept_strings.count;
    return block;
}

void give_back_string(char* text) {
    if (text == nullptr) return;
    if (kept_strings.count >= kKeptItems) {
        std::free(text);
        return;
    }
    const std::size_t room = malloc_usable_size(text);
    if (room < kStringRoom || room > kLargestKeptString) {
        std::free(text);
        return;
    }
    if (!kept_strings.flush_at_exit) {
        kept_strings.flush_at_exit = true;
        std::atexit(flush_kept_strings);
    }
    std::memcpy(text, &kept_strings.first, sizeof kept_strings.first);
    kept_strings.first = text;
    ++kept_strings.count;
}

}  // namespace

void host::set_release_guard(ReleaseGuard guard) { release_guard() = guard; }

char* host::new_item_string(std::string_view text) {
    char* p = take_string_block(text.size() + 1);
    if (p == nullptr) return nullptr;
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    return p;
}

resbuf* host::new_list_item(int type) noexcept {
    resbuf* rb = take_item();
    if (rb == nullptr) return nullptr;
    std::memset(static_cast<void*>(rb), 0, sizeof(resbuf));
    rb->restype = static_cast<short>(type);
    return rb;
}
resbuf* ads_newrb(int type) { return host::at_api_edge(host::new_list_item, type); }

static int relrb_body(resbuf* rb) {
    // The argument list of a call is freed by whoever made the call; a
    // release of it here is noted by the guard and not obeyed.
    if (rb != nullptr && release_guard() != nullptr && release_guard()(rb)) return RTNORM;
    while (rb != nullptr) {
        resbuf* next = rb->rbnext;
        switch (host::rb_kind(rb->restype)) {
            case host::RbKind::Binary: std::free(rb->resval.rbinary.buf); break;
            case host::RbKind::String: give_back_string(rb->resval.rstring); break;
            default: break;
        }
        give_back_item(rb);
        rb = next;
    }
    return RTNORM;
}
int ads_relrb(resbuf* rb) { return host::at_api_edge(relrb_body, rb); }
