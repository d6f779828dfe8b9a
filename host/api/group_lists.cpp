// Group lists <-> result-buffer lists.
#include "host/api/group_lists.h"

#include "ads.h"
#include "host/api/item_strings.h"
#include "host/api/resbuf_kinds.h"
#include "host/db/entity_kinds.h"
#include "host/dxf/group_codes.h"
#include "host/dxf/tag_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace host {

namespace {

// The result of the parse isn't checked, so a caller gets no sign that the text was no number.
// Both sides use it: reading fills items with it, and writing back compares an item's value with
// the original text through it.
double real_of(std::string_view text) {
    double d = 0;
    dxf::parse_double(text, d);
    return d;
}

// Whole-number text is taken as it stands. Text that parse_int refuses but parse_double accepts
// loses its fraction toward zero, so a real of 3.7 would give 3. Text that neither accepts gives 0
// when parse_int leaves its argument alone.
std::int64_t int_of(std::string_view text) {
    std::int64_t i = 0;
    if (!dxf::parse_int(text, i)) {
        double d;
        if (dxf::parse_double(text, d)) i = static_cast<std::int64_t>(d);
    }
    return i;
}

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

double list_radians(double degrees) { return degrees * kRadiansPerDegree; }

// The tolerance scales with the angles: the gap from the larger magnitude to the next double up,
// times two. A fixed tolerance would be too wide near 0 and too narrow for large angles. NaN or
// infinite radians compare false, since the difference or the gap becomes NaN.
bool same_angle(double degrees, double radians) {
    const double r = list_radians(degrees);
    const double larger = std::max(std::fabs(r), std::fabs(radians));
    const double last_place = std::nextafter(larger, HUGE_VAL) - larger;
    return std::fabs(r - radians) <= 2 * last_place;
}

// Tries 1, 2, ... 17 significant digits and stops at the first rounding that same_angle accepts.
// For radians read from 45 degrees, one digit gives 4e+01, which is refused; two give 4.5e+01,
// which reads back as the same angle, so the text is that of 45 and not a long decimal with noise
// in its last digits.
std::string degrees_text(double radians) {
    const double degrees = radians * kDegreesPerRadian;
    // Finite radians can still overflow when multiplied by about 57.3, so the test is on the
    // degrees. The empty text is what emit turns into an error.
    if (!std::isfinite(degrees)) return {};
    char buf[64];
    for (int digits = 1; digits <= 17; ++digits) {
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, degrees, std::chars_format::scientific, digits - 1);
        double rounded = 0;
        if (ec != std::errc{} || !dxf::parse_double(std::string_view(buf, end - buf), rounded)) break;
        if (same_angle(rounded, radians)) return dxf::format_double(rounded);
    }
    // Reached when no rounding passed or a conversion failed; the unrounded degrees are then
    // written.
    return dxf::format_double(degrees);
}

// Frees only what is still held: release() clears head_, so a list already handed to a caller
// isn't freed a second time here.
ListBuilder::~ListBuilder() { ads_relrb(head_); }

// head_ and tail_ are either both null or both set. When no item can be made the list stays as it
// was and null comes back, so callers must test the result before filling in a value.
resbuf* ListBuilder::add(int type) {
    resbuf* rb = new_list_item(type);
    if (!rb) return nullptr;
    if (tail_)
        tail_->rbnext = rb;
    else
        head_ = rb;
    tail_ = rb;
    return rb;
}

void ListBuilder::add_string(int type, std::string_view s) {
    if (resbuf* rb = add(type)) rb->resval.rstring = new_item_string(s);
}

void ListBuilder::add_name(int type, const std::int32_t name[2]) {
    if (resbuf* rb = add(type)) {
        rb->resval.rlname[0] = name[0];
        rb->resval.rlname[1] = name[1];
    }
}

// Ownership passes to the caller. The builder is empty afterwards and can start another list.
resbuf* ListBuilder::release() {
    resbuf* h = head_;
    head_ = tail_ = nullptr;
    return h;
}

namespace {

// The kind of the entity whose groups are read: known already, or looked
// up by its type name when first needed.
struct KindOfList {
    // With known false, the first get() looks the type name up and remembers the answer, even a
    // null one. With known true, kind is final and entity_type is never read, which is how a
    // caller that already has the kind saves the lookup. An empty type name gives no kind, hence
    // no angles in degrees.
    std::string_view entity_type;
    const EntityKind* kind = nullptr;
    bool known = false;
    const EntityKind* get() {
        if (!known) {
            known = true;
            kind = entity_type.empty() ? nullptr : find_entity_kind(entity_type);
        }
        return kind;
    }
};

// The groups tags[begin, end) appended to the list as items.
template <typename List>
void append_groups(ListBuilder& list, Database& db, const List& tags, std::size_t begin, std::size_t end,
                   KindOfList entity_kind) {
    // The kind's angles in degrees (the kind looked up at the first real group).
    const auto in_degrees = [&](int code) {
        const EntityKind* k = entity_kind.get();
        return k != nullptr &&
               std::find(k->degree_groups.begin(), k->degree_groups.end(), code) != k->degree_groups.end();
    };
    // The step is a whole unit, not one group: 10, 20, 30 become a single item of type 10, and the
    // 20 and 30 get no items of their own. Passing end to unit_length_in keeps a unit inside the
    // range.
    for (std::size_t i = begin; i < end;) {
        const dxf::Tag& t = group_at(tags, i);
        const RbKind kind = rb_kind(t.code);
        // Only a point's groups make a unit longer than one.
        const std::size_t n = kind == RbKind::Point ? unit_length_in(tags, i, end) : 1;
        switch (kind) {
            case RbKind::Point: {
                resbuf* rb = list.add(t.code);
                // A point with only two coordinates fills rpoint[0] and rpoint[1]; the third stays
                // 0 because add() gives a zeroed item. emit relies on that 0 to recognise an
                // unchanged 2D point.
                if (rb)
                    for (std::size_t k = 0; k < n; ++k) rb->resval.rpoint[k] = real_of(group_at(tags, i + k).value);
                break;
            }
            case RbKind::Real:
                if (resbuf* rb = list.add(t.code)) {
                    const double v = real_of(t.value);
                    // A degree group holding 180 reaches the program as 3.14159...; emit does the
                    // reverse with the same kind of test, so both directions must agree on which
                    // codes are angles.
                    rb->resval.rreal = in_degrees(t.code) ? list_radians(v) : v;
                }
                break;
            case RbKind::Short:
                if (resbuf* rb = list.add(t.code)) rb->resval.rint = static_cast<short>(int_of(t.value));
                break;
            case RbKind::Long:
                if (resbuf* rb = list.add(t.code)) rb->resval.rlong = static_cast<std::int32_t>(int_of(t.value));
                break;
            case RbKind::Name: {
                // A blank handle or "0" points at nothing and is handed out as the name {0, 0}
                // without asking the database.
                std::int32_t name[2] = {0, 0};
                std::string_view h = trim(t.value);
                if (!h.empty() && h != "0") db.to_name(db.id_for_handle(h), name);
                list.add_name(t.code, name);
                break;
            }
            case RbKind::Binary: {
                std::string bytes;
                dxf::from_hex(t.value, bytes);
                if (resbuf* rb = list.add(t.code)) {
                    rb->resval.rbinary.clen = static_cast<short>(std::min<std::size_t>(bytes.size(), 32767));
                    // The extra byte keeps the request above zero, since malloc(0) may return null
                    // and an empty value would then look like a failed allocation.
                    rb->resval.rbinary.buf = static_cast<char*>(std::malloc(bytes.size() + 1));
                    if (rb->resval.rbinary.buf) std::memcpy(rb->resval.rbinary.buf, bytes.data(), bytes.size());
                }
                break;
            }
            default: list.add_string(t.code, t.value);
        }
        i += n;
    }
}

}  // namespace

void ListBuilder::add_tags(Database& db, const dxf::TagList& tags, std::size_t begin, std::size_t end,
                           std::string_view entity_type) {
    append_groups(*this, db, tags, begin, end, KindOfList{entity_type});
}

void ListBuilder::add_tags(Database& db, const TagView& tags, std::string_view entity_type) {
    append_groups(*this, db, tags, 0, tags.size(), KindOfList{entity_type});
}

void ListBuilder::add_tags(Database& db, const TagView& tags, const EntityKind* kind) {
    append_groups(*this, db, tags, 0, tags.size(), KindOfList{{}, kind, true});
}

std::size_t xdata_start(const dxf::TagList& tags) {
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i].code == 1001) return i;
    return tags.size();
}

// Starts at the first 1001, so out has an entry before out.back() is used. The 1001 group opens a
// new entry and is also stored as the first of its tags. A list without extended data gives an
// empty result.
std::vector<AppData> split_xdata(const dxf::TagList& tags) {
    std::vector<AppData> out;
    for (std::size_t i = xdata_start(tags); i < tags.size(); ++i) {
        if (tags[i].code == 1001) out.push_back({tags[i].value, {}});
        out.back().tags.push_back(tags[i]);
    }
    return out;
}

namespace {

// The groups of a list, split into units by code, so that the k-th item of
// a code can be matched with the k-th group of that code in the original.
struct UnitIndex {
    // Code of a unit's first group to the (start, length) of each unit, in list order. For 0, 8,
    // 10, 20, 30, 11, 21, 31 the entry for 10 is {(2, 3)} and for 11 {(5, 3)}; 20 and 30 have no
    // entry because they lie inside a unit.
    std::map<int, std::vector<std::pair<std::size_t, std::size_t>>> units;
    void build(const dxf::TagList& tags, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end;) {
            std::size_t n = dxf::unit_length(tags, i, end);
            units[tags[i].code].push_back({i, n});
            i += n;
        }
    }
};

// Turns one list into groups, pairing items with the original's units by code and ordinal. The
// pairing is only a guess at which text to reuse: emit still compares values, so when a vertex is
// removed and later ones shift, they are simply written afresh. The indexes add up over calls, so
// one object serves one list.
class Converter {
public:
    Converter(Database& db, const std::string& type) : db_(db), type_(type) {}

    // Reads has_xdata from out as its own state, so out must come in empty. On false, error holds
    // the message and out may be partly filled.
    bool convert(const resbuf* rb, const dxf::TagList* original, ConvertedList& out, std::string& error) {
        if (original) {
            // A list handed back holds about as many groups as the original:
            // room for them at once, so that a long list is not moved again
            // each time it grows.
            out.body.reserve(xdata_start(*original));
            body_index_.build(*original, 0, xdata_start(*original));
            for (const auto& app : split_xdata(*original)) {
                UnitIndex idx;
                idx.build(app.tags, 0, app.tags.size());
                // The tags are copied because the vector from split_xdata ends with the loop.
                // app_original and app_units later point into this map, whose elements stay put.
                // If an application occurs twice in the original, the last one is kept.
                app_index_[app.app] = {app.tags, idx};
            }
        }
        // How many items of each code have been met so far, which gives the ordinal k for the
        // lookup in body_index_. It counts items without a counterpart too.
        std::map<int, std::size_t> seen;
        AppData* app = nullptr;
        std::map<int, std::size_t> app_seen;
        const dxf::TagList* app_original = nullptr;
        const UnitIndex* app_units = nullptr;
        for (; rb; rb = rb->rbnext) {
            // Lists built with ads_buildlist carry group 0 as RTDXF0, since
            // a 0 there would end the argument list.
            int code = rb->restype == RTDXF0 ? 0 : rb->restype;
            // Skipped anywhere in the list, before any counting, so these items neither produce
            // groups nor shift the ordinals.
            if (code == -1 || code == -2) continue;
            // From here on the loop takes extended data only; an ordinary group after this item is
            // an error.
            if (code == -3) {
                out.has_xdata = true;
                continue;
            }
            if (!out.has_xdata) {
                // Codes from 1000 up are refused here because they belong after the -3 item.
                if (code < 0 || code > 1071 || code == 1001 || (code >= 1000 && code <= 1071)) {
                    error = "invalid group code " + std::to_string(code);
                    return false;
                }
                std::size_t k = seen[code]++;
                const dxf::TagList* orig_tags = nullptr;
                std::pair<std::size_t, std::size_t> unit{0, 0};
                auto it = body_index_.units.find(code);
                if (original && it != body_index_.units.end() && k < it->second.size()) {
                    orig_tags = original;
                    unit = it->second[k];
                }
                if (!emit(rb, orig_tags, unit, out.body, error)) return false;
                continue;
            }
            // Extended data: a 1001 item starts an application.
            if (code == 1001) {
                if (rb_kind(code) != RbKind::String || !rb->resval.rstring) {
                    error = "invalid application name";
                    return false;
                }
                out.xdata.push_back({rb->resval.rstring, {}});
                // Points into out.xdata and is good until the next push_back, which happens only
                // here and sets it again. Ordinals restart per application, and the 1001 item then
                // goes on to emit below, becoming the first of the application's tags as in
                // split_xdata.
                app = &out.xdata.back();
                app_seen.clear();
                auto it = app_index_.find(app->app);
                app_original = it == app_index_.end() ? nullptr : &it->second.first;
                app_units = it == app_index_.end() ? nullptr : &it->second.second;
            }
            // Also catches extended data whose first item isn't a 1001, when no application is
            // open yet.
            if (!app || code < 1000 || code > 1071) {
                error = "invalid extended data group " + std::to_string(code);
                return false;
            }
            std::size_t k = app_seen[code]++;
            const dxf::TagList* orig_tags = nullptr;
            std::pair<std::size_t, std::size_t> unit{0, 0};
            if (app_units) {
                auto it = app_units->units.find(code);
                if (it != app_units->units.end() && k < it->second.size()) {
                    orig_tags = app_original;
                    unit = it->second[k];
                }
            }
            if (!emit(rb, orig_tags, unit, app->tags, error)) return false;
        }
        return true;
    }

private:
    // Appends one item's groups to out. orig is null when the item has no counterpart; otherwise
    // unit is the counterpart's range in orig.
    bool emit(const resbuf* rb, const dxf::TagList* orig, std::pair<std::size_t, std::size_t> unit, dxf::TagList& out,
              std::string& error) {
        const int code = rb->restype == RTDXF0 ? 0 : rb->restype;
        // Copies the original's own groups when the unit has the expected length and same() holds,
        // else calls fresh(). The test of orig comes first, so the same() functions may
        // dereference it. An original "1.50" handed back as 1.5 thus stays "1.50".
        auto keep_or = [&](std::size_t count, auto&& same, auto&& fresh) {
            if (orig && unit.second == count && same()) {
                out.insert(out.end(), orig->begin() + static_cast<std::ptrdiff_t>(unit.first),
                           orig->begin() + static_cast<std::ptrdiff_t>(unit.first + unit.second));
            } else {
                fresh();
            }
        };
        switch (rb_kind(code)) {
            case RbKind::String: {
                std::string v = rb->resval.rstring ? rb->resval.rstring : "";
                // A text file holds a value on one line; a value read from a
                // binary file, which may hold a line break, is kept as it was.
                const bool as_read = orig && unit.second == 1 && (*orig)[unit.first].value == v;
                if (!as_read && v.find_first_of("\r\n") != std::string::npos) {
                    error = "a line break in group " + std::to_string(code);
                    return false;
                }
                keep_or(
                    1, [&] { return (*orig)[unit.first].value == v; },
                    [&] {
                        out.push_back({code, v});
                    });
                return true;
            }
            case RbKind::Real: {
                double v = rb->resval.rreal;
                const bool angle = is_degree_group(type_, code);
                // Worked out before the comparison, so an angle too large to express in degrees is
                // refused here as well.
                const std::string text = angle ? degrees_text(v) : dxf::format_double(v);
                if (!std::isfinite(v) || text.empty()) {
                    error = "invalid number in group " + std::to_string(code);
                    return false;
                }
                keep_or(
                    1,
                    [&] {
                        const double was = real_of((*orig)[unit.first].value);
                        // Angles get the tolerance because the trip through radians may move the
                        // last bit; other reals must match exactly.
                        return angle ? same_angle(was, v) : was == v;
                    },
                    [&] {
                        out.push_back({code, text});
                    });
                return true;
            }
            case RbKind::Point: {
                const double* p = rb->resval.rpoint;
                for (int k = 0; k < 3; ++k)
                    if (!std::isfinite(p[k])) {
                        error = "invalid point in group " + std::to_string(code);
                        return false;
                    }
                // The number of coordinates follows the counterpart, so a 2D point stays 2D.
                // Without one, a point has three, except a LWPOLYLINE's group 10, which has two.
                std::size_t dims = 3;
                if (orig)
                    dims = unit.second;
                else if (type_ == "LWPOLYLINE" && code == 10)
                    dims = 2;
                // A counterpart of a single group is no full point; with three expected, keep_or
                // finds the lengths differ and writes the point afresh.
                if (dims < 2) dims = 3;
                keep_or(
                    dims,
                    [&] {
                        for (std::size_t k = 0; k < dims; ++k)
                            if (real_of((*orig)[unit.first + k].value) != p[k]) return false;
                        // A 2D original has nowhere to hold a third coordinate, so it counts as
                        // unchanged only while that is 0.
                        return dims == 3 || p[2] == 0.0;
                    },
                    [&] {
                        std::size_t n = dims;
                        // A 2D point given a height grows a third group: 10, 20 with p[2] = 5 is
                        // written as 10, 20, 30. A LWPOLYLINE's group 10 stays at two and its p[2]
                        // isn't written.
                        if (n == 2 && p[2] != 0.0 && !(type_ == "LWPOLYLINE" && code == 10)) n = 3;
                        // Coordinates lie ten codes apart: code 11 gives 11, 21, 31.
                        for (std::size_t k = 0; k < n; ++k)
                            out.push_back({code + static_cast<int>(10 * k), dxf::format_double(p[k])});
                    });
                return true;
            }
            case RbKind::Short: {
                std::int64_t v = rb->resval.rint;
                keep_or(
                    1, [&] { return int_of((*orig)[unit.first].value) == v; },
                    [&] {
                        out.push_back({code, std::to_string(v)});
                    });
                return true;
            }
            case RbKind::Long: {
                std::int64_t v = rb->resval.rlong;
                keep_or(
                    1, [&] { return int_of((*orig)[unit.first].value) == v; },
                    [&] {
                        out.push_back({code, std::to_string(v)});
                    });
                return true;
            }
            case RbKind::Name: {
                // A nil name is written as handle "0". Any other name must resolve to an object
                // that has a handle, since the handle is what the group stores.
                std::string h = "0";
                if (!ads_name_nil(rb->resval.rlname)) {
                    ObjectId id = db_.from_name(rb->resval.rlname);
                    if (!id) {
                        error = "invalid entity name in group " + std::to_string(code);
                        return false;
                    }
                    h = db_.handle(id);
                    if (h.empty()) {
                        error = "the object in group " + std::to_string(code) + " has no handle";
                        return false;
                    }
                }
                keep_or(
                    1,
                    [&] {
                        std::string_view o = trim((*orig)[unit.first].value);
                        // Handles are compared without regard to case, and a blank original counts
                        // as "0", so neither difference alone rewrites the group.
                        return upper(o) == upper(h) || ((o.empty() || o == "0") && h == "0");
                    },
                    [&] {
                        out.push_back({code, h});
                    });
                return true;
            }
            case RbKind::Binary: {
                std::string bytes;
                // A length of zero or less, or a null buffer, is taken as no bytes.
                if (rb->resval.rbinary.clen > 0 && rb->resval.rbinary.buf)
                    bytes.assign(rb->resval.rbinary.buf, static_cast<std::size_t>(rb->resval.rbinary.clen));
                std::string hex = dxf::to_hex(bytes);
                keep_or(
                    1, [&] { return upper((*orig)[unit.first].value) == hex; },
                    [&] {
                        out.push_back({code, hex});
                    });
                return true;
            }
            default: error = "invalid group code " + std::to_string(code); return false;
        }
    }

    Database& db_;
    std::string type_;
    UnitIndex body_index_;
    std::map<std::string, std::pair<dxf::TagList, UnitIndex>> app_index_;
};

}  // namespace

bool list_to_tags(Database& db, const resbuf* list, const dxf::TagList* original, const std::string& type,
                  ConvertedList& out, std::string& error) {
    // The first group 0 with a string, in upper case, wins over the type passed in. It is looked
    // for before converting because the type decides which reals are angles and how many
    // coordinates a new point gets, wherever group 0 stands in the list.
    std::string t = type;
    for (const resbuf* rb = list; rb; rb = rb->rbnext)
        if ((rb->restype == 0 || rb->restype == RTDXF0) && rb->resval.rstring) {
            t = upper(rb->resval.rstring);
            break;
        }
    Converter c{db, t};
    return c.convert(list, original, out, error);
}

}  // namespace host
