/*
 * Makes the temporary folder the host's root and clears that root before the folder member is
 * destroyed.
 */
#include "tests/support/host_root.h"

#include "host/files/path_map.h"

namespace kvtest {

HostRoot::HostRoot() { host::set_root(dir_.path()); }

HostRoot::~HostRoot() { host::set_root({}); }

}  // namespace kvtest
