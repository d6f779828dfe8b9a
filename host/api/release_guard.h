// Lists a caller must not release: the argument list of the function call
// being answered belongs to whoever made the call and is freed after it. A
// guard recognises such a list; ads_relrb then leaves it alone.
#pragma once

#include "ads_types.h"

namespace host {

// Answers true when the list is one the guard owns (and has noted the
// attempt to release it); ads_relrb then does nothing.
using ReleaseGuard = bool (*)(const resbuf* list);
void set_release_guard(ReleaseGuard guard);

}  // namespace host
