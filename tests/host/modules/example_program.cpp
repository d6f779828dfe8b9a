// An example external program for the link-pipe tests: it registers two
// functions when the host loads it, one answered by a registered handler
// inside ads_link and one by its own request loop.
#include "ads.h"

#include <cstdio>

namespace {

// (kvext-twice n): twice its integer argument. It releases its argument
// list, as older programs do; the library must not free it twice.
int twice() {
    resbuf* rb = ads_getargs();
    if (rb == nullptr || rb->restype != RTSHORT) return ads_fail("kvext-twice takes an integer");
    const int doubled = rb->resval.rint * 2;
    ads_relrb(rb);
    return ads_retint(doubled);
}

// (kvext-where): where the host finds the support file kvset.dat, and the
// current linear units, as a list.
int where() {
    char path[512];
    if (ads_findfile("kvset.dat", path) != RTNORM) std::snprintf(path, sizeof path, "none");
    resbuf lunits{};
    ads_getvar("LUNITS", &lunits);
    ads_printf("kvext-where asked\n");
    resbuf* out = ads_buildlist(RTSTR, path, RTSHORT, static_cast<int>(lunits.resval.rint), 0);
    ads_retlist(out);
    ads_relrb(out);
    return RTNORM;
}

}  // namespace

int main(int argc, char** argv) {
    if (ads_init(argc, argv) != RTNORM) {
        std::fprintf(stderr, "no link to a host\n");
        return 1;
    }
    int reply = RSRSLT;
    while (true) {
        int request = ads_link(reply);
        if (request < 0) {
            std::fflush(stdout);
            return 0;
        }
        reply = RSRSLT;
        if (request == RQXLOAD) {
            bool ok = ads_defun("kvext-twice", 0) == RTNORM && ads_regfunc(twice, 0) == RTNORM &&
                      ads_defun("kvext-where", 1) == RTNORM;
            reply = ok ? RSRSLT : RSERR;
        } else if (request == RQSUBR) {
            if (ads_getfuncode() == 1) {
                where();
            } else {
                ads_fail("Received nonexistent function code.");
            }
        }
    }
}
