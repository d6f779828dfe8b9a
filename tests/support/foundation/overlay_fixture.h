// A screen for the overlay tests: an empty drawing shown in tiled viewports,
// the module's overlay state reset, and the temporary vectors of a viewport
// read back as a list in world coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "foundation/colours/colours.h"
#include "foundation/geometry/vectors.h"
#include "foundation/graphics/graphics_services.h"
#include "foundation/graphics/stroke_font.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/settings/settings.h"
#include "foundation/state.h"
#include "host/db/database.h"
#include "host/screen/screen.h"
#include "host/session/session.h"
#include "host/sysvars/sysvar_table.h"
#include "tests/support/dxf_builder.h"

namespace kvtest {

// One temporary vector as the overlay tests compare it.
struct Stroke {
    double x0, y0, x1, y1;
    int colour;
};

inline bool operator==(const Stroke& a, const Stroke& b) {
    constexpr double tol = 1e-9;
    return std::fabs(a.x0 - b.x0) < tol && std::fabs(a.y0 - b.y0) < tol && std::fabs(a.x1 - b.x1) < tol &&
           std::fabs(a.y1 - b.y1) < tol && a.colour == b.colour;
}

inline std::ostream& operator<<(std::ostream& out, const Stroke& s) {
    return out << "{" << s.x0 << "," << s.y0 << " -> " << s.x1 << "," << s.y1 << " c" << s.colour << "}";
}

using Strokes = std::vector<Stroke>;

// The temporary vectors of a viewport since its last redraw, in the XY plane.
inline Strokes strokes_in(short viewport_id) {
    Strokes out;
    for (const auto& v : host::temporary_vectors(viewport_id)) {
        out.push_back({v.from.x, v.from.y, v.to.x, v.to.y, v.colour});
    }
    return out;
}

// Only the strokes of one colour.
inline Strokes strokes_of_colour(const Strokes& all, int colour) {
    Strokes out;
    for (const auto& s : all) {
        if (s.colour == colour) out.push_back(s);
    }
    return out;
}

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        open_drawing(entities_drawing({}));
        show_viewports({2});
        reset_overlay_state();
        // The view along -Z: across the screen is +X, up it is +Y.
        kv::set_view_directions({0.0, 0.0, 1.0});
    }
    void TearDown() override {
        reset_overlay_state();
        host::reset_screen();
        host::use_session_drawing(nullptr);
        host::sysvars_reset();
    }

    // The drawing of a DXF text as the session's, on a cleared screen.
    static void open_drawing(const std::string& dxf) {
        auto loaded = host::Database::load(dxf);
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::install_session();
        host::use_session_drawing(std::move(loaded.db));
        host::reset_screen();
    }
    static void reset_overlay_state() {
        kv::reset_temp_graphics();
        kv::reset_text_state();
        kv::uninstall_foundation_services();
        kv::reset_colour_state();
        kv::reset_settings_state();
        kv::reset_ads_tools();
    }
    // Tiled viewports side by side, the first current.
    static void show_viewports(const std::vector<short>& ids) {
        std::vector<host::ViewportConfig> viewports;
        const double width = 1.0 / static_cast<double>(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            host::ViewportConfig vp;
            vp.id = ids[i];
            vp.lower_left[0] = width * static_cast<double>(i);
            vp.upper_right[0] = width * static_cast<double>(i + 1);
            vp.centre = {5, 5, 0};
            vp.height = 10;
            viewports.push_back(vp);
        }
        host::set_tiled_viewports(viewports, 100.0 * static_cast<double>(ids.size()), 100);
    }
    static int cvport() { return host::sysvar_short("CVPORT"); }
    // Text height h = text_size; VIEWSIZE decides the number of background lines.
    static void set_text_height(double h) {
        kv::settings_state().text_size = h;
        kv::set_marker_scale(1.0);
    }
    static void set_viewsize(double size) { host::sysvar_put("VIEWSIZE", host::VarValue::of_real(size)); }
};

}  // namespace kvtest
