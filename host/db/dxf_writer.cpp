// Writing the drawing database back as DXF: each section in the shape it
// was read, the handle seed brought up to date, and the save through the
// host's atomic file writer.
#include "host/db/database.h"

#include "host/db/record_tags.h"
#include "host/files/atomic_write.h"

#include <algorithm>

namespace host {

void Database::update_handseed() {
    if (!handling_) return;
    bool has_header = std::any_of(sections_.begin(), sections_.end(),
                                  [](const Section& s) { return s.kind == SectionKind::Header; });
    if (!has_header) return;
    std::string seed = hex_handle(handseed_);
    for (auto& v : header_)
        if (same_name(v.name, "$HANDSEED")) {
            if (!v.values.empty()) v.values.front().value = seed;
            return;
        }
    header_.push_back({"$HANDSEED", {{5, seed}}});
}

void Database::write_section(dxf::TagList& out, const Section& s) {
    out.insert(out.end(), s.head.begin(), s.head.end());
    auto put = [&](ObjectId id) {
        const auto& o = objects_[id];
        if (o.live && !o.erased) out.insert(out.end(), o.tags.begin(), o.tags.end());
    };
    switch (s.kind) {
        case SectionKind::Header:
            for (const auto& v : header_) {
                if (!v.name.empty()) out.push_back({9, v.name});
                out.insert(out.end(), v.values.begin(), v.values.end());
            }
            break;
        case SectionKind::Tables:
            for (const auto& t : tables_) {
                out.insert(out.end(), t.head.begin(), t.head.end());
                for (ObjectId id : t.records) put(id);
                out.push_back({0, "ENDTAB"});
            }
            break;
        case SectionKind::Blocks:
            for (const auto& b : blocks_) {
                put(b.begin);
                for (ObjectId id : b.contents) put(id);
                put(b.end);
            }
            break;
        case SectionKind::Entities:
            for (ObjectId id : entities_) put(id);
            break;
        case SectionKind::Objects:
            for (ObjectId id : objects_section_) put(id);
            break;
        case SectionKind::Raw:
            out.insert(out.end(), s.raw.begin(), s.raw.end());
            break;
    }
    out.push_back({0, "ENDSEC"});
}

std::string Database::to_bytes() {
    update_handseed();
    dxf::TagList out;
    for (const auto& s : sections_) write_section(out, s);
    return dxf::write_tags(out, format_, crlf_, one_byte_codes_);
}

bool Database::save(const std::filesystem::path& path, std::string& error) {
    std::string reason;
    if (!replace_file_atomically(path, to_bytes(), reason)) {
        error = "cannot save " + path.string() + ": " + reason;
        return false;
    }
    path_ = path;
    modified_ = false;
    return true;
}

}  // namespace host
