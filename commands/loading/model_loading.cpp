// The model load and the preparation of its points.
#include "commands/loading/model_loading.h"

#include "commands/flags/command_layer_state.h"
#include "commands/loading/load_pipeline.h"
#include "dimensions/styles/dimension_colours.h"
#include "model/load_services.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/services/drawing_services.h"

namespace kv {
namespace {

std::int32_t g_points_prepared = 1;

}  // namespace

int load_model(std::int32_t mode) { return load_model(mode, load_drawing); }

int load_model(std::int32_t mode, int (*pipeline)(std::int32_t mode)) {
    CommandLayerState& state = command_layer_state();
    // Cleared before the pipeline runs, so model_loaded reads 0 during the load; model_built keeps
    // its old value until the pipeline returns.
    state.model_loaded = 0;
    int result = 0;
    // Only an answer of 1 counts as a built model; any other value clears model_built and skips
    // the recolouring.
    if (run_with_breaks(mode, pipeline) == 1) {
        state.model_loaded = 1;
        state.model_built = 1;
        set_model_values_valid(current_model(), 0);
        result = 1;
    } else {
        state.model_built = 0;
    }
    if (state.model_built == 1) recolor_all_entities();
    return result;
}

std::int32_t set_point_origin_members() {
    const ObjectRef plane = drawing_services().ucs_xy_plane();
    // Without a plane there is nothing to attach, so no point is touched.
    if (plane.serial < 1) return 0;
    std::int32_t count = 0;
    std::int32_t cursor = 0;
    ObjectRef point;
    while (next_object_of_type(ModelType::POINT, &cursor, &point) == 1) {
        // A first member already set is kept, so a second run passes over the points done before.
        // A point with 3 members and an empty first one gets the plane; a point with 1 member is
        // skipped.
        if (member_count(point) <= 1 || get_member(1, point).serial >= 1) continue;
        if (set_member_of(1, point, plane) == 1) ++count;
    }
    return count;
}

std::int32_t prepare_points() {
    g_points_prepared = 1;
    return set_point_origin_members();
}

int points_prepared() { return g_points_prepared; }

void reset_model_loading() { g_points_prepared = 1; }

}  // namespace kv
