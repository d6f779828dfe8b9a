// The system-variable table: defaults of a new drawing, type checks, the
// release and clock the host is configured with, and the exchange with the
// drawing header.
#include "host/sysvars/sysvar_table.h"
#include "host/dxf/tags.h"
#include "host/text/names.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

namespace host {
namespace {

// What runs when a variable is read or set, as last looked up for it.
struct Watchers {
    std::uint64_t epoch = 0;  // VarState::watch_epoch when looked up, 0 for never
    const std::function<void(bool)>* access_hook = nullptr;
    const std::function<VarValue()>* provider = nullptr;
    const std::function<bool(const VarValue&)>* validator = nullptr;
};

}  // namespace

struct SysvarEntry {
    VarValue value;
    bool read_only = false;
    bool in_header = false;
    std::uint64_t last_set = 0;  // the set count at its last set, 0 for none
    Watchers watchers;
};

namespace {

using Entry = SysvarEntry;

// Tables keyed by upper-case names, looked up by a name folded once
// (FoldedName) without making a string of it.
// The variables themselves are also found by hashing, through views of
// the ordered table's keys (its nodes stay put as variables are added).
template <class Value>
using NameTable = std::map<std::string, Value, std::less<>>;

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};
template <class Value>
using HashedNames = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

struct VarState {
    NameTable<Entry> vars;
    std::unordered_map<std::string_view, Entry*> var_index;  // views of the keys of vars
    HashedNames<SysvarValidator> validators;
    HashedNames<std::function<VarValue()>> providers;
    HashedNames<std::function<void(bool)>> access_hooks;
    // Changed whenever a hook, provider or validator is set or dropped: a
    // variable's Watchers are looked up again once it differs.
    std::uint64_t watch_epoch = 1;
    SysvarChangeHook hook;
    std::function<double()> clock;
    std::string release = "14.0";
    std::uint64_t set_count = 0;   // sets made with the journal
    std::uint64_t generation = 1;  // counts the times the variables were dropped (SysvarSlot)
    NameTable<VarValue> config;    // host settings that outlive a drawing
};

VarState& state() {
    static VarState s;
    return s;
}

// Adds a variable under its upper-case name, or replaces the one there.
void put_var(std::string_view key, Entry entry) {
    VarState& s = state();
    auto [it, added] = s.vars.insert_or_assign(std::string(key), std::move(entry));
    if (added) s.var_index.emplace(it->first, &it->second);
}

void clear_vars() {
    VarState& s = state();
    s.var_index.clear();
    s.vars.clear();
    ++s.generation;
}

enum Flags { RW = 0, RO = 1, HDR = 2 };

void def(const char* name, VarValue v, int flags) {
    put_var(name, Entry{std::move(v), (flags & RO) != 0, (flags & HDR) != 0});
}
void def_s(const char* name, int v, int flags = RW) {
    def(name, VarValue::of_short(static_cast<std::int16_t>(v)), flags);
}
void def_r(const char* name, double v, int flags = RW) { def(name, VarValue::of_real(v), flags); }
void def_t(const char* name, const char* v, int flags = RW) { def(name, VarValue::of_string(v), flags); }
void def_p(const char* name, double a, double b, double c, int flags = RW) {
    def(name, VarValue::of_point(a, b, c), flags);
}
void def_p2(const char* name, double a, double b, int flags = RW) { def(name, VarValue::of_point2(a, b), flags); }

void seed_defaults() {
    auto& s = state();
    clear_vars();
    // Host configuration.
    def_t("ACADVER", s.release.c_str(), RO);
    def_t("PLATFORM", "Microsoft Windows NT Version 4.00 (x86)", RO);
    def_t("ACADPREFIX", "C:\\ACAD\\SUPPORT\\;C:\\ACAD\\FONTS\\", RO);
    def_t("MENUNAME", "ACAD", RO);
    def_t("DWGNAME", "UNNAMED", RO);
    def_t("DWGPREFIX", "C:\\ACAD\\", RO);
    def_s("DWGTITLED", 0, RO);
    def_s("DBMOD", 0, RO);
    def_r("DATE", 0.0, RO);
    def_s("CMDECHO", 1);
    def_s("CMDACTIVE", 0, RO);
    def_s("UNDOCTL", 5, RO);
    def_s("ERRNO", 0);
    def_s("FILEDIA", 1);
    def_s("ATTREQ", 1);
    def_s("CVPORT", 2);
    def_s("UCSICON", 1);
    def_s("WORLDUCS", 1, RO);
    // The view (kept by the screen; read-only for programs).
    def_p("VIEWCTR", 6.0, 4.5, 0.0, RO);
    def_r("VIEWSIZE", 9.0, RO);
    def_p("VIEWDIR", 0.0, 0.0, 1.0, RO);
    def_p("TARGET", 0.0, 0.0, 0.0, RO);
    def_p2("SCREENSIZE", 640.0, 480.0, RO);
    def_p("VSMIN", -6.0, -4.5, 0.0, RO);
    def_p("VSMAX", 18.0, 13.5, 0.0, RO);
    // Header variables of a new drawing.
    def_s("TILEMODE", 1, HDR);
    def_s("OSMODE", 0, HDR);
    def_s("SPLINETYPE", 6, HDR);
    def_s("SPLINESEGS", 8, HDR);
    def_s("LUNITS", 2, HDR);
    def_s("LUPREC", 4, HDR);
    def_s("AUNITS", 0, HDR);
    def_s("AUPREC", 0, HDR);
    def_t("CLAYER", "0", HDR);
    def_t("TEXTSTYLE", "STANDARD", HDR);
    def_t("DIMSTYLE", "STANDARD", HDR | RO);
    def_p("UCSORG", 0.0, 0.0, 0.0, HDR | RO);
    def_p("UCSXDIR", 1.0, 0.0, 0.0, HDR | RO);
    def_p("UCSYDIR", 0.0, 1.0, 0.0, HDR | RO);
    def_p2("LIMMIN", 0.0, 0.0, HDR);
    def_p2("LIMMAX", 12.0, 9.0, HDR);
    def_p("EXTMIN", 1e20, 1e20, 1e20, HDR | RO);
    def_p("EXTMAX", -1e20, -1e20, -1e20, HDR | RO);
    // Dimension variables.
    def_s("DIMALT", 0, HDR);
    def_s("DIMALTD", 2, HDR);
    def_r("DIMALTF", 25.4, HDR);
    def_t("DIMAPOST", "", HDR);
    def_r("DIMASZ", 0.18, HDR);
    def_s("DIMASO", 1, HDR);
    def_t("DIMBLK", "", HDR);
    def_t("DIMBLK1", "", HDR);
    def_t("DIMBLK2", "", HDR);
    def_r("DIMCEN", 0.09, HDR);
    def_s("DIMCLRD", 0, HDR);
    def_s("DIMCLRE", 0, HDR);
    def_s("DIMCLRT", 0, HDR);
    def_r("DIMDLE", 0.0, HDR);
    def_r("DIMDLI", 0.38, HDR);
    def_r("DIMEXE", 0.18, HDR);
    def_r("DIMEXO", 0.0625, HDR);
    def_r("DIMGAP", 0.09, HDR);
    def_r("DIMLFAC", 1.0, HDR);
    def_s("DIMLIM", 0, HDR);
    def_t("DIMPOST", "", HDR);
    def_r("DIMRND", 0.0, HDR);
    def_s("DIMSAH", 0, HDR);
    def_r("DIMSCALE", 1.0, HDR);
    def_s("DIMSE1", 0, HDR);
    def_s("DIMSE2", 0, HDR);
    def_s("DIMSHO", 1, HDR);
    def_s("DIMSOXD", 0, HDR);
    def_s("DIMTAD", 0, HDR);
    def_r("DIMTFAC", 1.0, HDR);
    def_s("DIMTIH", 1, HDR);
    def_s("DIMTIX", 0, HDR);
    def_r("DIMTM", 0.0, HDR);
    def_s("DIMTOFL", 0, HDR);
    def_s("DIMTOH", 1, HDR);
    def_s("DIMTOL", 0, HDR);
    def_r("DIMTP", 0.0, HDR);
    def_r("DIMTSZ", 0.0, HDR);
    def_r("DIMTVP", 0.0, HDR);
    def_r("DIMTXT", 0.18, HDR);
    def_s("DIMZIN", 0, HDR);
    def_s("DIMUNIT", 2, HDR);
    def_s("DIMDEC", 4, HDR);
    def_s("DIMTDEC", 4, HDR);
    def_s("DIMAUNIT", 0, HDR);
    def_s("DIMJUST", 0, HDR);
    def_s("DIMFIT", 3, HDR);
    def_s("DIMUPT", 0, HDR);
    def_t("DIMTXSTY", "STANDARD", HDR);
    def_s("DIMALTU", 2, HDR);
    def_s("DIMALTTD", 2, HDR);
    def_s("DIMSD1", 0, HDR);
    def_s("DIMSD2", 0, HDR);
    def_s("DIMTOLJ", 1, HDR);
    def_s("DIMTZIN", 0, HDR);
    def_s("DIMALTZ", 0, HDR);
    def_s("DIMALTTZ", 0, HDR);
    for (const auto& [name, value] : s.config) {
        auto it = s.vars.find(name);
        if (it != s.vars.end())
            it->second.value = value;
        else
            put_var(name, Entry{value, true, false});
    }
}

NameTable<Entry>& defaults() {
    static NameTable<Entry> d;
    return d;
}

bool ensure_seeded() {
    static bool seeded = [] {
        seed_defaults();
        defaults() = state().vars;
        return true;
    }();
    return seeded;
}

// A variable's name in upper case, kept in the object itself for names of
// the usual length: programs read and set variables by the thousand (a
// dimension style made current sets some sixty), and each look-up folds
// the name once without allocating.
class FoldedName {
public:
    explicit FoldedName(std::string_view name) {
        if (name.size() > sizeof(short_)) {
            long_ = upper(name);
            view_ = long_;
            return;
        }
        for (std::size_t i = 0; i < name.size(); ++i) {
            const char c = name[i];
            short_[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        view_ = std::string_view(short_, name.size());
    }
    FoldedName(const FoldedName&) = delete;
    FoldedName& operator=(const FoldedName&) = delete;
    std::string_view view() const { return view_; }

private:
    char short_[32];
    std::string long_;
    std::string_view view_;
};

Entry* find_folded(std::string_view key) {
    ensure_seeded();
    const auto& index = state().var_index;
    auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
}

Entry* find(std::string_view name) { return find_folded(FoldedName(name).view()); }

// Converts a value to the variable's own type; false for a wrong type.
bool coerce(VarType want, const VarValue& in, VarValue& out) {
    out = VarValue{};
    out.type = want;
    switch (want) {
        case VarType::Short:
            if (in.type != VarType::Short) return false;
            out.i = in.i;
            return true;
        case VarType::Real:
            if (in.type == VarType::Real) {
                out.r = in.r;
                return std::isfinite(in.r);
            }
            if (in.type == VarType::Short) {
                out.r = in.i;
                return true;
            }
            return false;
        case VarType::String:
            if (in.type != VarType::String) return false;
            out.s = in.s;
            return true;
        case VarType::Point3:
        case VarType::Point2:
            if (in.type != VarType::Point3 && in.type != VarType::Point2) return false;
            out.p = in.p;
            if (want == VarType::Point2 || in.type == VarType::Point2) out.p[2] = 0.0;
            return std::isfinite(out.p[0]) && std::isfinite(out.p[1]) && std::isfinite(out.p[2]);
    }
    return false;
}

bool parse_double(const std::string& text, double& out) {
    std::string t = text;
    // Some writers use a decimal comma.
    if (t.find('.') == std::string::npos) std::replace(t.begin(), t.end(), ',', '.');
    const char* b = t.data();
    while (*b == ' ' || *b == '\t') ++b;
    char* end = nullptr;
    out = std::strtod(b, &end);
    if (end == b) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0' && std::isfinite(out);
}

bool parse_short(const std::string& text, std::int16_t& out) {
    double d = 0.0;
    if (!parse_double(text, d)) return false;
    if (d < -32768.0 || d > 32767.0 || d != std::floor(d)) return false;
    out = static_cast<std::int16_t>(d);
    return true;
}

bool is_real_code(int c) { return (c >= 40 && c <= 59) || (c >= 140 && c <= 149); }
bool is_short_code(int c) {
    return (c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) || (c >= 370 && c <= 389);
}
bool is_string_code(int c) { return c >= 1 && c <= 9; }

int coord_index(int code) {
    if (code >= 10 && code <= 18) return 0;
    if (code >= 20 && code <= 28) return 1;
    if (code >= 30 && code <= 37) return 2;
    return -1;
}

// Reads the header tags of one variable into a value of the given type (or a
// type guessed from the codes when `want` is empty).
std::optional<VarValue> value_from_tags(const std::vector<HeaderTag>& tags, std::optional<VarType> want) {
    if (tags.empty()) return std::nullopt;
    const int first = tags.front().code;
    if (coord_index(first) == 0) {
        VarValue v = VarValue::of_point(0, 0, 0);
        bool has_z = false;
        for (const auto& t : tags) {
            int k = coord_index(t.code);
            if (k < 0 || !parse_double(t.value, v.p[static_cast<std::size_t>(k)])) return std::nullopt;
            has_z = has_z || k == 2;
        }
        v.type = want.value_or(has_z ? VarType::Point3 : VarType::Point2);
        if (v.type != VarType::Point3 && v.type != VarType::Point2) return std::nullopt;
        return v;
    }
    if (tags.size() != 1) return std::nullopt;
    const std::string& text = tags.front().value;
    VarType type;
    if (want)
        type = *want;
    else if (is_real_code(first))
        type = VarType::Real;
    else if (is_short_code(first))
        type = VarType::Short;
    else if (is_string_code(first))
        type = VarType::String;
    else
        return std::nullopt;
    VarValue v;
    v.type = type;
    switch (type) {
        case VarType::Short: {
            if (parse_short(text, v.i)) return v;
            return std::nullopt;
        }
        case VarType::Real: {
            if (parse_double(text, v.r)) return v;
            return std::nullopt;
        }
        case VarType::String: v.s = text; return v;
        default: return std::nullopt;
    }
}

std::string format_value_for(const VarValue& v, int code) {
    int k = coord_index(code);
    if (k >= 0) return format_real(v.p[static_cast<std::size_t>(k)]);
    switch (v.type) {
        case VarType::Short: return std::to_string(v.i);
        case VarType::Real: return format_real(v.r);
        case VarType::String: return v.s;
        default: return {};
    }
}

}  // namespace

bool VarValue::operator==(const VarValue& o) const {
    if (type != o.type) return false;
    switch (type) {
        case VarType::Short: return i == o.i;
        case VarType::Real: return r == o.r;
        case VarType::String: return s == o.s;
        case VarType::Point3:
        case VarType::Point2: return p == o.p;
    }
    return false;
}

std::string format_real(double v) { return dxf::format_double(v); }

double julian_date_now() {
    auto& s = state();
    if (s.clock) return s.clock();
    using namespace std::chrono;
    const double secs = duration<double>(system_clock::now().time_since_epoch()).count();
    return 2440587.5 + secs / 86400.0;
}

namespace {

// The hook, provider and validator of a variable (key is its folded
// name), looked up once for each change to them rather than at every read.
const Watchers& watchers_of(Entry& e, std::string_view key) {
    VarState& s = state();
    Watchers& w = e.watchers;
    if (w.epoch == s.watch_epoch) return w;
    const auto find = [key](auto& table) {
        auto it = table.find(key);
        return it == table.end() || !it->second ? nullptr : &it->second;
    };
    w.access_hook = find(s.access_hooks);
    w.provider = find(s.providers);
    w.validator = find(s.validators);
    w.epoch = s.watch_epoch;
    return w;
}

}  // namespace

std::optional<VarValue> sysvar_get(std::string_view name) {
    const FoldedName folded(name);
    const std::string_view key = folded.view();
    Entry* e = find_folded(key);
    if (e == nullptr) return std::nullopt;
    if (const auto* hook = watchers_of(*e, key).access_hook) (*hook)(false);
    if (key == "DATE") return VarValue::of_real(julian_date_now());
    // The hook may have set hooks or providers: they are looked up again.
    if (const auto* provider = watchers_of(*e, key).provider) return (*provider)();
    return e->value;
}

SysvarSlot::SysvarSlot(std::string_view name) : key_(FoldedName(name).view()) {}

// What a slot keeps, for the reads and sets made through it.
struct SlotAccess {
    // The variable the slot names, found again after a reset or once
    // defined; nullptr when there is none.
    static Entry* entry(SysvarSlot& slot) {
        ensure_seeded();
        if (slot.generation_ != state().generation) {
            slot.entry_ = find_folded(slot.key_);
            slot.generation_ = state().generation;
        }
        // A variable defined since it was last looked for.
        if (slot.entry_ == nullptr) slot.entry_ = find_folded(slot.key_);
        return slot.entry_;
    }
    static std::string_view key(const SysvarSlot& slot) { return slot.key_; }
    static VarValue& computed(SysvarSlot& slot) { return slot.computed_; }
    // The variable as last read through the slot, when it was read plain
    // (sysvar_peek) and neither the table nor the hooks changed since.
    static Entry* plain_entry(const SysvarSlot& slot) {
        const VarState& s = state();
        return slot.plain_epoch_ == s.watch_epoch && slot.generation_ == s.generation ? slot.entry_ : nullptr;
    }
    static void read_plain(SysvarSlot& slot) { slot.plain_epoch_ = state().watch_epoch; }
};

const VarValue* sysvar_peek(SysvarSlot& slot) {
    // A dimension update reads some sixty variables: most are read plain.
    if (Entry* plain = SlotAccess::plain_entry(slot)) return &plain->value;
    Entry* e = SlotAccess::entry(slot);
    if (e == nullptr) return nullptr;
    const std::string_view key = SlotAccess::key(slot);
    const Watchers* w = &watchers_of(*e, key);
    if (w->access_hook != nullptr) {
        (*w->access_hook)(false);
        // The hook may have set hooks or providers: they are looked up again.
        w = &watchers_of(*e, key);
    }
    if (key == "DATE") {
        SlotAccess::computed(slot) = VarValue::of_real(julian_date_now());
        return &SlotAccess::computed(slot);
    }
    if (w->provider != nullptr) {
        SlotAccess::computed(slot) = (*w->provider)();
        return &SlotAccess::computed(slot);
    }
    if (w->access_hook == nullptr && w->validator == nullptr) SlotAccess::read_plain(slot);
    return &e->value;
}

std::optional<VarValue> sysvar_get(SysvarSlot& slot) {
    const VarValue* value = sysvar_peek(slot);
    if (value == nullptr) return std::nullopt;
    return *value;
}

namespace {

// Whether value is, without any conversion, what a variable holds.
bool same_as_held(const VarValue& held, const VarValue& value) {
    if (held.type != value.type) return false;
    switch (value.type) {
        case VarType::Short: return held.i == value.i;
        case VarType::Real: return std::isfinite(value.r) && held.r == value.r;
        case VarType::String: return held.s == value.s;
        default: return false;
    }
}

// A variable with nothing to run on a set given the value it holds: only
// the journal's count moves (a style made current sets some sixty
// variables, most of them unchanged). False when the value differs.
bool keep_held(Entry& e, const VarValue& value, bool journal) {
    if (!same_as_held(e.value, value)) return false;
    if (journal) e.last_set = ++state().set_count;
    return true;
}

// Sets the variable found under key (its folded name).
SetResult set_entry(Entry* e, std::string_view key, const VarValue& value, bool force, bool journal) {
    if (e == nullptr) return SetResult::Unknown;
    if (e->read_only && !force) return SetResult::ReadOnly;
    const Watchers& w = watchers_of(*e, key);
    if (w.access_hook == nullptr && w.validator == nullptr && keep_held(*e, value, journal)) return SetResult::Ok;
    VarValue v;
    if (!coerce(e->value.type, value, v)) return SetResult::WrongType;
    if (const auto* hook = watchers_of(*e, key).access_hook) (*hook)(true);
    if (const auto* validator = watchers_of(*e, key).validator; validator != nullptr && !(*validator)(v)) {
        return SetResult::Invalid;
    }
    std::swap(e->value, v);  // v holds the old value from here on
    if (journal) e->last_set = ++state().set_count;
    if (journal && state().hook && !(v == e->value)) state().hook(std::string(key), v);
    return SetResult::Ok;
}

}  // namespace

SetResult sysvar_set(std::string_view name, const VarValue& value, bool force, bool journal) {
    const FoldedName folded(name);
    const std::string_view key = folded.view();
    return set_entry(find_folded(key), key, value, force, journal);
}

SetResult sysvar_set(SysvarSlot& slot, const VarValue& value, bool force, bool journal) {
    // A variable read plain has nothing to run on a set: given the value it
    // holds, it is kept as set_entry keeps it, without a look-up.
    if (Entry* e = SlotAccess::plain_entry(slot);
        e != nullptr && (force || !e->read_only) && keep_held(*e, value, journal))
        return SetResult::Ok;
    return set_entry(SlotAccess::entry(slot), SlotAccess::key(slot), value, force, journal);
}

std::uint64_t sysvar_set_count() { return state().set_count; }

std::uint64_t sysvar_last_set(std::string_view name) {
    const Entry* e = find(name);
    return e == nullptr ? 0 : e->last_set;
}

void sysvar_put(std::string_view name, const VarValue& value) {
    if (find(name) == nullptr) {
        sysvar_define(name, value, false, false);
        return;
    }
    sysvar_set(name, value, true, false);
}

std::int16_t sysvar_short(std::string_view name, std::int16_t fallback) {
    auto v = sysvar_get(name);
    return v && v->type == VarType::Short ? v->i : fallback;
}
double sysvar_real(std::string_view name, double fallback) {
    auto v = sysvar_get(name);
    return v && v->type == VarType::Real ? v->r : fallback;
}
std::string sysvar_string(std::string_view name) {
    auto v = sysvar_get(name);
    return v && v->type == VarType::String ? v->s : std::string{};
}
std::array<double, 3> sysvar_point(std::string_view name) {
    auto v = sysvar_get(name);
    if (v && (v->type == VarType::Point3 || v->type == VarType::Point2)) return v->p;
    return {0.0, 0.0, 0.0};
}

bool sysvar_exists(std::string_view name) { return find(name) != nullptr; }
bool sysvar_read_only(std::string_view name) {
    Entry* e = find(name);
    return e != nullptr && e->read_only;
}
bool sysvar_in_header(std::string_view name) {
    Entry* e = find(name);
    return e != nullptr && e->in_header;
}

void sysvar_define(std::string_view name, const VarValue& value, bool read_only, bool in_header) {
    ensure_seeded();
    put_var(FoldedName(name).view(), Entry{value, read_only, in_header});
}

std::optional<VarValue> sysvar_default(std::string_view name) {
    ensure_seeded();
    auto it = defaults().find(FoldedName(name).view());
    if (it == defaults().end()) return std::nullopt;
    return it->second.value;
}

void sysvars_reset() {
    ensure_seeded();
    seed_defaults();
}

void set_host_config(std::string_view name, const VarValue& value) {
    ensure_seeded();
    state().config[upper(name)] = value;
    sysvar_put(name, value);
}

void set_host_release(std::string_view release) {
    ensure_seeded();
    state().release = std::string(release);
    sysvar_put("ACADVER", VarValue::of_string(state().release));
}

std::string host_release() { return state().release; }

int host_release_number() {
    const std::string& r = state().release;
    if (r.rfind("12", 0) == 0) return 12;
    if (r.rfind("13", 0) == 0) return 13;
    return 14;
}

void set_date_clock(std::function<double()> clock) { state().clock = std::move(clock); }
void set_sysvar_change_hook(SysvarChangeHook hook) { state().hook = std::move(hook); }
void set_sysvar_provider(std::string_view name, std::function<VarValue()> provider) {
    state().providers[upper(name)] = std::move(provider);
    ++state().watch_epoch;
}

void set_sysvar_access_hook(std::string_view name, std::function<void(bool write)> hook) {
    if (hook)
        state().access_hooks[upper(name)] = std::move(hook);
    else if (auto it = state().access_hooks.find(FoldedName(name).view()); it != state().access_hooks.end())
        state().access_hooks.erase(it);
    ++state().watch_epoch;
}

void set_sysvar_validator(std::string_view name, SysvarValidator validator) {
    state().validators[upper(name)] = std::move(validator);
    ++state().watch_epoch;
}

void sysvar_load_header_var(std::string_view dollar_name, const std::vector<HeaderTag>& tags) {
    std::string_view name = dollar_name;
    if (!name.empty() && name.front() == '$') name.remove_prefix(1);
    if (name.empty() || upper(name) == "ACADVER") return;  // the file's version is the DXF writer's business
    Entry* e = find(name);
    if (e != nullptr) {
        auto v = value_from_tags(tags, e->value.type);
        if (!v) return;  // a malformed value keeps the default
        e->value = *v;
        e->in_header = true;
        return;
    }
    if (auto v = value_from_tags(tags, std::nullopt)) sysvar_define(name, *v, false, true);
}

std::vector<HeaderTag> sysvar_header_tags(std::string_view dollar_name, const std::vector<HeaderTag>& read_tags) {
    std::string_view name = dollar_name;
    if (!name.empty() && name.front() == '$') name.remove_prefix(1);
    Entry* e = find(name);
    if (e == nullptr || !e->in_header || upper(name) == "ACADVER") return {};
    if (!read_tags.empty()) {
        auto old = value_from_tags(read_tags, e->value.type);
        if (old && *old == e->value) return read_tags;  // unchanged: keep the text as read
        if (!old) return {};
        std::vector<HeaderTag> out = read_tags;
        for (auto& t : out) t.value = format_value_for(e->value, t.code);
        return out;
    }
    const VarValue& v = e->value;
    switch (v.type) {
        case VarType::Short: return {{70, std::to_string(v.i)}};
        case VarType::Real: return {{40, format_real(v.r)}};
        case VarType::String: {
            std::string n = upper(name);
            int code = n == "DIMSTYLE" || n == "CLAYER" ? (n == "CLAYER" ? 8 : 2)
                                                        : (n == "TEXTSTYLE" || n == "DIMTXSTY" ? 7 : 1);
            return {{code, v.s}};
        }
        case VarType::Point2: return {{10, format_real(v.p[0])}, {20, format_real(v.p[1])}};
        case VarType::Point3: return {{10, format_real(v.p[0])}, {20, format_real(v.p[1])}, {30, format_real(v.p[2])}};
    }
    return {};
}

std::vector<std::string> sysvar_header_names() {
    ensure_seeded();
    std::vector<std::string> out;
    for (const auto& [k, e] : state().vars)
        if (e.in_header) out.push_back(k);
    return out;
}

}  // namespace host
