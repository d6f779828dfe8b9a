// Colour feedback: the state colour table, the CHANGE command over a set or
// an insert, the state sets a recolouring walk fills, and the colour layer
// put into a list or onto an updated entity.
#include "drawing/colours/colour_feedback.h"

#include <cstdlib>
#include <cstring>

#include "drawing/marking/change_marking.h"
#include "foundation/colours/colours.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/host_layer/database_access.h"
#include "foundation/host_layer/entity_helpers.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/host_layer/layers.h"
#include "foundation/runtime/host_release.h"
#include "host/include/ads_command.h"
#include "host/include/ads_entities.h"
#include "host/include/ads_select.h"
#include "model/entity_kind_traits.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/object_types.h"

namespace kv {
namespace {

// Shows the state of drawing entities by moving them onto layers named for a colour. A record's
// kind, object and linetype class decide its colour, and the layer for that colour is made when
// needed. Entities then get there in one of three ways: by a CHANGE command over a set or a single
// insert, by a direct layer move, or by replacing the layer text in a list the caller is about to
// modify. A recolouring walk adds records to a StateColourSets object and must flush it to have
// them moved, since its destructor only frees the sets.
constexpr std::int32_t kIndexSite = 7700;
constexpr std::int32_t kInsertIndexSite = 7701;
constexpr std::int32_t kBlockIndexSite = 5401;
constexpr std::int32_t kInsertReadSite = 34;
constexpr std::int32_t kBlockSearchSite = 35;
constexpr std::int32_t kBlockEntitySite = 36;
constexpr std::int32_t kNoColour = -1;

// A name counts as present only when both words are positive; the zero pairs that sets and entity
// names start from here fail the test.
bool name_set(const std::int32_t name[2]) { return name[0] > 0 && name[1] > 0; }

// The no-colour value -1 fails this range test too, so callers need no separate check for it.
bool layer_colour(std::int32_t colour) { return colour >= 1 && colour <= 255; }

// The colour of a line by its linetype class: geometry, centre line, none.
std::int32_t line_colour(std::int32_t index) {
    switch (entity_linetype_class(index)) {
        case 1: return geometry_colour();
        case 2: return part_origin_colour();
        default: return kNoColour;
    }
}

bool has_object(const EntityRecord& r) { return r.object.serial != 0; }

void add_vertices(StateColourSets& sets, StateColourSets::Set set, const EntityRecord& r) {
    for (std::int32_t v = 0; v < r.vertices.vertex_count; ++v)
        sets.add(set, r.vertices.vertex_names[v].words, r.colour);
}

// The arguments answer the command's prompts in order: the first empty string closes the
// selection, the last one ends the property prompts. Colour and linetype go to BYLAYER so that the
// entity takes the look of its new layer.
int send_change(int name_type, const std::int32_t* name, const char* layer) {
    return ads_command(RTSTR, "_.CHANGE", name_type, name, RTSTR, "", RTSTR, "_PROPERTIES", RTSTR, "_COLOR", RTSTR,
                       "_BYLAYER", RTSTR, "_LTYPE", RTSTR, "_BYLAYER", RTSTR, "_LAYER", RTSTR, layer, RTSTR, "",
                       RTNONE);
}

bool block_content_kind(const char* type) {
    static const char* const kinds[] = {"ARC", "CIRCLE", "LINE", "POLYLINE", "TEXT", "LWPOLYLINE"};
    for (const char* k : kinds)
        if (std::strcmp(type, k) == 0) return true;
    return false;
}

// The result points into the list given and dies with it, so whatever is needed from it must be
// used or copied before the list is released.
const resbuf* find_group(const resbuf* list, short code) {
    for (; list != nullptr; list = list->rbnext)
        if (list->restype == code) return list;
    return nullptr;
}

}  // namespace

std::int32_t entity_color(std::int32_t index) {
    // The tests run from strongest to weakest: write-back and bad index first, then the object's
    // lock bit, then the change mark, which overrides the colour of the kind. A change-marked
    // centre line is therefore neutral and not in the centre-line colour.
    if (host_layer_command_services().final_write_back_active() == 1 || entity_index_ok(kIndexSite, index) == 0)
        return kNoColour;
    const EntityRecord& r = *entity_record(index);
    if (get_object_bit0(r.object) == 1) return kNoColour;
    if (object_was_change_marked(r.object) == 1) return neutral_colour();
    switch (entity_kind_traits(entity_kind(index)).state_colour) {
        case StateColourRule::BY_DEFINITION:
            return is_object_defined(r.object) == 1 ? neutral_colour() : geometry_colour();
        case StateColourRule::GEOMETRY: return geometry_colour();
        case StateColourRule::BY_LINETYPE: return line_colour(index);
        case StateColourRule::NONE: return kNoColour;
        case StateColourRule::PART_ORIGIN: return part_origin_colour();
        // A centre mark that found no cylinder at the load has no object and shows as neutral.
        case StateColourRule::CENTRE_MARK: return has_object(r) ? part_origin_colour() : neutral_colour();
        case StateColourRule::NEUTRAL: break;
    }
    return neutral_colour();
}

void change_entities_color(const ads_name set, std::int32_t colour) {
    if (!name_set(set) || !layer_colour(colour)) return;
    char layer[kNameBufferSize];
    if (make_layer(colour, layer) == 0) return;
    send_change(RTPICKS, set, layer);
}

// The colours are read once and stay fixed for the life of the object. Their order must match the
// enumerators of Set, which index all three arrays.
StateColourSets::StateColourSets()
    : sets_{{0, 0}, {0, 0}, {0, 0}},
      counts_{0, 0, 0},
      colours_{neutral_colour(), geometry_colour(), part_origin_colour()} {}

void StateColourSets::add(Set set, const std::int32_t entity[2], std::int32_t record_colour) {
    // An entity already recorded in the target colour is left out, which keeps the CHANGE command
    // down to those that really move.
    if (record_colour == colours_[set]) return;
    ADS_tools_ssadd(entity, sets_[set], &counts_[set]);
}

void StateColourSets::flush() {
    for (int s = 0; s < 3; ++s) {
        // A count of zero means there is no set to recolour or free.
        if (counts_[s] == 0) continue;
        change_entities_color(sets_[s], colours_[s]);
        ads_ssfree(sets_[s]);
        // Resetting the count keeps the destructor from freeing the same set a second time.
        counts_[s] = 0;
    }
}

StateColourSets::~StateColourSets() {
    for (int s = 0; s < 3; ++s)
        if (counts_[s] != 0) ads_ssfree(sets_[s]);
}

// Takes the kind from the caller and, unlike entity_color, looks at neither the write-back state,
// the lock bit nor the change mark. A caller that cares about these has to test them before the
// call.
void add_state_colour(StateColourSets& sets, std::int32_t index, EntityKind kind) {
    if (entity_index_ok(kIndexSite, index) == 0) return;
    const EntityRecord& r = *entity_record(index);
    const auto* name = r.entity_name.words;
    switch (entity_kind_traits(kind).state_colour) {
        case StateColourRule::BY_DEFINITION:
            sets.add(is_object_defined(r.object) == 1 ? StateColourSets::NEUTRAL : StateColourSets::GEOMETRY, name,
                     r.colour);
            break;
        case StateColourRule::GEOMETRY: sets.add(StateColourSets::GEOMETRY, name, r.colour); break;
        case StateColourRule::BY_LINETYPE: {
            // Classes other than 1 and 2 join no set, just as line_colour gives them no colour.
            const std::int32_t linetype_class = entity_linetype_class(index);
            if (linetype_class == 1) sets.add(StateColourSets::GEOMETRY, name, r.colour);
            if (linetype_class == 2) sets.add(StateColourSets::CENTRE_LINE, name, r.colour);
            break;
        }
        case StateColourRule::CENTRE_MARK:
            // The mark's lines are separate entities in the drawing, so their names are added one
            // by one and not the record's own name.
            add_vertices(sets, has_object(r) ? StateColourSets::CENTRE_LINE : StateColourSets::NEUTRAL, r);
            break;
        case StateColourRule::NEUTRAL:
            // A neutral record gathered from several lines is added through them; one without
            // lines stands for a single entity and uses its own name.
            if (r.vertices.vertex_count > 0)
                add_vertices(sets, StateColourSets::NEUTRAL, r);
            else
                sets.add(StateColourSets::NEUTRAL, name, r.colour);
            break;
        case StateColourRule::PART_ORIGIN:
        case StateColourRule::NONE: break;
    }
}

void set_entity_color_or_layer(int /*mode*/, std::int32_t index, std::int32_t colour) {
    if (entity_index_ok(kInsertIndexSite, index) == 0) return;
    const EntityRecord& r = *entity_record(index);
    // On release 12 an insert whose object comes from a block is left alone, contents included.
    if (release_number() == 12 && is_from_block(r.object) == 1) return;
    if (!layer_colour(colour) || !name_set(r.entity_name.words)) return;
    char layer[kNameBufferSize];
    if (make_layer(colour, layer) == 0) return;
    send_change(RTENAME, r.entity_name.words, layer);
    // The command moves only the insert itself; the entities in its block definition have layers
    // of their own and are moved separately.
    recolor_block_contents(index, layer);
}

void recolor_block_contents(std::int32_t index, const char* layer) {
    if (entity_index_ok(kBlockIndexSite, index) == 0 || layer == nullptr) return;
    resbuf* insert = ADS_tools_entget(kInsertReadSite, 1, entity_record(index)->entity_name.words);
    const resbuf* name = find_group(insert, 2);
    // An asterisk in the name marks an anonymous block. A named block may be shared by other
    // inserts, whose look would change along with its contents.
    if (name == nullptr || name->resval.rstring == nullptr || std::strchr(name->resval.rstring, '*') == nullptr) {
        ADS_tools_relrb(kInsertReadSite, &insert);
        return;
    }
    // The block name still points into the insert's list, so the search has to come before that
    // list is released.
    resbuf* block = ADS_tools_tblsearch(kBlockSearchSite, "BLOCK", name->resval.rstring, 0);
    ADS_tools_relrb(kInsertReadSite, &insert);
    // Group -2 of the block's table entry names the first entity of the definition. It is copied
    // out because the entry is released before the walk starts.
    const resbuf* first = find_group(block, -2);
    ads_name entity = {0, 0};
    if (first != nullptr) {
        entity[0] = first->resval.rlname[0];
        entity[1] = first->resval.rlname[1];
    }
    ADS_tools_relrb(kBlockSearchSite, &block);
    if (!name_set(entity)) return;
    do {
        resbuf* list = ADS_tools_entget(kBlockEntitySite, 0, entity);
        const resbuf* type = find_group(list, 0);
        // Types outside the list, such as nested inserts, keep their layer, but the walk goes on
        // past them.
        if (type != nullptr && type->resval.rstring != nullptr && block_content_kind(type->resval.rstring))
            set_entity_layer(entity, layer);
        ADS_tools_relrb(kBlockEntitySite, &list);
    } while (ADS_tools_entnext(entity) == RTNORM);
}

// The text is replaced through the pointer, so the list owns the new string afterwards and the old
// one is gone. A result of 0 leaves the text untouched.
int set_color_layer_in_list(int /*tag*/, std::int32_t index, char** layer_text) {
    if (release_number() == 14 || layer_text == nullptr) return 0;
    const std::int32_t colour = entity_color(index);
    if (!layer_colour(colour)) return 0;
    char layer[kNameBufferSize];
    if (make_layer(colour, layer) == 0) return 0;
    // The right layer is already there: this counts as success without a new allocation.
    if (*layer_text != nullptr && std::strcmp(*layer_text, layer) == 0) return 1;
    // The copy is made before the old string is freed, so that a failed allocation leaves the list
    // with valid text.
    char* text = strdup(layer);
    if (text == nullptr) return 0;
    std::free(*layer_text);
    *layer_text = text;
    return 1;
}

bool entity_colour_layer(std::int32_t index, std::string& name) {
    const std::int32_t colour = entity_color(index);
    if (!layer_colour(colour)) return false;
    char layer[kNameBufferSize];
    if (make_layer(colour, layer) == 0) return false;
    name = layer;
    return true;
}

// Works on the entity directly, without a list, and does not test the release; choosing between
// this and set_color_layer_in_list is up to the caller.
int set_entity_color_layer(std::int32_t index, const ads_name entity) {
    const std::int32_t colour = entity_color(index);
    if (!layer_colour(colour)) return 0;
    char layer[kNameBufferSize];
    if (make_layer(colour, layer) == 0) return 0;
    return set_entity_layer(entity, layer);
}

}  // namespace kv
