// Dimension variables between the system-variable table and the drawing's
// dimensions: styles and overrides made current, the current variables
// recorded in a dimension, and the pending variables entmod and entupd take.
#include "host/dimensions/dimension_settings.h"

#include "host/db/settings_cache.h"
#include "host/dimensions/dimension_update.h"
#include "host/dxf/tag_list.h"
#include "host/text/names.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {
namespace {

using DimVar = DimensionVariableCode;

// The set count up to which dimension variables were taken.
std::uint64_t& taken_count() {
    static std::uint64_t count = 0;
    return count;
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

std::string value_text(const VarValue& v) {
    switch (v.type) {
        case VarType::Short: return std::to_string(v.i);
        case VarType::Real: return format_real(v.r);
        default: return v.s;
    }
}

// The slots of the dimension variables, by their place among the codes.
std::vector<SysvarSlot>& dimension_slots() {
    static std::vector<SysvarSlot> slots = [] {
        std::vector<SysvarSlot> made;
        made.reserve(dimension_variable_codes().size());
        for (const DimVar& c : dimension_variable_codes()) made.emplace_back(c.name);
        return made;
    }();
    return slots;
}

// The slot a dimension variable is read and set through; nullptr for a
// variable that is not one of the codes.
SysvarSlot* slot_of(const DimVar& v) {
    static const std::span<const DimVar> codes = dimension_variable_codes();
    static std::vector<SysvarSlot>& slots = dimension_slots();
    const std::less<const DimVar*> before;
    if (before(&v, codes.data()) || !before(&v, codes.data() + codes.size())) return nullptr;
    return &slots[static_cast<std::size_t>(&v - codes.data())];
}

// A dimension variable's current value, as sysvar_peek gives it (valid
// until the variable is set or read again); nullptr when there is none.
const VarValue* current_value(const DimVar& v) {
    if (SysvarSlot* slot = slot_of(v)) return sysvar_peek(*slot);
    static std::optional<VarValue> other;
    other = sysvar_get(v.name);
    return other ? &*other : nullptr;
}

// The value a variable has in a new drawing, by the variable: the defaults
// never change once the table is made.
const VarValue* default_value(const DimVar& v) {
    const std::span<const DimVar> codes = dimension_variable_codes();
    static const std::vector<std::optional<VarValue>> defaults = [codes] {
        std::vector<std::optional<VarValue>> made;
        made.reserve(codes.size());
        for (const DimVar& c : codes) made.push_back(sysvar_default(c.name));
        return made;
    }();
    if (slot_of(v) == nullptr) {
        static std::optional<VarValue> other;
        other = sysvar_default(v.name);
        return other ? &*other : nullptr;
    }
    const std::optional<VarValue>& found = defaults[static_cast<std::size_t>(&v - codes.data())];
    return found ? &*found : nullptr;
}

SysvarSlot& dimstyle_slot() {
    static SysvarSlot slot("DIMSTYLE");
    return slot;
}

SetResult set_current(const DimVar& v, const VarValue& value) {
    SysvarSlot* slot = slot_of(v);
    return slot != nullptr ? sysvar_set(*slot, value, true, true) : sysvar_set(v.name, value, true, true);
}

}  // namespace

SysvarSlot& dimension_variable_slot(const DimVar& v) {
    if (SysvarSlot* slot = slot_of(v)) return *slot;
    // A variable of no code: a slot of its own, kept for its name.
    static std::deque<SysvarSlot> others;
    static std::map<std::string, SysvarSlot*, std::less<>> by_name;
    auto found = by_name.find(std::string_view(v.name));
    if (found != by_name.end()) return *found->second;
    SysvarSlot& made = others.emplace_back(v.name);
    by_name.emplace(v.name, &made);
    return made;
}

std::optional<VarValue> dimension_variable_value(const Database& db, const DimVar& v, const std::string& text) {
    const VarValue* current = current_value(v);
    if (current == nullptr) return std::nullopt;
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

std::vector<std::pair<const DimVar*, VarValue>> dimension_style_values(const Database& db, ObjectId style) {
    std::vector<std::pair<const DimVar*, VarValue>> out;
    out.reserve(dimension_variable_codes().size());
    const dxf::TagList& tags = db.tags(style);
    for (const DimVar& v : dimension_variable_codes()) {
        std::optional<VarValue> value;
        if (auto text = dxf::first_value(tags, v.code)) value = dimension_variable_value(db, v, *text);
        if (!value) {
            if (const VarValue* fallback = default_value(v)) value = *fallback;
        }
        if (value) out.emplace_back(&v, *value);
    }
    return out;
}

namespace {

using StyleValues = std::vector<std::pair<const DimVar*, VarValue>>;

// A style's values as dimension_style_values gives them, worked out again
// only for another style or drawing, or once a table record or any other
// setting of the drawing changed: DIMSTYLE and DIM UPDATE ask for them for
// every dimension a program writes back.
const StyleValues& kept_style_values(const Database& db, ObjectId style) {
    static SettingsCache<ObjectId, StyleValues> kept;
    return kept.get(db, style, [&] { return dimension_style_values(db, style); });
}

}  // namespace

bool restore_dimension_style(const Database& db, std::string_view name) {
    const ObjectId style = db.find_record("DIMSTYLE", name);
    if (style == 0) {
        // Every drawing has STANDARD: one read without a DIMSTYLE record of
        // that name (a release-12 file may carry no style table) keeps its
        // header's variables as the style's values.
        if (!same_name(name, "STANDARD")) return false;
        sysvar_set(dimstyle_slot(), VarValue::of_string("STANDARD"), true, true);
        return true;
    }
    for (const auto& [var, value] : kept_style_values(db, style)) set_current(*var, value);
    sysvar_set(dimstyle_slot(), VarValue::of_string(db.record_name(style)), true, true);
    return true;
}

bool restore_style_of_dimension(const Database& db, ObjectId dim) {
    const dxf::TagList& tags = db.tags(dim);
    const std::string style = dxf::first_value(tags, 3).value_or("STANDARD");
    if (!restore_dimension_style(db, style)) return false;
    for (const auto& [code, text] : dimension_style_overrides(tags)) {
        const DimVar* v = dimension_variable_coded(code);
        if (v == nullptr) continue;
        if (auto value = dimension_variable_value(db, *v, text)) set_current(*v, *value);
    }
    return true;
}

namespace {

// The group that carries a variable's value in an override list.
dxf::Tag override_value_tag(const Database& db, const DimVar& v, const VarValue& now) {
    if (v.code == 340) return {1005, db.handle(db.find_record("STYLE", now.s))};
    if (now.type == VarType::Short) return {1070, value_text(now)};
    if (now.type == VarType::Real) return {1040, value_text(now)};
    return {1000, now.s};
}

// Whether a style record states a variable itself (a style that leaves a
// group out is drawn with the header's value there).
bool style_states(const Database& db, ObjectId style, int code) {
    return style != 0 && dxf::first_value(db.tags(style), code).has_value();
}

}  // namespace

namespace {

// What a dimension of a style shows for each variable without an override
// of its own (the style's value, else the variable's default, else what the
// drawing's header holds), by the variable's place among the codes, and
// whether the style record states the variable itself (a style that leaves
// a group out is drawn with the header's value there).
struct StyleBase {
    ObjectId style = 0;
    std::vector<std::optional<VarValue>> values;
    std::vector<bool> stated;
};

StyleBase style_base(const Database& db, const std::string& name) {
    const std::span<const DimVar> codes = dimension_variable_codes();
    StyleBase base;
    base.style = db.find_record("DIMSTYLE", name);
    base.values.resize(codes.size());
    base.stated.resize(codes.size());
    if (base.style != 0) {
        for (const auto& [var, value] : kept_style_values(db, base.style)) {
            const auto at = static_cast<std::size_t>(var - codes.data());
            if (at < codes.size() && !base.values[at]) base.values[at] = value;
        }
    }
    for (std::size_t at = 0; at < codes.size(); ++at) {
        const DimVar& v = codes[at];
        base.stated[at] = style_states(db, base.style, v.code);
        if (base.values[at]) continue;
        if (const VarValue* fallback = default_value(v)) {
            base.values[at] = *fallback;
            continue;
        }
        const dxf::TagList* header = db.header_var(std::string("$") + v.name);
        if (header != nullptr && !header->empty())
            base.values[at] = dimension_variable_value(db, v, header->front().value);
    }
    return base;
}

// style_base as last worked out, again only for another style or once the
// drawing's settings changed: DIM UPDATE asks for it for every dimension.
const StyleBase& kept_style_base(const Database& db, const std::string& name) {
    static SettingsCache<std::string, StyleBase> kept;
    return kept.get(db, name, [&] { return style_base(db, name); });
}

// Whether a table has a record of a name, as last looked up in one table:
// again only for another name or once the drawing's settings changed.
struct RecordLookUp {
    std::string_view table;
    SettingsCache<std::string, bool> kept;
};
RecordLookUp text_styles{"STYLE", {}};
RecordLookUp application_names{"APPID", {}};

bool has_record(const Database& db, RecordLookUp& look_up, const std::string& name) {
    return look_up.kept.get(db, name, [&] { return db.find_record(look_up.table, name) != 0; });
}

// A dimension's groups with the current variables recorded in them, as
// record_current_dimension_variables gives them to it.
dxf::TagList with_current_dimension_variables(Database& db, ObjectId dim) {
    const dxf::TagList& tags = db.tags(dim);
    const VarValue* style_value = sysvar_peek(dimstyle_slot());
    const std::string current_style =
        style_value != nullptr && style_value->type == VarType::String ? style_value->s : std::string{};
    const StyleBase& base = kept_style_base(db, current_style);
    // Each variable by its place among the codes: its slot, and whether
    // the dimension's overrides name it.
    const std::span<const DimVar> codes = dimension_variable_codes();
    std::vector<SysvarSlot>& slots = dimension_slots();
    const auto place = [&codes](const DimVar& v) { return static_cast<std::size_t>(&v - codes.data()); };
    std::vector<char> listed(codes.size(), 0);
    const bool r12 = db.r12();
    const auto written = [&](const DimVar& v) {
        if (v.code == 340 && r12) return false;  // R12 styles have no text style
        if (v.code >= 270 && v.code < 300 && r12) return false;
        // A text style the drawing does not have cannot be named by handle:
        // the dimension keeps its style's.
        if (v.code == 340) {
            const VarValue* now = sysvar_peek(slots[place(v)]);
            return now != nullptr && has_record(db, text_styles, now->s);
        }
        return true;
    };
    // Every override the dimension had stays, in its place and as written,
    // unless its variable now holds another value: the author's overrides
    // (and those of variables this host does not keep, such as the angle's
    // places) are what the dimension is drawn with. An override whose new
    // value is what its style states itself is no longer one.
    dxf::TagList list;
    each_style_override(tags, [&](int code, const dxf::Tag& group) {
        const DimVar* v = dimension_variable_coded(code);
        if (v != nullptr) listed[place(*v)] = true;
        const VarValue* now = v != nullptr ? sysvar_peek(slots[place(*v)]) : nullptr;
        if (now != nullptr) {
            const std::optional<VarValue> was = dimension_variable_value(db, *v, group.value);
            if (!(was && *was == *now)) {
                if (!written(*v)) return;
                const std::optional<VarValue>& in_style = base.values[place(*v)];
                if (in_style && *in_style == *now && base.stated[place(*v)]) return;
                list.push_back({1070, std::to_string(code)});
                list.push_back(override_value_tag(db, *v, *now));
                return;
            }
        }
        list.push_back({1070, std::to_string(code)});
        list.push_back(group);
    });
    // Variables that differ from the style become overrides of their own.
    for (std::size_t at = 0; at < codes.size(); ++at) {
        const DimVar& v = codes[at];
        if (listed[at] || !written(v)) continue;
        const VarValue* now = sysvar_peek(slots[at]);
        if (now == nullptr) continue;
        const std::optional<VarValue>& was = base.values[at];
        if (was && *was == *now) continue;
        list.push_back({1070, std::to_string(v.code)});
        list.push_back(override_value_tag(db, v, *now));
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
    }
    if (!list.empty()) {
        acad.push_back({1000, "DSTYLE"});
        acad.push_back({1002, "{"});
        for (auto& t : list) acad.push_back(std::move(t));
        acad.push_back({1002, "}"});
    }
    // The groups before the ACAD data, the new ACAD data, then the rest.
    const auto cut = [&tags](std::size_t at) { return tags.begin() + static_cast<std::ptrdiff_t>(at); };
    dxf::TagList out;
    out.reserve(tags.size() - (last - first) + acad.size() + 1);
    out.insert(out.end(), tags.begin(), cut(first));
    if (!acad.empty()) {
        out.push_back(dxf::Tag{1001, "ACAD"});
        std::move(acad.begin(), acad.end(), std::back_inserter(out));
    }
    out.insert(out.end(), cut(last), tags.end());
    // The drawing changes only once the dimension's groups are read.
    if (!acad.empty() && !has_record(db, application_names, "ACAD"))
        db.add_table_record("APPID", {{0, "APPID"}, {2, "ACAD"}, {70, "0"}});
    // Group 3 names the current style; it sits with the dimension's own
    // groups, before any extended data.
    dxf::set_first_value(out, 3, current_style);
    return out;
}

}  // namespace

bool record_current_dimension_variables(Database& db, ObjectId dim) {
    return db.update_entity(dim, with_current_dimension_variables(db, dim));
}

bool dimension_variables_pending() {
    const std::uint64_t taken = taken_count();
    if (taken >= sysvar_set_count()) return false;
    if (sysvar_last_set("DIMSTYLE") > taken) return true;
    return std::any_of(dimension_variable_codes().begin(), dimension_variable_codes().end(),
                       [&](const DimVar& v) { return sysvar_last_set(v.name) > taken; });
}

void dimension_variables_taken() { taken_count() = sysvar_set_count(); }

bool take_pending_dimension_variables(Database& db, ObjectId dim) {
    // The variables are recorded and the dimension redrawn from them in
    // one change of its groups: they are put where their subclass holds
    // them (as the drawing puts what an edit adds) before it is drawn.
    dxf::TagList tags = with_current_dimension_variables(db, dim);
    if (!db.valid(dim)) return false;
    tags = db.placed_for_update(dim, std::move(tags));
    if (!regenerate_dimension_as(db, dim, tags)) {
        // Recorded all the same, as when the redraw follows the record.
        db.update_entity(dim, std::move(tags));
        return false;
    }
    dimension_variables_taken();
    return true;
}

}  // namespace host
