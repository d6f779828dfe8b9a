// Object selection inside commands, points and names shared by the
// command handlers, and the registration of the built-in commands.
#include "host/commands/builtin_commands.h"

#include "ads_types.h"
#include "host/console/console.h"
#include "host/select/selection_filter.h"
#include "host/sysvars/sysvar_table.h"
#include "host/undo/undo_journal.h"

#include <algorithm>
#include <cctype>

namespace host {

int read_selection(CommandInput& in, const Database& db, EntityList& out) {
    const std::array<double, 3> origin{0.0, 0.0, 0.0};
    for (;;) {
        auto t = in.next("Select objects: ");
        if (!t) return RTCAN;
        switch (t->kind) {
        case TokenKind::Pickset: {
            if (find_selection_set(t->name.data()) == nullptr) return RTERROR;
            add_unique(out, selection_set_members(t->name.data()));
            continue;
        }
        case TokenKind::Name: {
            const ObjectId id = db.from_name(t->name.data());
            if (!selectable(db, id)) return RTERROR;
            add_unique(out, {id});
            continue;
        }
        case TokenKind::Point: {
            Vec3 w = ucs_to_wcs(t->point);
            add_found(out, select_pick(db, {w[0], w[1]}));
            continue;
        }
        case TokenKind::String: break;
        default: return RTERROR;
        }
        if (t->is_enter()) return RTNORM;
        SelectionLine line = parse_selection_line(t->text);
        if (line.kind == SelectionLine::Kind::Invalid && (token_is(*t, "W") || token_is(*t, "C"))) {
            // The window's corners come as answers of their own.
            auto a = in.next("First corner: ");
            if (!a) return RTCAN;
            auto b = in.next("Other corner: ");
            if (!b) return RTCAN;
            auto pa = token_point(*a, origin);
            auto pb = token_point(*b, origin);
            if (!pa || !pb) return RTERROR;
            Vec3 wa = ucs_to_wcs(*pa), wb = ucs_to_wcs(*pb);
            line.kind = token_is(*t, "W") ? SelectionLine::Kind::Window : SelectionLine::Kind::Crossing;
            line.a = {wa[0], wa[1]};
            line.b = {wb[0], wb[1]};
        }
        if (line.kind == SelectionLine::Kind::Invalid || line.kind == SelectionLine::Kind::End) return RTERROR;
        EntityList got;
        apply_selection_line(db, line, got);
        add_found(out, got);
    }
}

EntityList unlocked_only(const Database& db, const EntityList& ids) {
    EntityList out;
    for (ObjectId id : ids) {
        if (!db.on_locked_layer(id)) out.push_back(id);
    }
    if (out.size() < ids.size()) {
        const std::size_t n = ids.size() - out.size();
        console_write(std::to_string(n) + (n == 1 ? " was" : " were") + " on a locked layer.\n");
    }
    return out;
}

std::optional<Vec3> read_point(CommandInput& in, std::string_view prompt, bool& cancelled) {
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
    if (name.empty() || name.size() > 255) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) continue;
        if (std::isalnum(u) || c == '$' || c == '-' || c == '_') continue;
        return false;
    }
    return true;
}

std::vector<ObjectId> layers_named(const Database& db, std::string_view answer) {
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
    undo_journal();   // commands are undo steps from the first one on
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
