// The edge of the ads_* entry points: nothing thrown inside a call (memory
// exhaustion included) crosses into the caller, a module or an external
// program built apart from the host; the call answers RTERROR instead.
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

}  // namespace host
