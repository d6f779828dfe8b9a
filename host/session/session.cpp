// The host session's wiring and its drawing switch.
#include "host/session/session.h"

#include "host/commands/command_line.h"
#include "host/console/console.h"
#include "host/db/database.h"
#include "host/dimensions/dimension_repair.h"
#include "host/screen/screen.h"
#include "host/select/selection_sets.h"
#include "host/sysvars/drawing_sync.h"
#include "host/sysvars/sysvar_table.h"
#include "host/undo/undo_journal.h"

namespace host {

void install_session() {
    static bool installed = false;
    UndoJournal& journal = undo_journal();
    if (!installed) {
        installed = true;
        // The slot hands the observer on to every drawing made current later.
        current_drawing().set_observer(&journal);
        journal.set_control(UndoControl::All);
    }
    set_sysvar_change_hook([&journal](const std::string& n, const VarValue& old) { journal.sysvar_changed(n, old); });
    set_command_step_hooks({[&journal](const std::string& name) { journal.begin_step(name); },
                            [&journal](bool ok) { journal.end_step(ok); }});
    set_sysvar_validator("CLAYER", [](const VarValue& v) { return current_drawing().find_record("LAYER", v.s) != 0; });
    set_sysvar_validator("TEXTSTYLE",
                         [](const VarValue& v) { return current_drawing().find_record("STYLE", v.s) != 0; });
    set_drawing_seeded_hook(open_own_views);
    set_sysvar_provider("DBMOD", [] { return VarValue::of_short(current_drawing().modified() ? 1 : 0); });
    // Bit 4 of CMDACTIVE: a script supplies the input (the host keeps no
    // other bit of it).
    set_sysvar_provider("CMDACTIVE", [] { return VarValue::of_short(console_reads_script() ? 4 : 0); });
    install_load_repairs();
}

void install_load_repairs() { set_post_load_repair(repair_dimension_blocks); }

namespace {

// What belongs to one drawing starts afresh with the drawing made current.
void start_drawing_session() {
    sysvars_from_drawing(current_drawing());
    reset_selections();
    undo_journal().clear();
}

}  // namespace

void use_session_drawing(std::unique_ptr<Database> db) {
    set_current_drawing(std::move(db));
    start_drawing_session();
}

bool open_session_drawing(const std::filesystem::path& path, std::string& error) {
    if (!open_drawing(path, error)) return false;
    start_drawing_session();
    return true;
}

void new_session_drawing() {
    new_drawing();
    start_drawing_session();
}

}  // namespace host
