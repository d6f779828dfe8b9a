// The host session: wires the undo journal, the system-variable hooks and the
// command steps together once at start, and makes another drawing current
// (its variables seeded, the old drawing's selection sets and journal gone).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace host {

class Database;

// Installs the journal as the drawing's observer, the system-variable change
// hook, validators and providers, the command step hooks and the repairs made
// once a drawing is read. Call it at start; calling it again puts the hooks,
// validators and providers back as they were installed and leaves the journal
// as it is.
void install_session();

// Installs only the repairs made once a drawing is read (a dimension read
// without its picture is drawn): for reading a drawing outside a session.
void install_load_repairs();

// Makes `db` the current drawing (an empty one for nullptr): seeds the
// system variables from it and forgets the selection sets and the journal.
void use_session_drawing(std::unique_ptr<Database> db);
// Opens a drawing file as the current one; false with a message on failure
// (the current drawing and the session are then unchanged).
bool open_session_drawing(const std::filesystem::path& path, std::string& error);
// A new, empty drawing.
void new_session_drawing();

}  // namespace host
