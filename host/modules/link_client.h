// The program side of the link pipe, for the parts of the link library that
// add calls of their own (the file operations): one call to the host and the
// fields of its "OK" answer after the verb, or nullopt when the link broke.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host::link {

std::optional<std::vector<std::string>> client_call(const std::vector<std::string>& fields);

}  // namespace host::link
