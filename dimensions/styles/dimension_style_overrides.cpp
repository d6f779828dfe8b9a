// Style entries and override lists come from the drawing, where foreign or
// damaged extended data can hold anything: each value is taken only through
// the kind its group carries, and a group of the wrong kind is passed over.
#include "dimensions/styles/dimension_style_overrides.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "dimensions/styles/dimension_variables.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "host/include/ads_command.h"
#include "model/entity_table.h"

namespace kv {
namespace {

// Moves dimension style settings between the drawing and a dimension record. Loading takes a style
// table entry, or the override list in extended data, and passes each group through
// apply_dimstyle_group, which filters by variable code and by kind of value. The release of the
// record's block chooses how a named style is loaded. Going the other way, restore_dimension_style
// weighs that release against the running one, and either sends the record's variables or lets the
// host update the dimension by its style.
constexpr std::string_view kUnnamedStyle = "*UNNAMED";
constexpr int kOpenOrCloseBrace = 1002;
// In an override list this group holds a variable's code, but the same group also carries short
// values, so position alone tells the two apart.
constexpr int kOverrideCode = 1070;
// The upper end of the decimal counts that update_dimension_by_style passes to the host.
constexpr std::int32_t kHighestDimdec = 8;

enum class ValueKind { Text, Real, Short, Other };

// The kind of value a group carries, in a table entry or in extended data.
ValueKind value_kind(int restype) {
    // Both sources are covered: a text may come as group 3 from a style entry or as 1000 from
    // extended data, a real as 40 or as 1040.
    if ((restype >= 0 && restype <= 9) || restype == 1000) return ValueKind::Text;
    if ((restype >= 40 && restype <= 59) || (restype >= 140 && restype <= 149) || (restype >= 1040 && restype <= 1042))
        return ValueKind::Real;
    if ((restype >= 60 && restype <= 79) || (restype >= 170 && restype <= 179) || (restype >= 270 && restype <= 289) ||
        restype == kOverrideCode)
        return ValueKind::Short;
    return ValueKind::Other;
}

// The codes a style entry or an override sets; the others (among them the
// line increments, rounding, centre mark, text placement, zero suppression
// and the text style handle) keep what the record was made with.
bool style_text_code(int code) { return code >= 2 && code <= 7; }
bool style_real_code(int code) {
    switch (code) {
        case 40:
        case 41:
        case 42:
        case 44:
        case 47:
        case 48:
        case 140:
        case 142:
        case 143:
        case 144:
        case 145:
        case 146:
        case 147: return true;
        default: return false;
    }
}
bool style_int_code(int code) {
    switch (code) {
        case 71:
        case 72:
        case 73:
        case 74:
        case 75:
        case 76:
        case 170:
        case 171:
        case 173:
        case 175:
        case 176:
        case 177:
        case 178:
        case 270:
        case 271:
        case 275: return true;
        default: return false;
    }
}

// Compares characters, not pointers; name must not be null.
bool unnamed(const char* name) { return kUnnamedStyle == name; }

int load_style_entry(std::int32_t site, std::int32_t index, const char* name) {
    // Tested before the search, so a record without dimension variables costs no table lookup.
    if (dimension_variables(index) == nullptr) return 0;
    resbuf* entry = ADS_tools_tblsearch(site, "DIMSTYLE", name, 0);
    if (entry == nullptr) return 0;
    // In a table entry the group code is itself the variable code, so it is passed for both.
    // Groups that set nothing are passed over, and the result is 1 once the entry was found.
    for (const resbuf* group = entry; group != nullptr; group = group->rbnext)
        apply_dimstyle_group(group->restype, group, index);
    // Needs the head of the chain, which is why the loop walks with a separate pointer. Texts in
    // the chain must not be used after this.
    ADS_tools_relrb(site, &entry);
    return 1;
}

// "<>" stands for the measured value in DIMPOST. "<> mm" just clears excluded, "(<>)" also marks
// the record as a reference dimension, and a text without "<>" changes nothing.
void note_dimpost(std::int32_t index, const char* text) {
    if (std::strstr(text, "<>") == nullptr) return;
    if (DimensionVariables* v = dimension_variables(index)) v->excluded = 0;
    if (std::strstr(text, "(<>)") != nullptr) entity_record(index)->flags |= ENTITY_REFERENCE_TEXT;
}

}  // namespace

// code names the variable and group supplies the value. resval is a union, so its member is read
// only after the group's own type has proved to match; on false nothing was stored.
bool apply_dimstyle_group(int code, const resbuf* group, std::int32_t index) {
    if (group == nullptr) return false;
    const ValueKind kind = value_kind(group->restype);
    if (style_text_code(code)) {
        if (kind != ValueKind::Text || group->resval.rstring == nullptr) return false;
        set_dimvar_string(3203, index, code, group->resval.rstring);
        return true;
    }
    if (style_real_code(code)) {
        // An infinite or NaN value is refused here, before it can reach the record's variables.
        if (kind != ValueKind::Real || !std::isfinite(group->resval.rreal)) return false;
        set_dimvar_real(3203, index, code, group->resval.rreal);
        return true;
    }
    if (style_int_code(code)) {
        if (kind != ValueKind::Short) return false;
        set_dimvar_int(3203, index, code, static_cast<std::int32_t>(group->resval.rint));
        return true;
    }
    return false;
}

int load_r12_dimstyle(std::int32_t index, const char* name) {
    if (name == nullptr || unnamed(name)) return 0;
    return load_style_entry(31, index, name);
}

int load_r13_dimstyle(std::int32_t index, const char* name) {
    if (name == nullptr) return 0;
    // Unlike the release 12 loader, an unnamed style counts as loaded here, with the record's
    // variables left as they are.
    if (unnamed(name)) return 1;
    return load_style_entry(32, index, name);
}

int load_dimension_style(std::int32_t index, const char* name) {
    const EntityRecord* r = entity_record(index);
    if (r == nullptr || r->side_record == nullptr || name == nullptr) return 0;
    // The name is stored before the lookup, so it stays in the record even when no entry is found.
    set_dimvar_string(3204, index, 2, name);
    if (r->dimension().block_release == 12) return load_r12_dimstyle(index, name);
    if (r->dimension().block_release >= 13) return load_r13_dimstyle(index, name);
    return 0;
}

// Skips to the first brace, then reads code and value pairs up to the next one. 1002, 1070 40,
// 1040 2.5, 1070 71, 1070 1, 1002 sets code 40 to 2.5 and code 71 to 1. The result is 1 on a user
// break, with the pairs already applied kept, and 0 otherwise, also when there is no brace.
int read_dimstyle_overrides(const resbuf* list, std::int32_t index) {
    const resbuf* group = list;
    for (;;) {
        if (group == nullptr) return 0;
        if (check_loop_break(9901) != 0) return 1;
        const bool brace = group->restype == kOpenOrCloseBrace;
        group = group->rbnext;
        if (brace) break;
    }
    if (check_loop_break(9902) != 0) return 1;
    while (group != nullptr && group->restype != kOpenOrCloseBrace) {
        if (group->restype == kOverrideCode) {
            const resbuf* value = group->rbnext;
            // A code with nothing behind it ends the list.
            if (value == nullptr || value->restype == kOpenOrCloseBrace) return 0;
            const int code = group->resval.rint;
            // The order of the tests matters: success for code 3 means the value is a non-null
            // text, so rstring can be read.
            if (apply_dimstyle_group(code, value, index) && code == 3) note_dimpost(index, value->resval.rstring);
            // Steps onto the value so that the advance below passes it; otherwise a 1070 value
            // would be taken for the next code.
            group = value;
        }
        group = group->rbnext;
        if (check_loop_break(9902) != 0) return 1;
    }
    return 0;
}

void send_dimension_style(std::int32_t index) { dimvars_action(3, index); }

void update_dimension_by_style(std::int32_t index) {
    const EntityRecord* r = entity_record(index);
    const DimensionVariables* v = dimension_variables(index);
    if (r == nullptr || v == nullptr) return;
    const std::int32_t* name = r->entity_name.words;
    // The empty style name makes the host ask for a dimension, and the entity name answers it:
    // that dimension's style becomes current before _UPDATE applies it.
    ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, "", RTENAME, name, RTNONE);
    if (v->DIMDEC >= 0 && v->DIMDEC <= kHighestDimdec) {
        ads_command(RTSTR, "_.DIM", RTSTR, "_DIMDEC", RTSHORT, static_cast<int>(v->DIMDEC), RTSTR, "_UPDATE", RTENAME,
                    name, RTSTR, "", RTSTR, "_EXIT", RTNONE);
    } else {
        // A decimal count the host cannot take would be answered with a
        // prompt that swallows the rest of the command.
        ads_command(RTSTR, "_.DIM", RTSTR, "_UPDATE", RTENAME, name, RTSTR, "", RTSTR, "_EXIT", RTNONE);
    }
}

void restore_dimension_style(std::int32_t index) {
    const EntityRecord* r = entity_record(index);
    if (r == nullptr || r->side_record == nullptr) return;
    const std::int32_t release = release_number();
    // Release 12 on either side means sending the variables; the style update needs 13 or later on
    // both. A block release of 0 under release 13 matches neither branch, and nothing is sent.
    if (release == 12 || (release >= 13 && r->dimension().block_release == 12)) {
        send_dimension_style(index);
    } else if (release >= 13 && r->dimension().block_release >= 13) {
        update_dimension_by_style(index);
    }
}

}  // namespace kv
