// The LAYER command: new layers, the current layer and the layer states.
// A name answer is taken literally when a layer of that name exists.
#include "host/commands/builtin_commands.h"
#include "host/commands/entity_edit.h"

#include "ads_types.h"
#include "host/sysvars/sysvar_table.h"

#include "host/select/selection_filter.h"
#include "host/text/names.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

// Runs the LAYER dialogue: cmd_layer asks for an option, carries it out and asks again until
// Enter, a missing answer or an error ends it. Options that edit existing layers take any new
// value first, then a name list through layer_answer, and write each layer through update_layer.
// The layer's groups hold its state: a negative colour in 62 means off, and bits 1 and 4 of 70
// mean frozen and locked. Which layer is current is kept apart from them, in the CLAYER variable.
dxf::TagList new_layer_tags(const std::string& name) {
    return {{0, "LAYER"}, {2, name}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}};
}

// An existing layer counts as success, and it is looked up before the name is checked, so a name
// already in the table passes whatever its characters.
bool make_layer(Database& db, const std::string& name) {
    if (db.find_record("LAYER", name) != 0) return true;
    if (!valid_symbol_name(name)) return false;
    return db.add_table_record("LAYER", new_layer_tags(name)) != 0;
}

// The edit works on a copy, which is compared with the groups as they were. An edit that changes
// nothing therefore never reaches update_entity.
void update_layer(Database& db, ObjectId id, const std::function<void(dxf::TagList&)>& edit) {
    dxf::TagList tags = db.tags(id);
    dxf::TagList before = tags;
    edit(tags);
    if (tags != before) db.update_entity(id, std::move(tags));
}

// The sign is kept, so callers can tell an off layer: -3 is a green layer that is off. A layer
// without group 62 counts as 7.
int colour_of(const dxf::TagList& t) { return static_cast<int>(dxf::int_or(t, 62, 7)); }
void set_flag(dxf::TagList& t, int bit, bool on) {
    long f = dxf::int_or(t, 70);
    // Other bits survive: clearing bit 1 in flags 5 leaves 4, so thawing a layer keeps it locked.
    f = on ? (f | bit) : (f & ~static_cast<long>(bit));
    dxf::set_first_value(t, 70, std::to_string(f));
}

std::optional<int> colour_answer(const Token& t) {
    // Numbers are returned without a range check; the caller must test for 1 to 255.
    if (auto n = token_int(t)) return static_cast<int>(*n);
    // The order matters, since the index plus one is the colour number: CYAN at index 3 gives 4.
    static const char* names[] = {"RED", "YELLOW", "GREEN", "CYAN", "BLUE", "MAGENTA", "WHITE"};
    for (int i = 0; i < 7; ++i) {
        if (token_is(t, names[i])) return i + 1;
    }
    return std::nullopt;
}

std::vector<std::string> split_list(std::string_view text);

// Reads the layer-name answer of an option, asking again while it names no
// layer; an empty answer means the current layer. nullopt ends the command
// (`rc` tells how).
std::optional<std::vector<ObjectId>> layer_answer(CommandInput& in, Database& db, int& rc) {
    for (;;) {
        auto t = in.next("Enter name list of layer(s): ");
        if (!t) {
            rc = RTCAN;
            return std::nullopt;
        }
        // For an answer that is not text, the name only serves the message below. Enter is
        // replaced by the current layer's name, which then goes through the same lookup as a typed
        // one.
        std::string name = t->kind != TokenKind::String ? token_text(*t)
                           : t->is_enter()              ? sysvar_string("CLAYER")
                                                        : t->text;
        std::vector<ObjectId> ids;
        for (const std::string& part : split_list(name)) {
            for (ObjectId id : layers_named(db, part)) {
                // Two parts of the list can lead to the same layer; it is kept once, at its first
                // place, so "A,B,A" gives A and B.
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
            }
        }
        // One match is enough: parts that name no layer are passed over without a message as long
        // as another part finds one.
        if (!ids.empty() && t->kind == TokenKind::String) return ids;
        if (!ask_again(in, "No matching layer(s) found for " + name + ".")) {
            rc = RTERROR;
            return std::nullopt;
        }
    }
}

// Layer names of a comma list, blanks around them removed.
std::vector<std::string> split_list(std::string_view text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        std::string part{
            trim(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from))};
        // Empty parts are dropped, so "A, ,B" gives two names, and an empty or blank text gives an
        // empty list, which callers must expect.
        if (!part.empty()) out.push_back(part);
        if (comma == std::string_view::npos) return out;
        from = comma + 1;
    }
}

void list_layers(CommandInput& in, const Database& db) {
    auto t = in.next("Enter layer name(s) to list <*>: ");
    // A missing answer does not cancel here: like Enter or an answer that is not text, it lists
    // every layer.
    const std::string pattern = t && t->kind == TokenKind::String && !t->is_enter() ? t->text : "*";
    say("Layer name                       State       Color   Linetype");
    const std::string current = sysvar_string("CLAYER");
    const DbTable* table = db.table("LAYER");
    if (table == nullptr) return;
    for (ObjectId id : table->records) {
        if (!db.valid(id)) continue;
        const std::string name = db.record_name(id);
        bool wanted = false;
        for (const std::string& p : split_list(pattern)) wanted = wanted || wildcard_match(name, p);
        if (!wanted) continue;
        const dxf::TagList& tags = db.tags(id);
        const long flags = dxf::int_or(tags, 70);
        const int colour = colour_of(tags);
        std::string state = colour < 0 ? "Off" : "On";
        if ((flags & 1) != 0) state += " Frozen";
        if ((flags & 4) != 0) state += " Locked";
        char line[400];
        // The colour is shown without its sign because the state column already says On or Off.
        // snprintf cuts a line that would overflow the buffer.
        std::snprintf(line, sizeof line, "%-32s %-11s %-7d %s%s", name.c_str(), state.c_str(), std::abs(colour),
                      dxf::first_value(tags, 6).value_or("CONTINUOUS").c_str(),
                      same_name(name, current) ? "  (current)" : "");
        say(line);
    }
}

// NEW and MAKE: a comma list of new layers (MAKE one name, made current).
int new_layers(CommandInput& in, Database& db, bool make) {
    for (;;) {
        auto name = in.next("Enter name for new layer: ");
        if (!name) return RTCAN;
        if (name->is_enter()) return RTNORM;
        // An answer that is not text becomes an empty list and is refused below with the blank
        // ones.
        const std::vector<std::string> names =
            name->kind == TokenKind::String ? split_list(name->text) : std::vector<std::string>{};
        std::string bad;
        for (const std::string& n : names) {
            // The whole list is checked before any layer is made, so one bad name does not leave
            // the names before it created. An existing layer's name is accepted even if it would
            // not be valid for a new one.
            if (db.find_record("LAYER", n) == 0 && !valid_symbol_name(n)) bad = n;
        }
        // MAKE takes exactly one name because only one layer can become current; "A,B" is refused
        // with the full answer in the message.
        if (names.empty() || !bad.empty() || (make && names.size() != 1)) {
            const std::string shown = name->kind == TokenKind::String ? name->text : token_text(*name);
            if (!ask_again(in, "Invalid layer name: " + (bad.empty() ? shown : bad) + ".")) return RTERROR;
            continue;
        }
        for (const std::string& n : names) {
            if (!make_layer(db, n)) return RTERROR;
        }
        // make_layer has succeeded by now, so the lookup finds the layer. CLAYER gets the name as
        // the record holds it, not as it was typed.
        if (make && sysvar_set("CLAYER", VarValue::of_string(db.record_name(db.find_record("LAYER", names.front())))) !=
                        SetResult::Ok) {
            return RTERROR;
        }
        return RTNORM;
    }
}

int set_current(CommandInput& in, Database& db) {
    for (;;) {
        auto name = in.next("Enter layer name to make current: ");
        if (!name) return RTCAN;
        if (name->is_enter()) return RTNORM;
        const std::string shown = name->kind == TokenKind::String ? name->text : token_text(*name);
        // The answer is looked up as one whole name here, with no list splitting.
        const ObjectId id = name->kind == TokenKind::String ? db.find_record("LAYER", name->text) : 0;
        std::string refusal;
        // The order of the tests matters: the id must be known to be nonzero before its groups are
        // read, and CLAYER is only tried for a layer that exists and is not frozen.
        if (id == 0)
            refusal = "Layer " + shown + " not found.";
        else if ((dxf::int_or(db.tags(id), 70) & 1) != 0)
            refusal = "Cannot make a frozen layer current.";
        else if (sysvar_set("CLAYER", VarValue::of_string(db.record_name(id))) == SetResult::Ok)
            return RTNORM;
        else
            refusal = "Cannot make layer " + shown + " current.";
        if (!ask_again(in, refusal)) return RTERROR;
    }
}

}  // namespace

int cmd_layer(CommandInput& in) {
    Database& db = current_drawing();
    for (;;) {
        auto opt = in.next("Enter an option [?/Make/Set/New/ON/OFF/Color/Ltype/Freeze/Thaw/LOck/Unlock]: ");
        if (!opt) return RTCAN;
        if (opt->is_enter()) return RTNORM;
        int rc = RTNORM;
        if (token_is(*opt, "?")) {
            list_layers(in, db);
            continue;
        }
        if (token_is(*opt, "NEW") || token_is(*opt, "N") || token_is(*opt, "MAKE") || token_is(*opt, "M")) {
            rc = new_layers(in, db, token_is(*opt, "MAKE") || token_is(*opt, "M"));
            // A suboption that ends abnormally ends the whole command with its code; otherwise the
            // option prompt comes back.
            if (rc != RTNORM) return rc;
            continue;
        }
        if (token_is(*opt, "SET") || token_is(*opt, "S")) {
            rc = set_current(in, db);
            if (rc != RTNORM) return rc;
            continue;
        }
        if (token_is(*opt, "COLOR") || token_is(*opt, "C")) {
            std::optional<int> colour;
            for (;;) {
                auto c = in.next("Enter color name or number (1-255): ");
                if (!c) return RTCAN;
                colour = colour_answer(*c);
                if (colour && *colour >= 1 && *colour <= 255) break;
                if (!ask_again(in, "Requires a color number from 1 to 255 or a standard color name.")) return RTERROR;
            }
            auto ids = layer_answer(in, db, rc);
            if (!ids) return rc;
            for (ObjectId id : *ids) {
                update_layer(db, id, [&](dxf::TagList& t) {
                    const bool off = colour_of(t) < 0;
                    // Recolouring keeps an off layer off: colour 3 on a layer holding -7 is stored
                    // as -3.
                    dxf::set_first_value(t, 62, std::to_string(off ? -*colour : *colour));
                });
            }
            continue;
        }
        if (token_is(*opt, "LTYPE") || token_is(*opt, "L")) {
            ObjectId lid = 0;
            for (;;) {
                auto lt = in.next("Enter a loaded linetype name: ");
                if (!lt) return RTCAN;
                // An answer that is not text leaves lid at 0 and so falls through to the refusal.
                // Asking for CONTINUOUS may add its record to the drawing.
                if (lt->kind == TokenKind::String) lid = usable_linetype(db, lt->text);
                if (lid != 0) break;  // the linetype must exist
                const std::string shown = lt->kind == TokenKind::String ? lt->text : token_text(*lt);
                if (!ask_again(in, "Linetype " + shown + " not found.")) return RTERROR;
            }
            // The layers get the linetype name as the record spells it.
            const std::string ltname = db.record_name(lid);
            auto ids = layer_answer(in, db, rc);
            if (!ids) return rc;
            for (ObjectId id : *ids) update_layer(db, id, [&](dxf::TagList& t) { dxf::set_first_value(t, 6, ltname); });
            continue;
        }
        // One row per state option. The lambdas capture nothing, so they convert to plain function
        // pointers and the table can be static.
        struct StateOption {
            const char* word;
            const char* abbrev;
            void (*apply)(dxf::TagList&, bool current);
        };
        // ON and OFF take the absolute colour first, so repeating them is harmless: OFF on -7
        // stays -7, where a plain sign change would turn the layer on.
        static const StateOption states[] = {
            {"ON", "ON",
             [](dxf::TagList& t, bool) { dxf::set_first_value(t, 62, std::to_string(std::abs(colour_of(t)))); }},
            {"OFF", "OFF",
             [](dxf::TagList& t, bool) { dxf::set_first_value(t, 62, std::to_string(-std::abs(colour_of(t)))); }},
            {"THAW", "T", [](dxf::TagList& t, bool) { set_flag(t, 1, false); }},
            {"FREEZE", "F",
             [](dxf::TagList& t, bool current) {
                 // For the current layer the groups stay untouched, so update_layer writes
                 // nothing.
                 if (!current) set_flag(t, 1, true);
             }},
            {"LOCK", "LO", [](dxf::TagList& t, bool) { set_flag(t, 4, true); }},
            {"UNLOCK", "U", [](dxf::TagList& t, bool) { set_flag(t, 4, false); }},
        };
        const StateOption* chosen = nullptr;
        for (const auto& s : states) {
            if (token_is(*opt, s.word) || token_is(*opt, s.abbrev)) chosen = &s;
        }
        if (chosen == nullptr) {
            if (!ask_again(in, "Invalid option keyword.")) return RTERROR;
            continue;
        }
        auto ids = layer_answer(in, db, rc);
        if (!ids) return rc;
        const std::string current = sysvar_string("CLAYER");
        for (ObjectId id : *ids) {
            const bool is_current = same_name(db.record_name(id), current);
            // Only the current layer is refused; the other layers in the list are still frozen and
            // the command goes on.
            if (is_current && std::string_view(chosen->word) == "FREEZE") say("Cannot freeze the current layer.");
            update_layer(db, id, [&](dxf::TagList& t) { chosen->apply(t, is_current); });
        }
    }
}

}  // namespace host
