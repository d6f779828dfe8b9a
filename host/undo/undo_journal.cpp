// The undo journal's steps, marks, groups and control modes.
#include "host/undo/undo_journal.h"

#include "host/db/database.h"

namespace host {

void UndoJournal::record(Record r) {
    if (replaying_) return;
    if (!open_.empty()) {
        open_.back().records.push_back(std::move(r));
    } else if (group_) {
        group_->records.push_back(std::move(r));
    } else {
        // A change made outside any command or call step is a step of its own.
        Step s;
        s.name = "change";
        s.records.push_back(std::move(r));
        commit(std::move(s));
    }
}

void UndoJournal::sysvar_changed(const std::string& name, const VarValue& old_value) {
    if (name == "UNDOCTL") return;
    record(SysvarSnapshot{name, old_value});
}

void UndoJournal::begin_step(const std::string& name) {
    Step s;
    s.name = name;
    open_.push_back(std::move(s));
}

void UndoJournal::end_step(bool ok) {
    if (open_.empty()) return;
    Step s = std::move(open_.back());
    open_.pop_back();
    if (!ok) {
        restore(s.records);
        return;
    }
    if (!open_.empty()) {
        auto& parent = open_.back().records;
        for (auto& r : s.records) parent.push_back(std::move(r));
    } else if (group_) {
        for (auto& r : s.records) group_->records.push_back(std::move(r));
    } else {
        commit(std::move(s));
    }
}

void UndoJournal::commit(Step step) {
    switch (control_) {
        case UndoControl::None: return;  // nothing is kept
        case UndoControl::One:
            steps_.clear();
            if (!step.mark) steps_.push_back(std::move(step));
            return;
        case UndoControl::All: steps_.push_back(std::move(step)); return;
    }
}

void UndoJournal::restore_record(const Record& r) {
    if (const auto* o = std::get_if<ObjectSnapshot>(&r)) {
        if (restorer_.object) restorer_.object(*o);
    } else if (const auto* b = std::get_if<BlockSnapshot>(&r)) {
        if (restorer_.block) restorer_.block(*b);
    } else if (const auto* h = std::get_if<HeaderSnapshot>(&r)) {
        if (restorer_.header) restorer_.header(*h);
    } else if (const auto* v = std::get_if<SysvarSnapshot>(&r)) {
        sysvar_set(v->name, v->value, true, false);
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
    Step s;
    s.name = "mark";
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
    group_end();
    while (!steps_.empty()) {
        Step s = std::move(steps_.back());
        steps_.pop_back();
        if (s.mark) break;
        restore(s.records);
    }
    return true;
}

bool UndoJournal::undo_steps(int n) {
    if (control_ == UndoControl::None || n < 1) return false;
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
        restore(s.records);
        --n;
    }
    return true;
}

bool UndoJournal::group_begin() {
    if (control_ != UndoControl::All) return false;
    if (group_) group_end();
    Step group;
    group.name = "group";
    group_ = std::move(group);
    publish_undoctl();
    return true;
}

bool UndoJournal::group_end() {
    if (!group_) return true;
    Step s = std::move(*group_);
    group_.reset();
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
    group_.reset();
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

void restore_object(const ObjectSnapshot& s) {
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
            db.replace_tags(s.id, s.tags);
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

}  // namespace

UndoJournal& undo_journal() {
    static UndoJournal* journal = [] {
        auto* j = new UndoJournal();  // lives for the process; the session's hooks refer to it
        j->set_restorer({restore_object, restore_block, restore_header});
        return j;
    }();
    return *journal;
}

}  // namespace host
