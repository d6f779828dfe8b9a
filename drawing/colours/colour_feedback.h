// Colour feedback: while a model command runs, every entity it read shows
// its state by standing on a colour layer ("VUREZO_DOZAZ_" and the colour
// number): geometry, centre lines and the part origin, and change-marked or
// driven entities each in their colour. The command's end undoes the moves;
// the final write-back gives no state colour.
#pragma once

#include <cstdint>
#include <string>

#include "host/include/ads_types.h"
#include "model/entity_table.h"

namespace kv {

// The state colour of the record, -1 for none (during the final write-back,
// for an invalid index or an entity on a locked layer).
std::int32_t entity_color(std::int32_t index);

// Moves the set's entities onto the colour layer with colour and linetype
// BYLAYER, by one CHANGE command; nothing for an empty set or a colour
// outside 1..255.
void change_entities_color(const ads_name set, std::int32_t colour);

// The three state sets of a recolouring walk: neutral (A), geometry (B) and
// centre line (C). An entity joins a set only when its record's colour
// differs from the set's; each set that received one is recoloured and
// freed, in the order A, B, C.
class StateColourSets {
public:
    enum Set { NEUTRAL = 0, GEOMETRY = 1, CENTRE_LINE = 2 };
    StateColourSets();
    void add(Set set, const std::int32_t entity[2], std::int32_t record_colour);
    void flush();
    ~StateColourSets();
    StateColourSets(const StateColourSets&) = delete;
    StateColourSets& operator=(const StateColourSets&) = delete;

private:
    ads_name sets_[3];
    std::int32_t counts_[3];
    std::int32_t colours_[3];
};

// Puts the record's entity (a centre mark's or neutral record's lines) into
// the set of the state colour of the kind given (the record's own kind, or
// DELETE for a change-marked record); kinds whose colour is no state set add
// nothing.
void add_state_colour(StateColourSets& sets, std::int32_t index, EntityKind kind);

// An INSERT record moved onto the colour layer with the contents of its
// anonymous block; mode 1 after a load, 2 after a change, 3 a refresh.
void set_entity_color_or_layer(int mode, std::int32_t index, std::int32_t colour);
void recolor_block_contents(std::int32_t index, const char* layer);

// On releases 12 and 13 replaces the layer text of a list about to be
// modified (its group 8 value, a heap string) by the record's colour layer;
// 1 when replaced.
int set_color_layer_in_list(int tag, std::int32_t index, char** layer_text);
// On release 14, after an entity update: the entity onto its record's
// colour layer; the result of the move, 0 when the record has no colour.
int set_entity_color_layer(std::int32_t index, const ads_name entity);
// The colour layer the record's colour puts its entity on, made when it is
// missing; false when the colour has no layer.
bool entity_colour_layer(std::int32_t index, std::string& name);

}  // namespace kv
