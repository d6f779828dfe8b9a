// Reading a tag file into the drawing database: sections, header
// variables, tables, block definitions, entities and objects, followed by
// the repairs messy files need (load_repairs.cpp). Used by Database::load.
#pragma once

#include "host/db/database.h"

#include <span>
#include <string>

namespace host {

class DatabaseLoader {
public:
    // A stretch of the tags read, whose groups are moved into the database.
    using TagRange = std::span<dxf::Tag>;

    explicit DatabaseLoader(Database& db) : db_(db) {}
    // data: the bytes the tag file was read from (kept for lossless
    // writing). The file's tags are moved into the database.
    void load(dxf::TagFile& file, dxf::TextBuffer data);

private:
    void note(Repair code, int times = 1, std::string detail = {}) {
        db_.repairs_.note(code, times, std::move(detail));
    }

    // The structure (dxf_loader.cpp).
    Database::Section* section_of(Database::SectionKind kind, const std::string& name);
    void split_sections(dxf::TagList& tags);
    void add_section(const std::string& name, dxf::TagList head, TagRange body, dxf::TagList end = {});
    void load_header(TagRange body);
    void load_tables(TagRange body);
    void load_blocks(TagRange body);
    void close_block(DbBlock& b, dxf::TagList end);
    void load_entities(TagRange body, Container where);
    void load_objects(TagRange body);

    // The repairs (load_repairs.cpp).
    void name_block(DbBlock& b);
    void repair_sequences(std::vector<ObjectId>& list);
    void repair_sequences();
    void repair_handles();
    void run_post_load_repair();

    Database& db_;
};

}  // namespace host
