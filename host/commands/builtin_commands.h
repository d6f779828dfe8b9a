// The handlers of the commands this folder provides and what they share:
// reading a selection from a command's answers, points and the layer rules.
#pragma once

#include "host/commands/command_line.h"
#include "host/commands/command_selection.h"
#include "host/commands/entity_edit.h"
#include "host/select/selection_sets.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace host {

// Shows a refusal on a line of its own (the console, a script's output and
// the transcript all get it).
void say(std::string_view message);
// Shows a report of what a command did (objects found, objects skipped)
// while command echo is on (command_echo_on()); a program that switched
// CMDECHO off does not have its commands' reports shown to the user.
void echo(std::string_view message);
// After a refused answer: shows the message and tells whether to ask the
// same question again: at the console and in a script, yes; a command sent
// by a program ends refused instead (its caller gets the failure, and the
// answers it sent next are not taken for something they were not meant as).
bool ask_again(CommandInput& in, std::string_view message);
// Asks for a point until one comes, a keyword of `keywords` ("|" between
// them, matched by their full names or the abbreviations given in the same
// order in `abbrevs`) or Enter when `enter_ok`; refusals say "Point or option
// keyword required.". The answer, or nullopt for a cancel or a refusal that
// ends the command (`rc` tells which).
struct PointOrKeyword {
    std::optional<Vec3> point;  // world coordinates
    std::string keyword;        // the full keyword; "" for a point or Enter
};
std::optional<PointOrKeyword> read_point_or_keyword(CommandInput& in, std::string_view prompt,
                                                    std::initializer_list<std::pair<const char*, const char*>> keywords,
                                                    bool enter_ok, int& rc);
// Asks for a point until one comes ("Point required." otherwise); nullopt
// with `rc` set when the command ends.
std::optional<Vec3> require_point(CommandInput& in, std::string_view prompt, int& rc);
// Drops entities on locked layers (commands skip them as a real host does).
EntityList unlocked_only(const Database& db, const EntityList& ids);
// The next answer as a point in world coordinates (the answer is in the
// current UCS); nullopt for anything else. `cancelled` tells a cancel apart.
std::optional<Vec3> read_point(CommandInput& in, std::string_view prompt, bool& cancelled);
// The entity with its sub-entities (VERTEX/ATTRIB ... SEQEND) in order.
std::vector<ObjectId> with_sub_entities(const Database& db, ObjectId id);
// Layer names: letters, digits and "$-_" plus characters outside ASCII,
// at most 255 of them.
bool valid_symbol_name(std::string_view name);
// Layers meant by a name answer: the layer of that exact name when one
// exists, otherwise every layer matching it as a wildcard pattern.
std::vector<ObjectId> layers_named(const Database& db, std::string_view answer);

int cmd_undo(CommandInput& in);
int cmd_select(CommandInput& in);
int cmd_erase(CommandInput& in);
int cmd_copy(CommandInput& in);
int cmd_move(CommandInput& in);
int cmd_change(CommandInput& in);
int cmd_explode(CommandInput& in);
int cmd_layer(CommandInput& in);
int cmd_block(CommandInput& in);
int cmd_insert(CommandInput& in);
int cmd_arc(CommandInput& in);
int cmd_pedit(CommandInput& in);
int cmd_zoom(CommandInput& in);
int cmd_ucs(CommandInput& in);
int cmd_redrawall(CommandInput& in);
int cmd_mslide(CommandInput& in);
int cmd_menu(CommandInput& in);
int cmd_shell(CommandInput& in);
int cmd_dimstyle(CommandInput& in);
int cmd_dim(CommandInput& in);

}  // namespace host
