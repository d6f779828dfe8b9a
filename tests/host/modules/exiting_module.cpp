// A module that ends the whole process while it initialises, as a careless
// module might: the host must not report that as a successful session.
#include "ads.h"

#include <cstdlib>

extern "C" int acrxEntryPoint(int message, void*) {
    if (message == kInitAppMsg) std::exit(0);
    return 0;
}
