// The constraint option dialogs: three option pages ("kvcon1", "kvconC",
// "kvconD"), a second-level page ("kvcon2") and the feature viewer
// ("kvconF"). They switch the constraint and feature steps of the load on or
// off, show what each step made in the last load and how long it took, and
// open one another as nested dialogs.
#pragma once

#include <cstdint>

namespace kv {

// Runs variant 1 to 5 (1 "kvcon1", 2 "kvconC", 3 "kvconD", 4 the feature
// viewer "kvconF", 5 "kvcon2"). 1 when this very dialog was accepted, else
// 0; any other variant opens nothing and gives 0. A toggled switch changes
// at once; an accepted page other than the feature viewer writes kvset.dat.
std::int32_t constraint_dialog(std::int32_t variant);

// The variant of the dialog in front (0 when none is open).
std::int32_t current_constraint_variant();

// The text of the whole-load time tile: three decimals below 10 seconds,
// two below 100, one from 100 on.
void format_load_seconds(double seconds, char* out, int size);

// Back to the state at module load.
void reset_constraint_dialog();

}  // namespace kv
