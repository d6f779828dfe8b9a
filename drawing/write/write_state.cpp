// The writers' answer from the command layer and the definition-point flag.
#include "drawing/write/write_state.h"

#include "foundation/host_layer/host_layer_services.h"

namespace kv {
namespace {

std::int32_t g_keep_dimension_points = 0;
bool g_updating_changed_entities = false;

}  // namespace

// Built on the first call, so it can be used even during static initialisation; callers share the
// one instance and may replace its slot.
WriterServices& writer_services() {
    static WriterServices services;
    return services;
}

std::int32_t keep_dimension_points() { return g_keep_dimension_points; }

KeepDimensionPoints::KeepDimensionPoints() { g_keep_dimension_points = 1; }
// Clears the flag outright instead of restoring an earlier value, so guards must not nest: an
// inner one ending would switch it off for the outer.
KeepDimensionPoints::~KeepDimensionPoints() { g_keep_dimension_points = 0; }

UpdateChangedEntities::UpdateChangedEntities() { g_updating_changed_entities = true; }
UpdateChangedEntities::~UpdateChangedEntities() { g_updating_changed_entities = false; }

// The command layer is asked last, and only for unchanged groups during an update; its answer 1
// overrides a live UpdateChangedEntities.
bool leave_as_it_stands(bool groups_changed) {
    return !groups_changed && g_updating_changed_entities &&
           host_layer_command_services().final_write_back_active() != 1;
}

// Resets the two flags only; a slot replaced in writer_services() stays replaced.
void reset_write_back_state() {
    g_keep_dimension_points = 0;
    g_updating_changed_entities = false;
}

}  // namespace kv
