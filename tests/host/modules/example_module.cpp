// An example module for the host's loader tests: it registers a few
// functions when a drawing is loaded and answers them through the entry
// point, as a real module does.
#include "ads.h"

#include <cstring>
#include <iterator>

namespace {

struct Entry {
    const char* name;
    int (*fn)();
};

// (kvex-add a b ...): the sum of its numeric arguments, an integer while
// all are integers.
int add_numbers() {
    long isum = 0;
    double rsum = 0;
    bool real = false;
    for (const resbuf* rb = ads_getargs(); rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == RTSHORT) {
            isum += rb->resval.rint;
        } else if (rb->restype == RTLONG) {
            isum += rb->resval.rlong;
        } else if (rb->restype == RTREAL) {
            rsum += rb->resval.rreal;
            real = true;
        } else {
            return ads_fail("kvex-add takes numbers");
        }
    }
    return real ? ads_retreal(rsum + static_cast<double>(isum)) : ads_retint(static_cast<int>(isum));
}

// (kvex-describe "text" (x y z)): a list back: the text upper-cased, its
// length and the point moved by (1 1 1).
int describe() {
    const resbuf* rb = ads_getargs();
    if (rb == nullptr || rb->restype != RTSTR || rb->rbnext == nullptr || rb->rbnext->restype != RT3DPOINT) {
        return ads_fail("kvex-describe takes a string and a point");
    }
    char upper[133];
    std::strncpy(upper, rb->resval.rstring, sizeof upper - 1);
    upper[sizeof upper - 1] = '\0';
    for (char* p = upper; *p != '\0'; ++p) {
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
    ads_point moved;
    for (int i = 0; i < 3; ++i) moved[i] = rb->rbnext->resval.rpoint[i] + 1.0;
    resbuf* out =
        ads_buildlist(RTLB, RTSTR, upper, RTSHORT, static_cast<int>(std::strlen(upper)), RT3DPOINT, moved, RTLE, 0);
    ads_retlist(out);
    ads_relrb(out);
    return RTNORM;
}

// KVEXASK at the command line: asks for a count and an option and reports them.
int ask() {
    int count = 0;
    ads_initget(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
    if (ads_getint("\nNumber of holes: ", &count) != RTNORM) return ads_retvoid();
    char option[133];
    ads_initget(0, "Through Blind");
    int st = ads_getkword("\nDepth [Through/Blind] <Through>: ", option);
    if (st == RTNONE) std::strcpy(option, "Through");
    if (st != RTNORM && st != RTNONE) return ads_retvoid();
    ads_printf("\n%d holes, %s\n", count, option);
    return ads_retvoid();
}

// (kvex-count ...): the number of its arguments. It releases the argument
// list itself, as older modules do; the host must not free it twice.
int count_arguments() {
    resbuf* args = ads_getargs();
    int n = 0;
    for (const resbuf* rb = args; rb != nullptr; rb = rb->rbnext) ++n;
    ads_relrb(args);
    return ads_retint(n);
}

const Entry kFunctions[] = {
    {"kvex-add", add_numbers},
    {"kvex-describe", describe},
    {"c:kvexask", ask},
    {"kvex-count", count_arguments},
};

}  // namespace

extern "C" int acrxEntryPoint(int message, void* app) {
    switch (message) {
        case kInitAppMsg:
            acrxUnlockApplication(app);
            ads_printf("Example module loaded\n");
            break;
        case kLoadDwgMsg:
            for (short i = 0; i < static_cast<short>(std::size(kFunctions)); ++i) ads_defun(kFunctions[i].name, i);
            break;
        case kUnloadAppMsg:
            for (short i = 0; i < static_cast<short>(std::size(kFunctions)); ++i) ads_undef(kFunctions[i].name, i);
            ads_printf("Example module unloaded\n");
            break;
        case kInvkSubrMsg: {
            int code = ads_getfuncode();
            if (code < 0 || code >= static_cast<int>(std::size(kFunctions))) {
                ads_fail("Received nonexistent function code.");
                break;
            }
            kFunctions[code].fn();
            break;
        }
        default: break;
    }
    return 0;
}
