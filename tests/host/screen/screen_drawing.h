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

namespace kvtest {

// Makes the drawing of `entities` (see dxf_of) the current one, on a cleared screen.
inline ::testing::AssertionResult show_drawing(const std::vector<std::string>& entities) {
    auto result = host::Database::load(dxf_of(entities));
    if (!result.db) return ::testing::AssertionFailure() << result.error;
    host::install_session();
    host::use_session_drawing(std::move(result.db));
    host::reset_screen();
    host::ViewportConfig vp;
    vp.centre = {5, 5, 0};
    vp.height = 10;
    host::set_tiled_viewports({vp}, 100, 100);
    return ::testing::AssertionSuccess();
}

// Clears the screen and closes the drawing.
inline void hide_drawing() {
    host::reset_screen();
    host::use_session_drawing(nullptr);
}

}  // namespace kvtest
