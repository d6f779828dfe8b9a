// The editing bracket. The revert goes back to the undo mark exactly once
// and then steps back single commands only while the sentinel layer that
// this bracket created still exists; it never sends "_BACK" a second time,
// since a second "_BACK" would reach a mark of the user's, and it never
// undoes anything after the final undo group opened.
#include "foundation/editing/editing_bracket.h"

#include <cmath>

#include "foundation/core/run_flags.h"
#include "foundation/graphics/temporary_graphics.h"
#include "foundation/host_access/coordinates.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/host_layer/layers.h"
#include "foundation/host_layer/pending_selection.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "host/include/ads_command.h"
#include "host/include/ads_screen.h"

namespace kv {
namespace {

// Between the sentinel's creation and the mark lie only the bracket's own
// few steps; the bound keeps a host that never lets the layer go from
// holding the revert forever.
constexpr int kMaxSingleSteps = 64;
constexpr double kViewTolerance = 1e-6;
constexpr int kUndoGroupOpen = 8;
constexpr std::int32_t kLayerSearchSite = 20;
constexpr std::int32_t kViewportSite = 22;

EditBracketState g_state;

int undo(const char* option) { return ads_command(RTSTR, "_.UNDO", RTSTR, option, RTNONE); }
int undo(const char* option, const char* value) {
    return ads_command(RTSTR, "_.UNDO", RTSTR, option, RTSTR, value, RTNONE);
}

// The view centre in world coordinates, and the view size.
void read_view(double centre[3], double* size) {
    const Vec3 world = read_view_state("VIEWCTR");
    centre[0] = world.x;
    centre[1] = world.y;
    centre[2] = world.z;
    *size = ADS_tools_getvar_real("VIEWSIZE");
}

// The single steps back over the sentinel's creation. A break that was
// latched before (an Esc during the load) is discarded first, so that only
// an Esc pressed during the steps themselves stops them.
void step_back_over_sentinel() {
    set_abort_flag(0);
    clear_break_latch();
    for (int step = 0; step < kMaxSingleSteps && sentinel_layer_exists() != 0; ++step) {
        if (check_step_break(kRevertStepCode) != 0) break;
        if (undo("1") != RTNORM) break;
    }
    g_state.steps_pending = sentinel_layer_exists();
}

}  // namespace

const EditBracketState& edit_bracket_state() { return g_state; }
std::int32_t paper_space_flag() { return g_state.paper_space; }

void close_undo_group() {
    if (ADS_tools_getvar_int("UNDOCTL") >= kUndoGroupOpen) undo("_END");
}

void set_undo_control(int, int target) {
    close_undo_group();
    const int current = ADS_tools_getvar_int("UNDOCTL");
    if (target == 5) {
        if (current == 0) {
            undo("_ALL");
            return;
        }
        const bool echo = ADS_tools_getvar_int("CMDECHO") == 1;
        if (echo) ADS_tools_setvar_int("CMDECHO", 0);
        undo("_CONTROL", "_ALL");
        if (echo) ADS_tools_setvar_int("CMDECHO", 1);
    } else if (target == 3 && current != 3) {
        if (current != 0)
            undo("_CONTROL", "_ONE");
        else
            undo("_ONE");
    } else if (target == 0 && current != 0) {
        undo("_CONTROL", "_NONE");
    }
}

void save_undo_control() {
    if (g_state.user_values_saved == 0) g_state.saved_undoctl = ADS_tools_getvar_int("UNDOCTL");
    set_undo_control(3, 5);
}

void cmdecho_save_restore(int mode) {
    if (mode == 1) {
        if (g_state.user_values_saved != 0) return;
        g_state.saved_cmdecho = ADS_tools_getvar_int("CMDECHO");
        if (g_state.saved_cmdecho != 0) ADS_tools_setvar_int("CMDECHO", 0);
    } else if (mode == 0 && g_state.saved_cmdecho != 0) {
        ADS_tools_setvar_int("CMDECHO", g_state.saved_cmdecho);
    }
}

int paper_space_current() {
    resbuf* list = nullptr;
    if (ads_vports(&list) != RTNORM) list = nullptr;
    ADS_tools_objget(kViewportSite, list);
    int paper = 0;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == RTSHORT) {
            paper = rb->resval.rint == 1 ? 1 : 0;
            break;
        }
    ADS_tools_relrb(kViewportSite, &list);
    return paper;
}

int layer_exists(const char* name) {
    resbuf* record = ADS_tools_tblsearch(kLayerSearchSite, "LAYER", name, 0);
    const int found = record != nullptr ? 1 : 0;
    ADS_tools_relrb(kLayerSearchSite, &record);
    return found;
}

int sentinel_layer_exists() { return layer_exists(kSentinelLayer); }

int make_sentinel_layer() {
    if (sentinel_layer_exists() != 0) return 0;
    char name[] = "KORA_CHECK";
    make_layer(1000, name);
    return sentinel_layer_exists();
}

int undo_back_to_mark(int id) {
    if (id == 2) {
        // Back to the mark whenever one was set, also when the sentinel could
        // not be made; only the single steps need the sentinel.
        if (undo("_BACK") == RTNORM && g_state.sentinel_created != 0) step_back_over_sentinel();
    } else if (g_state.steps_pending != 0 && g_state.group_open == 0) {
        step_back_over_sentinel();
    }
    return sentinel_layer_exists();
}

void save_restore_view(int mode) {
    if (mode == 1) {
        if (g_state.view_saved != 0) return;
        read_view(g_state.saved_viewctr, &g_state.saved_viewsize);
        g_state.view_saved = 1;
        return;
    }
    if (mode != 0 || g_state.view_saved == 0) return;
    double centre[3] = {0.0, 0.0, 0.0};
    double size = 0.0;
    if (g_state.paper_space != 1) {
        read_view(centre, &size);
        bool moved = std::fabs(size - g_state.saved_viewsize) > kViewTolerance;
        for (int i = 0; i < 3; ++i) moved = moved || std::fabs(centre[i] - g_state.saved_viewctr[i]) > kViewTolerance;
        if (moved) {
            // ZOOM takes its centre in the current UCS.
            ads_point zoom_centre;
            point_to_ads(trans_point(point_from_ads(g_state.saved_viewctr), kWcs, kUcs), zoom_centre);
            ads_command(RTSTR, "_.ZOOM", RTSTR, "_C", RT3DPOINT, zoom_centre, RTREAL, g_state.saved_viewsize, RTNONE);
        }
    }
    g_state.view_saved = 0;
}

void undo_group_begin() {
    if (g_state.group_open != 0) return;
    // A revert cut short is finished here, before the group: once the group
    // is open, an undo would take back the command's own result.
    undo_back_to_mark(4);
    g_state.steps_pending = 0;
    const std::int32_t release = release_number();
    if (release == 12)
        undo("_GROUP");
    else if (release >= 13)
        undo("_BEGIN");
    save_restore_view(0);
    g_state.group_open = 1;
}

void undo_group_end() {
    if (g_state.group_open == 0) return;
    save_restore_ucs_frame(0);
    set_undo_control(2, g_state.saved_undoctl);
    cmdecho_save_restore(0);
    g_state.group_open = 0;
    g_state.user_values_saved = 0;
}

void edit_bracket(int mode) {
    auto& up = host_layer_dimension_services();
    switch (mode) {
        case 1:
            close_undo_group();
            cmdecho_save_restore(1);
            g_state.paper_space = paper_space_current();
            select_implied();
            save_undo_control();
            g_state.user_values_saved = 1;
            record_viewports();
            g_state.sentinel_created = make_sentinel_layer();
            undo("_MARK");
            save_restore_ucs_frame(1);
            g_state.mark_set = 1;
            break;
        case 2:
            if (g_state.mark_set == 0) break;
            close_undo_group();
            save_restore_view(1);
            undo_back_to_mark(2);
            g_state.mark_set = 0;
            break;
        case 3:
            release_viewports(1);
            save_restore_view(0);
            clear_ucs_frame_flag();
            g_state.view_saved = 0;
            clear_chosen_centerline_type();
            up.sync_dimension_variables(4);
            clear_centerline_types();
            // Pending steps go before the undo control is given back, which
            // may switch undo off.
            undo_back_to_mark(3);
            g_state.steps_pending = 0;
            set_undo_control(1, g_state.saved_undoctl);
            g_state.user_values_saved = 0;
            break;
        case 5: clear_centerline_types(); break;
        default: break;
    }
}

void reset_editing_bracket() { g_state = EditBracketState{}; }

}  // namespace kv
