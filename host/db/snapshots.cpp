// Snapshots of the drawing database for undo: what an object, a block
// definition or a header variable was before a change, and restoring it
// exactly (same id, position, handle and group list).
#include "host/db/database.h"
#include "host/dxf/tag_list.h"

#include <algorithm>

namespace host {

HeaderSnapshot Database::header_snapshot(std::string_view name) const {
    HeaderSnapshot s;
    s.name = std::string{name};
    const std::size_t i = header_position(name);
    s.position = i;
    if (i < header_.size()) {
        s.name = header_[i].name;
        s.present = true;
        s.values = header_[i].values;
        s.name_source = header_[i].source;
    }
    return s;
}

void Database::restore(const HeaderSnapshot& s) {
    about_to_change();
    if (observer_) observer_->before_header_change(header_snapshot(s.name));
    modified_ = true;
    ++changes_;
    settings_changed();
    auto cur = header_snapshot(s.name);
    if (cur.present) header_.erase(header_.begin() + static_cast<std::ptrdiff_t>(cur.position));
    header_moved();
    if (s.present) {
        std::size_t pos = std::min(s.position, header_.size());
        header_.insert(header_.begin() + static_cast<std::ptrdiff_t>(pos), HeaderVar{s.name, s.values, s.name_source});
    }
}

ObjectSnapshot Database::snapshot(ObjectId id) const { return snapshot(id, std::nullopt); }

ObjectSnapshot Database::snapshot(ObjectId id, std::optional<std::size_t> position) const {
    ObjectSnapshot s;
    s.id = id;
    if (!valid(id)) return s;
    const auto& o = objects_[id];
    s.live = true;
    s.kind = o.kind;
    s.container = o.container;
    const bool frame = o.kind == ObjectKind::BlockBegin || o.kind == ObjectKind::BlockEnd;
    s.position = frame ? 0 : position ? *position : position_of(id);
    s.tags = o.tags;
    s.erased = o.erased;
    return s;
}

// The observer hears of a change before the drawing counts as modified, so
// that it can remember the flag as it was.
void Database::notify(ObjectId id, bool give_tags, std::optional<std::size_t> position) {
    const ObjectKind kind = objects_[id].kind;
    if (kind == ObjectKind::TableRecord || kind == ObjectKind::BlockBegin) names_changed();
    about_to_change();
    if (give_tags) {
        // The groups given up live on in the undo record alone.
        ObjectSnapshot s;
        if (observer_) {
            dxf::TagList tags = std::move(objects_[id].tags);
            s = snapshot(id, position);
            s.tags = std::move(tags);
        }
        objects_[id].tags = dxf::TagList{};
        if (observer_) observer_->take_object_snapshot(std::move(s));
    } else if (observer_) {
        observer_->take_object_snapshot(snapshot(id, position));
    }
    count_change(id, kind);
}

void Database::count_change(ObjectId id, ObjectKind kind) {
    modified_ = true;
    ++changes_;
    stamp(id);
    stamp_container(objects_[id].container, kind);
}

bool Database::edit_untold(ObjectId id, const dxf::TagList& tags) const {
    const DbObject& o = objects_[id];
    if (observer_ == nullptr || o.kind != ObjectKind::Entity || o.tags.empty()) return false;
    // The type, the handle and the owner are what other objects are found
    // and filled by.
    if (!(o.tags[0] == tags[0])) return false;
    for (const int code : {5, 330}) {
        const dxf::Tag* was = dxf::first_tag(o.tags, code);
        const dxf::Tag* now = dxf::first_tag(tags, code);
        if ((was == nullptr) != (now == nullptr) || (was != nullptr && !(was->value == now->value))) return false;
    }
    return observer_->holds_entity(id);
}

void Database::stamp(ObjectId id) {
    objects_[id].changed_at = changes_;
    // A log much longer than the drawing is dropped: its readers look at
    // the whole drawing again, which costs them no more than the log would.
    if (change_log_.size() > 2 * objects_.size() + 4096) {
        change_log_start_ += change_log_.size();
        change_log_.clear();
    }
    change_log_.push_back(id);
}

bool Database::changed_since(std::uint64_t mark, std::vector<ObjectId>& out) const {
    out.clear();
    if (mark < change_log_start_ || mark > change_mark()) return false;
    out.assign(change_log_.begin() + static_cast<std::ptrdiff_t>(mark - change_log_start_), change_log_.end());
    return true;
}

void Database::stamp_container(Container c, ObjectKind kind) {
    if (kind != ObjectKind::Entity) settings_changed();
    if (c.kind == ContainerKind::Block && c.index < objects_.size()) stamp(c.index);
}

void Database::notify_new(ObjectId id, ObjectKind kind, Container c, std::size_t position) {
    about_to_change();
    if (observer_) {
        ObjectSnapshot s;
        s.id = id;
        s.kind = kind;
        s.container = c;
        s.position = position;
        observer_->before_object_change(s);
    }
    modified_ = true;
    ++changes_;
    if (id < objects_.size()) stamp(id);
    stamp_container(c, kind);
}

BlockSnapshot Database::block_snapshot(ObjectId begin) const {
    BlockSnapshot s;
    s.begin = begin;
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].begin == begin) {
            s.live = true;
            s.position = i;
            s.begin_object = snapshot(begin);
            s.end_object = snapshot(blocks_[i].end);
            return s;
        }
    s.position = blocks_.size();
    return s;
}

void Database::restore(const ObjectSnapshot& s) {
    // A block's contents come back into it only after those waiting for it.
    if (s.container.kind == ContainerKind::Block) settle_block(s.container.index);
    if (s.id == 0 || s.id >= objects_.size()) {
        names_changed();
        return;
    }
    auto& o = objects_[s.id];
    // Only table records and block frames carry the names the index holds:
    // putting back an entity leaves it as it is, so that undoing many
    // entities does not build the index again for each.
    const auto names = [](ObjectKind k) {
        return k == ObjectKind::TableRecord || k == ObjectKind::BlockBegin || k == ObjectKind::BlockEnd;
    };
    if (names(s.kind) || names(o.kind)) names_changed();
    if (o.kind == ObjectKind::BlockBegin || o.kind == ObjectKind::BlockEnd || s.kind == ObjectKind::BlockBegin ||
        s.kind == ObjectKind::BlockEnd) {
        // Block frames come back with their block (restore(BlockSnapshot)),
        // but their group lists can be changed on their own.
        if (s.live && o.live) {
            notify(s.id);
            unregister_handle(s.id);
            o.tags = s.tags;
            register_handle(s.id);
        }
        return;
    }
    if (!s.live) {
        if (!valid(s.id)) return;
        about_to_change();
        unregister_handle(s.id);
        notify(s.id, true);
        detach(s.id);
        o.live = false;
        if (o.kind == ObjectKind::TableRecord) drop_made_table(o.container);
        return;
    }
    // An object put back where it already stands keeps its place (undoing an
    // erase or a change): no detaching and inserting again.
    const bool in_place = valid(s.id) && o.container == s.container && position_of(s.id) == s.position;
    if (valid(s.id)) {
        notify(s.id);
        if (!in_place) detach(s.id);
        unregister_handle(s.id);
    } else {
        notify_new(s.id, s.kind, s.container, s.position);
    }
    o.kind = s.kind;
    o.tags = s.tags;
    o.erased = s.erased;
    o.live = true;
    if (!in_place) {
        insert_into(s.id, s.container, s.position);
        stamp_container(s.container, s.kind);
    }
    register_handle(s.id);
}

void Database::restore(const BlockSnapshot& s) {
    names_changed();
    if (s.begin == 0 || s.begin >= objects_.size()) return;
    about_to_change();
    if (observer_) observer_->before_block_change(block_snapshot(s.begin));
    modified_ = true;
    ++changes_;
    settings_changed();
    stamp(s.begin);
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].begin == s.begin) {
            for (ObjectId id : blocks_[i].contents) {
                unregister_handle(id);
                objects_[id].live = false;
            }
            unregister_handle(blocks_[i].begin);
            unregister_handle(blocks_[i].end);
            objects_[blocks_[i].begin].live = false;
            objects_[blocks_[i].end].live = false;
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
            stale_from(Container{ContainerKind::Block, s.begin}) = 0;
            break;
        }
    if (!s.live) return;
    ObjectId end = s.end_object.id;
    if (end == 0 || end >= objects_.size()) return;
    auto& b = objects_[s.begin];
    b.kind = ObjectKind::BlockBegin;
    b.tags = s.begin_object.tags;
    b.live = true;
    b.erased = false;
    b.container = Container{ContainerKind::Block, s.begin};
    auto& e = objects_[end];
    e.kind = ObjectKind::BlockEnd;
    e.tags = s.end_object.tags;
    e.live = true;
    e.erased = false;
    e.container = Container{ContainerKind::Block, s.begin};
    std::size_t pos = std::min(s.position, blocks_.size());
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(pos), DbBlock{s.begin, end, {}});
    register_handle(s.begin);
    register_handle(end);
}

}  // namespace host
