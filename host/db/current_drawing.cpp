// The open drawing: the host holds exactly one at a time.
#include "host/db/database.h"

#include <vector>

namespace host {

namespace {
std::unique_ptr<Database>& current_slot() {
    static std::unique_ptr<Database> db;
    return db;
}
}  // namespace

// The reference holds until set_current_drawing destroys the drawing it replaces.
Database& current_drawing() {
    auto& slot = current_slot();
    if (!slot) slot = Database::create_empty();
    return *slot;
}

void set_current_drawing(std::unique_ptr<Database> db) {
    if (!db) db = Database::create_empty();
    auto& slot = current_slot();
    if (slot) {
        slot->about_to_change();  // while it is still the current drawing
        // The observer carries over to the new drawing, read here before the assignment below
        // destroys the old one.
        db->set_observer(slot->observer());
    }
    slot = std::move(db);
}

bool open_drawing(const std::filesystem::path& path, std::string& error) {
    auto result = Database::open(path);
    // A failed open returns before the slot is touched, so the current drawing stays.
    if (!result.db) {
        error = result.error;
        return false;
    }
    set_current_drawing(std::move(result.db));
    return true;
}

void new_drawing() { set_current_drawing(Database::create_empty()); }

void keep_to_exit(std::unique_ptr<Database> db) {
    // The vector is never deleted, so static destruction at exit does not destroy the drawings in
    // it.
    static std::vector<std::unique_ptr<Database>>* kept = new std::vector<std::unique_ptr<Database>>;
    kept->push_back(std::move(db));
}

void keep_current_drawing_to_exit() {
    auto& slot = current_slot();
    // The move leaves the slot null; the next current_drawing() then makes an empty drawing.
    if (slot) keep_to_exit(std::move(slot));
}

}  // namespace host
