// The UNDO command: control modes, marks, groups and stepping back.
#include "host/commands/builtin_commands.h"

#include "ads_types.h"
#include "host/undo/undo_journal.h"

namespace host {

int cmd_undo(CommandInput& in) {
    UndoJournal& j = undo_journal();
    auto t = in.next("Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] <1>: ");
    if (!t) return RTCAN;
    if (t->is_enter()) return j.undo_steps(1) ? RTNORM : RTERROR;
    if (auto n = token_int(*t)) return j.undo_steps(static_cast<int>(*n)) ? RTNORM : RTERROR;
    auto control = [&](const Token& k) -> int {
        if (token_is(k, "ALL")) { j.set_control(UndoControl::All); return RTNORM; }
        if (token_is(k, "ONE")) { j.set_control(UndoControl::One); return RTNORM; }
        if (token_is(k, "NONE")) { j.set_control(UndoControl::None); return RTNORM; }
        return RTERROR;
    };
    if (token_is(*t, "CONTROL") || token_is(*t, "C")) {
        auto k = in.next("Enter an UNDO control option [All/None/One] <All>: ");
        if (!k) return RTCAN;
        if (k->is_enter()) { j.set_control(UndoControl::All); return RTNORM; }
        return control(*k);
    }
    if (token_is(*t, "ALL") || token_is(*t, "ONE") || token_is(*t, "NONE")) return control(*t);
    if (token_is(*t, "AUTO") || token_is(*t, "A")) {
        auto k = in.next("Enter UNDO Auto mode [ON/OFF] <On>: ");
        if (!k) return RTCAN;
        if (k->is_enter() || token_is(*k, "ON")) { j.set_auto(true); return RTNORM; }
        if (token_is(*k, "OFF")) { j.set_auto(false); return RTNORM; }
        return RTERROR;
    }
    if (token_is(*t, "MARK") || token_is(*t, "M")) return j.mark() ? RTNORM : RTERROR;
    if (token_is(*t, "BACK") || token_is(*t, "B")) return j.back() ? RTNORM : RTERROR;
    if (token_is(*t, "BEGIN") || token_is(*t, "BE") || token_is(*t, "GROUP") || token_is(*t, "G")) {
        return j.group_begin() ? RTNORM : RTERROR;
    }
    if (token_is(*t, "END") || token_is(*t, "E")) return j.group_end() ? RTNORM : RTERROR;
    return RTERROR;
}

}  // namespace host
