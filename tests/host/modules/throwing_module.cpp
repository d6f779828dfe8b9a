// A module whose entry point lets an exception out while it initialises, as a
// careless module might: the host must come out of the call whole.
#include "ads.h"

#include <stdexcept>

extern "C" int acrxEntryPoint(int message, void*) {
    if (message == kInitAppMsg) throw std::runtime_error("cannot initialise");
    return 0;
}
