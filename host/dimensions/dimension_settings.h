// The current dimension variables (system variables) and the dimensions of
// the drawing: a style's values made current, a dimension's own style and
// overrides made current, and the current variables given to a dimension as
// DIM UPDATE does.
//
// A program writes a dimension back the way a user updates one: it makes the
// dimension's variables current (a style restore, then setvar or DIM's
// variable commands for those that differ) and then modifies the entity and
// asks for it to be redrawn (entmod, entupd). So dimension variables set
// since the last update are pending, and the next entmod or entupd of a
// DIMENSION takes them as DIM UPDATE would.
#pragma once

#include "host/db/database.h"
#include "host/dimensions/dimension_variables.h"
#include "host/sysvars/sysvar_table.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// A value read from a style record or an override list, typed like the
// variable (a text style given by handle becomes its name); nullopt when the
// text does not read as the variable's type.
std::optional<VarValue> dimension_variable_value(const Database& db, const DimensionVariableCode& v,
                                                 const std::string& text);

// The slot a dimension variable is read and set through (sysvar_table.h).
SysvarSlot& dimension_variable_slot(const DimensionVariableCode& v);

// The variables a DIMSTYLE record stands for (the new-drawing default for a
// group it lacks).
std::vector<std::pair<const DimensionVariableCode*, VarValue>> dimension_style_values(const Database& db,
                                                                                      ObjectId style);

// Makes a style current: its variables and DIMSTYLE. False when the drawing
// has no style of that name.
bool restore_dimension_style(const Database& db, std::string_view name);
// Makes a dimension's own style and overrides current.
bool restore_style_of_dimension(const Database& db, ObjectId dim);

// Records the current variables in a dimension as DIM UPDATE does: group 3
// names the current style and the variables that differ from it become the
// "DSTYLE" override list of the dimension's "ACAD" extended data (other
// extended data kept). Does not redraw the block.
bool record_current_dimension_variables(Database& db, ObjectId dim);

// Whether dimension variables (DIMSTYLE included) were set since the last
// dimension took them.
bool dimension_variables_pending();
// The variables set so far count as taken.
void dimension_variables_taken();

// What entmod and entupd do to a DIMENSION with pending variables: records
// them (as above), redraws the block and counts them as taken.
bool take_pending_dimension_variables(Database& db, ObjectId dim);

}  // namespace host
