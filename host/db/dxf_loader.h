// Reading a tag file into the drawing database: sections, header
// variables, tables, block definitions, entities and objects, followed by
// the repairs messy files need (load_repairs.cpp). Used by Database::load.
#pragma once

#include "host/db/database.h"

namespace host {

class DatabaseLoader {
public:
    explicit DatabaseLoader(Database& db) : db_(db) {}
    // data: the bytes the tag file was read from (kept for lossless writing).
    void load(const dxf::TagFile& file, std::string_view data);

private:
    void note(Repair code, int times = 1, std::string detail = {}) {
        db_.repairs_.note(code, times, std::move(detail));
    }

    // The structure (dxf_loader.cpp).
    Database::Section* section_of(Database::SectionKind kind, const std::string& name);
    void split_sections(const dxf::TagList& tags);
    void add_section(const std::string& name, dxf::TagList head, const dxf::TagList& body, dxf::TagList end = {});
    void load_header(const dxf::TagList& body);
    void load_tables(const dxf::TagList& body);
    void load_blocks(const dxf::TagList& body);
    void close_block(DbBlock& b, dxf::TagList end);
    void load_entities(const dxf::TagList& body, Container where);
    void load_objects(const dxf::TagList& body);

    // The repairs (load_repairs.cpp).
    void name_block(DbBlock& b);
    void repair_sequences(std::vector<ObjectId>& list);
    void repair_sequences();
    void repair_handles();
    void run_post_load_repair();

    Database& db_;
};

}  // namespace host
