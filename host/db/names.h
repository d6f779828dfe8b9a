// Names moved to host/text/names.h; this header stays until the database
// files include that one directly.
#pragma once

#include "host/text/names.h"
