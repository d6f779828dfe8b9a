// The undo journal's steps, marks, groups and control modes.
#include "host/undo/undo_journal.h"

#include "host/db/database.h"
#include "host/db/packed_tags.h"
#include "host/text/names.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <tuple>

namespace host {

namespace {

// The record's snapshot of the kind, whether kept in place or apart.
template <typename T>
const T* as(const UndoJournal::Record& r) {
    if (const auto* kept = std::get_if<std::unique_ptr<T>>(&r)) return kept->get();
    return nullptr;
}
template <>
const ObjectSnapshot* as<ObjectSnapshot>(const UndoJournal::Record& r) {
    return std::get_if<ObjectSnapshot>(&r);
}
template <>
const WaitingSnapshot* as<WaitingSnapshot>(const UndoJournal::Record& r) {
    return std::get_if<WaitingSnapshot>(&r);
}

// Everything of a snapshot but its groups, which the packed form keeps
// packed.
template <typename From, typename To>
void copy_place(const From& from, To& to) {
    to.position = from.position;
    to.container = from.container;
    to.id = from.id;
    to.kind = from.kind;
    to.live = from.live;
    to.erased = from.erased;
}

// The groups packed into a block of just their size. Most lists are short:
// they are packed in one pass into room kept for them and copied; a long
// one is measured first and packed in place, so that no large room is kept.
std::unique_ptr<char[]> packed_groups(const dxf::TagList& tags, std::size_t& size) {
    constexpr std::size_t kKeptRoom = 64 * 1024;
    static std::vector<char> room;  // the journal is kept on the host's one thread
    const std::size_t bound = packed_list_bound(tags);
    if (bound > kKeptRoom) {
        size = packed_list_size(tags);
        auto block = std::make_unique_for_overwrite<char[]>(size);
        pack_tag_list_into(tags, block.get());
        return block;
    }
    if (room.size() < bound) room.resize(kKeptRoom);
    size = static_cast<std::size_t>(pack_tag_list_into(tags, room.data()) - room.data());
    auto block = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(block.get(), room.data(), size);
    return block;
}

PackedObjectSnapshot packed(const ObjectSnapshot& s) {
    PackedObjectSnapshot p;
    std::size_t size = 0;
    p.tags = packed_groups(s.tags, size);
    p.tags_size = static_cast<std::uint32_t>(size);
    copy_place(s, p);
    return p;
}

ObjectSnapshot unpacked(const PackedObjectSnapshot& p) {
    ObjectSnapshot s;
    s.tags = unpack_tag_list({p.tags.get(), p.tags_size});
    copy_place(p, s);
    return s;
}

// The groups of a kept snapshot take a fraction of the room packed; a
// snapshot without groups (of an object made in the step) is left as it is.
void pack_objects(std::vector<UndoJournal::Record>& records) {
    for (UndoJournal::Record& r : records) {
        const auto* o = std::get_if<ObjectSnapshot>(&r);
        if (o == nullptr || o->tags.empty()) continue;
        r = packed(*o);
    }
}

// What a record is a snapshot of: an object, a block, a header variable,
// a system variable or waiting contents; names match without regard to case.
struct Thing {
    int kind = 0;
    std::uint64_t id = 0;
    std::string_view name;
    std::uint32_t index = 0;  // the record's place in its step
};

Thing thing_of(const UndoJournal::Record& r, std::uint32_t index) {
    if (const auto* o = as<ObjectSnapshot>(r)) return {0, o->id, {}, index};
    if (const auto* p = std::get_if<PackedObjectSnapshot>(&r)) return {0, p->id, {}, index};
    if (const auto* b = as<BlockSnapshot>(r)) return {1, b->begin, {}, index};
    if (const auto* h = as<HeaderSnapshot>(r)) return {2, 0, h->name, index};
    if (const auto* w = as<WaitingSnapshot>(r)) return {4, w->begin, {}, index};
    return {3, 0, as<SysvarSnapshot>(r)->name, index};
}

char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool name_before(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return folded(x) < folded(y); });
}

bool thing_before(const Thing& a, const Thing& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.id != b.id) return a.id < b.id;
    return name_before(a.name, b.name);
}

// For each record, whether it is the first of its step about its thing.
std::vector<bool> first_snapshots(const std::vector<UndoJournal::Record>& records) {
    std::vector<Thing> things;
    things.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        things.push_back(thing_of(records[i], static_cast<std::uint32_t>(i)));
    // Sorted by thing, each thing's records stay in their order.
    std::stable_sort(things.begin(), things.end(), thing_before);
    std::vector<bool> firsts(records.size(), false);
    for (std::size_t i = 0; i < things.size(); ++i) {
        if (i == 0 || thing_before(things[i - 1], things[i])) firsts[things[i].index] = true;
    }
    return firsts;
}

}  // namespace

bool UndoJournal::journaled_variable(const std::string& name) {
    // Asked on every change of a variable: compared in place, without an
    // upper-case copy of the name.
    static constexpr std::string_view settings[] = {"UNDOCTL", "CMDECHO", "ERRNO", "DBMOD"};
    return std::none_of(std::begin(settings), std::end(settings),
                        [&name](std::string_view s) { return same_name(name, s); });
}

UndoJournal::Step UndoJournal::new_step() {
    Step s;
    s.serial = ++serials_;
    if (restorer_.modified) s.before = restorer_.modified();
    if (restorer_.handle_seed) s.seed_before = restorer_.handle_seed();
    return s;
}

void UndoJournal::record(Record r) {
    if (replaying_) return;
    if (filling_ == Filling::Nowhere) return;
    if (filling_ == Filling::Into || filling_ == Filling::IntoKept) {
        fill_records_->push_back(std::move(r));
        return;
    }
    if (Held* held = held_now(); held != nullptr) {
        if (const auto* o = as<ObjectSnapshot>(r)) held->insert(o->id);
    }
    if (!open_.empty()) {
        open_.back().records.push_back(std::move(r));
    } else if (group_) {
        group_->records.push_back(std::move(r));
    } else {
        // A change made outside any command or call step is a step of its
        // own. The drawing reports a change before making it, so only a
        // variable, which reports after, can be seen to have changed nothing.
        const bool made = as<SysvarSnapshot>(r) != nullptr;
        Step s = new_step();
        s.records.push_back(std::move(r));
        commit(std::move(s), made);
    }
}

UndoJournal::Held* UndoJournal::held_now() { return const_cast<Held*>(std::as_const(*this).held_now()); }

const UndoJournal::Held* UndoJournal::held_now() const {
    if (replaying_ || filling_ != Filling::No) return nullptr;
    if (!open_held_.empty()) return &open_held_.back();
    return group_ ? &group_held_ : nullptr;
}

bool UndoJournal::holds_entity(ObjectId id) const {
    // Undoing the step puts back the snapshot held, which was taken before
    // the edit; a later snapshot would only be put back first, and the one
    // held would replace it.
    const Held* held = held_now();
    return held != nullptr && held->count(id) != 0;
}

void UndoJournal::sysvar_changed(const std::string& name, const VarValue& old_value) {
    if (!journaled_variable(name)) return;
    record(std::make_unique<SysvarSnapshot>(SysvarSnapshot{name, old_value}));
}

void UndoJournal::begin_step(const std::string& /*name*/) {
    open_.push_back(new_step());
    open_held_.emplace_back();
}

std::uint64_t UndoJournal::step_token() const {
    if (!open_.empty()) return open_.back().serial;
    return group_ ? group_->serial : 0;
}

std::vector<UndoJournal::Record>* UndoJournal::records_of(std::uint64_t serial) {
    for (auto merged = merged_.find(serial); merged != merged_.end(); merged = merged_.find(serial))
        serial = merged->second;
    for (Step& s : open_)
        if (s.serial == serial) return &s.records;
    if (group_ && group_->serial == serial) return &group_->records;
    // Kept steps are in the order of their serials, but for a group ended
    // inside a step.
    const auto found = std::lower_bound(steps_.begin(), steps_.end(), serial,
                                        [](const Step& s, std::uint64_t n) { return s.serial < n; });
    if (found != steps_.end() && found->serial == serial) return &found->records;
    for (Step& s : steps_)
        if (s.serial == serial) return &s.records;
    return nullptr;
}

bool UndoJournal::running(std::uint64_t serial) const {
    for (auto merged = merged_.find(serial); merged != merged_.end(); merged = merged_.find(serial))
        serial = merged->second;
    for (const Step& s : open_)
        if (s.serial == serial) return true;
    return group_ && group_->serial == serial;
}

void UndoJournal::settle_running() {
    // Taking back kept steps never looks at contents one of them left
    // waiting before that step is taken back; contents left by the steps
    // still running are put in first, into those steps.
    if (restorer_.settle_where) restorer_.settle_where([this](std::uint64_t step) { return running(step); });
}

void UndoJournal::filling_block(std::uint64_t step) {
    // Contents left by no step, or by the step running, are recorded as
    // any change is; those of a step no longer kept are recorded nowhere,
    // as the step's other changes are not.
    outer_fills_.emplace_back(filling_, fill_records_);
    filling_ = Filling::No;
    fill_records_ = nullptr;
    if (step == 0 || replaying_) return;
    fill_records_ = records_of(step);
    if (fill_records_ == nullptr)
        filling_ = Filling::Nowhere;
    else
        filling_ = running(step) ? Filling::Into : Filling::IntoKept;
}

void UndoJournal::filled_block() {
    // A kept step's records take no more room for having grown.
    if (filling_ == Filling::IntoKept) fill_records_->shrink_to_fit();
    filling_ = Filling::No;
    fill_records_ = nullptr;
    if (outer_fills_.empty()) return;
    std::tie(filling_, fill_records_) = outer_fills_.back();
    outer_fills_.pop_back();
}

void UndoJournal::end_step(bool ok) {
    if (open_.empty()) return;
    Step s = std::move(open_.back());
    open_.pop_back();
    Held held = std::move(open_held_.back());
    open_held_.pop_back();
    if (!ok) {
        take_back(s);
        return;
    }
    if (!open_.empty()) {
        auto& parent = open_.back().records;
        for (auto& r : s.records) parent.push_back(std::move(r));
        merged_[s.serial] = open_.back().serial;
        open_held_.back().merge(held);
    } else if (group_) {
        for (auto& r : s.records) group_->records.push_back(std::move(r));
        merged_[s.serial] = group_->serial;
        group_held_.merge(held);
    } else {
        commit(std::move(s));
    }
}

bool UndoJournal::still_as(const Record& r) const {
    if (const auto* o = as<ObjectSnapshot>(r)) return restorer_.object_is && restorer_.object_is(*o);
    if (const auto* p = std::get_if<PackedObjectSnapshot>(&r))
        return restorer_.object_is && restorer_.object_is(unpacked(*p));
    if (const auto* b = as<BlockSnapshot>(r)) return restorer_.block_is && restorer_.block_is(*b);
    if (const auto* h = as<HeaderSnapshot>(r)) return restorer_.header_is && restorer_.header_is(*h);
    if (const auto* w = as<WaitingSnapshot>(r)) return restorer_.waiting_is && restorer_.waiting_is(*w);
    const auto& v = *as<SysvarSnapshot>(r);
    const auto now = sysvar_get(v.name);
    return now && *now == v.value;
}

bool UndoJournal::nets_to_nothing(const Step& step) const {
    // Only the first snapshot of each thing tells what it was before the
    // step; later ones are states in between. The firsts are checked in
    // the order they were recorded: the step's first record is always one,
    // and most often already shows a change.
    const std::vector<Record>& records = step.records;
    if (records.empty()) return true;
    if (!still_as(records.front())) return false;
    const std::vector<bool> firsts = first_snapshots(records);
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (firsts[i] && !still_as(records[i])) return false;
    }
    return true;
}

void UndoJournal::restore_modified(const ModifiedState& before) const {
    if (restorer_.restore_modified) restorer_.restore_modified(before);
}

void UndoJournal::take_back_handle_seed(const Step& step) const {
    if (restorer_.take_back_handle_seed) restorer_.take_back_handle_seed(step.seed_before);
}

void UndoJournal::take_back(Step& step) {
    restore(step.records);
    restore_modified(step.before);
    take_back_handle_seed(step);
}

void UndoJournal::commit(Step step, bool made) {
    if (!step.mark && made && nets_to_nothing(step)) {
        // Nothing to take back: the drawing is as it was before the step,
        // and so are its modified flag and its next handle.
        restore_modified(step.before);
        take_back_handle_seed(step);
        return;
    }
    // A kept step holds its records for the rest of the session: packed,
    // and without the room its list grew into.
    if (control_ != UndoControl::None) {
        pack_objects(step.records);
        step.records.shrink_to_fit();
    }
    switch (control_) {
        case UndoControl::None: return;  // nothing is kept
        case UndoControl::One:
            steps_.clear();
            if (!step.mark) steps_.push_back(std::move(step));
            return;
        case UndoControl::All: steps_.push_back(std::move(step)); return;
    }
}

void UndoJournal::restore_record(Record& r) {
    if (auto* o = std::get_if<ObjectSnapshot>(&r)) {
        if (restorer_.object) restorer_.object(std::move(*o));
    } else if (const auto* p = std::get_if<PackedObjectSnapshot>(&r)) {
        if (restorer_.object) restorer_.object(unpacked(*p));
    } else if (const auto* b = as<BlockSnapshot>(r)) {
        if (restorer_.block) restorer_.block(*b);
    } else if (const auto* h = as<HeaderSnapshot>(r)) {
        if (restorer_.header) restorer_.header(*h);
    } else if (const auto* v = as<SysvarSnapshot>(r)) {
        sysvar_set(v->name, v->value, true, false);
    } else if (const auto* w = as<WaitingSnapshot>(r)) {
        if (restorer_.waiting) restorer_.waiting(*w);
    }
}

void UndoJournal::restore(std::vector<Record>& records) {
    const bool was = replaying_;
    replaying_ = true;
    for (auto it = records.rbegin(); it != records.rend(); ++it) restore_record(*it);
    replaying_ = was;
    records.clear();
}

bool UndoJournal::mark() {
    if (control_ != UndoControl::All) return false;
    if (group_) return false;  // a mark inside a group would split it
    Step s = new_step();
    s.mark = true;
    steps_.push_back(std::move(s));
    return true;
}

bool UndoJournal::has_mark() const {
    for (const Step& s : steps_) {
        if (s.mark) return true;
    }
    return false;
}

bool UndoJournal::back() {
    if (control_ != UndoControl::All || !has_mark()) return false;
    settle_running();
    group_end();
    while (!steps_.empty()) {
        Step s = std::move(steps_.back());
        steps_.pop_back();
        if (s.mark) break;
        take_back(s);
    }
    return true;
}

bool UndoJournal::undo_steps(int n) {
    if (control_ == UndoControl::None || n < 1) return false;
    settle_running();
    group_end();
    auto real_steps = [&] {
        for (const Step& s : steps_) {
            if (!s.mark) return true;
        }
        return false;
    };
    if (!real_steps()) return false;
    while (n > 0 && !steps_.empty()) {
        Step s = std::move(steps_.back());
        steps_.pop_back();
        if (s.mark) continue;  // passing a mark consumes it
        take_back(s);
        --n;
    }
    return true;
}

bool UndoJournal::group_begin() {
    if (control_ != UndoControl::All) return false;
    if (group_) group_end();
    group_ = new_step();
    group_held_.clear();
    publish_undoctl();
    return true;
}

bool UndoJournal::group_end() {
    if (!group_) return true;
    Step s = std::move(*group_);
    group_.reset();
    Held{}.swap(group_held_);
    commit(std::move(s));
    publish_undoctl();
    return true;
}

void UndoJournal::set_control(UndoControl control) {
    if (control != UndoControl::All) group_end();
    control_ = control;
    if (control == UndoControl::None) steps_.clear();
    if (control == UndoControl::One && steps_.size() > 1) {
        Step last = std::move(steps_.back());
        steps_.clear();
        if (!last.mark) steps_.push_back(std::move(last));
    }
    publish_undoctl();
}

void UndoJournal::set_auto(bool on) {
    auto_ = on;
    publish_undoctl();
}

int UndoJournal::undoctl() const {
    int v = 0;
    if (control_ != UndoControl::None) {
        v |= 1;
        if (control_ == UndoControl::One)
            v |= 2;
        else if (auto_)
            v |= 4;  // auto means nothing with one step only
        if (group_) v |= 8;
    }
    return v;
}

void UndoJournal::publish_undoctl() const {
    sysvar_set("UNDOCTL", VarValue::of_short(static_cast<std::int16_t>(undoctl())), true, false);
}

void UndoJournal::clear() {
    steps_.clear();
    open_.clear();
    open_held_.clear();
    group_.reset();
    Held{}.swap(group_held_);
    merged_.clear();
    publish_undoctl();
}

namespace {

// Runs a restore with the drawing's observer set aside: what a restore
// reports is the journal's own replay, and leaving it out saves a snapshot
// per record.
template <typename F>
void quietly(F f) {
    Database& db = current_drawing();
    DatabaseObserver* observer = db.observer();
    db.set_observer(nullptr);
    f(db);
    db.set_observer(observer);
}

void restore_object(ObjectSnapshot&& s) {
    quietly([&](Database& db) {
        // An object that is still where it was and only had its groups
        // changed gets them back in place; moving it out and in again would
        // cost a walk of its container per record.
        const DbObject* o = db.object(s.id);
        const bool in_place =
            s.live && o != nullptr && o->kind == s.kind && o->erased == s.erased &&
            (s.kind == ObjectKind::Entity || s.kind == ObjectKind::TableRecord || s.kind == ObjectKind::Object) &&
            o->container == s.container && !s.tags.empty() && db.position_of(s.id) == s.position;
        if (in_place)
            db.replace_tags(s.id, std::move(s.tags));
        else
            db.restore(s);
    });
}

void restore_block(const BlockSnapshot& s) {
    quietly([&](Database& db) { db.restore(s); });
}

void restore_header(const HeaderSnapshot& s) {
    quietly([&](Database& db) { db.restore(s); });
}

void restore_waiting(const WaitingSnapshot& s) {
    quietly([&](Database& db) { db.restore(s); });
}

bool waiting_is(const WaitingSnapshot& s) { return current_drawing().waiting_snapshot(s.begin).contents == s.contents; }

bool object_is(const ObjectSnapshot& s) {
    const Database& db = current_drawing();
    const DbObject* o = db.object(s.id);
    if (!s.live || o == nullptr) return !s.live && o == nullptr;
    if (o->kind != s.kind || o->erased != s.erased || !(o->container == s.container) || o->tags != s.tags) return false;
    const bool frame = s.kind == ObjectKind::BlockBegin || s.kind == ObjectKind::BlockEnd;
    return frame || db.position_of(s.id) == s.position;
}

bool block_is(const BlockSnapshot& s) {
    const BlockSnapshot now = current_drawing().block_snapshot(s.begin);
    if (!s.live || !now.live) return s.live == now.live;
    return now.position == s.position && now.begin_object.tags == s.begin_object.tags &&
           now.end_object.tags == s.end_object.tags;
}

bool header_is(const HeaderSnapshot& s) {
    const HeaderSnapshot now = current_drawing().header_snapshot(s.name);
    if (!s.present || !now.present) return s.present == now.present;
    return now.position == s.position && now.values == s.values;
}

ModifiedState modified_state() {
    const Database& db = current_drawing();
    return {db.modified(), db.saves()};
}

void restore_modified_state(const ModifiedState& before) {
    Database& db = current_drawing();
    if (db.saves() == before.saves) db.set_modified(before.modified);
}

}  // namespace

UndoJournal& undo_journal() {
    static UndoJournal* journal = [] {
        auto* j = new UndoJournal();  // lives for the process; the session's hooks refer to it
        j->set_restorer(
            {restore_object, restore_block, restore_header, restore_waiting, object_is, block_is, header_is, waiting_is,
             modified_state, restore_modified_state, [] { return current_drawing().handle_seed(); },
             [](std::uint64_t seed) { current_drawing().take_back_handle_seed(seed); },
             [](const std::function<bool(std::uint64_t)>& which) { current_drawing().settle_where(which); }});
        return j;
    }();
    return *journal;
}

}  // namespace host
