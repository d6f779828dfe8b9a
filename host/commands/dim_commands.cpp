// DIMSTYLE restore and the DIM command's variables, UPDATE, RESTORE and
// EXIT. Updating a dimension records the current variables that differ
// from its style as the "DSTYLE" override list in its "ACAD" extended data
// and redraws its block.
#include "host/commands/builtin_commands.h"

#include "ads_types.h"
#include "host/dimensions/dimension_settings.h"
#include "host/sysvars/sysvar_table.h"

namespace host {
namespace {

using DimVar = DimensionVariableCode;

// Works in two stages: a style name restores that style, and Enter moves on to picking a dimension
// whose style is restored. A program whose tokens run out gets Enter at both prompts and so ends
// in the refusal of the second.
int restore_answer(CommandInput& in, const Database& db) {
    for (;;) {
        auto name = in.next("Enter a dimension style name or <select dimension>: ");
        if (!name) return RTCAN;
        if (name->kind == TokenKind::String && !name->is_enter()) {
            if (restore_dimension_style(db, name->text)) return RTNORM;
            if (!ask_again(in, "Dimension style " + name->text + " not found.")) return RTERROR;
            continue;
        }
        if (name->kind != TokenKind::String) {
            if (!ask_again(in, "Requires a dimension style name.")) return RTERROR;
            continue;
        }
        // Only Enter gets this far; names and tokens of other kinds have returned or asked again
        // above.
        break;
    }
    for (;;) {
        auto pick = in.next("Select dimension: ");
        if (!pick) return RTCAN;
        // Stays 0, meaning no object, when the pick hits nothing or the answer is neither a name
        // nor a point; the test below then refuses it like any other object that is no dimension.
        ObjectId id = 0;
        if (pick->kind == TokenKind::Name) {
            id = db.from_name(pick->name.data());
        } else if (auto p = token_point(*pick, {0.0, 0.0, 0.0})) {
            // The pick was read against the origin, not LASTPOINT, so "@1,1" means 1,1 here. When
            // several objects lie under it, the first one counts.
            Vec3 w = ucs_to_wcs(*p);
            auto got = select_pick(db, {w[0], w[1]});
            if (!got.empty()) id = got.front();
        }
        if (db.valid(id) && !db.erased(id) && db.type(id) == "DIMENSION") {
            // A style that cannot be restored ends the command even at the console; only a wrong
            // pick is asked again.
            return restore_style_of_dimension(db, id) ? RTNORM : RTERROR;
        }
        if (!ask_again(in, "That is not a dimension.")) return RTERROR;
    }
}

// The new value of one dimension variable, in its own type.
std::optional<VarValue> dim_variable_value(const Token& t, VarType type) {
    switch (type) {
        case VarType::Short: {
            // A switch takes ON and OFF as well as 1 and 0.
            if (t.kind == TokenKind::String && token_is(t, "ON")) return VarValue::of_short(1);
            if (t.kind == TokenKind::String && token_is(t, "OFF")) return VarValue::of_short(0);
            auto n = token_int(t);
            // The range is checked before the cast, which would otherwise turn 40000 into -25536
            // and store it.
            if (!n || *n < -32768 || *n > 32767) return std::nullopt;
            return VarValue::of_short(static_cast<std::int16_t>(*n));
        }
        case VarType::Real: {
            auto r = token_real(t);
            if (!r) return std::nullopt;
            return VarValue::of_real(*r);
        }
        default:
            // Numbers are refused for text variables. An empty answer passes and gives the empty
            // string, just as "." does.
            if (t.kind != TokenKind::String) return std::nullopt;
            return VarValue::of_string(t.text == "." ? std::string{} : t.text);  // "." means none
    }
}

int set_dim_variable(CommandInput& in, const DimVar& v) {
    for (;;) {
        auto t = in.next(std::string("Enter new value for dimension variable <current>: "));
        if (!t) return RTCAN;
        SysvarSlot& slot = dimension_variable_slot(v);
        auto current = sysvar_get(slot);
        // Enter keeps the current value of a numeric variable. For a text variable it falls
        // through and sets the empty string.
        if (t->is_enter() && current->type != VarType::String) return RTNORM;
        auto value = dim_variable_value(*t, current->type);
        // There are two ways to fail: the answer does not fit the variable's type (no value), or
        // the variable refuses the value. The message below depends on which it was.
        if (value && sysvar_set(slot, *value) == SetResult::Ok) return RTNORM;
        const char* why = current->type == VarType::Short  ? "Requires an integer value."
                          : current->type == VarType::Real ? "Requires a number."
                                                           : "Requires a name.";
        if (!ask_again(in, value ? std::string("Invalid value for ") + v.name + "." : why)) return RTERROR;
    }
}

}  // namespace

int cmd_dimstyle(CommandInput& in) {
    for (;;) {
        // Restoring a style is the one option offered here.
        auto opt = in.next("Enter a dimension style option [Restore] <Restore>: ");
        if (!opt) return RTCAN;
        if (opt->is_enter() || token_is(*opt, "RESTORE") || token_is(*opt, "R"))
            return restore_answer(in, current_drawing());
        if (!ask_again(in, "Invalid option keyword.")) return RTERROR;
    }
}

// Answers are tried in a fixed order: leaving, then variable names, then the subcommands. A
// program may leave out EXIT, since the Enter that follows its last token also ends the loop with
// RTNORM.
int cmd_dim(CommandInput& in) {
    Database& db = current_drawing();
    for (;;) {
        auto t = in.next("Dim: ");
        if (!t) return RTCAN;
        if (t->is_enter() || token_is(*t, "EXIT") || token_is(*t, "E")) return RTNORM;
        if (t->kind != TokenKind::String) {
            if (!ask_again(in, "Requires a dimensioning command.")) return RTERROR;
            continue;
        }
        if (const DimVar* v = dimension_variable_named(t->text)) {
            // A refused or cancelled answer ends the whole DIM command, so the runner also takes
            // back the variables set earlier in the same run.
            if (int rc = set_dim_variable(in, *v); rc != RTNORM) return rc;
            continue;
        }
        if (token_is(*t, "RESTORE") || token_is(*t, "RES")) {
            if (int rc = restore_answer(in, db); rc != RTNORM) return rc;
            continue;
        }
        if (token_is(*t, "UPDATE") || token_is(*t, "UPD")) {
            EntityList chosen;
            if (int rc = read_selection(in, db, chosen); rc != RTNORM) return rc;
            // Locked dimensions are dropped with a report, other objects without one.
            for (ObjectId id : unlocked_only(db, chosen)) {
                if (db.type(id) != "DIMENSION") continue;
                // A failure stops midway through the selection; returning RTERROR makes the runner
                // take back the dimensions already updated.
                if (!take_pending_dimension_variables(db, id)) {
                    say("Cannot update that dimension.");
                    return RTERROR;
                }
            }
            continue;
        }
        if (!ask_again(in, "Unknown dimensioning command " + t->text + ".")) return RTERROR;
    }
}

}  // namespace host
