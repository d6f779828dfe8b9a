// The drawing database's store: objects by id and handle, the order of
// sections, tables and blocks, the queries over them, and the mutations
// that report every change to the observer first. Loading, writing and
// undo snapshots live in their own files (dxf_loader, dxf_writer, snapshots).
#include "host/db/database.h"

#include "host/db/entity_kinds.h"
#include "host/db/packed_tags.h"
#include "host/db/record_tags.h"
#include "host/db/subclasses.h"
#include "host/dxf/tag_list.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace host {

namespace {

std::uint32_t next_serial = 1;

// The text of the handle an object of the kind has with these groups.
std::string_view handle_in(ObjectKind kind, const dxf::TagList& tags) {
    if (kind == ObjectKind::Foreign) return tags.empty() ? std::string_view{} : std::string_view{tags[0].value};
    int code = (kind == ObjectKind::TableRecord && !tags.empty() && tags[0].value == "DIMSTYLE") ? 105 : 5;
    const auto* t = dxf::first_tag(tags, code);
    return t ? std::string_view{t->value} : std::string_view{};
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

Database::Database() : serial_(next_serial++) { objects_.emplace_back(); }
Database::~Database() = default;

// ---------------------------------------------------------------------------
// Header variables

std::size_t Database::header_position(std::string_view name) const {
    const auto at = [&](std::size_t i) { return i < header_.size() && same_name(header_[i].name, name); };
    if (header_index_current_) {
        const auto it = header_index_.find(name);
        if (it == header_index_.end()) return header_.size();
        if (at(it->second)) return it->second;
        // A change to the list that did not say so: index it again.
    }
    header_index_.clear();
    header_index_.reserve(header_.size());
    for (std::size_t i = 0; i < header_.size(); ++i)
        if (!header_[i].name.empty()) header_index_.try_emplace(upper(header_[i].name), i);
    header_index_current_ = true;
    const auto it = header_index_.find(name);
    return it == header_index_.end() ? header_.size() : it->second;
}

const dxf::TagList* Database::header_var(std::string_view name) const {
    const std::size_t i = header_position(name);
    return i < header_.size() ? &header_[i].values : nullptr;
}

std::vector<std::string> Database::header_names() const {
    std::vector<std::string> out;
    for (const auto& v : header_)
        if (!v.name.empty()) out.push_back(v.name);
    return out;
}

std::optional<double> Database::header_real(std::string_view name) const {
    const auto* v = header_var(name);
    double d;
    if (v && !v->empty() && dxf::parse_double(v->front().value, d)) return d;
    return std::nullopt;
}

std::optional<std::int64_t> Database::header_int(std::string_view name) const {
    const auto* v = header_var(name);
    std::int64_t i;
    if (v && !v->empty() && dxf::parse_int(v->front().value, i)) return i;
    return std::nullopt;
}

std::optional<std::string> Database::header_string(std::string_view name) const {
    const auto* v = header_var(name);
    if (v && !v->empty()) return v->front().value;
    return std::nullopt;
}

void Database::set_header_var(std::string_view name, dxf::TagList values) {
    about_to_change();
    if (observer_) observer_->before_header_change(header_snapshot(name));
    modified_ = true;
    ++changes_;
    settings_changed();
    if (const std::size_t i = header_position(name); i < header_.size()) {
        header_[i].values = std::move(values);
        return;
    }
    header_.push_back({std::string{name}, std::move(values)});
    header_moved();
    if (std::none_of(sections_.begin(), sections_.end(),
                     [](const Section& s) { return s.kind == SectionKind::Header; }))
        sections_.insert(sections_.begin(),
                         Section{"HEADER", SectionKind::Header, {{0, "SECTION"}, {2, "HEADER"}}, {}});
}

bool Database::remove_header_var(std::string_view name) {
    auto snap = header_snapshot(name);
    if (!snap.present) return false;
    about_to_change();
    if (observer_) observer_->before_header_change(snap);
    modified_ = true;
    ++changes_;
    settings_changed();
    header_.erase(header_.begin() + static_cast<std::ptrdiff_t>(snap.position));
    header_moved();
    return true;
}

// ---------------------------------------------------------------------------
// Objects

const dxf::TagList& Database::tags(ObjectId id) const {
    static const dxf::TagList none;
    return valid(id) ? objects_[id].tags : none;
}

std::string Database::type(ObjectId id) const {
    const auto& t = tags(id);
    return t.empty() ? std::string{} : t[0].value.str();
}

std::string Database::handle(ObjectId id) const {
    if (id == 0 || id >= objects_.size()) return {};
    const auto& o = objects_[id];
    if (o.kind == ObjectKind::Foreign) return o.tags.empty() ? std::string{} : o.tags[0].value.str();
    int code = (o.kind == ObjectKind::TableRecord && !o.tags.empty() && o.tags[0].value == "DIMSTYLE") ? 105 : 5;
    const auto* t = dxf::first_tag(o.tags, code);
    return t ? std::string{trim(t->value)} : std::string{};
}

std::string Database::layer(ObjectId id) const {
    const auto* t = dxf::first_tag(tags(id), 8);
    return t ? t->value.str() : std::string{"0"};
}

bool Database::layer_locked(std::string_view name) const {
    ObjectId rec = find_record("LAYER", name);
    if (!rec) return false;
    const auto* f = dxf::first_tag(objects_[rec].tags, 70);
    std::int64_t v = 0;
    return f && dxf::parse_int(f->value, v) && (v & 4) != 0;
}

bool Database::in_paper_space(ObjectId id) const {
    const auto* t = dxf::first_tag(tags(id), 67);
    std::int64_t v = 0;
    return t && dxf::parse_int(t->value, v) && v == 1;
}

ObjectId Database::find_by_handle(std::string_view h) const {
    if (handle_may_wait(h)) settle();
    return by_handle_.find(h);
}

ObjectId Database::id_for_handle(std::string_view h) {
    if (handle_may_wait(h)) settle();
    // The index trims a handle and reads it in any case itself: the key of
    // a new object is made only for a handle it does not know.
    if (ObjectId known = by_handle_.find(h)) return known;
    std::string key = upper(trim(h));
    if (key.empty()) return 0;
    DbObject o;
    o.kind = ObjectKind::Foreign;
    o.live = false;
    o.tags = {{5, key}};
    objects_.push_back(std::move(o));
    auto id = static_cast<ObjectId>(objects_.size() - 1);
    by_handle_.set(key, id);
    return id;
}

// The text of an object's handle as it stands in its list (trimmed and
// compared without regard to case by the index).
std::string_view Database::handle_text(ObjectId id) const {
    if (id == 0 || id >= objects_.size()) return {};
    return handle_in(objects_[id].kind, objects_[id].tags);
}

void Database::register_handle(ObjectId id) { by_handle_.set(handle_text(id), id); }

void Database::unregister_handle(ObjectId id) { by_handle_.erase(handle_text(id), id); }

std::string Database::next_handle() { return hex_handle(handseed_++); }

void Database::take_back_handle_seed(std::uint64_t seed) {
    if (seed >= handseed_) return;
    handseed_ = std::max(seed, by_handle_.highest_number_from(seed) + 1);
}

ObjectId Database::from_name(const std::int32_t name[2]) const {
    if (name[0] != static_cast<std::int32_t>(serial_) || name[1] <= 0) return 0;
    auto id = static_cast<ObjectId>(name[1]);
    return id < objects_.size() ? id : 0;
}

void Database::to_name(ObjectId id, std::int32_t name[2]) const {
    if (id == 0) {
        name[0] = name[1] = 0;
        return;
    }
    name[0] = static_cast<std::int32_t>(serial_);
    name[1] = static_cast<std::int32_t>(id);
}

ObjectId Database::new_object(ObjectKind kind, dxf::TagList tags, Container where) {
    DbObject o;
    o.kind = kind;
    o.tags = std::move(tags);
    o.container = where;
    objects_.push_back(std::move(o));
    // Positions change only when the object is put into a container.
    return static_cast<ObjectId>(objects_.size() - 1);
}

// ---------------------------------------------------------------------------
// Containers and order

const DbBlock* Database::block_of(ObjectId begin) const {
    settle_block(begin);
    const auto& positions = name_index().positions;
    const auto found = positions.find(begin);
    return found == positions.end() ? nullptr : &blocks_[found->second];
}

std::string Database::block_name(const DbBlock& b) const {
    const auto* t = dxf::first_tag(objects_[b.begin].tags, 2);
    return t ? t->value.str() : std::string{};
}

void Database::index_block(NameIndex& index, std::size_t position) const {
    const DbBlock& b = blocks_[position];
    index.positions.emplace(b.begin, position);
    std::string name = upper(block_name(b));
    // The number a name ends with, after its prefix ("*D12": "*D", 12).
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    if (digits < name.size() && digits > 0) {
        std::int64_t v = 0;
        if (dxf::parse_int(std::string_view(name).substr(digits), v)) {
            int& highest = index.highest[name.substr(0, digits)];
            highest = std::max<int>(highest, static_cast<int>(std::min<std::int64_t>(v, 1 << 30)));
        }
    }
    index.blocks.emplace(std::move(name), b.begin);
}

const Database::NameIndex& Database::name_index() const {
    if (name_index_.epoch == names_epoch_) return name_index_;
    NameIndex index;
    index.epoch = names_epoch_;
    for (std::size_t i = 0; i < blocks_.size(); ++i) index_block(index, i);
    for (const auto& t : tables_)
        for (ObjectId id : t.records)
            if (objects_[id].live) index.records[t.name].emplace(upper(record_name(id)), id);
    name_index_ = std::move(index);
    return name_index_;
}

void Database::block_appended(bool indexed) {
    names_changed();
    if (!indexed) return;
    index_block(name_index_, blocks_.size() - 1);
    name_index_.epoch = names_epoch_;
}

const DbBlock* Database::find_block(std::string_view name) const {
    const auto& blocks = name_index().blocks;
    const auto found = blocks.find(upper(name));
    return found == blocks.end() ? nullptr : block_of(found->second);
}

std::vector<ObjectId>* Database::container_list(Container c) {
    return const_cast<std::vector<ObjectId>*>(static_cast<const Database*>(this)->container_list(c));
}

const std::vector<ObjectId>* Database::container_list(Container c) const {
    switch (c.kind) {
        case ContainerKind::Entities: return &entities_;
        case ContainerKind::Objects: return &objects_section_;
        case ContainerKind::Table: return c.index < tables_.size() ? &tables_[c.index].records : nullptr;
        case ContainerKind::Block: {
            const auto* b = block_of(c.index);
            return b ? &b->contents : nullptr;
        }
        default: return nullptr;
    }
}

namespace {

std::uint64_t container_key(Container c) { return static_cast<std::uint64_t>(c.kind) << 32 | c.index; }

}  // namespace

// Positions are indexed lazily per container: entries below the container's
// stale mark are right, the rest is indexed again on demand. A change at
// position p only moves the mark down to p, so removing or inserting from
// the end backwards, and putting an object back where it was, stay cheap.
std::size_t& Database::stale_from(Container c) const { return stale_from_[container_key(c)]; }

std::size_t Database::position_of(ObjectId id) const {
    constexpr auto none = static_cast<std::size_t>(-1);
    if (id == 0 || id >= objects_.size()) return none;
    const Container c = objects_[id].container;
    const auto* list = container_list(c);
    if (!list) return none;
    std::size_t& stale = stale_from(c);
    auto found = [&]() -> std::size_t {
        auto it = positions_.find(id);
        if (it == positions_.end() || it->second >= stale || it->second >= list->size()) return none;
        return (*list)[it->second] == id ? it->second : none;
    };
    if (std::size_t p = found(); p != none) return p;
    if (stale > list->size()) stale = list->size();
    for (std::size_t i = stale; i < list->size(); ++i) positions_[(*list)[i]] = i;
    stale = list->size();
    return found();
}

void Database::insert_into(ObjectId id, Container c, std::size_t position) {
    auto* list = container_list(c);
    objects_[id].container = c;
    if (!list) return;
    position = std::min(position, list->size());
    std::size_t& stale = stale_from(c);
    const bool indexed_to_end = stale >= list->size();
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(position), id);
    if (indexed_to_end && position + 1 == list->size()) {
        positions_[id] = position;
        stale = list->size();
    } else {
        stale = std::min(stale, position);
    }
}

void Database::detach(ObjectId id) {
    const Container c = objects_[id].container;
    auto* list = container_list(c);
    if (!list) return;
    std::size_t pos = position_of(id);
    if (pos < list->size() && (*list)[pos] == id) {
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(pos));
    } else {
        pos = 0;
        list->erase(std::remove(list->begin(), list->end(), id), list->end());
    }
    positions_.erase(id);
    std::size_t& stale = stale_from(c);
    stale = std::min(stale, pos);
}

std::vector<ObjectId> Database::all_entities() const {
    settle();
    std::vector<ObjectId> out = entities_;
    for (const auto& b : blocks_) out.insert(out.end(), b.contents.begin(), b.contents.end());
    return out;
}

ObjectId Database::next_entity(ObjectId id) const {
    const std::vector<ObjectId>* list = &entities_;
    std::size_t start = 0;
    if (id != 0) {
        if (!valid(id)) return 0;
        const auto& o = objects_[id];
        if (o.kind == ObjectKind::BlockBegin) settle_block(id);
        if (o.container.kind == ContainerKind::Block) settle_block(o.container.index);
        if (o.kind == ObjectKind::BlockBegin) {
            list = container_list(o.container);
        } else {
            if (o.kind != ObjectKind::Entity) return 0;
            list = container_list(o.container);
            if (!list) return 0;
            std::size_t pos = position_of(id);
            if (pos >= list->size()) return 0;
            start = pos + 1;
        }
    }
    if (!list) return 0;
    for (std::size_t i = start; i < list->size(); ++i)
        if (!objects_[(*list)[i]].erased) return (*list)[i];
    return 0;
}

ObjectId Database::last_entity() const {
    for (auto it = entities_.rbegin(); it != entities_.rend(); ++it) {
        const auto& o = objects_[*it];
        if (!o.erased && !is_sub_entity_type(o.tags[0].value)) return *it;
    }
    return 0;
}

std::vector<ObjectId> Database::sub_entities(ObjectId head) const {
    std::vector<ObjectId> out;
    if (!valid(head)) return out;
    if (!is_complex_head_type(type(head))) return out;
    const auto* list = container_list(objects_[head].container);
    if (!list) return out;
    std::size_t pos = position_of(head);
    for (std::size_t i = pos + 1; i < list->size(); ++i) {
        std::string st = type((*list)[i]);
        if (!is_sub_entity_type(st)) break;
        out.push_back((*list)[i]);
        if (st == "SEQEND") break;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Tables

const DbTable* Database::table(std::string_view name) const {
    // Table names are kept in capitals; every look-up of a layer or a style
    // passes here, so only a name of the same length is compared.
    if (name.size() == 5 && same_name(name, "BLOCK")) name = "BLOCK_RECORD";
    // Callers name a table in capitals as a rule: the name as given is
    // looked for first, then in any case.
    for (const auto& t : tables_)
        if (t.name == name) return &t;
    for (const auto& t : tables_)
        if (t.name.size() == name.size() && same_name(t.name, name)) return &t;
    return nullptr;
}

std::string Database::record_name(ObjectId id) const {
    const auto* t = dxf::first_tag(tags(id), 2);
    return t ? t->value.str() : std::string{};
}

ObjectId Database::find_record(std::string_view table_name, std::string_view name) const {
    const auto* t = table(table_name);
    if (!t) return 0;
    const auto& tables = name_index().records;
    const auto records = tables.find(t->name);
    if (records == tables.end()) return 0;
    const auto found = records->second.find(name);
    return found == records->second.end() ? 0 : found->second;
}

DbTable& Database::ensure_table(std::string_view name) {
    std::string key = upper(name);
    for (auto& t : tables_)
        if (t.name == key) return t;
    if (std::none_of(sections_.begin(), sections_.end(),
                     [](const Section& s) { return s.kind == SectionKind::Tables; })) {
        auto at = std::find_if(sections_.begin(), sections_.end(), [](const Section& s) {
            return s.kind == SectionKind::Blocks || s.kind == SectionKind::Entities;
        });
        sections_.insert(at, Section{"TABLES", SectionKind::Tables, {{0, "SECTION"}, {2, "TABLES"}}, {}});
        tables_section_made_ = true;
    }
    dxf::TagList head{{0, "TABLE"}, {2, key}};
    if (!r12()) {
        head.push_back({5, next_handle()});
        head.push_back({330, "0"});
        head.push_back({100, "AcDbSymbolTable"});
    }
    head.push_back({70, "0"});
    tables_.push_back({key, std::move(head), {}, {}, true});
    return tables_.back();
}

void Database::drop_made_table(Container c) {
    // Tables are only ever added at the end, so undoing in reverse order
    // meets a made table as the last one.
    if (c.kind != ContainerKind::Table || c.index + 1 != tables_.size()) return;
    if (!tables_.back().made || !tables_.back().records.empty()) return;
    tables_.pop_back();
    if (!tables_.empty() || !tables_section_made_) return;
    std::erase_if(sections_, [](const Section& s) { return s.kind == SectionKind::Tables; });
    tables_section_made_ = false;
}

// ---------------------------------------------------------------------------
// Mutations

std::string Database::owner_handle_for(Container c, bool paper) const {
    if (c.kind == ContainerKind::Block) {
        const auto* b = block_of(c.index);
        if (!b) return "0";
        ObjectId rec = find_record("BLOCK_RECORD", block_name(*b));
        if (rec) return handle(rec);
        const auto* owner = dxf::first_tag(objects_[b->begin].tags, 330);
        return owner ? owner->value.str() : std::string{"0"};
    }
    ObjectId rec = find_record("BLOCK_RECORD", paper ? "*Paper_Space" : "*Model_Space");
    return rec ? handle(rec) : std::string{"0"};
}

dxf::TagList Database::prepare_record(dxf::TagList tags, const RecordRule& rule, std::optional<std::uint64_t> handle) {
    // The caller's handle and owner never survive: the database assigns them.
    const bool record = !rule.table.empty();
    dxf::TagList body;
    body.reserve(tags.size() + 4);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const int code = tags[i].code;
        // A dimension style's group 5 is DIMBLK; its handle is 105.
        const bool handle = code == 5 ? rule.table != "DIMSTYLE" : record && code == 105;
        if (i > 0 && (handle || code == 330)) continue;
        body.push_back(std::move(tags[i]));
    }
    if (rule.layer && !dxf::first_tag(body, 8)) body.insert(body.begin() + 1, dxf::Tag{8, *rule.layer});
    const int handle_code = rule.table == "DIMSTYLE" ? 105 : 5;
    std::string h = !handling_ ? std::string{} : handle ? hex_handle(*handle) : next_handle();
    if (r12()) {
        dxf::TagList out = without_r13_groups(body);
        if (!h.empty()) out.insert(out.begin() + 1, dxf::Tag{handle_code, std::move(h)});
        return out;
    }
    dxf::TagList head;
    if (!h.empty()) head.push_back({handle_code, std::move(h)});
    head.push_back({330, rule.owner});
    return record ? with_record_subclasses(rule.table, body, head) : with_entity_subclasses(std::move(body), head);
}

ObjectId Database::add_entity(dxf::TagList tags, Container where, std::optional<std::size_t> position) {
    return add_entity_as(std::move(tags), where, position, std::nullopt);
}

Database::RecordRule Database::entity_rule(Container where, bool paper) const {
    RecordRule rule;
    auto clayer = header_string("$CLAYER");
    rule.layer = clayer ? *clayer : std::string{"0"};
    rule.owner = owner_handle_for(where, paper);
    return rule;
}

ObjectId Database::add_entity_as(dxf::TagList tags, Container where, std::optional<std::size_t> position,
                                 std::optional<Kept> kept) {
    if (tags.empty() || tags[0].code != 0) return 0;
    if (!kept && where.kind == ContainerKind::Block) settle_block(where.index);
    const auto* space = dxf::first_tag(tags, 67);
    RecordRule rule = entity_rule(where, space && trim(space->value) == "1");
    if (tags[0].value == "SEQEND") rule.layer.reset();
    return add_entity_with(std::move(tags), where, position, kept, std::move(rule));
}

ObjectId Database::add_entity_with(dxf::TagList tags, Container where, std::optional<std::size_t> position,
                                   std::optional<Kept> kept, RecordRule rule) {
    auto* list = container_list(where);
    if (!list) return 0;
    std::size_t pos = std::min(position.value_or(list->size()), list->size());
    // A vertex, attribute or SEQEND belongs to the POLYLINE or INSERT before
    // it, as does any sub-entity after one of its siblings: the entity just
    // before tells, without walking back over the others.
    if (!r12() && is_sub_entity_type(tags[0].value) && pos > 0) {
        const ObjectId before = (*list)[pos - 1];
        const std::string& before_type = objects_[before].tags[0].value;
        if (is_complex_head_type(before_type))
            rule.owner = handle(before);
        else if (is_sub_entity_type(before_type))
            if (const auto* owner = dxf::first_tag(objects_[before].tags, 330)) rule.owner = owner->value;
    }
    dxf::TagList prepared = prepare_record(std::move(tags), rule, kept ? std::optional{kept->handle} : std::nullopt);
    ObjectId id = 0;
    if (kept) {
        id = kept->id;
        objects_[id] = DbObject{ObjectKind::Entity, std::move(prepared), false, true, where};
    } else {
        id = new_object(ObjectKind::Entity, std::move(prepared), where);
    }
    notify_new(id, ObjectKind::Entity, where, pos);
    insert_into(id, where, pos);
    register_handle(id);
    return id;
}

bool Database::replace_tags(ObjectId id, dxf::TagList tags) {
    if (!valid(id) || tags.empty() || tags[0].code != 0) return false;
    if (edit_untold(id, tags)) {
        about_to_change();
        count_change(id, ObjectKind::Entity);
        return put_tags(id, std::move(tags));
    }
    // An edit that keeps the handle the index names the object by leaves
    // the index as it is; one that does not has its old handle, read from
    // the list it replaces, dropped from the index.
    const DbObject& o = objects_[id];
    const std::string_view handle = handle_text(id);
    if (handle_in(o.kind, tags) != handle || by_handle_.find(handle) != id) {
        notify(id);
        unregister_handle(id);
        return put_tags(id, std::move(tags), true);
    }
    // The list being replaced is the snapshot's, not a copy of it.
    notify(id, true);
    return put_tags(id, std::move(tags));
}

bool Database::put_tags(ObjectId id, dxf::TagList tags, bool register_after) {
    // The list is kept as long as the object: without the room an edit of
    // it grew into.
    tags.shrink_to_fit();
    objects_[id].tags = std::move(tags);
    if (register_after) register_handle(id);
    return true;
}

bool Database::update_entity(ObjectId id, dxf::TagList tags) {
    if (!valid(id)) return false;
    return replace_tags(id, placed_for_update(id, std::move(tags)));
}

dxf::TagList Database::placed_for_update(ObjectId id, dxf::TagList tags) const {
    if (!valid(id) || objects_[id].kind != ObjectKind::Entity) return tags;
    return with_added_groups_in_their_subclass(std::move(tags), objects_[id].tags);
}

bool Database::set_erased(ObjectId id, bool erased) {
    if (!valid(id) || objects_[id].kind != ObjectKind::Entity) return false;
    std::vector<ObjectId> ids{id};
    auto subs = sub_entities(id);
    ids.insert(ids.end(), subs.begin(), subs.end());
    for (ObjectId e : ids) {
        if (objects_[e].erased == erased) continue;
        notify(e);
        objects_[e].erased = erased;
    }
    return true;
}

ObjectId Database::copy_entity(ObjectId id, Container where) {
    if (!valid(id) || objects_[id].kind != ObjectKind::Entity) return 0;
    std::vector<ObjectId> ids{id};
    auto subs = sub_entities(id);
    ids.insert(ids.end(), subs.begin(), subs.end());
    ObjectId first = 0;
    for (ObjectId e : ids) {
        // A copy gets no reactors and no extension dictionary of its own original.
        dxf::TagList t;
        bool in_app = false;
        for (const auto& tag : objects_[e].tags) {
            if (tag.code == 102) {
                in_app = !tag.value.empty() && tag.value[0] == '{';
                continue;
            }
            if (in_app || tag.code == 360) continue;
            t.push_back(tag);
        }
        ObjectId c = add_entity(std::move(t), where);
        if (!first) first = c;
    }
    return first;
}

bool Database::removable(ObjectId id) const {
    if (!valid(id)) return false;
    const ObjectKind k = objects_[id].kind;
    return k != ObjectKind::BlockBegin && k != ObjectKind::BlockEnd;
}

void Database::let_go(ObjectId id, std::optional<std::size_t> position) {
    about_to_change();
    unregister_handle(id);
    notify(id, true, position);
}

bool Database::remove_object(ObjectId id) {
    if (!removable(id)) return false;
    let_go(id);
    detach(id);
    objects_[id].live = false;
    return true;
}

bool Database::set_layer(ObjectId id, std::string_view layer) {
    if (!valid(id) || objects_[id].kind != ObjectKind::Entity) return false;
    std::vector<ObjectId> ids{id};
    auto subs = sub_entities(id);
    ids.insert(ids.end(), subs.begin(), subs.end());
    for (ObjectId e : ids) {
        dxf::TagList t = objects_[e].tags;
        put_layer(t, layer);
        replace_tags(e, std::move(t));
    }
    return true;
}

void put_layer(dxf::TagList& tags, std::string_view layer) {
    for (auto& tag : tags)
        if (tag.code == 8) {
            tag.value = std::string{layer};
            return;
        }
    std::size_t at = 1;
    while (at < tags.size() &&
           (tags[at].code == 5 || tags[at].code == 330 || tags[at].code == 100 || tags[at].code == 102)) {
        if (tags[at].code == 100) {
            ++at;
            break;
        }
        ++at;
    }
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), dxf::Tag{8, std::string{layer}});
}

ObjectId Database::add_table_record(std::string_view table_name, dxf::TagList tags) {
    if (tags.empty() || tags[0].code != 0) return 0;
    const bool indexed = name_index_.epoch == names_epoch_;
    DbTable& t = ensure_table(table_name);
    auto index = static_cast<ObjectId>(&t - tables_.data());
    RecordRule rule;
    rule.table = t.name;
    const auto* th = dxf::first_tag(t.head, 5);
    rule.owner = th ? th->value.str() : std::string{"0"};
    dxf::TagList prepared = prepare_record(std::move(tags), rule);
    Container c{ContainerKind::Table, index};
    ObjectId id = new_object(ObjectKind::TableRecord, std::move(prepared), c);
    notify_new(id, ObjectKind::TableRecord, c, tables_[index].records.size());
    insert_into(id, c, tables_[index].records.size());
    register_handle(id);
    names_changed();
    if (indexed) {
        name_index_.records[tables_[index].name].emplace(upper(record_name(id)), id);
        name_index_.epoch = names_epoch_;
    }
    return id;
}

std::string Database::unique_anonymous_name(std::string_view prefix) const {
    std::string p = upper(prefix);
    const auto& highest = name_index().highest;
    const auto found = highest.find(p);
    return p + std::to_string((found == highest.end() ? 0 : found->second) + 1);
}

ObjectId Database::add_block(dxf::TagList begin, dxf::TagList end) {
    if (begin.empty() || begin[0].value != "BLOCK") return 0;
    const auto* name_tag = dxf::first_tag(begin, 2);
    if (!name_tag || name_tag->value.empty() || find_block(name_tag->value)) return 0;
    std::string name = name_tag->value;
    if (std::none_of(sections_.begin(), sections_.end(),
                     [](const Section& s) { return s.kind == SectionKind::Blocks; })) {
        auto at = std::find_if(sections_.begin(), sections_.end(),
                               [](const Section& s) { return s.kind == SectionKind::Entities; });
        sections_.insert(at, Section{"BLOCKS", SectionKind::Blocks, {{0, "SECTION"}, {2, "BLOCKS"}}, {}});
    }
    std::string owner = "0";
    // find_block above made the index current.
    const bool indexed = name_index_current();
    if (!r12()) {
        ObjectId rec = find_record("BLOCK_RECORD", name);
        // A block that is no layout points to none (340 0).
        if (!rec) rec = add_table_record("BLOCK_RECORD", {{0, "BLOCK_RECORD"}, {2, name}, {340, "0"}});
        owner = handle(rec);
    }
    if (end.empty()) end = {{0, "ENDBLK"}};
    RecordRule frame;
    frame.owner = owner;
    frame.layer = "0";
    if (!dxf::first_tag(begin, 3)) begin.push_back({3, name});
    dxf::TagList b = prepare_record(std::move(begin), frame);
    dxf::TagList e = prepare_record(std::move(end), frame);
    ObjectId bid = new_object(ObjectKind::BlockBegin, std::move(b), {});
    objects_[bid].container = Container{ContainerKind::Block, bid};
    ObjectId eid = new_object(ObjectKind::BlockEnd, std::move(e), Container{ContainerKind::Block, bid});
    about_to_change();
    if (observer_) {
        BlockSnapshot s;
        s.begin = bid;
        s.position = blocks_.size();
        observer_->before_block_change(s);
    }
    modified_ = true;
    ++changes_;
    settings_changed();
    blocks_.push_back({bid, eid, {}});
    block_appended(indexed);
    register_handle(bid);
    register_handle(eid);
    return bid;
}

bool Database::remove_block(std::string_view name) {
    const DbBlock* b = find_block(name);
    if (!b) return false;
    ObjectId begin = b->begin;
    std::string real_name = block_name(*b);
    while (true) {
        const DbBlock* cur = block_of(begin);
        if (!cur || cur->contents.empty()) break;
        remove_object(cur->contents.front());
    }
    about_to_change();
    if (observer_) observer_->before_block_change(block_snapshot(begin));
    modified_ = true;
    ++changes_;
    settings_changed();
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].begin == begin) {
            unregister_handle(blocks_[i].begin);
            unregister_handle(blocks_[i].end);
            objects_[blocks_[i].begin].live = false;
            objects_[blocks_[i].end].live = false;
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
            names_changed();
            break;
        }
    if (!r12())
        if (ObjectId rec = find_record("BLOCK_RECORD", real_name)) remove_object(rec);
    return true;
}

// ---------------------------------------------------------------------------
// Block contents put in when first looked at

ObjectId Database::block_begin_named(std::string_view name) const {
    const auto& blocks = name_index().blocks;
    const auto found = blocks.find(upper(name));
    return found == blocks.end() ? 0 : found->second;
}

bool Database::replace_block_contents_later(ObjectId begin, std::vector<dxf::TagList> entities) {
    if (!valid(begin) || objects_[begin].kind != ObjectKind::BlockBegin) return false;
    // A list add_entity would refuse is left out, as it would be.
    std::erase_if(entities, [](const dxf::TagList& e) { return e.empty() || e[0].code != 0; });
    // The lists wait as long as the block (and the undo record that keeps
    // them): without the room they grew into.
    for (dxf::TagList& e : entities) e.shrink_to_fit();
    auto waiting = std::make_shared<WaitingContents>();
    waiting->entities = std::move(entities);
    const std::size_t count = waiting->entities.size();
    return leave_waiting(begin, std::move(waiting), count);
}

bool Database::replace_block_contents_later(ObjectId begin, std::shared_ptr<const LaterContents> contents) {
    if (!valid(begin) || objects_[begin].kind != ObjectKind::BlockBegin || !contents) return false;
    auto waiting = std::make_shared<WaitingContents>();
    waiting->later = std::move(contents);
    const std::size_t count = waiting->later->size();
    return leave_waiting(begin, std::move(waiting), count);
}

bool Database::leave_waiting(ObjectId begin, std::shared_ptr<WaitingContents> waiting, std::size_t count) {
    // Entities still waiting are dropped: filled at once, the block would
    // have had them removed again now.
    if (const auto found = waiting_.find(begin); found != waiting_.end()) {
        about_to_change();
        if (observer_) {
            WaitingContents& dropped = *found->second;
            // Contents written when put in are kept as they are: they are
            // smaller than their packed group lists.
            if (dropped.packed.empty() && !dropped.later) {
                dropped.packed = pack_tag_lists(dropped.entities);
                std::vector<dxf::TagList>{}.swap(dropped.entities);
            }
            observer_->before_waiting_change({begin, std::move(found->second)});
        }
        waiting_.erase(found);
    }
    if (block_of(begin) == nullptr) return false;
    remove_contents(begin);
    if (count == 0) return true;
    about_to_change();
    // The ids and handles the entities would get now are kept for them.
    waiting->first_handle = handseed_;
    if (handling_) handseed_ += count;
    waiting->ids.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Made in place, as a removed object stands (no groups): a picture
        // drawn over before it is put in leaves its kept entities unused.
        DbObject& kept = objects_.emplace_back();
        kept.live = false;
        kept.container = Container{ContainerKind::Block, begin};
        waiting->ids.push_back(static_cast<ObjectId>(objects_.size() - 1));
    }
    if (observer_) {
        waiting->step = observer_->step_token();
        observer_->before_waiting_change({begin, nullptr});
    } else {
        waiting->step = kUnobservedStep;
    }
    if (handling_) waiting_handles_from_ = std::min(waiting_handles_from_, waiting->first_handle);
    waiting_[begin] = std::move(waiting);
    modified_ = true;
    ++changes_;
    stamp(begin);
    // Changes kept in no step have nothing to wait for.
    if (observer_ && waiting_[begin]->step == 0) add_waiting(begin);
    return true;
}

void Database::remove_contents(ObjectId begin) {
    const Container where{ContainerKind::Block, begin};
    // A copy: what runs before a change may look at other blocks.
    const std::vector<ObjectId> contents = *container_list(where);
    if (remove_put_in(begin, contents)) return;
    // From the last back: each one removed is then at the list's end, where
    // removing it moves no other entity (an undo puts them back in order).
    // The list is cut once at the end: until then each entity still stands
    // at the place the observer is told.
    std::vector<ObjectId> kept;  // what remove_object would refuse stays
    std::size_t lowest = contents.size();
    for (std::size_t i = contents.size(); i-- > 0;) {
        const ObjectId id = contents[i];
        if (!removable(id)) {
            kept.push_back(id);
            continue;
        }
        let_go(id, i);
        positions_.erase(id);
        objects_[id].live = false;
        lowest = i;
    }
    if (lowest == contents.size()) return;
    container_list(where)->assign(kept.rbegin(), kept.rend());
    std::size_t& stale = stale_from(where);
    stale = std::min(stale, lowest);
}

bool Database::remove_put_in(ObjectId begin, const std::vector<ObjectId>& contents) {
    const auto found = put_in_.find(begin);
    if (found == put_in_.end()) return false;
    const PutIn put_in = std::move(found->second);
    put_in_.erase(found);
    // Untouched since they were put in: nothing in the block changed, and
    // the rule they were made by makes them again. A change outside any
    // step is a step of its own for each entity: those keep their
    // snapshots.
    if (contents.empty() || put_in.at != objects_[begin].changed_at || contents != put_in.contents->ids) return false;
    if (observer_ != nullptr && observer_->step_token() == 0) return false;
    about_to_change();
    if (observer_) {
        auto removed = std::make_shared<WaitingContents>();
        removed->later = put_in.contents->later;
        removed->ids = contents;
        removed->first_handle = put_in.contents->first_handle;
        removed->put_in = true;
        removed->owner = put_in.rule.owner;
        removed->layer = put_in.rule.layer;
        observer_->before_waiting_change({begin, std::move(removed)});
    }
    // As remove_object each, from the last back.
    for (std::size_t i = contents.size(); i-- > 0;) {
        const ObjectId id = contents[i];
        unregister_handle(id);
        dxf::TagList{}.swap(objects_[id].tags);
        count_change(id, ObjectKind::Entity);
        positions_.erase(id);
        objects_[id].live = false;
    }
    const Container where{ContainerKind::Block, begin};
    container_list(where)->clear();
    stale_from(where) = 0;
    return true;
}

void Database::put_back(ObjectId begin, const WaitingContents& removed) {
    if (!removed.later || block_of(begin) == nullptr) return;
    std::vector<dxf::TagList> lists = removed.later->group_lists();
    if (lists.size() != removed.ids.size()) return;
    const Container where{ContainerKind::Block, begin};
    RecordRule rule;
    rule.owner = removed.owner;
    rule.layer = removed.layer;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        RecordRule own = rule;
        if (lists[i][0].value == "SEQEND") own.layer.reset();
        add_entity_with(std::move(lists[i]), where, i, Kept{removed.ids[i], removed.first_handle + i}, std::move(own));
    }
    // They stand as put in again.
    auto contents = std::make_shared<WaitingContents>();
    contents->later = removed.later;
    contents->ids = removed.ids;
    contents->first_handle = removed.first_handle;
    put_in_[begin] = PutIn{std::move(contents), std::move(rule), objects_[begin].changed_at};
}

void Database::settle_all() {
    while (!waiting_.empty()) add_waiting(waiting_.begin()->first);
}

void Database::settle_where(const std::function<bool(std::uint64_t step)>& which) {
    std::vector<ObjectId> blocks;
    for (const auto& [begin, waiting] : waiting_)
        if (which(waiting->step)) blocks.push_back(begin);
    for (ObjectId begin : blocks) add_waiting(begin);
}

void Database::add_waiting(ObjectId begin) {
    if (waiting_.find(begin) == waiting_.end()) return;
    // What waits for the next change runs first: it sees the block as it
    // stands (and may fill it itself), never half filled.
    about_to_change();
    auto node = waiting_.extract(begin);
    if (waiting_.empty()) waiting_handles_from_ = ~std::uint64_t{0};
    if (node.empty() || !node.mapped()) return;
    WaitingContents& waiting = *node.mapped();
    if (waiting.later) {
        waiting.entities = waiting.later->group_lists();
    } else if (!waiting.packed.empty()) {
        waiting.entities = unpack_tag_lists(waiting.packed);
        std::string{}.swap(waiting.packed);
    }
    // What a block had waiting for it is no state an undo puts back: the
    // step it was left in takes back the entities put in for it.
    if (observer_) observer_->filling_block(waiting.step);
    const Container where{ContainerKind::Block, begin};
    // Every entity of the block has the block's owner and the current
    // layer's default: looked up once for them all.
    const RecordRule rule = entity_rule(where, false);
    for (std::size_t i = 0; i < waiting.entities.size(); ++i) {
        dxf::TagList& tags = waiting.entities[i];
        if (tags.empty() || tags[0].code != 0) continue;
        RecordRule own = rule;
        if (tags[0].value == "SEQEND") own.layer.reset();
        add_entity_with(std::move(tags), where, std::nullopt, Kept{waiting.ids[i], waiting.first_handle + i},
                        std::move(own));
    }
    std::vector<dxf::TagList>{}.swap(waiting.entities);
    // Entities written from `later` can be made again from it: kept for
    // as long as they stand as put in (see remove_put_in).
    if (waiting.later) put_in_[begin] = PutIn{std::move(node.mapped()), rule, objects_[begin].changed_at};
    if (observer_) observer_->filled_block();
}

std::shared_ptr<const LaterContents> Database::waiting_later(ObjectId begin) const {
    const auto found = waiting_.find(begin);
    return found == waiting_.end() ? nullptr : found->second->later;
}

WaitingSnapshot Database::waiting_snapshot(ObjectId begin) const {
    const auto found = waiting_.find(begin);
    return {begin, found == waiting_.end() ? nullptr : found->second};
}

void Database::restore(const WaitingSnapshot& s) {
    if (s.contents && s.contents->put_in) {
        put_back(s.begin, *s.contents);
        return;
    }
    if (!s.contents) {
        waiting_.erase(s.begin);
        if (waiting_.empty()) waiting_handles_from_ = ~std::uint64_t{0};
        return;
    }
    waiting_[s.begin] = s.contents;
    if (handling_) waiting_handles_from_ = std::min(waiting_handles_from_, s.contents->first_handle);
}

bool Database::handle_may_wait(std::string_view handle) const {
    if (waiting_.empty()) return false;
    handle = trim(handle);
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(handle.data(), handle.data() + handle.size(), number, 16);
    // Text that is no handle names no waiting entity.
    return error == std::errc{} && end == handle.data() + handle.size() && number >= waiting_handles_from_;
}

}  // namespace host
