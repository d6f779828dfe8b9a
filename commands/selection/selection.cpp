// The selection: filling, the database-order and kind sort, the ranges and
// the kinds of type names.
#include "commands/selection/selection.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "ads.h"
#include "commands/flags/command_layer_state.h"
#include "drawing/selection/drawing_selection.h"
#include "foundation/core/console_output.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/host_layer/ads_tools.h"
#include "foundation/runtime/break_gates.h"

namespace kv {
namespace {

// The three list sites are passed both when a list is fetched and when it is released. The work
// arrays use one site for allocation and another for release.
constexpr SiteId kKindListSite = 106;
constexpr SiteId kSelectableListSite = 103;
constexpr SiteId kProportionalListSite = 88;
constexpr SiteId kWorkArraySite = 1019;
constexpr SiteId kWorkArrayRelease = 5041;
constexpr SiteId kKindBreakSite = 1301;
constexpr SiteId kPlaceBreakSite = 1302;
constexpr SiteId kRangeBreakSite = 1303;
constexpr SiteId kDatabaseBreakSite = 1304;

struct KindName {
    const char* name;
    std::int32_t kind;
};
// Names are compared whole and with case; a type that is not listed gets kind 0 from
// entity_kind_code.
constexpr KindName kKindNames[] = {
    {"DIMENSION", 2}, {"VERTEX", 3},  {"ARC", 4},     {"CIRCLE", 5},      {"LINE", 6},
    {"POLYLINE", 7},  {"TEXT", 8},    {"SOLID", 9},   {"INSERT", 11},     {"POINT", 12},
    {"SEQEND", 13},   {"ATTDEF", 14}, {"LEADER", 16}, {"MTEXT", 17},      {"TOLERANCE", 18},
    {"ELLIPSE", 19},  {"XLINE", 20},  {"RAY", 21},    {"LWPOLYLINE", 22}, {"SILHOUETTE_LINE", 99},
};

// The order of the kind groups after the two dimension passes; every other
// kind above 0 follows them.
constexpr std::int32_t kKindOrder[] = {5, 4, 19, 7, 22, 6, 20, 21, 11, 16, 17, 18, 12};

// Positions run from 1 to count, and slot 0 is not used for an entity; the loops and ranges below
// rely on this.
Selection g_selection;

// Both words become unsigned before they are joined, so that a negative low word cannot spread its
// sign into the upper half: {1, -1} gives 0x00000001FFFFFFFF.
std::uint64_t key_of(const EntityName& name) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(name.words[0])) << 32) |
           static_cast<std::uint32_t>(name.words[1]);
}

EntityName entity_name_of(const ads_name entity) { return EntityName{{entity[0], entity[1]}}; }

// The slot found in kRangedKinds is also the index into Selection::ranges, so the two must stay in
// step.
int range_slot(std::int32_t kind) {
    for (std::size_t i = 0; i < kRangedKinds.size(); ++i) {
        if (kRangedKinds[i] == kind) return static_cast<int>(i);
    }
    return -1;
}

// The selected entities in the order in which they stand in the drawing
// database: the walk stops once every one of them was met.
void sort_by_database_order(Selection& s) {
    // Positions 1 to cursor are final and the rest is still unsorted. If the user breaks off, the
    // sorted part stays and the others follow, so no name is lost.
    s.cursor = 0;
    std::unordered_map<std::uint64_t, std::int32_t> position;
    position.reserve(static_cast<std::size_t>(s.count));
    // A name listed twice keeps its first position here; the cursor then cannot reach count, and
    // the walk ends with the database instead.
    for (std::int32_t i = 1; i <= s.count; ++i) position.emplace(key_of(s.names[i]), i);
    ads_name entity = {0, 0};
    int status = ads_entnext(nullptr, entity);
    while (status == RTNORM && s.cursor < s.count) {
        if (check_loop_break(kDatabaseBreakSite) != 0) break;
        const auto found = position.find(key_of(entity_name_of(entity)));
        if (found != position.end() && found->second > s.cursor) {
            const std::int32_t at = found->second;
            ++s.cursor;
            // The entity met is swapped to the end of the sorted part, and the map is told where
            // the displaced one went. With A B C selected and C A B in the database, C swaps with
            // A (C B A), then A with B (C A B). The displaced name must be recorded before
            // found->second is set, so that swapping an entry with itself also ends right.
            std::swap(s.names[at], s.names[s.cursor]);
            position[key_of(s.names[at])] = at;
            found->second = s.cursor;
        }
        // The current name is copied because ads_entnext writes the next one into `entity`.
        const ads_name current = {entity[0], entity[1]};
        status = ads_entnext(current, entity);
    }
}

// Writes the names back kind group by kind group from position 1; entries
// without a kind follow in the order they had. Each entry is written once.
// False when the work arrays could not be obtained: the names then stay in
// database order.
bool sort_by_kind(Selection& s) {
    const std::int32_t n = s.count;
    // One element more than n, since the copies are indexed from 1 like the names.
    auto* copy =
        static_cast<EntityName*>(mem_alloc(kWorkArraySite, (static_cast<std::size_t>(n) + 1) * sizeof(EntityName)));
    auto* kinds =
        static_cast<std::int32_t*>(mem_alloc(kWorkArraySite, (static_cast<std::size_t>(n) + 1) * sizeof(std::int32_t)));
    if (copy == nullptr || kinds == nullptr) {
        mem_free(kWorkArrayRelease, copy);
        mem_free(kWorkArrayRelease, kinds);
        return false;
    }
    bool broken = false;
    for (std::int32_t i = 1; i <= n; ++i) {
        copy[i] = s.names[i];
        kinds[i] = 0;
        // After a break the loop still runs to the end without reading kinds: every name has to be
        // in `copy`, because the list is written back from there.
        if (broken || check_loop_break(kKindBreakSite) != 0) {
            broken = true;
            continue;
        }
        ads_name entity = {copy[i].words[0], copy[i].words[1]};
        kinds[i] = entity_kind_of(entity);
    }
    std::int32_t out = 0;
    // Needed beside `kinds`, where 0 means either "already placed" or "no kind"; only `placed`
    // tells which names are still to be written.
    std::vector<char> placed(static_cast<std::size_t>(n) + 1, 0);
    // Takes the matching entries in rising order, so database order survives inside each group.
    // Clearing the kind keeps a later group from taking the same entry again.
    const auto place = [&](auto&& wanted) {
        for (std::int32_t i = 1; i <= n; ++i) {
            if (kinds[i] <= 0 || !wanted(i)) continue;
            s.names[++out] = copy[i];
            kinds[i] = 0;
            placed[static_cast<std::size_t>(i)] = 1;
        }
    };
    // Pass 0 places the ordinary dimensions and pass 1 the proportional ones. The pass number is
    // kept in the selection while this runs and is set back to 0 afterwards.
    for (s.proportional_pass = 0; s.proportional_pass <= 1 && !broken; ++s.proportional_pass) {
        const int pass = s.proportional_pass;
        place([&](std::int32_t i) {
            if (kinds[i] != code_of(EntityKind::DIMENSION)) return false;
            ads_name entity = {copy[i].words[0], copy[i].words[1]};
            return is_proportional_dimension(entity) == pass;
        });
    }
    s.proportional_pass = 0;
    // For kinds 6, 2, 0, 5, 2 with both dimensions ordinary, the order becomes 2, 5 (dimensions),
    // 4 (kind 5), 1 (kind 6) and last 3, which has no kind.
    for (const std::int32_t kind : kKindOrder) {
        if (broken || check_loop_break(kPlaceBreakSite) != 0) {
            broken = true;
            break;
        }
        place([&](std::int32_t i) { return kinds[i] == kind; });
    }
    if (!broken) place([](std::int32_t) { return true; });
    // What was not placed keeps its order after the placed entries: the
    // entries without a kind, and everything left when the user broke off.
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!placed[static_cast<std::size_t>(i)]) s.names[++out] = copy[i];
    }
    mem_free(kWorkArrayRelease, copy);
    mem_free(kWorkArrayRelease, kinds);
    return true;
}

// First and last describe a whole group only because sort_by_kind has put equal kinds next to each
// other. After a break the ranges cover just the entries reached.
void compute_ranges(Selection& s) {
    s.ranges.fill(SelectionRange{});
    for (std::int32_t i = 1; i <= s.count; ++i) {
        if (check_loop_break(kRangeBreakSite) != 0) break;
        ads_name entity = {s.names[i].words[0], s.names[i].words[1]};
        const int slot = range_slot(entity_kind_of(entity));
        if (slot < 0) continue;
        SelectionRange& r = s.ranges[static_cast<std::size_t>(slot)];
        if (r.first == 0) r.first = i;
        r.last = i;
    }
}

}  // namespace

Selection& selection() { return g_selection; }

// The output is cleared first, so a position outside 1 to count gives the name {0, 0}.
void selection_name(std::int32_t position, ads_name out) {
    out[0] = 0;
    out[1] = 0;
    if (position < 1 || position > g_selection.count) return;
    out[0] = g_selection.names[position].words[0];
    out[1] = g_selection.names[position].words[1];
}

// Leaves the sorted mark and the ranges alone; before a new selection use reset_selection, since
// sort_selection does nothing while the mark is set.
void free_selection() {
    g_selection.count = 0;
    g_selection.other_space = 0;
    g_selection.names.release();
}

// Reads the entity's type (group 0) and its space (group 67, where 1 is paper space). Without a
// group 67 the entity counts as model space. A viewport is recognised first and so is never
// counted as lying in the other space.
EntityPlacement entity_placement(const ads_name entity) {
    resbuf* list = ADS_tools_entget(kSelectableListSite, 0, entity);
    if (list == nullptr) return EntityPlacement::Unreadable;
    bool viewport = false;
    bool paper = false;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 0 && rb->resval.rstring != nullptr && std::strncmp(rb->resval.rstring, "VIEWPORT", 8) == 0) {
            viewport = true;
            break;
        }
        if (rb->restype == 67) {
            paper = rb->resval.rint == 1;
            break;
        }
    }
    ADS_tools_relrb(kSelectableListSite, &list);
    if (viewport) return EntityPlacement::Viewport;
    // Selectable when both sides agree: group 67 = 1 with the paper space flag at 0 gives
    // OtherSpace, and no group 67 with the flag at 0 gives Selectable.
    return paper == (paper_space_flag() == 1) ? EntityPlacement::Selectable : EntityPlacement::OtherSpace;
}

int entity_selectable(const ads_name entity) { return entity_placement(entity) == EntityPlacement::Selectable ? 1 : 0; }

void report_other_space() {
    const std::int32_t n = g_selection.other_space;
    // Cleared before anything is printed, so each refused object is reported once, even when
    // several callers ask.
    g_selection.other_space = 0;
    if (n <= 0) return;
    const bool paper_current = paper_space_flag() == 1;
    const std::string other = paper_current ? "model space" : "paper space";
    const std::string current = paper_current ? "paper space" : "model space";
    print_text(std::to_string(n) + (n == 1 ? " selected object is in " : " selected objects are in ") + other +
               "; only objects in the current space (" + current + ") are taken.\n");
}

int add_selected_entity(const ads_name entity) {
    const EntityPlacement placement = entity_placement(entity);
    if (placement == EntityPlacement::OtherSpace) ++g_selection.other_space;
    if (placement != EntityPlacement::Selectable) return 0;
    Selection& s = g_selection;
    // The slot is tested again after growing, because the table may not have grown; the entity is
    // then refused and the count stays as it was.
    if (!s.names.valid_slot(s.count + 1)) s.names.ensure_capacity(s.count + 1);
    if (!s.names.valid_slot(s.count + 1)) return 0;
    s.names[++s.count] = entity_name_of(entity);
    return 1;
}

std::int32_t take_implied_selection() {
    ads_name set = {0, 0};
    // "I" asks for the objects already selected when the command started. The set must be freed
    // even when its length cannot be read.
    if (ads_ssget("I", nullptr, nullptr, nullptr, set) == RTNORM) {
        std::int32_t length = 0;
        if (ads_sslength(set, &length) == RTNORM) {
            for (std::int32_t i = 0; i < length; ++i) {
                ads_name entity = {0, 0};
                if (ads_ssname(set, i, entity) != RTNORM) break;
                add_selected_entity(entity);
            }
        }
        ads_ssfree(set);
    }
    report_other_space();
    return g_selection.count;
}

// Asks the user only when nothing is held and keep_selection is 0; otherwise the existing names
// are used. A result other than 1 goes back to the caller unsorted.
int take_selection(std::int32_t mode) {
    CommandLayerState& state = command_layer_state();
    if (state.keep_selection == 0 && g_selection.count == 0) {
        const int result = select_drawing_objects(mode);
        report_other_space();
        state.selection_taken = result;
        if (result != 1) return result;
    } else {
        state.selection_taken = 1;
    }
    sort_selection(mode);
    return 1;
}

void sort_selection(std::int32_t) {
    Selection& s = g_selection;
    if (s.sorted != 0) return;
    sort_by_database_order(s);
    if (sort_by_kind(s)) {
        compute_ranges(s);
    } else {
        // Without the work arrays the names are not grouped, so the ranges are emptied and every
        // count by kind is 0. The selection still counts as sorted and is not tried again before a
        // reset.
        s.ranges.fill(SelectionRange{});
    }
    s.sorted = 1;
}

std::int32_t entity_kind_code(std::string_view type_name) {
    for (const KindName& k : kKindNames) {
        if (type_name == k.name) return k.kind;
    }
    return 0;
}

// 0 stands both for an entity that cannot be read and for a type without a kind.
std::int32_t entity_kind_of(const ads_name entity) {
    resbuf* list = ADS_tools_entget(kKindListSite, 0, entity);
    if (list == nullptr) return 0;
    std::int32_t kind = 0;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 0) {
            if (rb->resval.rstring != nullptr) kind = entity_kind_code(rb->resval.rstring);
            break;
        }
    }
    ADS_tools_relrb(kKindListSite, &list);
    return kind;
}

int is_proportional_dimension(const ads_name entity) {
    resbuf* list = ADS_tools_entget(kProportionalListSite, 0, entity);
    if (list == nullptr) return 0;
    int proportional = 0;
    bool dimension = false;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 0) {
            dimension = rb->resval.rstring != nullptr && std::strcmp(rb->resval.rstring, "DIMENSION") == 0;
            if (!dimension) break;
        } else if (rb->restype == 1 && dimension && rb->resval.rstring != nullptr) {
            const std::string_view text = rb->resval.rstring;
            // The ">" of "<>" itself closes nothing: the closing mark lies
            // beyond it.
            const std::size_t mark = text.find("<>");
            const std::size_t closing = text.rfind('>');
            // The text must have a "<" before the "<>" and a ">" after it. "<<>>" has its mark at
            // 1 and its last ">" at 3, beyond 2, and passes; "<>" has nothing before the mark, and
            // in "<<>" the last ">" at 2 belongs to the mark itself.
            proportional = mark != std::string_view::npos && text.substr(0, mark).find('<') != std::string_view::npos &&
                           closing != std::string_view::npos && closing > mark + 1;
            break;
        }
    }
    ADS_tools_relrb(kProportionalListSite, &list);
    return proportional;
}

// Null for a kind that has no range; a kind with a range but no entries gives one whose first and
// last are 0.
const SelectionRange* selection_range(std::int32_t kind) {
    const int slot = range_slot(kind);
    return slot < 0 ? nullptr : &g_selection.ranges[static_cast<std::size_t>(slot)];
}

std::int32_t count_selected_of_kind(std::int32_t kind) {
    const SelectionRange* r = selection_range(kind);
    if (r == nullptr || r->last <= 0) return 0;
    // Both ends are included: first 3 and last 5 make 3 entries.
    return r->last - r->first + 1;
}

int has_selected_of_kind(std::int32_t kind) { return count_selected_of_kind(kind) > 0 ? 1 : 0; }

// The first pending command in this order decides the prompt when several are set; -1 means none
// is pending.
int selection_prompt_id() {
    const CommandLayerState& s = command_layer_state();
    if (s.kvref_pending != 0) return 170;
    if (s.kvunref_pending != 0) return 171;
    if (s.kvprop_pending != 0) return 172;
    if (s.kvunprop_pending != 0) return 173;
    if (s.centre_pending != 0) return 174;
    if (s.kvorder_pending != 0) return 175;
    if (s.kvlist_pending != 0) return 176;
    return -1;
}

// Unlike free_selection it also clears the sorted mark and the ranges, so the next sort_selection
// really sorts.
void reset_selection() {
    free_selection();
    g_selection.sorted = 0;
    g_selection.cursor = 0;
    g_selection.proportional_pass = 0;
    g_selection.ranges.fill(SelectionRange{});
}

}  // namespace kv
