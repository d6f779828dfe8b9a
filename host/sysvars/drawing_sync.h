// The system variables and a drawing's header: seeded from it when it
// becomes current, written back into it before a save.
#pragma once

namespace host {

class Database;

// Header variables of the drawing into the table (and DWGNAME, DWGPREFIX,
// DWGTITLED from its path).
void sysvars_from_drawing(const Database& db);
// The table's header variables back into the drawing's header before a
// save; only variables the header already has are written.
void sysvars_to_drawing(Database& db);

}  // namespace host
