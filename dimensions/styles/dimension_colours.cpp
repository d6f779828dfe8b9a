// The recolouring walk after a load and a dimension's state colours.
#include "dimensions/styles/dimension_colours.h"

#include "dimensions/styles/dimension_style_overrides.h"
#include "dimensions/styles/dimension_variables.h"
#include "drawing/colours/colour_feedback.h"
#include "drawing/marking/change_marking.h"
#include "foundation/colours/colours.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/entity_helpers.h"
#include "host/include/ads_command.h"
#include "model/entity_table.h"
#include "model/object_registry.h"

namespace kv {
namespace {

// Gives the records of a loaded model their state colours. One walk restores or prepares each
// record by its kind and collects its colour in a shared set, which is flushed once after the
// walk. Dimensions additionally get their colours through host variables and an update command.
constexpr std::int32_t kIndexSite = 7700;

bool name_set(const std::int32_t name[2]) { return name[0] > 0 && name[1] > 0; }

}  // namespace

void recolor_all_entities() {
    StateColourSets sets;
    const std::int32_t count = entity_count();
    for (std::int32_t i = 1; i <= count; ++i) {
        EntityRecord& r = *entity_record(i);
        if (get_object_bit0(r.object) == 1) continue;
        // A change-marked record counts as DELETE whatever its own kind, so a marked dimension is
        // neither restyled nor updated below.
        const EntityKind kind = object_was_change_marked(r.object) == 1 ? EntityKind::DELETE : entity_kind(i);
        switch (kind) {
            case EntityKind::DIMENSION: restore_dimension_style(i); break;
            case EntityKind::INSERT: set_entity_color_or_layer(1, i, geometry_colour()); break;
            case EntityKind::POLYCURVE: ADS_tools_entdel(1, 0, r.entity_name.words); break;
            default: break;
        }
        add_state_colour(sets, i, kind);
        // Must follow restore_dimension_style: the update applies the variables then in force, so
        // the style has to be in place before the colours go on top.
        if (kind == EntityKind::DIMENSION) set_dimension_colors(0, i, 256);
    }
    sets.flush();
}

// The direction works as two bits: 2 puts the dot first, 1 puts it second, 3 gives both and 0
// neither.
void dimension_arrow_blocks(std::int32_t direction, const char** first, const char** second) {
    *first = (direction == 2 || direction == 3) ? "_DOT" : ".";
    *second = (direction == 1 || direction == 3) ? "_DOT" : ".";
}

void set_dimension_colors(int mode, std::int32_t index, std::int32_t colour) {
    if (colour < 1 || colour > 256 || entity_index_ok(kIndexSite, index) == 0) return;
    const EntityRecord& r = *entity_record(index);
    if (entity_kind(index) != EntityKind::DIMENSION || !name_set(r.entity_name.words) || get_object_bit0(r.object) == 1)
        return;
    ADS_tools_setvar_int("DIMCLRD", colour);
    ADS_tools_setvar_int("DIMCLRE", colour);
    ADS_tools_setvar_int("DIMCLRT", colour);
    // Any other mode stops with the colour variables set and the drawn dimension untouched.
    if (mode != 0) return;
    const double arrow = dimension_dimasz(index);
    const char* first = ".";
    const char* second = ".";
    dimension_arrow_blocks(r.dimension().direction, &first, &second);
    // DIMTSZ 0 is needed because a tick size above zero draws ticks in place of arrowheads, and
    // DIMSAH on makes the host use DIMBLK1 and DIMBLK2 separately. The empty string ends the
    // selection for _UPDATE, and _EXIT leaves the DIM prompt.
    ads_command(RTSTR, "_.DIM", RTSTR, "_DIMASZ", RTREAL, arrow, RTSTR, "_DIMTSZ", RTREAL, 0.0, RTSTR, "_DIMSAH", RTSTR,
                "_ON", RTSTR, "_DIMBLK1", RTSTR, first, RTSTR, "_DIMBLK2", RTSTR, second, RTSTR, "_UPDATE", RTENAME,
                r.entity_name.words, RTSTR, "", RTSTR, "_EXIT", RTNONE);
}

}  // namespace kv
