// Puts a tiny drawing on a fresh screen for the screen tests: one viewport of
// 100 x 100 pixels showing 0..10 in X and Y, ten pixels a unit.
#pragma once

#include "host/screen/screen.h"
#include "host/session/session.h"
#include "tiny_dxf.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace host::testing {

// Makes the drawing of `entities` (see dxf_of) the current one, on a cleared screen.
inline ::testing::AssertionResult show_drawing(const std::vector<std::string>& entities) {
    auto result = Database::load(dxf_of(entities));
    if (!result.db) return ::testing::AssertionFailure() << result.error;
    install_session();
    use_session_drawing(std::move(result.db));
    reset_screen();
    ViewportConfig vp;
    vp.centre = {5, 5, 0};
    vp.height = 10;
    set_tiled_viewports({vp}, 100, 100);
    return ::testing::AssertionSuccess();
}

// Clears the screen and closes the drawing.
inline void hide_drawing() {
    reset_screen();
    use_session_drawing(nullptr);
}

}  // namespace host::testing
