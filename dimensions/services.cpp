// The dimension layer's answers put into the service slots of the layers
// below. The dimension variables and equal-value links of the model's
// dimension services are installed here as those units are built.
#include "dimensions/services.h"

#include "dimensions/helpers/dimension_helpers.h"
#include "dimensions/origin_lines/origin_lines.h"
#include "dimensions/points/definition_points.h"
#include "dimensions/records/current_dimension.h"
#include "dimensions/records/dimension_lookups.h"
#include "dimensions/records/dimension_write_back.h"
#include "dimensions/records/equal_links.h"
#include "dimensions/styles/dimension_style_overrides.h"
#include "dimensions/styles/dimension_variables.h"
#include "dimensions/tolerances/tolerance_frames.h"
#include "dimensions/units/dimension_units.h"
#include "drawing/blocks/block_relations.h"
#include "drawing/colours/colour_feedback.h"
#include "drawing/ends/centre_line_ends.h"
#include "drawing/leaders/leaders.h"
#include "drawing/marking/change_marking.h"
#include "drawing/text/text_frames.h"
#include "model/services/dimension_services.h"

namespace kv {

namespace {

// The centre (code 7) of a radius or diameter dimension.
bool radial_dimension_centre(std::int32_t index, Vec3* out) {
    const EntityRecord* r = entity_record(index);
    if (r == nullptr || entity_kind(index) != EntityKind::DIMENSION || r->point_block == nullptr) return false;
    *out = get_dimension_point(index, 7);
    return true;
}

}  // namespace

void install_dimensions_services() {
    install_unit_services();
    install_dimension_variable_services();
    dimension_services().set_current_dimension = set_current_dimension;
    dimension_services().follow_equal_links = follow_equal_links;
    install_origin_line_services();
    // A recoloured dimension keeps its own style and arrow size.
    ColourFeedbackServices& colours = colour_feedback_services();
    colours.restore_dimension_style = restore_dimension_style;
    colours.dimension_arrow_size = dimension_dimasz;
    // A text frame's margin follows the record's own text size and gap.
    TextFrameServices& frames = text_frame_services();
    frames.dimtxt_scaled = dimension_dimtxt_scaled;
    frames.dimgap_scaled = dimension_dimgap_scaled;
    // The change display draws a dimension as it was read.
    change_overlay_services().draw_dimension_text_boxes = draw_dimension_text_boxes;
    // Centre lines end at the centres of radial dimensions and keep clear
    // of the surfaces linear dimensions measure.
    CentreLineServices& centre_lines = centre_line_services();
    centre_lines.dimension_centre = radial_dimension_centre;
    centre_lines.dimension_uses_surface = dimension_uses_surface;
    // Leaders and notes keep their own variables and follow their dimension.
    AnnotationServices& notes = annotation_services();
    notes.make_dimension_variables = [](std::int32_t index) { return dimvars_action(1, index); };
    notes.read_style_overrides = [](const resbuf* list, std::int32_t index) { read_dimstyle_overrides(list, index); };
    notes.load_style = [](std::int32_t index, const char* name) {
        set_dimvar_string(301, index, 2, name);
        load_dimension_style(index, name);
    };
    notes.dimension_at_point = find_dimension_at_point;
    notes.dimension_for_text = find_dimension_for_text;
    notes.index_dimension_texts = index_dimension_texts;
    notes.index_dimension_points = index_dimension_points;
    notes.anchor_shift = dimension_anchor_point;
    // Dimensions are related to inserted blocks by their definition points.
    block_relation_services().dimension_point = get_dimension_point;
    // Anchors of blocks are tied to planes through them.
    block_relation_services().find_or_create_plane = find_or_create_plane;
}

void uninstall_dimensions_services() {
    change_overlay_services().draw_dimension_text_boxes = ChangeOverlayServices{}.draw_dimension_text_boxes;
    centre_line_services() = CentreLineServices{};
    block_relation_services().dimension_point = BlockRelationServices{}.dimension_point;
    block_relation_services().find_or_create_plane = BlockRelationServices{}.find_or_create_plane;
}

}  // namespace kv
