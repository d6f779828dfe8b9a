// The captured dimension variables: one row per variable with its kind and
// its value at load. The release decides which rows are read: the R13 group
// and DIMTXSTY from release 13 on, TEXTSTYLE on release 12 only.
#include "dimensions/styles/dimension_defaults.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "dimensions/units/dimension_units.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/dimension_text_variables.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/runtime/host_release.h"
#include "foundation/text/symbol_names.h"
#include "host/include/ads_command.h"

namespace kv {
namespace {

// Keeps one copy of the host's dimension variables for the length of a command and puts it back
// afterwards. A constant table names each variable with its kind and release group, and the state
// holds numbers and texts under the same row indices. sync_dimension_variables drives the cycle:
// capture, optional rereads, write-back, then release of the capture so that the next one can
// start. Readers look a name up once in a sorted index and then go by row, and before a capture
// they get the load values.
enum class Kind { Int, Real, Text };
// Which releases read a row: every release, release 13 on, release 12 only;
// the unit variables are read on every release and written back on release
// 12 only, where the dimension text follows them.
enum class Group { All, R13, R12, Units };

// at_load counts for Int and Real rows; a Text row starts empty whatever stands there.
struct Row {
    const char* name;
    Kind kind;
    Group group;
    double at_load;
};

constexpr double kRealTolerance = 1e-6;
constexpr const char* kUnnamedStyle = "*UNNAMED";

// In the order of capture; the write-back restores the style first and then
// the rest in this order.
constexpr Row kRows[] = {
    {"DIMDEC", Kind::Int, Group::R13, 4},       {"DIMALTTD", Kind::Int, Group::R13, 2},
    {"DIMALTTZ", Kind::Int, Group::R13, 0},     {"DIMALTU", Kind::Int, Group::R13, 2},
    {"DIMALTZ", Kind::Int, Group::R13, 0},      {"DIMAUNIT", Kind::Int, Group::R13, 0},
    {"DIMFIT", Kind::Int, Group::R13, 3},       {"DIMJUST", Kind::Int, Group::R13, 0},
    {"DIMSD1", Kind::Int, Group::R13, 0},       {"DIMSD2", Kind::Int, Group::R13, 0},
    {"DIMTDEC", Kind::Int, Group::R13, 4},      {"DIMTOLJ", Kind::Int, Group::R13, 1},
    {"DIMTZIN", Kind::Int, Group::R13, 0},      {"DIMUNIT", Kind::Int, Group::R13, 2},
    {"DIMUPT", Kind::Int, Group::R13, 0},       {"DIMTXSTY", Kind::Text, Group::R13, 0},
    {"AUNITS", Kind::Int, Group::Units, 0},     {"AUPREC", Kind::Int, Group::Units, 0},
    {"LUNITS", Kind::Int, Group::Units, 0},     {"LUPREC", Kind::Int, Group::Units, 0},
    {"TEXTSTYLE", Kind::Text, Group::R12, 0},   {"DIMALT", Kind::Int, Group::All, 0},
    {"DIMALTD", Kind::Int, Group::All, 2},      {"DIMALTF", Kind::Real, Group::All, 25.4},
    {"DIMAPOST", Kind::Text, Group::All, 0},    {"DIMASZ", Kind::Real, Group::All, 0.18},
    {"DIMBLK", Kind::Text, Group::All, 0},      {"DIMBLK1", Kind::Text, Group::All, 0},
    {"DIMBLK2", Kind::Text, Group::All, 0},     {"DIMCEN", Kind::Real, Group::All, 0.09},
    {"DIMCLRD", Kind::Int, Group::All, 0},      {"DIMCLRE", Kind::Int, Group::All, 0},
    {"DIMCLRT", Kind::Int, Group::All, 0},      {"DIMDLE", Kind::Real, Group::All, 0.0},
    {"DIMDLI", Kind::Real, Group::All, 0.38},   {"DIMEXE", Kind::Real, Group::All, 0.18},
    {"DIMEXO", Kind::Real, Group::All, 0.0625}, {"DIMGAP", Kind::Real, Group::All, 0.09},
    {"DIMLFAC", Kind::Real, Group::All, 1.0},   {"DIMLIM", Kind::Int, Group::All, 0},
    {"DIMPOST", Kind::Text, Group::All, 0},     {"DIMRND", Kind::Real, Group::All, 0.0},
    {"DIMSAH", Kind::Int, Group::All, 0},       {"DIMSCALE", Kind::Real, Group::All, 1.0},
    {"DIMSE1", Kind::Int, Group::All, 0},       {"DIMSE2", Kind::Int, Group::All, 0},
    {"DIMSHO", Kind::Int, Group::All, 1},       {"DIMSOXD", Kind::Int, Group::All, 0},
    {"DIMSTYLE", Kind::Text, Group::All, 0},    {"DIMTAD", Kind::Int, Group::All, 0},
    {"DIMTFAC", Kind::Real, Group::All, 1.0},   {"DIMTIH", Kind::Int, Group::All, 1},
    {"DIMTIX", Kind::Int, Group::All, 0},       {"DIMTM", Kind::Real, Group::All, 0.0},
    {"DIMTP", Kind::Real, Group::All, 0.0},     {"DIMTOFL", Kind::Int, Group::All, 0},
    {"DIMTOH", Kind::Int, Group::All, 1},       {"DIMTOL", Kind::Int, Group::All, 0},
    {"DIMTSZ", Kind::Real, Group::All, 0.0},    {"DIMTVP", Kind::Real, Group::All, 0.0},
    {"DIMTXT", Kind::Real, Group::All, 0.18},   {"DIMZIN", Kind::Int, Group::All, 0},
};
// Also the answer of row_of for an unknown name, so it must stay one past the last valid index.
constexpr std::size_t kRowCount = std::size(kRows);

// numbers and texts both run parallel to kRows, and each row uses the one its kind calls for.
// Integers are kept as doubles, which hold every 32-bit value exactly.
struct DimensionDefaults {
    std::int32_t captured = 0;
    std::array<double, kRowCount> numbers{};
    std::array<std::string, kRowCount> texts{};
    // The units formats a new record takes: AUNITS and LUNITS on release 12,
    // DIMAUNIT and DIMUNIT later; -1 until captured.
    std::int32_t r12_angular = -1, r12_linear = -1;
    // Kept apart from the rows so that "not captured" can be told: on release 13 before a capture,
    // the DIMUNIT row already reads 2 while r13_linear is still -1.
    std::int32_t r13_angular = -1, r13_linear = -1;
};

DimensionDefaults at_load() {
    DimensionDefaults d;
    for (std::size_t i = 0; i < kRowCount; ++i) d.numbers[i] = kRows[i].at_load;
    return d;
}

// Built on first use, so a caller running during static initialisation still finds the load
// values.
DimensionDefaults& defaults() {
    static DimensionDefaults state = at_load();
    return state;
}

// The rows by name, so that a read by name is a binary search.
struct NamedRow {
    // Views the literal in kRows, which lives as long as the program.
    std::string_view name;
    std::size_t row;
};

// Sorted at compile time. Each entry carries its index in kRows, so the capture order of the table
// itself is not disturbed.
constexpr std::array<NamedRow, kRowCount> rows_by_name() {
    std::array<NamedRow, kRowCount> named{};
    for (std::size_t i = 0; i < kRowCount; ++i) named[i] = {kRows[i].name, i};
    std::sort(named.begin(), named.end(), [](const NamedRow& a, const NamedRow& b) { return a.name < b.name; });
    return named;
}
constexpr std::array<NamedRow, kRowCount> kRowsByName = rows_by_name();

// Sorting puts equal names side by side, so comparing neighbours finds any duplicate. A duplicate
// would make row_of reach just one of the two rows.
constexpr bool names_unique() {
    for (std::size_t i = 1; i < kRowCount; ++i)
        if (kRowsByName[i - 1].name == kRowsByName[i].name) return false;
    return true;
}
static_assert(names_unique(), "a variable has one row");

std::size_t row_of(std::string_view name) {
    const auto at = std::lower_bound(kRowsByName.begin(), kRowsByName.end(), name,
                                     [](const NamedRow& r, std::string_view n) { return r.name < n; });
    // lower_bound gives the first name not below the one sought, so equality must still be
    // checked: "DIMALTX" lands on "DIMALTZ" and has to be answered with kRowCount. The comparison
    // is case-sensitive.
    return at != kRowsByName.end() && at->name == name ? at->row : kRowCount;
}

// Release 14 reads everything but TEXTSTYLE; release 12 reads TEXTSTYLE but not the R13 group;
// release 11 reads neither.
bool row_read(const Row& row, std::int32_t release) {
    switch (row.group) {
        case Group::All:
        case Group::Units: return true;
        case Group::R13: return release >= 13;
        case Group::R12: return release == 12;
    }
    return false;
}

bool row_written(const Row& row, std::int32_t release) {
    // The style is restored by command in write_back, ahead of the rows, and is not set as a
    // variable.
    if (std::strcmp(row.name, "DIMSTYLE") == 0) return false;
    return row.group == Group::Units ? release == 12 : row_read(row, release);
}

void capture() {
    DimensionDefaults& d = defaults();
    d.captured = 1;
    const std::int32_t release = release_number();
    for (std::size_t i = 0; i < kRowCount; ++i) {
        const Row& row = kRows[i];
        if (!row_read(row, release)) {
            // The R13 group is zero before release 13 once captured.
            if (row.group == Group::R13 && row.kind == Kind::Int) d.numbers[i] = 0;
            continue;
        }
        if (row.kind == Kind::Int) {
            d.numbers[i] = ADS_tools_getvar_int(row.name);
        } else if (row.kind == Kind::Real) {
            d.numbers[i] = ADS_tools_getvar_real(row.name);
        } else {
            d.texts[i] = ADS_tools_getvar_string(row.name);
        }
    }
    // Has to come after the loop, since it copies the unit formats just read. They go into the
    // separate fields that default_angular_units and default_linear_units answer from.
    if (release >= 13) {
        d.r13_angular = static_cast<std::int32_t>(d.numbers[row_of("DIMAUNIT")]);
        d.r13_linear = static_cast<std::int32_t>(d.numbers[row_of("DIMUNIT")]);
    } else {
        d.r13_angular = d.r13_linear = 0;
    }
    // AUNITS and LUNITS belong to the Units group, which is read on every release, so this pair
    // needs no release test.
    d.r12_angular = static_cast<std::int32_t>(d.numbers[row_of("AUNITS")]);
    d.r12_linear = static_cast<std::int32_t>(d.numbers[row_of("LUNITS")]);
    set_captured_dimlfac(d.numbers[row_of("DIMLFAC")]);
}

// Reads the variables again and keeps nothing: the host's answers to the
// reads are what the diagnostic command looks at.
void reread() {
    const std::int32_t release = release_number();
    for (const Row& row : kRows) {
        // Of the R13 group just DIMDEC is asked for again, and TEXTSTYLE is not asked for on any
        // release.
        const bool wanted = row.group == Group::All || row.group == Group::Units ||
                            (release >= 13 && std::strcmp(row.name, "DIMDEC") == 0);
        if (!wanted) continue;
        if (row.kind == Kind::Int)
            static_cast<void>(ADS_tools_getvar_int(row.name));
        else if (row.kind == Kind::Real)
            static_cast<void>(ADS_tools_getvar_real(row.name));
        else
            static_cast<void>(ADS_tools_getvar_string(row.name));
    }
}

// Relies on the row's number or text being filled; it checks neither the release nor the capture,
// which is left to the callers.
void write_row(std::size_t i) {
    const DimensionDefaults& d = defaults();
    const Row& row = kRows[i];
    if (row.kind == Kind::Int)
        ADS_tools_setvar_int(row.name, static_cast<int>(d.numbers[i]));
    else if (row.kind == Kind::Real)
        ADS_tools_setvar_real(row.name, d.numbers[i], kRealTolerance);
    else
        send_dimension_text(row.name, d.texts[i]);
}

void write_back() {
    const DimensionDefaults& d = defaults();
    const std::string& style = d.texts[row_of("DIMSTYLE")];
    // The style goes first because restoring one makes the host load that style's variables, which
    // would overwrite rows already written. The comparison spares the command when the style has
    // not changed.
    if (ADS_tools_getvar_string("DIMSTYLE") != style) restore_dimstyle_by_command(style.c_str());
    const std::int32_t release = release_number();
    for (std::size_t i = 0; i < kRowCount; ++i)
        if (row_written(kRows[i], release)) write_row(i);
}

}  // namespace

void send_dimension_text(const char* name, const std::string& value) {
    if (ADS_tools_getvar_string(name) == value) return;
    // On release 12 the arrow blocks go through the DIM command, where no
    // block at all is written ".".
    const bool arrow = std::strncmp(name, "DIMBLK", 6) == 0;
    // Other empty texts, such as an empty DIMPOST, go out as an empty string on every release.
    set_dim_string_var(name, value.empty() && arrow && release_number() == 12 ? nullptr : value.c_str());
}

// A second mode 2 before mode 4 does nothing, so nested brackets keep the values of the outermost
// one. Mode 3 leaves the capture standing and can therefore be repeated; mode 4 is what lets the
// next command capture afresh.
void sync_dimension_variables(int mode) {
    DimensionDefaults& d = defaults();
    if (mode == 2 && d.captured == 0) {
        capture();
    } else if (mode == 3 && d.captured == 1) {
        write_back();
    } else if (mode == 4) {
        // The numbers and unit formats are not cleared: readers go on getting the last captured
        // ones, while the texts read empty.
        for (std::size_t i = 0; i < kRowCount; ++i) d.texts[i].clear();
        d.captured = 0;
    } else if (mode == 5 && d.captured == 1) {
        reread();
    }
}

// Sends whatever the rows hold, so the host's own values go out only when a capture came before.
void send_r13_dimension_defaults() {
    if (release_number() < 13) return;
    for (std::size_t i = 0; i < kRowCount; ++i)
        if (kRows[i].group == Group::R13) write_row(i);
}

int restore_dimstyle_by_command(const char* name) {
    const std::string& captured = defaults().texts[row_of("DIMSTYLE")];
    const bool r12 = release_number() == 12;
    std::string style = name != nullptr ? name : "";
    // The host's marker for an unnamed style is no name that can be restored, so the captured
    // style takes its place. On release 12, when that is unnamed as well, there is nothing to
    // send.
    if (style == kUnnamedStyle) {
        if (r12 && captured == kUnnamedStyle) return 0;
        style = captured;
    }
    if (symbol_name_ok(style) == 0) return 0;
    // DIM keeps its own prompt open after _RESTORE, hence _EXIT; the DIMSTYLE command ends by
    // itself.
    if (r12) return ads_command(RTSTR, "_.DIM", RTSTR, "_RESTORE", RTSTR, style.c_str(), RTSTR, "_EXIT", RTNONE);
    return ads_command(RTSTR, "_.DIMSTYLE", RTSTR, "_RESTORE", RTSTR, style.c_str(), RTNONE);
}

std::int32_t dimension_defaults_captured() { return defaults().captured; }

// A null name is looked up as the empty name, which has no row, so the result is kRowCount.
std::size_t captured_dimension_row(const char* name) { return row_of(name != nullptr ? name : ""); }

double captured_dimension_number_at(std::size_t row) { return row < kRowCount ? defaults().numbers[row] : 0.0; }

// The reference shows the live state: a later capture, mode 4 or reset changes the text behind it,
// so copy it to keep it. The static empty string gives unknown rows something that outlives the
// call.
const std::string& captured_dimension_text_at(std::size_t row) {
    static const std::string none;
    return row < kRowCount ? defaults().texts[row] : none;
}

double captured_dimension_number(const char* name) {
    return captured_dimension_number_at(captured_dimension_row(name));
}

const std::string& captured_dimension_text(const char* name) {
    return captured_dimension_text_at(captured_dimension_row(name));
}

double default_dimasz() { return captured_dimension_number("DIMASZ"); }
double default_dimscale() { return captured_dimension_number("DIMSCALE"); }

// The running release picks the pair, so on release 12 the answer comes from AUNITS even though a
// DIMAUNIT field exists.
std::int32_t default_angular_units() {
    const std::int32_t release = release_number();
    if (release == 12) return defaults().r12_angular;
    return release >= 13 ? defaults().r13_angular : 0;
}

std::int32_t default_linear_units() {
    const std::int32_t release = release_number();
    if (release == 12) return defaults().r12_linear;
    return release >= 13 ? defaults().r13_linear : 2;
}

void install_dimension_default_services() {
    auto& up = host_layer_dimension_services();
    up.sync_dimension_variables = sync_dimension_variables;
    up.restore_dimstyle_by_command = restore_dimstyle_by_command;
}

// Replaces the whole state, the capture mark included, so the next mode 2 reads the host again.
void reset_dimension_defaults() { defaults() = at_load(); }

}  // namespace kv
