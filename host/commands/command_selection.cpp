// Object selection inside commands, points and names shared by the
// command handlers, and the registration of the built-in commands.
#include "host/commands/command_selection.h"

#include "host/commands/builtin_commands.h"

#include "ads_types.h"
#include "host/console/console.h"
#include "host/select/selection_filter.h"
#include "host/sysvars/sysvar_table.h"
#include "host/undo/undo_journal.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>

namespace host {

namespace {

// What one answer chose goes into the set, or out of it in Remove mode.
void take_found(EntityList& out, const EntityList& got, bool removing) {
    if (!removing) {
        // add_unique leaves out ids the set already holds, so the growth in size gives the
        // duplicates. With 5 in the set and 3 chosen, 2 of them already there, the size goes from
        // 5 to 6 and the report is "3 found (2 duplicate)".
        const std::size_t before = out.size();
        add_unique(out, got);
        const std::size_t duplicates = got.size() - (out.size() - before);
        echo(std::to_string(got.size()) + " found" +
             (duplicates > 0 ? " (" + std::to_string(duplicates) + " duplicate)" : ""));
        return;
    }
    // An id that is not in the set is skipped, so found and removed can differ: 3 chosen from a
    // set of 5 that holds 2 of them reports "3 found, 2 removed, 3 total".
    std::size_t removed = 0;
    for (ObjectId id : got) {
        auto it = std::find(out.begin(), out.end(), id);
        if (it == out.end()) continue;
        out.erase(it);
        ++removed;
    }
    echo(std::to_string(got.size()) + " found, " + std::to_string(removed) + " removed, " + std::to_string(out.size()) +
         " total");
}

// A set or a name a program passes is taken without a report.
void take_quietly(EntityList& out, const EntityList& got, bool removing) {
    // Only adding is silent. Removing goes through take_found, which echoes its counts here too.
    if (removing)
        take_found(out, got, true);
    else
        add_unique(out, got);
}

// What a word answer selects. W and C typed on their own ask for the
// corners next, H for the handles (the rest of the line); a program may send
// the whole line as one answer. nullopt when the command ends while asking
// (`rc` tells how).
std::optional<SelectionLine> selection_line(CommandInput& in, const Token& t, int& rc) {
    // The whole answer is parsed first, so "W 0,0 5,5" sent as one token needs no further prompt.
    // Only what the parser finds Invalid is tried as a bare letter.
    SelectionLine line = parse_selection_line(t.text);
    if (line.kind != SelectionLine::Kind::Invalid) return line;
    if (token_is(t, "W") || token_is(t, "C")) {
        // require_point has already set rc to RTCAN or RTERROR when it returns nothing, so both
        // corners can simply pass nullopt on.
        auto a = require_point(in, "Specify first corner: ", rc);
        if (!a) return std::nullopt;
        auto b = require_point(in, "Specify opposite corner: ", rc);
        if (!b) return std::nullopt;
        line.kind = token_is(t, "W") ? SelectionLine::Kind::Window : SelectionLine::Kind::Crossing;
        // require_point returns world coordinates; the window keeps only their x and y.
        line.a = {(*a)[0], (*a)[1]};
        line.b = {(*b)[0], (*b)[1]};
    } else if (token_is(t, "H")) {
        // Handles are separated by blanks, and at the console next() would end the answer at the
        // first one, so this prompt needs next_text().
        auto handles = in.next_text("Handles: ");
        if (!handles) {
            rc = RTCAN;
            return std::nullopt;
        }
        // Putting the letter back lets one parser serve both forms: the answer "1F 2A" is read as
        // "H 1F 2A".
        line = parse_selection_line("H " + handles->text);
    }
    // The line may still be Invalid here. That is not a cancel, so it goes back as a value and the
    // caller decides whether to ask again.
    return line;
}

}  // namespace

// Adds to whatever `out` already holds and never clears it, so earlier entries count as duplicates
// and can be removed. After RTERROR or RTCAN, `out` keeps what was gathered until then; a caller
// that must not see a partial set passes a list of its own.
int read_selection(CommandInput& in, const Database& db, EntityList& out, const resbuf* filter) {
    bool removing = false;
    for (;;) {
        auto t = in.next(removing ? "Remove objects: " : "Select objects: ");
        if (!t) return RTCAN;
        switch (t->kind) {
            case TokenKind::Pickset: {
                // An unknown set ends the prompt with RTERROR at once, at the console too. Only
                // word answers get a second try.
                if (find_selection_set(t->name.data()) == nullptr) return RTERROR;
                take_quietly(out, apply_filter(db, selection_set_members(t->name.data()), filter), removing);
                continue;
            }
            case TokenKind::Name: {
                // The entity is checked before the filter runs: one that cannot be selected is an
                // error, while one the filter drops just adds nothing.
                const ObjectId id = db.from_name(t->name.data());
                if (!selectable(db, id)) return RTERROR;
                take_quietly(out, apply_filter(db, {id}, filter), removing);
                continue;
            }
            case TokenKind::Point: {
                // Point tokens are in user coordinates, but picking works on world x and y, so the
                // point is converted first.
                Vec3 w = ucs_to_wcs(t->point);
                take_found(out, apply_filter(db, select_pick(db, {w[0], w[1]}), filter), removing);
                continue;
            }
            // This break leaves only the switch and goes on to the word handling below; the cases
            // above use continue to reach the next prompt.
            case TokenKind::String: break;
            default: return RTERROR;
        }
        if (t->is_enter()) return RTNORM;
        // The mode words are tested before the selection parser sees the answer. A mode holds for
        // all later answers of this call until the other word is given.
        if (token_is(*t, "R") || token_is(*t, "REMOVE")) {
            removing = true;
            continue;
        }
        if (token_is(*t, "A") || token_is(*t, "ADD")) {
            removing = false;
            continue;
        }
        int rc = RTNORM;
        const auto line = selection_line(in, *t, rc);
        if (!line) return rc;
        // Enter has already returned above, so an End from the parser is not a way to finish here
        // and is refused like an Invalid line.
        if (line->kind == SelectionLine::Kind::Invalid || line->kind == SelectionLine::Kind::End) {
            say("*Invalid selection*");
            if (!ask_again(in, "Expects a point or Window/Crossing/Last/ALL/Previous/H handles/Add/Remove"))
                return RTERROR;
            continue;
        }
        EntityList got;
        apply_selection_line(db, *line, got);
        take_found(out, apply_filter(db, got, filter), removing);
    }
}

int select_on_console(const Database& db, EntityList& out, const resbuf* filter) {
    // With no tokens and interactive set, every answer is read from the console.
    CommandInput in({}, true);
    // The set is built aside so that `out` is replaced only on success; a cancel, an error or an
    // empty selection leaves the caller's list as it was.
    EntityList chosen;
    const int rc = read_selection(in, db, chosen, filter);
    if (rc != RTNORM) return rc;
    if (chosen.empty()) return RTERROR;
    out = std::move(chosen);
    return RTNORM;
}

// Returns the ids that are not on a locked layer, in their given order. The number dropped is
// reported through echo(), so a program running with CMDECHO 0 gets the shorter list without a
// message.
EntityList unlocked_only(const Database& db, const EntityList& ids) {
    EntityList out;
    out.reserve(ids.size());
    // A selection of many entities is on a few layers: each layer's lock
    // is looked up once.
    std::map<std::string, bool, std::less<>> locked;
    for (ObjectId id : ids) {
        std::string layer = db.layer(id);
        auto found = locked.find(layer);
        if (found == locked.end()) {
            const bool is_locked = db.layer_locked(layer);
            found = locked.emplace(std::move(layer), is_locked).first;
        }
        if (!found->second) out.push_back(id);
    }
    if (out.size() < ids.size()) {
        const std::size_t n = ids.size() - out.size();
        echo(std::to_string(n) + (n == 1 ? " was" : " were") + " on a locked layer.");
    }
    return out;
}

// Writes whatever CMDECHO says, so refusals go through here; reports that a program may silence go
// through echo().
void say(std::string_view message) {
    std::string line(message);
    line += '\n';
    // A message follows an answer on a line of its own.
    if (!console_current_line().empty()) line.insert(line.begin(), '\n');
    console_write(line);
}

void echo(std::string_view message) {
    if (command_echo_on()) console_write(std::string(message) + "\n");
}

// The result tells a caller's loop whether to prompt again. A program's input turns into endless
// Enters once its tokens run out, so retrying there might never end; false makes the caller return
// RTERROR instead.
bool ask_again(CommandInput& in, std::string_view message) {
    say(message);
    return in.interactive();
}

// The result has three forms: neither field set for Enter (only with enter_ok), a keyword, or a
// point in world coordinates. The keyword is the full word of the pair even when the abbreviation
// was typed, so "c" comes back as "CENTER". rc is written only when nullopt is returned.
std::optional<PointOrKeyword> read_point_or_keyword(CommandInput& in, std::string_view prompt,
                                                    std::initializer_list<std::pair<const char*, const char*>> keywords,
                                                    bool enter_ok, int& rc) {
    for (;;) {
        auto t = in.next(prompt);
        if (!t) {
            rc = RTCAN;
            return std::nullopt;
        }
        if (t->is_enter() && enter_ok) return PointOrKeyword{};
        for (const auto& [word, abbrev] : keywords) {
            if (token_is(*t, word) || token_is(*t, abbrev)) return PointOrKeyword{std::nullopt, word};
        }
        // Relative answers count from LASTPOINT, or from the origin if that variable does not
        // exist: with 10,5 there, "@3,0" means 13,5. The offset is applied in user coordinates,
        // before the change to world ones.
        const auto last = sysvar_exists("LASTPOINT") ? sysvar_point("LASTPOINT") : std::array<double, 3>{0, 0, 0};
        if (auto p = token_point(*t, last)) return PointOrKeyword{ucs_to_wcs(*p), ""};
        if (!ask_again(in, "Point or option keyword required.")) {
            rc = RTERROR;
            return std::nullopt;
        }
    }
}

std::optional<Vec3> require_point(CommandInput& in, std::string_view prompt, int& rc) {
    for (;;) {
        // read_point returns nothing both for a cancel and for an answer that is no point; this
        // flag tells them apart, since only the second is worth asking again.
        bool cancelled = false;
        if (auto p = read_point(in, prompt, cancelled)) return p;
        if (cancelled) {
            rc = RTCAN;
            return std::nullopt;
        }
        if (!ask_again(in, "Point required.")) {
            rc = RTERROR;
            return std::nullopt;
        }
    }
}

std::optional<Vec3> read_point(CommandInput& in, std::string_view prompt, bool& cancelled) {
    // Cleared first so that a value left from an earlier call is not taken for a cancel. An
    // unreadable answer leaves it false, and this function does not ask again.
    cancelled = false;
    auto t = in.next(prompt);
    if (!t) {
        cancelled = true;
        return std::nullopt;
    }
    const auto last = sysvar_exists("LASTPOINT") ? sysvar_point("LASTPOINT") : std::array<double, 3>{0, 0, 0};
    auto p = token_point(*t, last);
    if (!p) return std::nullopt;
    return ucs_to_wcs(*p);
}

std::vector<ObjectId> with_sub_entities(const Database& db, ObjectId id) {
    std::vector<ObjectId> out{id};
    for (ObjectId s : db.sub_entities(id)) out.push_back(s);
    return out;
}

bool valid_symbol_name(std::string_view name) {
    // The limit counts bytes, not characters, so a name in a multi-byte encoding reaches it
    // sooner.
    if (name.empty() || name.size() > 255) return false;
    for (char c : name) {
        // std::isalnum is undefined for negative values other than EOF, which a plain char above
        // 0x7F may be, hence the cast. Such bytes are accepted as they are; "WALL-1" passes, "A B"
        // and "A*" do not.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) continue;
        if (std::isalnum(u) || c == '$' || c == '-' || c == '_') continue;
        return false;
    }
    return true;
}

std::vector<ObjectId> layers_named(const Database& db, std::string_view answer) {
    // An exact name wins over a pattern, so a layer whose own name holds wildcard characters can
    // still be addressed alone. Otherwise "WALL*" returns every valid record that matches,
    // possibly none.
    if (ObjectId id = db.find_record("LAYER", answer)) return {id};
    std::vector<ObjectId> out;
    const DbTable* t = db.table("LAYER");
    if (t == nullptr || answer.empty()) return out;
    for (ObjectId id : t->records) {
        if (db.valid(id) && wildcard_match(db.record_name(id), answer)) out.push_back(id);
    }
    return out;
}

namespace {

void add_builtin(std::string_view name, CommandHandler h, bool journaled = true) {
    // A command another part of the host registered first is kept.
    if (command_registered_raw(name)) return;
    register_command(name, std::move(h), CommandOptions{journaled});
}

}  // namespace

void register_builtin_commands() {
    undo_journal();  // commands are undo steps from the first one on
    add_builtin("UNDO", cmd_undo, false);
    add_builtin("SELECT", cmd_select);
    add_builtin("ERASE", cmd_erase);
    add_builtin("COPY", cmd_copy);
    add_builtin("MOVE", cmd_move);
    add_builtin("CHANGE", cmd_change);
    add_builtin("EXPLODE", cmd_explode);
    add_builtin("LAYER", cmd_layer);
    add_builtin("BLOCK", cmd_block);
    add_builtin("INSERT", cmd_insert);
    add_builtin("ARC", cmd_arc);
    add_builtin("PEDIT", cmd_pedit);
    add_builtin("ZOOM", cmd_zoom);
    add_builtin("UCS", cmd_ucs);
    add_builtin("REDRAWALL", cmd_redrawall);
    add_builtin("MSLIDE", cmd_mslide);
    add_builtin("MENU", cmd_menu);
    add_builtin("SHELL", cmd_shell);
    add_builtin("DIMSTYLE", cmd_dimstyle);
    add_builtin("DIM", cmd_dim);
}

}  // namespace host
