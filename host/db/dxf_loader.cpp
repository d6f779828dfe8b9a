// Reading a drawing's tags into the drawing database as they are read: a
// section at a time, each into its own store (header variables, tables,
// blocks, entities, objects; sections of other names kept verbatim).
#include "host/db/dxf_loader.h"

#include "host/db/record_tags.h"
#include "host/dxf/memory_hints.h"
#include "host/dxf/tag_list.h"

#include <algorithm>
#include <iterator>

namespace host {

// Header and raw sections store each tag as it comes, so only the kinds listed here can have a
// half-gathered object to flush in end_body.
bool DatabaseLoader::chunked(SectionKind kind) {
    return kind == SectionKind::Tables || kind == SectionKind::Blocks || kind == SectionKind::Entities ||
           kind == SectionKind::Objects;
}

// Expects the name already trimmed and in upper case, as tag() leaves it. An unknown name, and the
// empty one of a section without a "2" group, give Raw.
DatabaseLoader::SectionKind DatabaseLoader::kind_of(const std::string& name) {
    if (name == "HEADER") return SectionKind::Header;
    if (name == "TABLES") return SectionKind::Tables;
    if (name == "BLOCKS") return SectionKind::Blocks;
    if (name == "ENTITIES") return SectionKind::Entities;
    if (name == "OBJECTS") return SectionKind::Objects;
    return SectionKind::Raw;
}

// Place decides what a tag means: Outside waits for "0 SECTION", SectionHead looks at the one tag
// after it for the name, and Body passes each tag to body_tag until the section ends.
void DatabaseLoader::tag(dxf::Tag&& t, int /*line*/) {
    switch (place_) {
        case Place::Outside:
            if (t.code == 0 && t.value == "SECTION")
                open_section(std::move(t));
            else if (t.code == 0 && t.value == "ENDSEC")
                note(Repair::EndsecWithoutSection);
            else
                loose_.push_back(std::move(t));
            return;
        case Place::SectionHead:
            if (t.code == 2) {
                name_ = upper(trim(t.value));
                head_.push_back(std::move(t));
                start_body();
                return;
            }
            // The tag after "0 SECTION" is not a name, so the section starts with an empty one and
            // this tag counts as content. It may even be the ENDSEC, which body_tag handles.
            start_body();
            body_tag(std::move(t));
            return;
        case Place::Body: body_tag(std::move(t)); return;
    }
}

void DatabaseLoader::finish(dxf::TagFile& file, dxf::TextBuffer data) {
    db_.format_ = file.format;
    db_.crlf_ = file.crlf;
    db_.one_byte_codes_ = file.one_byte_codes;
    // The text ended right after "0 SECTION". Starting the body gives the section its entry, so
    // the next line can close it like any other.
    if (place_ == Place::SectionHead) start_body();
    if (place_ == Place::Body) end_body(std::nullopt);
    // Must follow the closing of the last section, because it uses the same section state again
    // for the loose groups.
    load_loose();
    // Found while reading, before anything the sections needed.
    if (file.repaired_numbers > 0) db_.repairs_.note_at(0, Repair::DecimalComma, file.repaired_numbers);
    const auto* ver = db_.header_var("$ACADVER");
    if (ver && !ver->empty())
        db_.version_ = std::string{trim(ver->front().value)};
    else
        db_.version_ = "AC1009";
    repair_sequences();
    repair_handles();
    // Objects with an id from here on count as added by the host: write_section compares ids with
    // this number to decide whether a table's group 70 needs raising. It is taken before the
    // post-load repair, so an object created there counts as added.
    db_.read_objects_ = db_.objects_.size();
    run_post_load_repair();
    if (db_.format_ == dxf::Format::Ascii)
        db_.source_ =
            std::make_unique<dxf::SourceText>(dxf::SourceText{std::move(data), file.first_start, file.eof_start});
}

// Known kinds match by kind alone, since each has a single store in the database; raw sections
// must match by name too.
Database::Section* DatabaseLoader::section_of(SectionKind kind, const std::string& name) {
    for (auto& s : db_.sections_)
        if (s.kind == kind && (kind != SectionKind::Raw || s.name == name)) return &s;
    return nullptr;
}

void DatabaseLoader::open_section(dxf::Tag&& head) {
    // A section missing its ENDSEC is known only at its end, but is
    // reported before what its contents needed.
    section_mark_ = db_.repairs_.mark();
    head_.clear();
    head_.push_back(std::move(head));
    name_.clear();
    place_ = Place::SectionHead;
}

void DatabaseLoader::start_body() {
    kind_ = kind_of(name_);
    kept_.reset();
    // A repeated section gets no entry, but its contents still join the shared store. Two ENTITIES
    // sections with 3 and 2 entities give one entry and 5 ids in entities_, written once under the
    // first head.
    if (kind_ != SectionKind::Raw && section_of(kind_, name_) != nullptr) {
        note(Repair::RepeatedSection, 1, name_);
    } else {
        // An index and not a pointer, as sections_ may move when it grows.
        kept_ = db_.sections_.size();
        db_.sections_.push_back({name_, kind_, std::move(head_), {}, {}});
    }
    head_.clear();
    chunk_.clear();
    in_chunk_ = false;
    stray_ = false;
    chunks_seen_ = false;
    open_table_.reset();
    open_block_.reset();
    if (kind_ == SectionKind::Tables) db_.names_changed();
    place_ = Place::Body;
}

void DatabaseLoader::body_tag(dxf::Tag&& t) {
    // Tested before the kind is looked at, so these two tags end header and raw sections as well.
    // A "0 SECTION" inside a body stands in for the missing ENDSEC and then opens its own section.
    if (t.code == 0 && (t.value == "ENDSEC" || t.value == "SECTION")) {
        if (t.value == "ENDSEC") {
            end_body(std::move(t));
        } else {
            end_body(std::nullopt);
            open_section(std::move(t));
        }
        return;
    }
    switch (kind_) {
        case SectionKind::Header: header_tag(std::move(t)); return;
        case SectionKind::Raw:
            // Kept as read, however many sections of that name there are.
            db_.sections_[*kept_].raw.push_back(std::move(t));
            return;
        default: break;
    }
    if (t.code == 0) {
        // An object has no end mark of its own; the next "0" shows that the one before it is
        // whole.
        end_chunk();
        if (!chunks_seen_) {
            chunks_seen_ = true;
            if (stray_ && kind_ == SectionKind::Tables) note(Repair::GroupsBeforeFirstTable);
            if (stray_ && kind_ == SectionKind::Entities) note(Repair::GroupsBeforeFirstEntity);
        }
        in_chunk_ = true;
    } else if (!in_chunk_) {
        stray_ = true;  // groups before the first "0" are dropped
        return;
    }
    // The first tag in chunk_ has code 0, since nothing is gathered before a "0". The chunk
    // handlers rely on this when they read c[0] without a test.
    chunk_.push_back(std::move(t));
}

void DatabaseLoader::end_body(std::optional<dxf::Tag> endsec, bool note_missing) {
    if (chunked(kind_)) {
        // The last object has no "0" after it, so it is stored here. This comes before the
        // open-block check because that object may be the ENDBLK itself.
        end_chunk();
        if (!chunks_seen_ && stray_ && kind_ == SectionKind::Tables) note(Repair::GroupsBeforeFirstTable);
        if (!chunks_seen_ && stray_ && kind_ == SectionKind::Entities) note(Repair::GroupsBeforeFirstEntity);
        if (kind_ == SectionKind::Blocks && open_block_) close_block(*open_block_, {});
        if (kind_ == SectionKind::Tables) db_.names_changed();
    }
    if (endsec) {
        // For a repeated section the ENDSEC is dropped along with its head. An entry whose end
        // stays empty gets a made "0 ENDSEC" from the writer.
        if (kept_) db_.sections_[*kept_].end.push_back(std::move(*endsec));
    } else if (note_missing) {
        db_.repairs_.note_at(section_mark_, Repair::SectionWithoutEndsec);
    }
    open_table_.reset();
    open_block_.reset();
    place_ = Place::Outside;
}

void DatabaseLoader::end_chunk() {
    if (!in_chunk_) return;
    in_chunk_ = false;
    // The object's own list is made at its size; the gathering list is
    // used again for the next one.
    dxf::TagList c(std::make_move_iterator(chunk_.begin()), std::make_move_iterator(chunk_.end()));
    chunk_.clear();
    take_chunk(std::move(c));
}

// Each object lives in the database's object list, while the section, table or block keeps its id
// in file order, the order the writer follows.
void DatabaseLoader::take_chunk(dxf::TagList c) {
    switch (kind_) {
        case SectionKind::Tables: table_chunk(std::move(c)); break;
        case SectionKind::Blocks: block_chunk(std::move(c)); break;
        case SectionKind::Entities: {
            ObjectId id = db_.new_object(ObjectKind::Entity, std::move(c), Container{ContainerKind::Entities, 0});
            db_.entities_.push_back(id);
            break;
        }
        case SectionKind::Objects: {
            ObjectId id = db_.new_object(ObjectKind::Object, std::move(c), Container{ContainerKind::Objects, 0});
            db_.objects_section_.push_back(id);
            break;
        }
        default: break;
    }
}

void DatabaseLoader::load_loose() {
    // Whole objects outside any section go into ENTITIES; groups before
    // the first of them are dropped.
    std::size_t first = 0;
    while (first < loose_.size() && loose_[first].code != 0) ++first;
    if (first == loose_.size()) return;
    note(Repair::EntitiesOutsideSection);
    section_mark_ = db_.repairs_.mark();
    name_ = "ENTITIES";
    head_ = {{0, "SECTION"}, {2, "ENTITIES"}};
    // With an ENTITIES section already read, this counts as a repeat and the objects join its
    // store; otherwise a new entry is added after the other sections.
    start_body();
    // tag() keeps "0 SECTION" and "0 ENDSEC" out of loose_, so the body cannot end partway through
    // this loop.
    for (std::size_t i = first; i < loose_.size(); ++i) body_tag(std::move(loose_[i]));
    loose_.clear();
    // No section was really opened, so a missing ENDSEC is not reported.
    end_body(std::nullopt, false);
}

// A "9" group starts a variable and the groups after it are its values: "9 $ACADVER", "1 AC1015"
// become one entry with one value.
void DatabaseLoader::header_tag(dxf::Tag&& t) {
    if (t.code == 9) {
        db_.header_.push_back({std::move(t.value), {}, t.source});
        db_.header_moved();
    } else {
        // Values before the first "9" go under an unnamed variable, for which the writer leaves
        // out the "9" group, so they come back as read.
        if (db_.header_.empty()) {
            db_.header_.push_back({"", {}});
            db_.header_moved();
        }
        db_.header_.back().values.push_back(std::move(t));
    }
}

void DatabaseLoader::table_chunk(dxf::TagList c) {
    // This refers into c, so it may be read only until c is moved away.
    const std::string& type = c[0].value;
    if (type == "TABLE") {
        std::string name;
        if (const auto* t = dxf::first_tag(c, 2)) name = upper(trim(t->value));
        // Taken before the push, so it is the new table's index. A table still open is simply left
        // without an end, and the writer makes its ENDTAB.
        open_table_ = db_.tables_.size();
        db_.tables_.push_back({name, std::move(c), {}});
    } else if (type == "ENDTAB") {
        if (open_table_) db_.tables_[*open_table_].end = std::move(c);
        open_table_.reset();
    } else {
        if (!open_table_) {
            // Records whose TABLE head is missing get a table of their type.
            std::string name = upper(type);
            // Starts one past the last table, meaning none found. In that case the table pushed
            // below lands at exactly this index.
            std::size_t index = db_.tables_.size();
            for (std::size_t k = 0; k < db_.tables_.size(); ++k)
                if (db_.tables_[k].name == name) index = k;
            if (index == db_.tables_.size()) db_.tables_.push_back({name, {{0, "TABLE"}, {2, name}, {70, "0"}}, {}});
            // Leaving the table open sends the following records to it too, so the repair is noted
            // once for the run and not for each record.
            open_table_ = index;
            note(Repair::RecordsWithoutTableHead, 1, name);
        }
        ObjectId id = db_.new_object(ObjectKind::TableRecord, std::move(c),
                                     Container{ContainerKind::Table, static_cast<ObjectId>(*open_table_)});
        db_.tables_[*open_table_].records.push_back(id);
    }
}

void DatabaseLoader::block_chunk(dxf::TagList c) {
    const std::string& type = c[0].value;
    if (type == "BLOCK") {
        if (open_block_) close_block(*open_block_, {});
        // Asked before the block is added, so that block_appended learns the state of the name
        // index as it was without this block.
        const bool indexed = db_.name_index_current();
        ObjectId begin = db_.new_object(ObjectKind::BlockBegin, std::move(c), {});
        // The block's container is its own id, which is known only once the object exists.
        db_.objects_[begin].container = Container{ContainerKind::Block, begin};
        db_.blocks_.push_back({begin, 0, {}});
        db_.block_appended(indexed);
        open_block_ = db_.blocks_.size() - 1;
        name_block(db_.blocks_.back());
    } else if (type == "ENDBLK") {
        if (open_block_)
            close_block(*open_block_, std::move(c));
        else
            note(Repair::EndblkWithoutBlock);
        open_block_.reset();
    } else if (!open_block_) {
        note(Repair::EntityOutsideBlock);
    } else {
        DbBlock& b = db_.blocks_[*open_block_];
        ObjectId id = db_.new_object(ObjectKind::Entity, std::move(c), Container{ContainerKind::Block, b.begin});
        b.contents.push_back(id);
    }
}

void DatabaseLoader::close_block(std::size_t block, dxf::TagList end) {
    DbBlock& b = db_.blocks_[block];
    // A real ENDBLK holds at least its "0" group, so an empty list means there was none. The made
    // one takes the layer of its BLOCK: "8 WALLS" there gives "0 ENDBLK", "8 WALLS".
    if (end.empty()) {
        note(Repair::BlockWithoutEndblk);
        end = {{0, "ENDBLK"}};
        // The layer is copied before new_object is called, as the pointer leads into objects_,
        // which may move when it grows.
        if (const auto* layer = dxf::first_tag(db_.objects_[b.begin].tags, 8)) end.push_back(*layer);
    }
    b.end = db_.new_object(ObjectKind::BlockEnd, std::move(end), Container{ContainerKind::Block, b.begin});
}

LoadResult Database::load(std::string_view data) { return load_owned(std::string{data}); }

LoadResult Database::load_owned(std::string data) { return load_text(dxf::TextBuffer{std::move(data)}); }

LoadResult Database::load_text(dxf::TextBuffer data) {
    // The groups read and the lists of the drawing's objects they go into
    // take a few times the text's size in small pieces.
    const dxf::SmallAllocationReserve reserve{data.size() * 4};
    auto db = std::make_unique<Database>();
    // The tags go into their objects as they are read.
    DatabaseLoader loader{*db};
    dxf::TagFile file;
    if (std::string error = dxf::read_tags(data, file, loader); !error.empty()) return {nullptr, error};
    loader.finish(file, std::move(data));
    // Tested after finish, because loose entities can still have made an ENTITIES section; a text
    // of bare entities therefore loads.
    if (db->sections_.empty()) return {nullptr, "not a DXF drawing: no section found"};
    return {std::move(db), {}};
}

LoadResult Database::open(const std::filesystem::path& path) {
    // Read in one piece into the text the drawing keeps.
    dxf::TextBuffer data;
    std::string error;
    if (!dxf::TextBuffer::read_file(path, data, error)) return {nullptr, error};
    auto result = load_text(std::move(data));
    if (!result.db)
        result.error = path.string() + ": " + result.error;
    else
        result.db->path_ = path;
    return result;
}

}  // namespace host
