// Selection-set storage and the selection modes.
#include "host/select/selection_sets.h"

#include "ads_types.h"
#include "host/console/console.h"
#include "host/db/entity_kinds.h"
#include "host/select/selection_filter.h"
#include "host/sysvars/sysvar_table.h"
#include "host/text/names.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <unordered_set>

namespace host {
namespace {

// Keeps the selections that programs and the user work with, and finds the entities that go into
// them. One static SelectState holds the implied and previous lists and the numbered sets; stored
// ids may go stale, so reads leave out entities that are gone or erased. The select_ functions
// search the drawing, while a typed line goes through parse_selection_line and then
// apply_selection_line, which merges into the caller's list with add_unique. reset_selections has
// to run after a new drawing becomes current, because it takes the serial from it.
constexpr std::int32_t kSetWord = 0x5353;  // first word of every selection-set name

struct SelectState {
    std::uint32_t serial = 0;  // drawing the implied and previous sets belong to
    EntityList implied;
    EntityList previous;
    std::map<std::int32_t, SelectionSet> sets;
    // Counts on across reset_selections, so a name kept from before a reset does not find a newer
    // set.
    std::int32_t next_set = 1;
};

SelectState& sel() {
    static SelectState s;
    return s;
}

EntityList live_only(const EntityList& ids) {
    const Database& db = current_drawing();
    // Ids belong to one drawing, and the same number may name a different entity in another; a
    // changed serial therefore empties the answer.
    if (sel().serial != db.serial()) return {};
    EntityList out;
    for (ObjectId id : ids) {
        if (db.valid(id) && !db.erased(id)) out.push_back(id);
    }
    return out;
}

std::optional<Pt2> parse_pt(std::string_view s) {
    std::string t(s);
    auto comma = t.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const char* b = t.c_str();
    char* end = nullptr;
    double x = std::strtod(b, &end);
    if (end != b + comma) return std::nullopt;
    const char* yb = b + comma + 1;
    double y = std::strtod(yb, &end);
    if (end == yb) return std::nullopt;
    if (*end == ',') {  // a z is allowed and ignored in plan view
        const char* zb = end + 1;
        std::strtod(zb, &end);
        if (end == zb) return std::nullopt;
    }
    // Text left over, as in "1,2x", refuses the point; strtod also reads "inf" and "nan", which
    // the finite test stops.
    if (*end != '\0' || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return Pt2{x, y};
}

}  // namespace

void set_implied_selection(EntityList ids) {
    sel().serial = current_drawing().serial();
    sel().implied = std::move(ids);
}
EntityList implied_selection() { return live_only(sel().implied); }

void set_previous_selection(EntityList ids) {
    sel().serial = current_drawing().serial();
    sel().previous = std::move(ids);
}
EntityList previous_selection() { return live_only(sel().previous); }

SelectionSet::SelectionSet(const EntityList& ids) {
    for (ObjectId id : ids) add(id);
}

// The index takes the slot number before the push, when size() is the place the id will get. The
// live list stays usable, since live() picks up new slots itself.
bool SelectionSet::add(ObjectId id) {
    if (!index_.emplace(id, slots_.size()).second) return false;
    slots_.push_back(id);
    return true;
}

bool SelectionSet::remove(ObjectId id) {
    const auto it = index_.find(id);
    if (it == index_.end()) return false;
    // The slot is blanked, not erased, so the places index_ holds for the other members stay
    // right.
    slots_[it->second] = 0;
    index_.erase(it);
    ++holes_;
    live_known_ = false;
    // Holes are squeezed out once they are half the slots, so removing
    // members one by one stays linear too.
    if (holes_ > slots_.size() / 2) compact();
    return true;
}

// Closes the gaps in place, keeping order. With 4 slots the second removal leaves 2 holes and
// waits; the third makes 3 and comes here, leaving 1 slot. live_slots_ counted the old slots, so
// the live list must be redone.
void SelectionSet::compact() {
    std::size_t kept = 0;
    for (ObjectId id : slots_) {
        if (id == 0) continue;
        index_[id] = kept;
        slots_[kept++] = id;
    }
    slots_.resize(kept);
    holes_ = 0;
    live_known_ = false;
}

// Answers from a cache tied to the drawing's address, serial and change count. A mismatch restarts
// at slot 0; otherwise only slots from live_slots_ on are examined. The reference is to a member,
// so a later call may change the list under its holder.
const EntityList& SelectionSet::live(const Database& db) {
    if (!live_known_ || drawing_ != &db || serial_ != db.serial() || changes_ != db.changes()) {
        live_.clear();
        live_slots_ = 0;
        drawing_ = &db;
        serial_ = db.serial();
        changes_ = db.changes();
        live_known_ = true;
    }
    for (; live_slots_ < slots_.size(); ++live_slots_) {
        const ObjectId id = slots_[live_slots_];
        if (id != 0 && db.valid(id) && !db.erased(id)) live_.push_back(id);
    }
    return live_;
}

void new_selection_set(EntityList ids, std::int32_t name[2]) {
    auto& s = sel();
    s.serial = current_drawing().serial();
    const std::int32_t n = s.next_set++;
    s.sets.insert_or_assign(n, SelectionSet(ids));
    name[0] = kSetWord;
    name[1] = n;
}

// The pointer goes into a std::map, so adding or freeing other sets leaves it valid; freeing this
// one or calling reset_selections does not.
SelectionSet* find_selection_set(const std::int32_t name[2]) {
    if (name == nullptr || name[0] != kSetWord) return nullptr;
    auto it = sel().sets.find(name[1]);
    return it == sel().sets.end() ? nullptr : &it->second;
}

const EntityList* live_selection_set(const std::int32_t name[2]) {
    SelectionSet* set = find_selection_set(name);
    return set == nullptr ? nullptr : &set->live(current_drawing());
}

EntityList selection_set_members(const std::int32_t name[2]) {
    const EntityList* live = live_selection_set(name);
    return live == nullptr ? EntityList{} : *live;
}

std::size_t open_selection_sets() { return sel().sets.size(); }

void free_selection_set(const std::int32_t name[2]) {
    if (name != nullptr && name[0] == kSetWord) sel().sets.erase(name[1]);
}

void reset_selections() {
    auto& s = sel();
    s.sets.clear();
    s.implied.clear();
    s.previous.clear();
    s.serial = current_drawing().serial();
}

bool selectable(const Database& db, ObjectId id) {
    // Must come first: the object is dereferenced below, and apply_selection_line passes whatever
    // find_by_handle gave.
    if (!db.valid(id) || db.erased(id)) return false;
    const DbObject* o = db.object(id);
    if (o->kind != ObjectKind::Entity || o->container.kind != ContainerKind::Entities) return false;
    return !is_sub_entity_type(db.type(id));
}

bool in_current_space(const Database& db, ObjectId id) {
    // Paper space is current only with TILEMODE 0 and CVPORT 1; a higher CVPORT means working in
    // model space through a viewport. The fallbacks give model space.
    const bool paper_current = sysvar_short("TILEMODE", 1) == 0 && sysvar_short("CVPORT", 2) == 1;
    return db.in_paper_space(id) == paper_current;
}

void add_unique(EntityList& out, const EntityList& more) {
    // A pick adds an entity or two to a short list: looked for in the list
    // itself, without a table of what it holds.
    constexpr std::size_t kShort = 32;
    if (out.size() + more.size() <= kShort) {
        for (ObjectId id : more) {
            if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
        }
        return;
    }
    std::unordered_set<ObjectId> seen(out.begin(), out.end());
    for (ObjectId id : more) {
        if (seen.insert(id).second) out.push_back(id);
    }
}

// A malformed filter keeps nothing, since filter_accepts then answers false for each entity. The
// ids are not tested for being erased.
EntityList apply_filter(const Database& db, const EntityList& ids, const resbuf* filter) {
    if (filter == nullptr) return ids;
    EntityList out;
    for (ObjectId id : ids) {
        if (filter_accepts(filter, db.tags(id))) out.push_back(id);
    }
    return out;
}

EntityList select_all(const Database& db, const resbuf* filter) {
    EntityList out;
    for (ObjectId id : db.entities()) {
        if (!selectable(db, id)) continue;
        if (filter == nullptr || filter_accepts(filter, db.tags(id))) out.push_back(id);
    }
    return out;
}

EntityList select_all_thawed(const Database& db) {
    std::map<std::string, bool> frozen;  // by layer name, looked up once
    EntityList out;
    for (ObjectId id : db.entities()) {
        if (!selectable(db, id)) continue;
        const std::string layer = db.layer(id);
        auto it = frozen.find(layer);
        if (it == frozen.end()) {
            std::int64_t flags = 0;
            const ObjectId rec = db.find_record("LAYER", layer);
            if (rec != 0) {
                for (const auto& t : db.tags(rec)) {
                    if (t.code == 70 && dxf::parse_int(t.value, flags)) break;
                }
            }
            // Bit 1 of group 70 is frozen: 5 leaves the layer out, 4 (locked only) is kept. A
            // layer without a record or a 70 group has flags 0 and counts as thawed.
            it = frozen.emplace(layer, (flags & 1) != 0).first;
        }
        if (!it->second) out.push_back(id);
    }
    return out;
}

EntityList select_window(const Database& db, Pt2 a, Pt2 b, bool crossing) {
    const Box box = make_box(a, b);
    EntityList out;
    for (ObjectId id : db.entities()) {
        if (!selectable(db, id) || !in_current_space(db, id)) continue;
        Outline o = entity_outline(db, id);
        if (crossing ? outline_crosses(o, box) : outline_inside(o, box)) out.push_back(id);
    }
    return out;
}

double pick_aperture() {
    const double size = sysvar_real("VIEWSIZE", 9.0);
    const auto screen = sysvar_point("SCREENSIZE");
    // Keeps the division below from meeting a zero height. With VIEWSIZE 9 and 480 pixels the
    // aperture is 3 * 9 / 480 = 0.05625 units.
    const double pixels = screen[1] > 0.0 ? screen[1] : 480.0;
    return 3.0 * size / pixels;
}

EntityList select_pick(const Database& db, Pt2 p) {
    const double aperture = pick_aperture();
    ObjectId best = 0;
    // Serves as both limit and best distance so far; an entity exactly at the aperture still
    // counts.
    double best_d = aperture;
    // Only the entities whose boxes come within the aperture can be hit.
    for (ObjectId id : entities_near(db, p, aperture)) {
        if (!selectable(db, id) || !in_current_space(db, id)) continue;
        const double d = entity_distance_within(db, id, p, best_d);
        if (d <= best_d) {  // a later entity wins a tie: it is drawn on top
            best_d = d;
            best = id;
        }
    }
    if (best == 0) return {};
    return {best};
}

// Walks backwards past erased entities and sub-entities, so behind a polyline's VERTEX and SEQEND
// entries it answers the polyline itself. The current space is not considered.
EntityList select_last(const Database& db) {
    const auto& all = db.entities();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (selectable(db, *it)) return {*it};
    }
    return {};
}

// The result starts as Invalid, so each early return refuses the line, except that a blank one
// gives End.
SelectionLine parse_selection_line(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    SelectionLine out;
    if (words.empty()) {
        out.kind = SelectionLine::Kind::End;
        return out;
    }
    std::string key = upper(words[0]);
    if (!key.empty() && key[0] == '_') key.erase(0, 1);
    auto only = [&](SelectionLine::Kind k) {
        out.kind = words.size() == 1 ? k : SelectionLine::Kind::Invalid;
        return out;
    };
    if (key == "ALL") return only(SelectionLine::Kind::All);
    if (key == "P") return only(SelectionLine::Kind::Previous);
    if (key == "L") return only(SelectionLine::Kind::Last);
    if (key == "W" || key == "C") {
        // "W 0,0 10,5" gives a = (0,0) and b = (10,5); a point typed with spaces inside makes more
        // words and is refused.
        if (words.size() != 3) return out;
        auto a = parse_pt(words[1]);
        auto b = parse_pt(words[2]);
        if (!a || !b) return out;
        out.kind = key == "W" ? SelectionLine::Kind::Window : SelectionLine::Kind::Crossing;
        out.a = *a;
        out.b = *b;
        return out;
    }
    if (key == "H") {
        if (words.size() < 2) return out;
        out.kind = SelectionLine::Kind::Handles;
        out.handles.assign(words.begin() + 1, words.end());
        return out;
    }
    if (words.size() == 1) {
        if (auto p = parse_pt(words[0])) {
            out.kind = SelectionLine::Kind::Point;
            out.a = *p;
        }
    }
    return out;
}

bool apply_selection_line(const Database& db, const SelectionLine& line, EntityList& out) {
    EntityList got;
    switch (line.kind) {
        case SelectionLine::Kind::All: got = select_all_thawed(db); break;
        case SelectionLine::Kind::Window: got = select_window(db, line.a, line.b, false); break;
        case SelectionLine::Kind::Crossing: got = select_window(db, line.a, line.b, true); break;
        case SelectionLine::Kind::Previous: got = previous_selection(); break;
        case SelectionLine::Kind::Last: got = select_last(db); break;
        case SelectionLine::Kind::Point: got = select_pick(db, line.a); break;
        case SelectionLine::Kind::Handles:
            for (const std::string& h : line.handles) {
                ObjectId id = db.find_by_handle(h);
                // One bad handle voids the whole line: out has not been touched yet, so the good
                // ones before it are dropped with got.
                if (!selectable(db, id)) return false;
                got.push_back(id);
            }
            break;
        default: return false;
    }
    add_unique(out, got);
    // Judged on got, not on what was added: choosing entities already in out is a success.
    return !got.empty();
}

// The duplicates are what add_unique left out: with A and B in out and B and C in got, it writes
// "2 found (1 duplicate)".
void add_found(EntityList& out, const EntityList& got) {
    const std::size_t before = out.size();
    add_unique(out, got);
    const std::size_t added = out.size() - before;
    console_write(std::to_string(got.size()) + " found" +
                  (added < got.size() ? " (" + std::to_string(got.size() - added) + " duplicate)" : "") + "\n");
}

}  // namespace host
