// DIMSTYLE restore and the DIM command's variables, UPDATE, RESTORE and
// EXIT. Updating a dimension records the current variables that differ
// from its style as the "DSTYLE" override list in its "ACAD" extended data
// and redraws its block.
#include "host/commands/builtin_commands.h"

#include "ads_types.h"
#include "host/dimensions/dimension_update.h"
#include "host/dimensions/dimension_variables.h"
#include "host/sysvars/sysvar_table.h"

#include <algorithm>

namespace host {
namespace {

using DimVar = DimensionVariableCode;

// A value read from a style record or an override list, typed like the
// variable.
std::optional<VarValue> typed_value(const Database& db, const DimVar& v, const std::string& text) {
    auto current = sysvar_get(v.name);
    if (!current) return std::nullopt;
    switch (current->type) {
        case VarType::Short: {
            std::int64_t n = 0;
            if (!dxf::parse_int(text, n) || n < -32768 || n > 32767) return std::nullopt;
            return VarValue::of_short(static_cast<std::int16_t>(n));
        }
        case VarType::Real: {
            double d = 0.0;
            if (!dxf::parse_double(text, d)) return std::nullopt;
            return VarValue::of_real(d);
        }
        case VarType::String:
            if (v.code == 340) {  // a text style by handle
                const ObjectId id = db.find_by_handle(text);
                if (!db.valid(id)) return std::nullopt;
                return VarValue::of_string(db.record_name(id));
            }
            return VarValue::of_string(text);
        default: return std::nullopt;
    }
}

// The variables a style record stands for (defaults for groups it lacks).
std::vector<std::pair<const DimVar*, VarValue>> style_values(const Database& db, ObjectId style) {
    std::vector<std::pair<const DimVar*, VarValue>> out;
    const dxf::TagList& tags = db.tags(style);
    for (const DimVar& v : dimension_variable_codes()) {
        std::optional<VarValue> value;
        if (auto text = dxf::first_value(tags, v.code)) value = typed_value(db, v, *text);
        if (!value) value = sysvar_default(v.name);
        if (value) out.emplace_back(&v, *value);
    }
    return out;
}

bool restore_style(const Database& db, std::string_view name) {
    const ObjectId style = db.find_record("DIMSTYLE", name);
    if (style == 0) {
        // Every drawing has STANDARD: one read without a DIMSTYLE record of
        // that name (a release-12 file may carry no style table) keeps its
        // header's variables as the style's values.
        if (!same_name(name, "STANDARD")) return false;
        sysvar_set("DIMSTYLE", VarValue::of_string("STANDARD"), true, true);
        return true;
    }
    for (const auto& [var, value] : style_values(db, style)) sysvar_set(var->name, value, true, true);
    sysvar_set("DIMSTYLE", VarValue::of_string(db.record_name(style)), true, true);
    return true;
}

// The range [first, last) of the "ACAD" application's extended data.
std::pair<std::size_t, std::size_t> acad_xdata(const dxf::TagList& tags) {
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code == 1001 && same_name(tags[i].value, "ACAD")) {
            std::size_t j = i + 1;
            while (j < tags.size() && tags[j].code != 1001) ++j;
            return {i, j};
        }
    }
    return {tags.size(), tags.size()};
}

bool restore_dimension_style(const Database& db, ObjectId dim) {
    const dxf::TagList& tags = db.tags(dim);
    const std::string style = dxf::first_value(tags, 3).value_or("STANDARD");
    if (!restore_style(db, style)) return false;
    for (const auto& [code, text] : dimension_style_overrides(tags)) {
        const DimVar* v = dimension_variable_coded(code);
        if (v == nullptr) continue;
        if (auto value = typed_value(db, *v, text)) sysvar_set(v->name, *value, true, true);
    }
    return true;
}

std::string value_text(const VarValue& v) {
    switch (v.type) {
        case VarType::Short: return std::to_string(v.i);
        case VarType::Real: return real_text(v.r);
        default: return v.s;
    }
}

bool update_dimension(Database& db, ObjectId dim) {
    dxf::TagList tags = db.tags(dim);
    const std::string current_style = sysvar_string("DIMSTYLE");
    const ObjectId style = db.find_record("DIMSTYLE", current_style);
    std::vector<std::pair<const DimVar*, VarValue>> base;
    if (style != 0) base = style_values(db, style);
    dxf::TagList list;
    for (const DimVar& v : dimension_variable_codes()) {
        if (v.code == 340 && db.r12()) continue;  // R12 styles have no text style
        if (v.code >= 270 && v.code < 300 && db.r12()) continue;
        auto now = sysvar_get(v.name);
        if (!now) continue;
        auto it = std::find_if(base.begin(), base.end(), [&](const auto& p) { return p.first == &v; });
        std::optional<VarValue> was = it != base.end() ? std::optional<VarValue>(it->second) : sysvar_default(v.name);
        if (was && *was == *now) continue;
        list.push_back({1070, std::to_string(v.code)});
        if (v.code == 340) {
            const ObjectId ts = db.find_record("STYLE", now->s);
            if (ts == 0) return false;
            list.push_back({1005, db.handle(ts)});
        } else if (now->type == VarType::Short) {
            list.push_back({1070, value_text(*now)});
        } else if (now->type == VarType::Real) {
            list.push_back({1040, value_text(*now)});
        } else {
            list.push_back({1000, now->s});
        }
    }
    // Replace the DSTYLE list of the ACAD data, keeping anything else it holds.
    auto [first, last] = acad_xdata(tags);
    dxf::TagList acad;
    if (first < last) {
        for (std::size_t i = first + 1; i < last; ++i) {
            if (tags[i].code == 1000 && tags[i].value == "DSTYLE" && i + 1 < last && tags[i + 1].code == 1002) {
                std::size_t k = i + 2;
                while (k < last && !(tags[k].code == 1002 && tags[k].value == "}")) ++k;
                i = k;  // skip the old list through its closing brace
                continue;
            }
            acad.push_back(tags[i]);
        }
        tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(first), tags.begin() + static_cast<std::ptrdiff_t>(last));
    }
    if (!list.empty()) {
        acad.push_back({1000, "DSTYLE"});
        acad.push_back({1002, "{"});
        for (auto& t : list) acad.push_back(std::move(t));
        acad.push_back({1002, "}"});
    }
    if (!acad.empty()) {
        if (db.find_record("APPID", "ACAD") == 0) db.add_table_record("APPID", {{0, "APPID"}, {2, "ACAD"}, {70, "0"}});
        acad.insert(acad.begin(), dxf::Tag{1001, "ACAD"});
        const std::size_t at = std::min(first, tags.size());
        tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), acad.begin(), acad.end());
    }
    // Group 3 names the current style; it sits with the dimension's own
    // groups, before any extended data.
    dxf::set_first_value(tags, 3, current_style);
    return db.update_entity(dim, std::move(tags));
}

int restore_answer(CommandInput& in, const Database& db) {
    for (;;) {
        auto name = in.next("Enter a dimension style name or <select dimension>: ");
        if (!name) return RTCAN;
        if (name->kind == TokenKind::String && !name->is_enter()) {
            if (restore_style(db, name->text)) return RTNORM;
            if (!ask_again(in, "Dimension style " + name->text + " not found.")) return RTERROR;
            continue;
        }
        if (name->kind != TokenKind::String) {
            if (!ask_again(in, "Requires a dimension style name.")) return RTERROR;
            continue;
        }
        break;
    }
    for (;;) {
        auto pick = in.next("Select dimension: ");
        if (!pick) return RTCAN;
        ObjectId id = 0;
        if (pick->kind == TokenKind::Name) {
            id = db.from_name(pick->name.data());
        } else if (auto p = token_point(*pick, {0.0, 0.0, 0.0})) {
            Vec3 w = ucs_to_wcs(*p);
            auto got = select_pick(db, {w[0], w[1]});
            if (!got.empty()) id = got.front();
        }
        if (db.valid(id) && !db.erased(id) && db.type(id) == "DIMENSION") {
            return restore_dimension_style(db, id) ? RTNORM : RTERROR;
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
            if (!n || *n < -32768 || *n > 32767) return std::nullopt;
            return VarValue::of_short(static_cast<std::int16_t>(*n));
        }
        case VarType::Real: {
            auto r = token_real(t);
            if (!r) return std::nullopt;
            return VarValue::of_real(*r);
        }
        default:
            if (t.kind != TokenKind::String) return std::nullopt;
            return VarValue::of_string(t.text == "." ? std::string{} : t.text);  // "." means none
    }
}

int set_dim_variable(CommandInput& in, const DimVar& v) {
    for (;;) {
        auto t = in.next(std::string("Enter new value for dimension variable <current>: "));
        if (!t) return RTCAN;
        auto current = sysvar_get(v.name);
        if (t->is_enter() && current->type != VarType::String) return RTNORM;
        auto value = dim_variable_value(*t, current->type);
        if (value && sysvar_set(v.name, *value) == SetResult::Ok) return RTNORM;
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
            for (ObjectId id : unlocked_only(db, chosen)) {
                if (db.type(id) != "DIMENSION") continue;
                if (!update_dimension(db, id) || !regenerate_dimension(db, id)) {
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
