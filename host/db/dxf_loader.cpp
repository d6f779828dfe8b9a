// Reading a tag file into the drawing database: a section at a time, each
// into its own store (header variables, tables, blocks, entities, objects;
// sections of other names kept verbatim).
#include "host/db/dxf_loader.h"

#include "host/db/record_tags.h"
#include "host/dxf/memory_hints.h"
#include "host/dxf/tag_list.h"

#include <algorithm>
#include <iterator>

namespace host {

namespace {

using TagRange = DatabaseLoader::TagRange;

// Splits a section body into "0 ..." chunks, moving the groups out of it;
// groups before the first chunk are returned in `stray`. Each chunk is made
// in one piece: its end is found first.
std::vector<dxf::TagList> chunks_of(TagRange body, dxf::TagList& stray) {
    std::vector<dxf::TagList> out;
    std::size_t i = 0;
    const std::size_t n = body.size();
    while (i < n && body[i].code != 0) stray.push_back(std::move(body[i++]));
    out.reserve(static_cast<std::size_t>(std::count_if(body.begin() + static_cast<std::ptrdiff_t>(i), body.end(),
                                                       [](const dxf::Tag& t) { return t.code == 0; })));
    while (i < n) {
        std::size_t end = i + 1;
        while (end < n && body[end].code != 0) ++end;
        out.emplace_back(std::make_move_iterator(body.begin() + static_cast<std::ptrdiff_t>(i)),
                         std::make_move_iterator(body.begin() + static_cast<std::ptrdiff_t>(end)));
        i = end;
    }
    return out;
}

}  // namespace

void DatabaseLoader::load(dxf::TagFile& file, dxf::TextBuffer data) {
    db_.format_ = file.format;
    db_.crlf_ = file.crlf;
    db_.one_byte_codes_ = file.one_byte_codes;
    if (file.repaired_numbers > 0) note(Repair::DecimalComma, file.repaired_numbers);
    split_sections(file.tags);
    file.tags.clear();
    const auto* ver = db_.header_var("$ACADVER");
    if (ver && !ver->empty())
        db_.version_ = std::string{trim(ver->front().value)};
    else
        db_.version_ = "AC1009";
    repair_sequences();
    repair_handles();
    db_.read_objects_ = db_.objects_.size();
    run_post_load_repair();
    if (db_.format_ == dxf::Format::Ascii)
        db_.source_ = std::make_unique<const dxf::SourceText>(
            dxf::SourceText{std::move(data), std::move(file.starts), file.eof_start});
}

Database::Section* DatabaseLoader::section_of(Database::SectionKind kind, const std::string& name) {
    for (auto& s : db_.sections_)
        if (s.kind == kind && (kind != Database::SectionKind::Raw || s.name == name)) return &s;
    return nullptr;
}

void DatabaseLoader::split_sections(dxf::TagList& tags) {
    std::size_t i = 0;
    const std::size_t n = tags.size();
    dxf::TagList loose;  // groups outside any section
    auto range = [&tags](std::size_t from, std::size_t to) { return TagRange{tags.data() + from, to - from}; };
    while (i < n) {
        auto& t = tags[i];
        if (t.code == 0 && t.value == "SECTION") {
            dxf::TagList head{std::move(t)};
            ++i;
            std::string name;
            if (i < n && tags[i].code == 2) {
                name = upper(trim(tags[i].value));
                head.push_back(std::move(tags[i]));
                ++i;
            }
            // The body stays where it was read: a range, moved from once.
            const std::size_t body = i;
            while (i < n && !(tags[i].code == 0 && (tags[i].value == "ENDSEC" || tags[i].value == "SECTION"))) ++i;
            const std::size_t body_end = i;
            dxf::TagList end;
            if (i < n && tags[i].value == "ENDSEC")
                end.push_back(std::move(tags[i++]));
            else
                note(Repair::SectionWithoutEndsec);
            add_section(name, std::move(head), range(body, body_end), std::move(end));
        } else if (t.code == 0 && t.value == "ENDSEC") {
            note(Repair::EndsecWithoutSection);
            ++i;
        } else {
            loose.push_back(std::move(t));
            ++i;
        }
    }
    if (!loose.empty()) {
        dxf::TagList stray;
        auto chunks = chunks_of(loose, stray);
        if (!chunks.empty()) {
            note(Repair::EntitiesOutsideSection);
            dxf::TagList body;
            for (auto& c : chunks)
                body.insert(body.end(), std::make_move_iterator(c.begin()), std::make_move_iterator(c.end()));
            add_section("ENTITIES", {{0, "SECTION"}, {2, "ENTITIES"}}, body);
        }
    }
}

void DatabaseLoader::add_section(const std::string& name, dxf::TagList head, TagRange body, dxf::TagList end) {
    using K = Database::SectionKind;
    K kind = K::Raw;
    if (name == "HEADER")
        kind = K::Header;
    else if (name == "TABLES")
        kind = K::Tables;
    else if (name == "BLOCKS")
        kind = K::Blocks;
    else if (name == "ENTITIES")
        kind = K::Entities;
    else if (name == "OBJECTS")
        kind = K::Objects;
    if (kind != K::Raw && section_of(kind, name) != nullptr) {
        note(Repair::RepeatedSection, 1, name);
    } else {
        db_.sections_.push_back({name, kind, std::move(head), {}, std::move(end)});
    }
    switch (kind) {
        case K::Header: load_header(body); break;
        case K::Tables: load_tables(body); break;
        case K::Blocks: load_blocks(body); break;
        case K::Entities: load_entities(body, Container{ContainerKind::Entities, 0}); break;
        case K::Objects: load_objects(body); break;
        case K::Raw:
            // Kept as read, however many sections of that name there are.
            db_.sections_.back().raw.assign(std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
            break;
    }
}

void DatabaseLoader::load_header(TagRange body) {
    for (auto& t : body) {
        if (t.code == 9) {
            db_.header_.push_back({std::move(t.value), {}, t.source});
        } else {
            if (db_.header_.empty()) db_.header_.push_back({"", {}});
            db_.header_.back().values.push_back(std::move(t));
        }
    }
}

void DatabaseLoader::load_tables(TagRange body) {
    db_.names_changed();
    dxf::TagList stray;
    auto chunks = chunks_of(body, stray);
    if (!stray.empty()) note(Repair::GroupsBeforeFirstTable);
    DbTable* open = nullptr;
    std::size_t open_index = 0;
    for (auto& c : chunks) {
        const std::string& type = c[0].value;
        if (type == "TABLE") {
            std::string name;
            if (const auto* t = dxf::first_tag(c, 2)) name = upper(trim(t->value));
            open_index = db_.tables_.size();
            db_.tables_.push_back({name, std::move(c), {}});
            open = &db_.tables_.back();
        } else if (type == "ENDTAB") {
            if (open) open->end = std::move(c);
            open = nullptr;
        } else {
            if (open == nullptr) {
                // Records whose TABLE head is missing get a table of their type.
                std::string name = upper(type);
                open_index = db_.tables_.size();
                for (std::size_t k = 0; k < db_.tables_.size(); ++k)
                    if (db_.tables_[k].name == name) open_index = k;
                if (open_index == db_.tables_.size())
                    db_.tables_.push_back({name, {{0, "TABLE"}, {2, name}, {70, "0"}}, {}});
                open = &db_.tables_[open_index];
                note(Repair::RecordsWithoutTableHead, 1, name);
            }
            ObjectId id = db_.new_object(ObjectKind::TableRecord, std::move(c),
                                         Container{ContainerKind::Table, static_cast<ObjectId>(open_index)});
            open->records.push_back(id);
        }
    }
    db_.names_changed();
}

void DatabaseLoader::load_blocks(TagRange body) {
    dxf::TagList stray;
    auto chunks = chunks_of(body, stray);
    DbBlock* open = nullptr;
    for (auto& c : chunks) {
        const std::string& type = c[0].value;
        if (type == "BLOCK") {
            if (open) close_block(*open, {});
            const bool indexed = db_.name_index_current();
            ObjectId begin = db_.new_object(ObjectKind::BlockBegin, std::move(c), {});
            db_.objects_[begin].container = Container{ContainerKind::Block, begin};
            db_.blocks_.push_back({begin, 0, {}});
            db_.block_appended(indexed);
            open = &db_.blocks_.back();
            name_block(*open);
        } else if (type == "ENDBLK") {
            if (open)
                close_block(*open, std::move(c));
            else
                note(Repair::EndblkWithoutBlock);
            open = nullptr;
        } else if (open == nullptr) {
            note(Repair::EntityOutsideBlock);
        } else {
            ObjectId id =
                db_.new_object(ObjectKind::Entity, std::move(c), Container{ContainerKind::Block, open->begin});
            open->contents.push_back(id);
        }
    }
    if (open) close_block(*open, {});
}

void DatabaseLoader::close_block(DbBlock& b, dxf::TagList end) {
    if (end.empty()) {
        note(Repair::BlockWithoutEndblk);
        end = {{0, "ENDBLK"}};
        if (const auto* layer = dxf::first_tag(db_.objects_[b.begin].tags, 8)) end.push_back(*layer);
    }
    b.end = db_.new_object(ObjectKind::BlockEnd, std::move(end), Container{ContainerKind::Block, b.begin});
}

void DatabaseLoader::load_entities(TagRange body, Container where) {
    dxf::TagList stray;
    auto chunks = chunks_of(body, stray);
    if (!stray.empty()) note(Repair::GroupsBeforeFirstEntity);
    for (auto& c : chunks) {
        ObjectId id = db_.new_object(ObjectKind::Entity, std::move(c), where);
        db_.entities_.push_back(id);
    }
}

void DatabaseLoader::load_objects(TagRange body) {
    dxf::TagList stray;
    auto chunks = chunks_of(body, stray);
    for (auto& c : chunks) {
        ObjectId id = db_.new_object(ObjectKind::Object, std::move(c), Container{ContainerKind::Objects, 0});
        db_.objects_section_.push_back(id);
    }
}

LoadResult Database::load(std::string_view data) { return load_owned(std::string{data}); }

LoadResult Database::load_owned(std::string data) { return load_text(dxf::TextBuffer{std::move(data)}); }

LoadResult Database::load_text(dxf::TextBuffer data) {
    // The groups read and the lists of the drawing's objects they go into
    // take a few times the text's size in small pieces.
    const dxf::SmallAllocationReserve reserve{data.size() * 4};
    auto read = dxf::read_tags(data);
    if (!read.file) return {nullptr, read.error};
    auto db = std::make_unique<Database>();
    DatabaseLoader{*db}.load(*read.file, std::move(data));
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
