// Each count tile sits beside the button that lists its table; a button
// whose table is empty is disabled.
#include "commands/dialogs/statistics_dialog.h"

#include <cstdio>
#include <string>

#include "ads.h"
#include "commands/dialogs/dialog_keys.h"
#include "foundation/dialogs/dialog_helpers.h"
#include "model/curves_store.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/object_types.h"
#include "model/objects/cylinder_objects.h"
#include "model/objects/plane_chains.h"
#include "model/value_tables.h"

namespace kv {
namespace {

// Held between the dialog's callbacks: button_action receives only a packet, so the session it
// closes and the result it sets reach database_dialog through this shared state.
struct StatisticsDialogState {
    DialogSession session;
    std::int32_t result = 0;
    ModelStatistics counts;
};

StatisticsDialogState& dialog_state() {
    static StatisticsDialogState state;
    return state;
}

using Listing = void (*)();

// Gives walk_planes the plain no-argument, no-result shape that Listing requires, so planes can
// sit in the table like the other types.
void walk_planes_listing() { walk_planes(); }

// A type button: its count, its count tile, and the listing it runs.
struct TypeRow {
    ModelType type;
    // A pointer to member, applied as counts.*row.count, so that counting, showing and disabling
    // all work from the same row.
    std::int32_t ModelStatistics::*count;
    const char* tile;
    const char* button;
    Listing listing;
};
// The row order is also the order in which "All" prints the type tables. Each type appears once,
// so an object raises at most one of these counts.
const TypeRow kTypeRows[] = {
    {ModelType::DIMENSION, &ModelStatistics::value_items, "N_dimension", "Dimension", list_dimension_values},
    {ModelType::POINT, &ModelStatistics::points, "N_point", "Point", list_points},
    {ModelType::LINE, &ModelStatistics::lines, "N_line", "Line", list_lines},
    {ModelType::ARC, &ModelStatistics::arcs, "N_arc", "Arc", list_arcs},
    {ModelType::PLANE, &ModelStatistics::planes, "N_plane", "Plane", walk_planes_listing},
    {ModelType::CYLINDER, &ModelStatistics::cylinders, "N_cylinder", "Cylinder", list_cylinders},
    {ModelType::SPLINE, &ModelStatistics::splines, "N_spline", "Spline", list_splines},
    {ModelType::CURVES, &ModelStatistics::curves, "N_curves", "Curves", list_curves},
};

// Layers and linetypes are left out here; only list_drawing_objects prints them.
void list_everything() {
    list_entities();
    show_part_origins();
    list_objects();
    for (const TypeRow& row : kTypeRows) row.listing();
}

void list_drawing_objects() {
    list_entities();
    list_layers();
    list_linetypes();
}

void list_model_objects() {
    show_part_origins();
    list_objects();
}

void show_count(ads_hdlg dialog, const char* tile, std::int32_t count) {
    // Five is a minimum width: 42 becomes three spaces and "42", while longer numbers widen the
    // text. The longest 32-bit value takes 11 characters and the terminator, so 16 is enough.
    char text[16];
    std::snprintf(text, sizeof text, "%5d", count);
    ads_set_tile(dialog, tile, text);
}

// Shared by all the buttons and told apart by key. Only accept and cancel close the dialog; a
// listing button leaves it open, so several tables can be listed in one run.
void button_action(ads_callback_packet* packet) {
    StatisticsDialogState& state = dialog_state();
    const std::string key = calling_key(packet);
    if (key == "accept") {
        close_dialog(1, state.session);
        state.result = 1;
    } else if (key == "cancel") {
        close_dialog(0, state.session);
        state.result = 0;
    } else if (key == "All") {
        list_everything();
    } else if (key == "Autocad") {
        list_drawing_objects();
    } else if (key == "Entity") {
        list_model_objects();
    } else {
        // A key that matches no row falls through without effect.
        for (const TypeRow& row : kTypeRows) {
            if (key == row.button) row.listing();
        }
    }
}

void fill_tiles(ads_hdlg dialog, const ModelStatistics& counts) {
    show_count(dialog, "N_autocad", counts.drawing_objects);
    show_count(dialog, "N_enitity", counts.model_objects);
    show_count(dialog, "N_item", counts.model_objects);
    for (const TypeRow& row : kTypeRows) show_count(dialog, row.tile, counts.*row.count);
}

// Each button gets its action first, then those with nothing to list are disabled (mode 1). "All"
// follows the model object count alone: with 5 drawing objects and no model objects, "Autocad"
// stays enabled while "All" and "Entity" are disabled.
void bind_buttons(ads_hdlg dialog, const ModelStatistics& counts) {
    for (const char* key : {"All", "Autocad", "Entity", "accept", "cancel"})
        ads_action_tile(dialog, key, button_action);
    for (const TypeRow& row : kTypeRows) ads_action_tile(dialog, row.button, button_action);
    if (counts.drawing_objects == 0) ads_mode_tile(dialog, "Autocad", 1);
    if (counts.model_objects == 0) {
        ads_mode_tile(dialog, "All", 1);
        ads_mode_tile(dialog, "Entity", 1);
    }
    for (const TypeRow& row : kTypeRows) {
        if (counts.*row.count == 0) ads_mode_tile(dialog, row.button, 1);
    }
}

}  // namespace

ModelStatistics count_model_objects() {
    ModelStatistics counts;
    counts.drawing_objects = entity_count();
    std::int32_t cursor = 0;
    ObjectRef object;
    while (next_object_of_type(ModelType::ANY_TYPE, &cursor, &object) == 1) {
        ++counts.model_objects;
        const ModelType type = object_type(object);
        for (const TypeRow& row : kTypeRows) {
            if (type == row.type) ++(counts.*row.count);
        }
    }
    return counts;
}

std::int32_t database_dialog() {
    StatisticsDialogState& state = dialog_state();
    // The state outlives each run, so the previous answer must be cleared before the early return
    // below can be reached.
    state.result = 0;
    if (open_dialog("kvdbase", state.session) != 1) return 0;
    ads_hdlg dialog = state.session.handle;
    // Counted afresh at each opening, and before run_dialog, because the tiles and the disabled
    // buttons are not updated while the dialog runs.
    state.counts = count_model_objects();
    fill_tiles(dialog, state.counts);
    bind_buttons(dialog, state.counts);
    run_dialog(state.session);
    return state.result;
}

void reset_statistics_dialog() { dialog_state() = StatisticsDialogState{}; }

}  // namespace kv
