// Allocation and release of result-buffer items: the one place that knows
// which item types own heap memory.
#include "ads.h"

#include <cstdlib>
#include <cstring>

namespace {

// DXF group codes (and ADS result types) whose value is a string the item owns.
bool owns_string(short type) {
    if (type == RTSTR) return true;
    if (type >= 0 && type <= 9) return true;
    if (type == 100 || type == 102 || type == 105) return true;
    if (type >= 300 && type <= 369) return true;   // strings and handles
    if (type >= 390 && type <= 399) return true;   // handles
    if (type >= 410 && type <= 419) return true;
    if (type >= 430 && type <= 439) return true;
    if (type >= 470 && type <= 481) return true;
    if (type == 999) return true;
    if (type >= 1000 && type <= 1009) return true;
    return false;
}

bool owns_binary(short type) {
    return (type >= 310 && type <= 319) || type == 1004;  // binary chunks
}

}  // namespace

resbuf* ads_newrb(int type) {
    auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    if (rb == nullptr) return nullptr;
    rb->restype = static_cast<short>(type);
    return rb;
}

int ads_relrb(resbuf* rb) {
    while (rb != nullptr) {
        resbuf* next = rb->rbnext;
        if (owns_binary(rb->restype)) {
            std::free(rb->resval.rbinary.buf);
        } else if (owns_string(rb->restype)) {
            std::free(rb->resval.rstring);
        }
        std::free(rb);
        rb = next;
    }
    return RTNORM;
}
