// The edge of the host's entry points: nothing thrown inside a call (memory
// exhaustion included) crosses into the caller, a module or an external
// program built apart from the host; the call answers its error value
// instead (RTERROR for the ads_* calls).
#pragma once

#include "ads_types.h"

#include <type_traits>
#include <utility>

namespace host {

// Runs `body(args...)` and answers what it answers; when it throws, answers
// RTERROR (nullptr for a call that answers a list).
template <typename Body, typename... Args>
auto at_api_edge(Body&& body, Args&&... args) noexcept -> decltype(body(std::forward<Args>(args)...)) {
    using Result = decltype(body(std::forward<Args>(args)...));
    try {
        return body(std::forward<Args>(args)...);
    } catch (...) {
        if constexpr (std::is_pointer_v<Result>) {
            return nullptr;
        } else {
            return RTERROR;
        }
    }
}

// Runs `body(args...)` and answers what it answers; when it throws, answers
// `on_error`: for the calls whose failure is not RTERROR (-1 for the file
// calls, a registry error code, ...).
template <typename Result, typename Body, typename... Args>
Result at_api_edge_or(Result on_error, Body&& body, Args&&... args) noexcept {
    try {
        return body(std::forward<Args>(args)...);
    } catch (...) {
        return on_error;
    }
}

}  // namespace host
