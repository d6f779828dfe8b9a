// The sets a module sent through ads_setvar, by variable name, in order: a
// test can see that a module sends no set whose value is already in place.
// Only the latest kSetvarLogLimit names are kept.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace host {

inline constexpr std::size_t kSetvarLogLimit = 1000;

const std::deque<std::string>& setvar_log();
void clear_setvar_log();
void log_setvar(const char* name);

}  // namespace host
