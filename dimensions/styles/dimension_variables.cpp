// A record's own dimension variables: the field of each group code, the
// block's life on the entity record, the sending of its values to the host
// and the accessors with their fallbacks.
#include "dimensions/styles/dimension_variables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string_view>

#include "dimensions/styles/current_dimension.h"
#include "dimensions/styles/dimension_defaults.h"
#include "dimensions/units/dimension_units.h"
#include "foundation/core/memory.h"
#include "foundation/graphics/graphics_services.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/dimension_text_variables.h"
#include "foundation/runtime/host_release.h"
#include "foundation/units/unit_services.h"
#include "model/entity_table.h"
#include "model/services/dimension_services.h"

namespace kv {
namespace {

using Text = std::optional<std::string> DimensionVariables::*;
using Whole = std::int32_t DimensionVariables::*;
using Real = double DimensionVariables::*;

// One row ties a group code to its field and to the host's name for the variable. The setters
// search the tables by code, while send_named and creation_rows go by name. A new variable needs a
// row here, and an entry in kCreationOrder and kSentAfterStyle if it is to be captured and sent
// like the others.
template <typename Field>
struct Coded {
    int code;
    Field field;
    const char* name;  // the host's variable
};

// The sizes of the three tables are written by hand. A size larger than the rows listed would
// still compile and leave a last row with code 0 and a null name, which send_named would then
// compare against.
constexpr std::array<Coded<Text>, 7> kTexts = {{
    {2, &DimensionVariables::DIMSTYLE, "DIMSTYLE"},
    {3, &DimensionVariables::DIMPOST, "DIMPOST"},
    {4, &DimensionVariables::DIMAPOST, "DIMAPOST"},
    {5, &DimensionVariables::DIMBLK, "DIMBLK"},
    {6, &DimensionVariables::DIMBLK1, "DIMBLK1"},
    {7, &DimensionVariables::DIMBLK2, "DIMBLK2"},
    {340, &DimensionVariables::DIMTXSTY, "DIMTXSTY"},
}};

// 270 and 275 both reach units_format, by the dimension's kind.
constexpr std::array<Coded<Whole>, 20> kWholes = {{
    {71, &DimensionVariables::DIMTOL, "DIMTOL"},    {72, &DimensionVariables::DIMLIM, "DIMLIM"},
    {73, &DimensionVariables::DIMTIH, "DIMTIH"},    {74, &DimensionVariables::DIMTOH, "DIMTOH"},
    {75, &DimensionVariables::DIMSE1, "DIMSE1"},    {76, &DimensionVariables::DIMSE2, "DIMSE2"},
    {77, &DimensionVariables::DIMTAD, "DIMTAD"},    {78, &DimensionVariables::DIMZIN, "DIMZIN"},
    {170, &DimensionVariables::DIMALT, "DIMALT"},   {171, &DimensionVariables::DIMALTD, "DIMALTD"},
    {172, &DimensionVariables::DIMTOFL, "DIMTOFL"}, {173, &DimensionVariables::DIMSAH, "DIMSAH"},
    {174, &DimensionVariables::DIMTIX, "DIMTIX"},   {175, &DimensionVariables::DIMSOXD, "DIMSOXD"},
    {176, &DimensionVariables::DIMCLRD, "DIMCLRD"}, {177, &DimensionVariables::DIMCLRE, "DIMCLRE"},
    {178, &DimensionVariables::DIMCLRT, "DIMCLRT"}, {270, &DimensionVariables::units_format, "DIMUNIT"},
    {271, &DimensionVariables::DIMDEC, "DIMDEC"},   {275, &DimensionVariables::units_format, "DIMAUNIT"},
}};

constexpr std::array<Coded<Real>, 17> kReals = {{
    {40, &DimensionVariables::DIMSCALE, "DIMSCALE"},
    {41, &DimensionVariables::DIMASZ, "DIMASZ"},
    {42, &DimensionVariables::DIMEXO, "DIMEXO"},
    {43, &DimensionVariables::DIMDLI, "DIMDLI"},
    {44, &DimensionVariables::DIMEXE, "DIMEXE"},
    {45, &DimensionVariables::DIMRND, "DIMRND"},
    {46, &DimensionVariables::DIMDLE, "DIMDLE"},
    {47, &DimensionVariables::DIMTP, "DIMTP"},
    {48, &DimensionVariables::DIMTM, "DIMTM"},
    {140, &DimensionVariables::DIMTXT, "DIMTXT"},
    {141, &DimensionVariables::DIMCEN, "DIMCEN"},
    {142, &DimensionVariables::DIMTSZ, "DIMTSZ"},
    {143, &DimensionVariables::DIMALTF, "DIMALTF"},
    {144, &DimensionVariables::DIMLFAC, "DIMLFAC"},
    {145, &DimensionVariables::DIMTVP, "DIMTVP"},
    {146, &DimensionVariables::DIMTFAC, "DIMTFAC"},
    {147, &DimensionVariables::DIMGAP, "DIMGAP"},
}};

// Null when the code is not in the table. The pointer leads into a constexpr table at namespace
// scope, so it stays valid for the whole run.
template <typename Field, std::size_t N>
const Coded<Field>* coded(const std::array<Coded<Field>, N>& table, int code) {
    for (const Coded<Field>& c : table)
        if (c.code == code) return &c;
    return nullptr;
}

constexpr double kRealTolerance = 1e-6;

bool angular_type(std::int32_t type) { return type == 2 || type == 5 || type == 130 || type == 133; }

// The order in which a new record takes the captured values (before the
// release-dependent units format, decimals and text style).
constexpr int kCreationOrder[] = {141, 46, 43,  45,  77,  174, 172, 74, 78,  170, 171, 143, 4,   41,
                                  5,   6,  7,   176, 177, 178, 44,  42, 147, 144, 72,  3,   173, 40,
                                  75,  76, 175, 2,   146, 73,  48,  71, 47,  142, 140, 145};

// Where the field of a group code stands: which table, which row.
enum class FieldKind { Text, Whole, Real };
// The row means nothing without the kind: row 0 is DIMSTYLE, DIMTOL or DIMSCALE. Pointers to
// members differ in type between the tables; this pair does not, so one array can hold the whole
// creation order.
struct FieldAt {
    FieldKind kind;
    std::size_t row;
};

template <typename Field, std::size_t N>
constexpr std::size_t row_of_code(const std::array<Coded<Field>, N>& table, int code) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].code == code) return i;
    return N;
}

// The result for the reals is not tested here: 141 gives {Real, 10}, which is DIMCEN, but a code
// in no table gives {Real, 17}, one past the end. The static_assert below covers the creation
// order; a call with another code would need its own test.
constexpr FieldAt field_at(int code) {
    if (const std::size_t t = row_of_code(kTexts, code); t < kTexts.size()) return {FieldKind::Text, t};
    if (const std::size_t w = row_of_code(kWholes, code); w < kWholes.size()) return {FieldKind::Whole, w};
    return {FieldKind::Real, row_of_code(kReals, code)};
}

// The creation order resolved to fields once, at compile time.
constexpr auto kCreationFields = [] {
    std::array<FieldAt, std::size(kCreationOrder)> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = field_at(kCreationOrder[i]);
    return fields;
}();
// Real rows alone need the test, because field_at answers Text or Whole just when it found the
// row. A mistyped code in kCreationOrder stops the build instead of reading past kReals in
// take_captured.
static_assert(std::all_of(kCreationFields.begin(), kCreationFields.end(),
                          [](const FieldAt& f) { return f.kind != FieldKind::Real || f.row < kReals.size(); }),
              "every code of the creation order has a field");

const char* variable_name(const FieldAt& at) {
    switch (at.kind) {
        case FieldKind::Text: return kTexts[at.row].name;
        case FieldKind::Whole: return kWholes[at.row].name;
        case FieldKind::Real: return kReals[at.row].name;
    }
    return "";
}

// The captured rows a new record reads, found by name once.
struct CreationRows {
    // Runs parallel to kCreationFields: create_dimension_variables walks both with one index.
    std::array<std::size_t, kCreationFields.size()> fields{};
    std::size_t DIMAUNIT, DIMUNIT, DIMDEC, DIMTXSTY, TEXTSTYLE, LUNITS, AUNITS, LUPREC, AUPREC;
};

const CreationRows& creation_rows() {
    // Built on the first call and kept for the run. Positions are stored, not values, so later
    // captures are still seen, but the rows of the captured table must not move once this has run.
    static const CreationRows rows = [] {
        CreationRows r{};
        for (std::size_t i = 0; i < kCreationFields.size(); ++i)
            r.fields[i] = captured_dimension_row(variable_name(kCreationFields[i]));
        r.DIMAUNIT = captured_dimension_row("DIMAUNIT");
        r.DIMUNIT = captured_dimension_row("DIMUNIT");
        r.DIMDEC = captured_dimension_row("DIMDEC");
        r.DIMTXSTY = captured_dimension_row("DIMTXSTY");
        r.TEXTSTYLE = captured_dimension_row("TEXTSTYLE");
        r.LUNITS = captured_dimension_row("LUNITS");
        r.AUNITS = captured_dimension_row("AUNITS");
        r.LUPREC = captured_dimension_row("LUPREC");
        r.AUPREC = captured_dimension_row("AUPREC");
        return r;
    }();
    return rows;
}

std::int32_t captured_whole(std::size_t row) { return static_cast<std::int32_t>(captured_dimension_number_at(row)); }

// A field takes the captured value of its variable's row, as the setter of
// its code would store it.
void take_captured(DimensionVariables& v, const FieldAt& at, std::size_t row) {
    switch (at.kind) {
        // The field takes a copy that ends at the first null character. It is set even when the
        // captured text is empty, and then holds an empty text, not null.
        case FieldKind::Text: v.*(kTexts[at.row].field) = captured_dimension_text_at(row).c_str(); break;
        case FieldKind::Whole: v.*(kWholes[at.row].field) = captured_whole(row); break;
        case FieldKind::Real: v.*(kReals[at.row].field) = captured_dimension_number_at(row); break;
    }
}

void send_int(const char* name, std::int32_t value) { ADS_tools_setvar_int(name, value); }
void send_real(const char* name, double value) { ADS_tools_setvar_real(name, value, kRealTolerance); }
// A null field goes out as an empty text rather than being skipped. Where null must leave the
// host's value alone, as with the text style, send_dimension_variables tests the field before
// calling.
void send_text(const char* name, const std::optional<std::string>& value) {
    send_dimension_text(name, value.value_or(std::string{}));
}

// Sent from the record's own fields after the style, in this order.
constexpr const char* kSentAfterStyle[] = {
    "DIMCEN",  "DIMDLE",  "DIMDLI",   "DIMRND",  "DIMTAD", "DIMTIX",  "DIMTOFL", "DIMTOH",   "DIMZIN",  "DIMALT",
    "DIMALTD", "DIMALTF", "DIMAPOST", "DIMASZ",  "DIMBLK", "DIMBLK1", "DIMBLK2", "DIMCLRD",  "DIMCLRE", "DIMCLRT",
    "DIMEXO",  "DIMEXE",  "DIMGAP",   "DIMLFAC", "DIMLIM", "DIMPOST", "DIMSAH",  "DIMSCALE", "DIMSE1",  "DIMSE2",
    "DIMSOXD", "DIMTFAC", "DIMTIH",   "DIMTM",   "DIMTOL", "DIMTP",   "DIMTSZ",  "DIMTVP",   "DIMTXT"};

// Sends the first row of that name through the call for its type. A name in no table sends nothing
// and reports nothing, so a misspelt entry in kSentAfterStyle would go unnoticed.
void send_named(const DimensionVariables& v, std::string_view name) {
    for (const auto& t : kTexts)
        if (name == t.name) return send_text(t.name, v.*(t.field));
    for (const auto& w : kWholes)
        if (name == w.name) return send_int(w.name, v.*(w.field));
    for (const auto& r : kReals)
        if (name == r.name) return send_real(r.name, v.*(r.field));
}

// The value 1 matters, not just a nonzero mark: parse_r12_dimension_text can still read a user's
// text over a dimension marked 1 if the settings ask for it, but turns away other nonzero marks.
void mark_excluded(std::int32_t index) {
    if (DimensionVariables* v = dimension_variables(index)) v->excluded = 1;
}

// A length variable times DIMSCALE: those of the current dimension, or the
// captured value times the default scale when it has none.
double current_scaled(double DimensionVariables::*length, const char* name) {
    // Length and scale come from the same source, so a record's length is not mixed with the
    // default scale. With DIMTXT 2.5 and DIMSCALE 2 the answer is 5. The name must match the
    // member passed, since it picks the captured value.
    const DimensionVariables* v = dimension_variables(current_dimension());
    if (v != nullptr) return v->*length * v->DIMSCALE;
    return captured_dimension_number(name) * default_dimscale();
}

// The same for the dimension at index, falling back to the current one.
double dimension_scaled(std::int32_t index, double DimensionVariables::*length, const char* name) {
    // The fallback goes from this record to the current dimension and then to the captured
    // defaults.
    const DimensionVariables* v = dimension_variables(index);
    return v != nullptr ? v->*length * v->DIMSCALE : current_scaled(length, name);
}

}  // namespace

// The cast is not checked at run time and relies on the side record being a DimensionVariables.
// The record owns the block, so the pointer must not outlive it.
DimensionVariables* dimension_variables(std::int32_t index) {
    EntityRecord* r = entity_record(index);
    return r != nullptr ? static_cast<DimensionVariables*>(r->side_record) : nullptr;
}

// A missing record also answers true, so a caller that must tell the two apart tests
// dimension_variables first, as dimension_dimlfac does.
bool is_linear_dimension(std::int32_t index) {
    const EntityRecord* r = entity_record(index);
    return r == nullptr || !angular_type(r->dimension().dimension_type);
}

bool dimvar_string_code(int code) { return coded(kTexts, code) != nullptr; }
bool dimvar_int_code(int code) { return coded(kWholes, code) != nullptr; }
bool dimvar_real_code(int code) { return coded(kReals, code) != nullptr; }

void set_dimvar_string(std::int32_t /*site*/, std::int32_t index, int code, const char* value) {
    DimensionVariables* v = dimension_variables(index);
    const auto* t = coded(kTexts, code);
    if (v == nullptr || t == nullptr) return;
    auto& field = v->*(t->field);
    // Null and empty stay distinct: null clears the field, an empty text is stored.
    // rebuild_from_layout passes null to clear DIMPOST and DIMAPOST before it reads the lines
    // again.
    if (value == nullptr)
        field.reset();
    else
        field = std::string(value);
}

void set_dimvar_int(std::int32_t /*site*/, std::int32_t index, int code, std::int32_t value) {
    DimensionVariables* v = dimension_variables(index);
    const auto* w = coded(kWholes, code);
    if (v == nullptr || w == nullptr) return;
    // Both codes write units_format, so without these two tests a style carrying both would leave
    // whichever came last. With 270 = 2 and 275 = 0, a linear dimension keeps 2 and an angular one
    // 0, in either order.
    if (code == 270 && !is_linear_dimension(index)) return;
    if (code == 275 && is_linear_dimension(index)) return;
    v->*(w->field) = value;
}

void set_dimvar_real(std::int32_t /*site*/, std::int32_t index, int code, double value) {
    DimensionVariables* v = dimension_variables(index);
    const auto* r = coded(kReals, code);
    if (v == nullptr || r == nullptr) return;
    v->*(r->field) = value;
}

bool create_dimension_variables(std::int32_t index) {
    EntityRecord* r = entity_record(index);
    if (r == nullptr) return false;
    if (r->side_record == nullptr) {
        // mem_alloc gives raw memory, so placement new has to construct the text fields before
        // they can be assigned. On failure side_record stays null and the accessors keep using
        // their fallbacks.
        void* block = mem_alloc(1020, sizeof(DimensionVariables));
        if (block == nullptr) return false;
        r->side_record = new (block) DimensionVariables{};
    }
    DimensionVariables& v = *static_cast<DimensionVariables*>(r->side_record);
    // A block that was kept passes through here too, so a second call replaces the record's own
    // values with the captured ones.
    v.oblique = 0.0;
    v.excluded = 0;
    // The fields are written here directly, as the setters of their codes
    // would write them (270 for a linear, 275 for an angular dimension).
    const CreationRows& rows = creation_rows();
    const bool linear = is_linear_dimension(index);
    if (!linear) v.units_format = captured_whole(rows.DIMAUNIT);
    for (std::size_t i = 0; i < kCreationFields.size(); ++i) take_captured(v, kCreationFields[i], rows.fields[i]);
    const std::int32_t release = release_number();
    // From release 13 on, units, decimals and text style are dimension variables; release 12 takes
    // them from the drawing's general settings, so AUNITS replaces the DIMAUNIT value set above.
    // On an earlier release DIMDEC and DIMTXSTY keep what the block held, 0 and null in a new one.
    if (release >= 13) {
        if (linear) v.units_format = captured_whole(rows.DIMUNIT);
        v.DIMDEC = captured_whole(rows.DIMDEC);
        v.DIMTXSTY = captured_dimension_text_at(rows.DIMTXSTY).c_str();
    } else if (release == 12) {
        v.DIMTXSTY = captured_dimension_text_at(rows.TEXTSTYLE).c_str();
        v.units_format = captured_whole(linear ? rows.LUNITS : rows.AUNITS);
        v.DIMDEC = captured_whole(linear ? rows.LUPREC : rows.AUPREC);
    }
    return true;
}

void send_dimension_variables(std::int32_t index) {
    const DimensionVariables* v = dimension_variables(index);
    if (v == nullptr) return;
    // A record whose style text was lost takes the style of the command's
    // start ("*UNNAMED" stands for it).
    restore_dimstyle_by_command(v->DIMSTYLE ? v->DIMSTYLE->c_str() : "*UNNAMED");
    // The order matters: restoring a style resets the host's dimension variables, so values sent
    // before it would be lost. The record's own values go last and win over both the style and
    // these defaults.
    send_r13_dimension_defaults();
    const bool linear = is_linear_dimension(index);
    const std::int32_t release = release_number();
    if (release >= 13) {
        send_int(linear ? "DIMUNIT" : "DIMAUNIT", v->units_format);
        if (v->DIMTXSTY) send_text("DIMTXSTY", v->DIMTXSTY);
    } else if (release == 12) {
        send_int(linear ? "LUNITS" : "AUNITS", v->units_format);
        send_int(linear ? "LUPREC" : "AUPREC", v->DIMDEC);
        if (v->DIMTXSTY) send_text("TEXTSTYLE", v->DIMTXSTY);
    }
    for (const char* name : kSentAfterStyle) send_named(*v, name);
}

// Mode 3 goes on to the test after sending, so its 1 says that the record has a block, not that
// the host took the values.
int dimvars_action(int mode, std::int32_t index) {
    if (mode == 1) return create_dimension_variables(index) ? 1 : 0;
    if (mode == 3) send_dimension_variables(index);
    if (mode == 3 || mode == 5) return dimension_variables(index) != nullptr ? 1 : 0;
    return 0;
}

double dimension_dimasz(std::int32_t index) {
    const DimensionVariables* v = dimension_variables(index);
    return v != nullptr ? v->DIMASZ : default_dimasz();
}

double dimension_dimscale(std::int32_t index) {
    const DimensionVariables* v = dimension_variables(index);
    return v != nullptr ? v->DIMSCALE : default_dimscale();
}

double current_dimexo_scaled() { return current_scaled(&DimensionVariables::DIMEXO, "DIMEXO"); }

double dimension_dimexo_scaled(std::int32_t index) {
    return dimension_scaled(index, &DimensionVariables::DIMEXO, "DIMEXO");
}

double current_dimgap_scaled() { return current_scaled(&DimensionVariables::DIMGAP, "DIMGAP"); }

double dimension_dimgap_scaled(std::int32_t index) {
    return dimension_scaled(index, &DimensionVariables::DIMGAP, "DIMGAP");
}

double current_dimtxt_scaled() { return current_scaled(&DimensionVariables::DIMTXT, "DIMTXT"); }

double dimension_dimtxt_scaled(std::int32_t index) {
    return dimension_scaled(index, &DimensionVariables::DIMTXT, "DIMTXT");
}

double current_dimension_dimlfac() {
    const DimensionVariables* v = dimension_variables(current_dimension());
    return v != nullptr ? v->DIMLFAC : current_dimlfac();
}

double dimension_dimlfac(std::int32_t index) {
    const DimensionVariables* v = dimension_variables(index);
    // Without a block the kind is not asked, and the index gets the current dimension's factor.
    // With one, an angle answers 1.0 because a length factor does not apply to degrees: DIMLFAC
    // 25.4 scales a length but leaves 90 degrees at 90.
    if (v == nullptr) return current_dimension_dimlfac();
    return is_linear_dimension(index) ? v->DIMLFAC : 1.0;
}

// rebuilds_decimal_text compares the answer with 2 or 0, so -1 makes a record without variables
// count as not decimal.
std::int32_t dimension_units_format(std::int32_t index) {
    const DimensionVariables* v = dimension_variables(index);
    return v != nullptr ? v->units_format : -1;
}

// The lower layers call up into this code through these function slots, which keeps them from
// depending on it. The slots set here take effect once this has run.
void install_dimension_variable_services() {
    install_dimension_default_services();
    DimensionServices& model = dimension_services();
    model.mark_dimension_variables_excluded = mark_excluded;
    // The scale factor of the dimension being handled (the captured one when
    // it has no variables of its own).
    unit_services().current_dimlfac = current_dimension_dimlfac;
    // The overlay's text takes the size and gap of the dimension being
    // handled (the captured ones when it has none).
    GraphicsServices& graphics = graphics_services();
    graphics.current_dimtxt_scaled = current_dimtxt_scaled;
    graphics.current_dimgap_scaled = current_dimgap_scaled;
}

void reset_dimension_variables() { reset_dimension_defaults(); }

}  // namespace kv
