// The UNDO command: control modes, marks, groups and stepping back.
#include "host/commands/builtin_commands.h"

#include "ads_types.h"
#include "host/undo/undo_journal.h"

namespace host {

namespace {

// The refusals of the UNDO operations: a control mode that leaves out the
// option, or nothing to act on.
int refused(const UndoJournal& j, std::string_view otherwise) {
    // Outside Control All the message blames the control mode, whatever the caller passed. The
    // return value is fixed at RTERROR so that callers can return this call directly.
    say(j.control() == UndoControl::All ? otherwise : "That UNDO option needs UNDO Control All.");
    return RTERROR;
}

int undo_count(UndoJournal& j, int n) {
    // The journal decides whether the count can be undone; the tests after it only choose a
    // message for the failure.
    if (j.undo_steps(n)) return RTNORM;
    if (j.control() == UndoControl::None) return refused(j, "UNDO is turned off.");
    say(n < 1 ? "Requires a positive number of operations." : "Nothing to undo.");
    return RTERROR;
}

}  // namespace

int cmd_undo(CommandInput& in) {
    UndoJournal& j = undo_journal();
    // The loop repeats only after an unknown answer. Any recognised option ends the command,
    // whether it worked or not.
    for (;;) {
        auto t = in.next("Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] <1>: ");
        if (!t) return RTCAN;
        if (t->is_enter()) return undo_count(j, 1);
        if (auto n = token_int(*t)) return undo_count(j, static_cast<int>(*n));
        // Shared by the Control prompt and the direct ALL, ONE and NONE answers. RTERROR here
        // means only that the word is unknown, which the Control prompt turns into another try.
        auto control = [&](const Token& k) -> int {
            if (token_is(k, "ALL") || token_is(k, "A")) {
                j.set_control(UndoControl::All);
                return RTNORM;
            }
            if (token_is(k, "ONE") || token_is(k, "O")) {
                j.set_control(UndoControl::One);
                return RTNORM;
            }
            if (token_is(k, "NONE") || token_is(k, "N")) {
                j.set_control(UndoControl::None);
                return RTNORM;
            }
            return RTERROR;
        };
        if (token_is(*t, "CONTROL") || token_is(*t, "C")) {
            for (;;) {
                auto k = in.next("Enter an UNDO control option [All/None/One] <All>: ");
                if (!k) return RTCAN;
                if (k->is_enter()) {
                    j.set_control(UndoControl::All);
                    return RTNORM;
                }
                if (control(*k) == RTNORM) return RTNORM;
                if (!ask_again(in, "Invalid option keyword.")) return RTERROR;
            }
        }
        // Only the full words work at this level, because the letter A means Auto here, while at
        // the Control prompt it means All.
        if (token_is(*t, "ALL") || token_is(*t, "ONE") || token_is(*t, "NONE")) return control(*t);
        if (token_is(*t, "AUTO") || token_is(*t, "A")) {
            for (;;) {
                auto k = in.next("Enter UNDO Auto mode [ON/OFF] <On>: ");
                if (!k) return RTCAN;
                // Enter takes the On default shown in the prompt.
                if (k->is_enter() || token_is(*k, "ON")) {
                    j.set_auto(true);
                    return RTNORM;
                }
                if (token_is(*k, "OFF")) {
                    j.set_auto(false);
                    return RTNORM;
                }
                if (!ask_again(in, "Invalid option keyword.")) return RTERROR;
            }
        }
        if (token_is(*t, "MARK") || token_is(*t, "M")) {
            // mark, back and group_begin report failure as false, and refused then picks between
            // the control mode and the reason given here.
            return j.mark() ? RTNORM : refused(j, "A mark cannot be set inside an UNDO group.");
        }
        if (token_is(*t, "BACK") || token_is(*t, "B")) return j.back() ? RTNORM : refused(j, "No mark to go back to.");
        // B alone already means Back, so the shortest form of Begin is BE.
        if (token_is(*t, "BEGIN") || token_is(*t, "BE") || token_is(*t, "GROUP") || token_is(*t, "G")) {
            return j.group_begin() ? RTNORM : refused(j, "An UNDO group cannot begin here.");
        }
        // A failed End returns RTERROR without a message, unlike the options above.
        if (token_is(*t, "END") || token_is(*t, "E")) return j.group_end() ? RTNORM : RTERROR;
        if (!ask_again(in, "Invalid option keyword.")) return RTERROR;
    }
}

}  // namespace host
