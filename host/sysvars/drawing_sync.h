// The system variables and a drawing's header: seeded from it when it
// becomes current, written back into it before a save.
#pragma once

namespace host {

class Database;

// Header variables of the drawing into the table (and DWGNAME, DWGPREFIX,
// DWGTITLED from its path).
void sysvars_from_drawing(const Database& db);
// DWGNAME, DWGPREFIX and DWGTITLED from the drawing's path (after SAVEAS).
void sysvars_from_drawing_name(const Database& db);
// Called at the end of sysvars_from_drawing with the drawing whose
// variables were just seeded (the screen puts the drawing's own views in
// VIEWCTR, VIEWSIZE and its viewports).
void set_drawing_seeded_hook(void (*hook)(const Database& db));
// The table's header variables back into the drawing's header before a
// save; only variables the header already has are written.
void sysvars_to_drawing(Database& db);

}  // namespace host
