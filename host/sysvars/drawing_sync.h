// Keeps the session state that belongs to one drawing in step with the
// current drawing: when another drawing becomes current, the system
// variables are seeded again from its header, and the undo journal and
// selection sets of the old drawing are forgotten.
#pragma once

namespace host {

class Database;

// Cheap when the current drawing is the one seen last; the API entry points
// of this folder, the command runner and ssget call it.
void sync_session_with_drawing();

// Header variables of the drawing into the table (and DWGNAME, DWGPREFIX,
// DWGTITLED from its path).
void sysvars_from_drawing(const Database& db);
// Called at the end of sysvars_from_drawing with the drawing whose
// variables were just seeded (the screen puts the drawing's own views in
// VIEWCTR, VIEWSIZE and its viewports).
void set_drawing_seeded_hook(void (*hook)(const Database& db));
// The table's header variables back into the drawing's header before a
// save; only variables the header already has are written.
void sysvars_to_drawing(Database& db);

}  // namespace host
