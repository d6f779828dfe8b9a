// Reads the dimension variables of a dimension from the header, its style
// record and its override list, keyed by the group codes DIMSTYLE records
// and override lists share.
#include "host/dimensions/dimension_variables.h"

#include "host/db/settings_cache.h"
#include "host/dxf/tag_list.h"
#include "host/text/names.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host {
namespace {

const DimensionVariableCode kCodes[] = {
    {"DIMPOST", 3},   {"DIMAPOST", 4},   {"DIMBLK", 5},     {"DIMBLK1", 6},   {"DIMBLK2", 7},    {"DIMSCALE", 40},
    {"DIMASZ", 41},   {"DIMEXO", 42},    {"DIMDLI", 43},    {"DIMEXE", 44},   {"DIMRND", 45},    {"DIMDLE", 46},
    {"DIMTP", 47},    {"DIMTM", 48},     {"DIMTOL", 71},    {"DIMLIM", 72},   {"DIMTIH", 73},    {"DIMTOH", 74},
    {"DIMSE1", 75},   {"DIMSE2", 76},    {"DIMTAD", 77},    {"DIMZIN", 78},   {"DIMTXT", 140},   {"DIMCEN", 141},
    {"DIMTSZ", 142},  {"DIMALTF", 143},  {"DIMLFAC", 144},  {"DIMTVP", 145},  {"DIMTFAC", 146},  {"DIMGAP", 147},
    {"DIMALT", 170},  {"DIMALTD", 171},  {"DIMTOFL", 172},  {"DIMSAH", 173},  {"DIMTIX", 174},   {"DIMSOXD", 175},
    {"DIMCLRD", 176}, {"DIMCLRE", 177},  {"DIMCLRT", 178},  {"DIMUNIT", 270}, {"DIMDEC", 271},   {"DIMTDEC", 272},
    {"DIMALTU", 273}, {"DIMALTTD", 274}, {"DIMAUNIT", 275}, {"DIMDSEP", 278}, {"DIMJUST", 280},  {"DIMSD1", 281},
    {"DIMSD2", 282},  {"DIMTOLJ", 283},  {"DIMTZIN", 284},  {"DIMALTZ", 285}, {"DIMALTTZ", 286}, {"DIMFIT", 287},
    {"DIMUPT", 288},  {"DIMTXSTY", 340},
};

}  // namespace

std::span<const DimensionVariableCode> dimension_variable_codes() { return kCodes; }

const DimensionVariableCode* dimension_variable_named(std::string_view name) {
    if (!name.empty() && name.front() == '_') name.remove_prefix(1);
    // Every word a DIM command is given is looked up here: the names are
    // found by their upper-case form in a table made once.
    static const std::unordered_map<std::string, const DimensionVariableCode*> by_name = [] {
        std::unordered_map<std::string, const DimensionVariableCode*> m;
        for (const DimensionVariableCode& v : kCodes) m.emplace(v.name, &v);
        return m;
    }();
    // No name is longer than this; a longer word is none of them.
    char folded[16];
    if (name.empty() || name.size() > sizeof folded) return nullptr;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        folded[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const auto found = by_name.find(std::string(folded, name.size()));
    return found == by_name.end() ? nullptr : found->second;
}

const DimensionVariableCode* dimension_variable_coded(int code) {
    // Every override a dimension carries is looked up here: by a table of
    // the codes made once (no code is above the text style's 340).
    constexpr int kHighest = 340;
    static const std::vector<const DimensionVariableCode*> by_code = [] {
        std::vector<const DimensionVariableCode*> table(kHighest + 1, nullptr);
        for (const DimensionVariableCode& v : kCodes) {
            if (table[static_cast<std::size_t>(v.code)] == nullptr) table[static_cast<std::size_t>(v.code)] = &v;
        }
        return table;
    }();
    if (code < 0 || code > kHighest) return nullptr;
    return by_code[static_cast<std::size_t>(code)];
}

namespace {

// Calls take(code, group) for each (code, value group) pair of the DSTYLE
// list in a dimension's "ACAD" extended data, in its order.
template <class Take>
void visit_style_overrides(const dxf::TagList& tags, Take take) {
    bool acad = false;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code == 1001) acad = same_name(tags[i].value, "ACAD");
        if (!acad || tags[i].code != 1000 || tags[i].value != "DSTYLE") continue;
        if (i + 1 >= tags.size() || tags[i + 1].code != 1002) break;
        for (std::size_t k = i + 2; k + 1 < tags.size() && tags[k].code == 1070; k += 2) {
            std::int64_t code = 0;
            if (!dxf::parse_int(tags[k].value, code)) break;
            take(static_cast<int>(code), tags[k + 1]);
        }
        break;
    }
}

}  // namespace

void each_style_override(const dxf::TagList& tags, const std::function<void(int, const dxf::Tag&)>& take) {
    visit_style_overrides(tags, take);
}

std::vector<std::pair<int, std::string>> dimension_style_overrides(const dxf::TagList& tags) {
    std::vector<std::pair<int, std::string>> out;
    visit_style_overrides(tags, [&](int code, const dxf::Tag& group) { out.emplace_back(code, group.value.view()); });
    return out;
}

bool DimensionVariables::set(int code, std::string_view text) {
    // Each value is read as its variable's type only.
    auto real = [&](double& field) {
        double r = 0.0;
        const bool is_real = dxf::parse_double(text, r);
        if (is_real) field = r;
        return is_real;
    };
    auto whole = [&](int& field) {
        std::int64_t n = 0;
        const bool is_int = dxf::parse_int(text, n);
        if (is_int) field = static_cast<int>(n);
        return is_int;
    };
    // A block, prefix or suffix of "." means none, as a program sets it.
    const auto named = [&](std::string& field) {
        if (text == ".")
            field.clear();
        else
            field.assign(text);
        return true;
    };
    switch (code) {
        case 3: return named(post);
        case 4: return named(apost);
        case 5: return named(blk);
        case 6: return named(blk1);
        case 7: return named(blk2);
        case 40: return real(scale);
        case 41: return real(asz);
        case 42: return real(exo);
        case 44: return real(exe);
        case 45: return real(rnd);
        case 47: return real(tp);
        case 48: return real(tm);
        case 71: return whole(tol);
        case 72: return whole(lim);
        case 73: return whole(tih);
        case 74: return whole(toh);
        case 75: return whole(se1);
        case 76: return whole(se2);
        case 77: return whole(tad);
        case 78: return whole(zin);
        case 79: return whole(azin);
        case 140: return real(txt);
        case 141: return real(cen);
        case 142: return real(tsz);
        case 143: return real(altf);
        case 144: return real(lfac);
        case 145: return real(tvp);
        case 146: return real(tfac);
        case 147: return real(gap);
        case 170: return whole(alt);
        case 171: return whole(altd);
        case 172: return whole(tofl);
        case 173: return whole(sah);
        case 174: return whole(tix);
        case 175: return whole(soxd);
        case 176: return whole(clrd);
        case 177: return whole(clre);
        case 178: return whole(clrt);
        case 179: return whole(adec);
        case 270: return whole(unit);
        case 277: return whole(lunit);
        case 271: return whole(dec);
        case 272: return whole(tdec);
        case 273: return whole(altu);
        case 274: return whole(alttd);
        case 275: return whole(aunit);
        case 278: return whole(dsep);
        case 280: return whole(just);
        case 281: return whole(sd1);
        case 282: return whole(sd2);
        case 284: return whole(tzin);
        case 285: return whole(altz);
        case 288: return whole(upt);
        default: return false;
    }
}

namespace {

// The variables of the header and of the named style, before any override
// of one dimension.
DimensionVariables header_and_style_variables(const Database& db, const std::string& style) {
    DimensionVariables v;
    for (const DimensionVariableCode& b : kCodes) {
        if (const dxf::TagList* values = db.header_var(std::string("$") + b.name); values && !values->empty())
            v.set(b.code, values->front().value);
    }
    // The angle's places and zeros, which only drawings of release 2000 and
    // later carry; they are read and drawn, not kept among the variables a
    // program sets.
    for (const auto& [name, code] : {std::pair{"$DIMADEC", 179}, std::pair{"$DIMAZIN", 79}}) {
        if (const dxf::TagList* values = db.header_var(name); values && !values->empty())
            v.set(code, values->front().value);
    }
    if (const ObjectId record = db.find_record("DIMSTYLE", style); record != 0) {
        for (const dxf::Tag& t : db.tags(record)) {
            if (t.code != 2 && t.code != 70 && t.code != 0 && t.code < 1000) v.set(t.code, t.value);
        }
    }
    return v;
}

// header_and_style_variables as last worked out, again only for another
// style or drawing, or once the header or a table record changed: a
// command that redraws many dimensions of one style reads them once.
const DimensionVariables& kept_header_and_style_variables(const Database& db, const std::string& style) {
    static SettingsCache<std::string, DimensionVariables> kept;
    return kept.get(db, style, [&] { return header_and_style_variables(db, style); });
}

}  // namespace

DimensionVariables dimension_variables(const Database& db, const dxf::TagList& dim) {
    DimensionVariables v = kept_header_and_style_variables(db, dxf::first_value(dim, 3).value_or("STANDARD"));
    visit_style_overrides(dim, [&](int code, const dxf::Tag& group) { v.set(code, group.value); });
    return v;
}

DimensionVariables dimension_variables(const Database& db, ObjectId dim) {
    return dimension_variables(db, db.tags(dim));
}

}  // namespace host
