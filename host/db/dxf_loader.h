// Reading a drawing's tags into the drawing database as they are read:
// sections, header variables, tables, block definitions, entities and
// objects, followed by the repairs messy files need (load_repairs.cpp).
// Used by Database::load.
#pragma once

#include "host/db/database.h"

#include <cstddef>
#include <optional>
#include <string>

namespace host {

class DatabaseLoader final : public dxf::TagSink {
public:
    explicit DatabaseLoader(Database& db) : db_(db) {}

    // Each tag of the file in turn: a group of an object ("0 TYPE" and the
    // groups up to the next "0") is gathered and stored when it is whole.
    void tag(dxf::Tag&& tag, int line) override;
    // The drawing keeps the text it is read from (finish).
    bool keeps_text() const override { return true; }
    // After the last tag: the ends left open are closed, the repairs made,
    // and the text the tags were read from kept for lossless writing.
    void finish(dxf::TagFile& file, dxf::TextBuffer data);

private:
    void note(Repair code, int times = 1, std::string detail = {}) {
        db_.repairs_.note(code, times, std::move(detail));
    }

    // The structure (dxf_loader.cpp).
    using SectionKind = Database::SectionKind;
    enum class Place { Outside, SectionHead, Body };
    static bool chunked(SectionKind kind);  // made of "0 TYPE" objects
    static SectionKind kind_of(const std::string& name);
    Database::Section* section_of(SectionKind kind, const std::string& name);
    void open_section(dxf::Tag&& head);
    void start_body();
    void body_tag(dxf::Tag&& tag);
    void end_body(std::optional<dxf::Tag> endsec, bool note_missing = true);
    void end_chunk();
    void take_chunk(dxf::TagList chunk);
    void load_loose();

    void header_tag(dxf::Tag&& tag);
    void table_chunk(dxf::TagList c);
    void block_chunk(dxf::TagList c);
    void close_block(std::size_t block, dxf::TagList end);

    // The repairs (load_repairs.cpp).
    void name_block(DbBlock& b);
    void repair_sequences(std::vector<ObjectId>& list);
    void repair_sequences();
    void repair_handles();
    void run_post_load_repair();

    Database& db_;

    // Where the tags being read go.
    Place place_ = Place::Outside;
    SectionKind kind_ = SectionKind::Raw;
    std::string name_;                 // the section's upper-case name
    dxf::TagList head_;                // "0 SECTION", "2 NAME"
    std::optional<std::size_t> kept_;  // the section's entry; none for a repeated one
    std::size_t section_mark_ = 0;     // the repair log's end when the section began
    dxf::TagList chunk_;               // the object being gathered (reused)
    bool in_chunk_ = false;            // a "0" opened chunk_
    bool stray_ = false;               // groups came before the body's first "0"
    bool chunks_seen_ = false;         // the body had a "0" group
    std::optional<std::size_t> open_table_;
    std::optional<std::size_t> open_block_;
    dxf::TagList loose_;  // groups outside any section
};

}  // namespace host
