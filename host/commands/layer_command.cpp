// The LAYER command: new layers, the current layer and the layer states.
// A name answer is taken literally when a layer of that name exists.
#include "host/commands/builtin_commands.h"

#include "ads_types.h"
#include "host/sysvars/sysvar_table.h"

#include <cstdlib>

namespace host {
namespace {

dxf::TagList new_layer_tags(const std::string& name) {
    return {{0, "LAYER"}, {2, name}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}};
}

bool make_layer(Database& db, const std::string& name) {
    if (db.find_record("LAYER", name) != 0) return true;
    if (!valid_symbol_name(name)) return false;
    return db.add_table_record("LAYER", new_layer_tags(name)) != 0;
}

void update_layer(Database& db, ObjectId id, const std::function<void(dxf::TagList&)>& edit) {
    dxf::TagList tags = db.tags(id);
    dxf::TagList before = tags;
    edit(tags);
    if (tags != before) db.replace_tags(id, std::move(tags));
}

int colour_of(const dxf::TagList& t) { return static_cast<int>(dxf::int_or(t, 62, 7)); }
void set_flag(dxf::TagList& t, int bit, bool on) {
    long f = dxf::int_or(t, 70);
    f = on ? (f | bit) : (f & ~static_cast<long>(bit));
    dxf::set_first_value(t, 70, std::to_string(f));
}

std::optional<int> colour_answer(const Token& t) {
    if (auto n = token_int(t)) return static_cast<int>(*n);
    static const char* names[] = {"RED", "YELLOW", "GREEN", "CYAN", "BLUE", "MAGENTA", "WHITE"};
    for (int i = 0; i < 7; ++i) {
        if (token_is(t, names[i])) return i + 1;
    }
    return std::nullopt;
}

// Reads the layer-name answer of an option; an empty answer means the
// current layer where the host offers it as the default.
std::optional<std::vector<ObjectId>> layer_answer(CommandInput& in, Database& db, bool& cancelled) {
    cancelled = false;
    auto t = in.next("Enter name list of layer(s): ");
    if (!t) {
        cancelled = true;
        return std::nullopt;
    }
    if (t->kind != TokenKind::String) return std::nullopt;
    std::string name = t->is_enter() ? sysvar_string("CLAYER") : t->text;
    auto ids = layers_named(db, name);
    if (ids.empty()) return std::nullopt;   // no matching layer: the command is refused
    return ids;
}

}  // namespace

int cmd_layer(CommandInput& in) {
    Database& db = current_drawing();
    for (;;) {
        auto opt = in.next("Enter an option [?/Make/Set/New/ON/OFF/Color/Ltype/Freeze/Thaw/LOck/Unlock]: ");
        if (!opt) return RTCAN;
        if (opt->is_enter()) return RTNORM;
        bool cancelled = false;
        if (token_is(*opt, "NEW") || token_is(*opt, "N") || token_is(*opt, "MAKE") || token_is(*opt, "M")) {
            const bool make = token_is(*opt, "MAKE") || token_is(*opt, "M");
            auto name = in.next("Enter name for new layer: ");
            if (!name) return RTCAN;
            if (name->kind != TokenKind::String || name->is_enter()) return RTERROR;
            if (!make_layer(db, name->text)) return RTERROR;
            if (make && sysvar_set("CLAYER", VarValue::of_string(db.record_name(db.find_record("LAYER", name->text)))) !=
                            SetResult::Ok) {
                return RTERROR;
            }
            continue;
        }
        if (token_is(*opt, "SET") || token_is(*opt, "S")) {
            auto name = in.next("Enter layer name to make current: ");
            if (!name) return RTCAN;
            if (name->kind != TokenKind::String) return RTERROR;
            if (name->is_enter()) continue;
            const ObjectId id = db.find_record("LAYER", name->text);
            if (id == 0 || (dxf::int_or(db.tags(id), 70) & 1) != 0) return RTERROR;   // missing or frozen
            if (sysvar_set("CLAYER", VarValue::of_string(db.record_name(id))) != SetResult::Ok) return RTERROR;
            continue;
        }
        if (token_is(*opt, "COLOR") || token_is(*opt, "C")) {
            auto c = in.next("Enter color name or number (1-255): ");
            if (!c) return RTCAN;
            auto colour = colour_answer(*c);
            if (!colour || *colour < 1 || *colour > 255) return RTERROR;
            auto ids = layer_answer(in, db, cancelled);
            if (!ids) return cancelled ? RTCAN : RTERROR;
            for (ObjectId id : *ids) {
                update_layer(db, id, [&](dxf::TagList& t) {
                    const bool off = colour_of(t) < 0;
                    dxf::set_first_value(t, 62, std::to_string(off ? -*colour : *colour));
                });
            }
            continue;
        }
        if (token_is(*opt, "LTYPE") || token_is(*opt, "L")) {
            auto lt = in.next("Enter a loaded linetype name: ");
            if (!lt) return RTCAN;
            if (lt->kind != TokenKind::String) return RTERROR;
            const ObjectId lid = db.find_record("LTYPE", lt->text);
            if (lid == 0) return RTERROR;   // the linetype must exist
            const std::string ltname = db.record_name(lid);
            auto ids = layer_answer(in, db, cancelled);
            if (!ids) return cancelled ? RTCAN : RTERROR;
            for (ObjectId id : *ids) update_layer(db, id, [&](dxf::TagList& t) { dxf::set_first_value(t, 6, ltname); });
            continue;
        }
        struct StateOption {
            const char* word;
            const char* abbrev;
            void (*apply)(dxf::TagList&, bool current);
        };
        static const StateOption states[] = {
            {"ON", "ON", [](dxf::TagList& t, bool) { dxf::set_first_value(t, 62, std::to_string(std::abs(colour_of(t)))); }},
            {"OFF", "OFF", [](dxf::TagList& t, bool) { dxf::set_first_value(t, 62, std::to_string(-std::abs(colour_of(t)))); }},
            {"THAW", "T", [](dxf::TagList& t, bool) { set_flag(t, 1, false); }},
            {"FREEZE", "F", [](dxf::TagList& t, bool current) { if (!current) set_flag(t, 1, true); }},
            {"LOCK", "LO", [](dxf::TagList& t, bool) { set_flag(t, 4, true); }},
            {"UNLOCK", "U", [](dxf::TagList& t, bool) { set_flag(t, 4, false); }},
        };
        const StateOption* chosen = nullptr;
        for (const auto& s : states) {
            if (token_is(*opt, s.word) || token_is(*opt, s.abbrev)) chosen = &s;
        }
        if (chosen == nullptr) return RTERROR;
        auto ids = layer_answer(in, db, cancelled);
        if (!ids) return cancelled ? RTCAN : RTERROR;
        const std::string current = sysvar_string("CLAYER");
        for (ObjectId id : *ids) {
            const bool is_current = same_name(db.record_name(id), current);
            update_layer(db, id, [&](dxf::TagList& t) { chosen->apply(t, is_current); });
        }
    }
}

}  // namespace host
