// The host's typed system-variable table: every variable a module can read
// or set by name, with its type, its read-only flag and whether it lives in
// the drawing's header (and so is loaded from and saved back to the file).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class VarType { Short, Real, String, Point3, Point2 };

struct VarValue {
    VarType type = VarType::Short;
    std::int16_t i = 0;
    double r = 0.0;
    std::string s;
    std::array<double, 3> p{0.0, 0.0, 0.0};

    static VarValue of_short(std::int16_t v) {
        VarValue x;
        x.type = VarType::Short;
        x.i = v;
        return x;
    }
    static VarValue of_real(double v) {
        VarValue x;
        x.type = VarType::Real;
        x.r = v;
        return x;
    }
    static VarValue of_string(std::string v) {
        VarValue x;
        x.type = VarType::String;
        x.s = std::move(v);
        return x;
    }
    static VarValue of_point(double a, double b, double c = 0.0) {
        VarValue x;
        x.type = VarType::Point3;
        x.p = {a, b, c};
        return x;
    }
    static VarValue of_point2(double a, double b) {
        VarValue x;
        x.type = VarType::Point2;
        x.p = {a, b, 0.0};
        return x;
    }
    bool operator==(const VarValue& o) const;
};

enum class SetResult { Ok, Unknown, ReadOnly, WrongType, Invalid };

// Called after a variable changed through sysvar_set (the undo journal keeps
// the old value). Host-internal updates made with `journal=false` skip it.
using SysvarChangeHook = std::function<void(const std::string& name, const VarValue& old_value)>;
// Checks a value before it is stored (CLAYER names an existing layer, ...).
using SysvarValidator = std::function<bool(const VarValue& value)>;

// Reads a variable (name case-insensitive). DATE is computed from the clock.
std::optional<VarValue> sysvar_get(std::string_view name);

struct SysvarEntry;
// A variable found by its name once and then read without looking the name
// up again (sysvar_get(slot) is sysvar_get(name) in every other way); it
// finds the variable again after the table was reset.
class SysvarSlot {
public:
    explicit SysvarSlot(std::string_view name);

private:
    friend struct SlotAccess;
    std::string key_;  // the name in upper case
    SysvarEntry* entry_ = nullptr;
    std::uint64_t generation_ = 0;  // of the table when entry_ was found; 0 for never
    VarValue computed_;             // a value worked out when read (DATE, a provider's)
    // The epoch of the hooks, providers and validators at which entry_ was
    // last read with nothing to run, work out or check (0 for never): until
    // either changes, a read gives its value at once, and so does a set of
    // the value it holds.
    std::uint64_t plain_epoch_ = 0;
};
std::optional<VarValue> sysvar_get(SysvarSlot& slot);
// sysvar_get(slot) without the copy: the value as the variable holds it, or
// as worked out for this read (kept in the slot). It stays valid until the
// variable is set or defined again, the variables are reset, or the slot
// is read again; nullptr when there is no such variable.
const VarValue* sysvar_peek(SysvarSlot& slot);
// Sets a variable from a value of its own type (an integer is accepted for a
// real, a 2D point for a 3D one). Read-only variables refuse unless `force`.
SetResult sysvar_set(std::string_view name, const VarValue& value, bool force = false, bool journal = true);
// The same through a slot (the name is not looked up again).
SetResult sysvar_set(SysvarSlot& slot, const VarValue& value, bool force = false, bool journal = true);
// Sets made through sysvar_set with the journal (by a program, a command or
// the user, not by an undo) are counted, changed or not; each variable
// remembers the count at its last such set (0: none since the variables were
// loaded), so that code can tell what was set after a point in time.
std::uint64_t sysvar_set_count();
std::uint64_t sysvar_last_set(std::string_view name);
// Host-side shortcuts; they bypass the read-only flag and the journal.
void sysvar_put(std::string_view name, const VarValue& value);
std::int16_t sysvar_short(std::string_view name, std::int16_t fallback = 0);
double sysvar_real(std::string_view name, double fallback = 0.0);
std::string sysvar_string(std::string_view name);
std::array<double, 3> sysvar_point(std::string_view name);

bool sysvar_exists(std::string_view name);
bool sysvar_read_only(std::string_view name);
bool sysvar_in_header(std::string_view name);
// Adds (or replaces) a variable; used for header variables the host does not
// know beforehand.
void sysvar_define(std::string_view name, const VarValue& value, bool read_only, bool in_header);

// The value a variable has in a new drawing (nullopt for one the host does
// not define itself).
std::optional<VarValue> sysvar_default(std::string_view name);

// Back to the defaults of a new drawing in the configured release.
void sysvars_reset();

// A host setting (PLATFORM, ACADPREFIX, MENUNAME, ...): set now and kept
// when another drawing becomes current.
void set_host_config(std::string_view name, const VarValue& value);

// The host release: "14.0" (default), "13.0", "13_c4" or "12". Sets ACADVER.
void set_host_release(std::string_view release);
std::string host_release();
// 12, 13 or 14 from the configured release.
int host_release_number();

// The clock DATE reads (Julian days with the day fraction); an empty function
// restores the system clock.
void set_date_clock(std::function<double()> clock);
double julian_date_now();

void set_sysvar_change_hook(SysvarChangeHook hook);
// A variable whose value is computed when read (DBMOD from the drawing).
void set_sysvar_provider(std::string_view name, std::function<VarValue()> provider);
void set_sysvar_validator(std::string_view name, SysvarValidator validator);
// Runs before a variable is read (write false) or set (write true), so that a
// value worked out only when needed (the screen's opening view) is in place
// first. An empty function removes it.
void set_sysvar_access_hook(std::string_view name, std::function<void(bool write)> hook);

// Header exchange: a drawing's header variable ($NAME and its tags, group
// code and text value) seeds the table; on save the table gives the tags of
// each header variable back. Variables the table does not know are defined
// from the tags so that nothing is lost.
struct HeaderTag {
    int code = 0;
    std::string value;
};
void sysvar_load_header_var(std::string_view dollar_name, const std::vector<HeaderTag>& tags);
// The tags to write for a header variable, given the tags it was read with
// (their codes and order are kept; values come from the table). Empty when
// the table does not know the variable.
std::vector<HeaderTag> sysvar_header_tags(std::string_view dollar_name, const std::vector<HeaderTag>& read_tags);
// Names of the header variables in the table (without '$'), sorted.
std::vector<std::string> sysvar_header_names();

// Formats a real the way the DXF writer writes every real (the shortest text
// that reads back as the same number, "40.0" rather than "4e+01"): header
// values, coordinates the commands write and the transcript's numbers.
std::string format_real(double v);

}  // namespace host
