// Writing the drawing database back as DXF: each section in the shape it
// was read, the handle seed brought up to date, and the save through the
// host's atomic file writer.
#include "host/db/database.h"

#include "host/db/record_tags.h"
#include "host/dxf/tag_list.h"
#include "host/files/atomic_write.h"

#include <algorithm>

namespace host {

void Database::update_handseed() {
    // A seed nothing has moved stays as read (or absent, as it was).
    if (!handling_ || handseed_ == loaded_handseed_) return;
    bool has_header =
        std::any_of(sections_.begin(), sections_.end(), [](const Section& s) { return s.kind == SectionKind::Header; });
    if (!has_header) return;
    std::string seed = hex_handle(handseed_);
    if (const std::size_t i = header_position("$HANDSEED"); i < header_.size()) {
        // Written under the handle code, whatever code the file used.
        auto& values = header_[i].values;
        if (values.empty())
            values.push_back({5, seed});
        else
            values.front() = dxf::Tag{5, seed};
        return;
    }
    header_.push_back({"$HANDSEED", {{5, seed}}});
    header_moved();
}

void Database::write_section(OutputTags& out, const Section& s) {
    out.add(s.head);
    auto put = [&](ObjectId id) {
        const auto& o = objects_[id];
        if (o.live && !o.erased) out.add(o.tags);
    };
    switch (s.kind) {
        case SectionKind::Header:
            for (const auto& v : header_) {
                if (!v.name.empty()) out.make({9, v.name, v.source});
                out.add(v.values);
            }
            break;
        case SectionKind::Tables:
            for (const auto& t : tables_) {
                // Group 70 holds at least as many as the table lists once the
                // host has added a record; a table as read is written as it was.
                auto live = [&](ObjectId id) { return objects_[id].live && !objects_[id].erased; };
                const bool added = std::any_of(t.records.begin(), t.records.end(),
                                               [&](ObjectId id) { return live(id) && id >= read_objects_; });
                if (added) {
                    const auto count =
                        static_cast<std::int64_t>(std::count_if(t.records.begin(), t.records.end(), live));
                    for (const dxf::Tag& h : t.head) {
                        std::int64_t stated = 0;
                        if (h.code == 70 && dxf::parse_int(h.value, stated) && stated < count)
                            out.make({70, std::to_string(count)});
                        else
                            out.add(h);
                    }
                } else {
                    out.add(t.head);
                }
                for (ObjectId id : t.records) put(id);
                if (t.end.empty())
                    out.make({0, "ENDTAB"});
                else
                    out.add(t.end);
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
        case SectionKind::Raw: out.add(s.raw); break;
    }
    if (s.end.empty())
        out.make({0, "ENDSEC"});
    else
        out.add(s.end);
}

void Database::output_tags(OutputTags& out) {
    settle();
    update_handseed();
    // A stretch for each object, about two for each header variable, table
    // and section.
    out.runs.reserve(objects_.size() + 2 * (header_.size() + tables_.size() + sections_.size()) + 64);
    for (const auto& s : sections_) write_section(out, s);
}

std::string Database::to_bytes() {
    OutputTags out;
    output_tags(out);
    return dxf::write_tags(out.runs, format_, crlf_, one_byte_codes_, source_.get());
}

namespace {

// The first tag that cannot be written to read back, named with the object
// that holds it; empty when every tag can.
std::string first_unwritable(const dxf::TagRuns& runs, dxf::Format format) {
    std::vector<const dxf::Tag*> refs;
    for (const auto& run : runs)
        for (const dxf::Tag& t : run) refs.push_back(&t);
    auto out = [&refs](std::size_t i) -> const dxf::Tag& { return *refs[i]; };
    std::size_t head = 0;  // the "0 TYPE" tag of the object being scanned
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (out(i).code == 0) head = i;
        std::string why = dxf::unwritable_reason(out(i), format);
        if (why.empty()) continue;
        std::string where = out(head).value;
        for (std::size_t k = head + 1; k < refs.size() && out(k).code != 0; ++k)
            if (out(k).code == 5 || out(k).code == 105 || out(k).code == 2) {
                where += (out(k).code == 2 ? " " : " (handle ") + out(k).value + (out(k).code == 2 ? "" : ")");
                break;
            }
        if (out(head).value == "SECTION")  // header variables: name the variable
            for (std::size_t k = i + 1; k-- > head;)
                if (out(k).code == 9) {
                    where = out(k).value;
                    break;
                }
        return "group " + std::to_string(out(i).code) + " of " + where + " " + why;
    }
    return {};
}

}  // namespace

bool Database::save(const std::filesystem::path& path, std::string& error, bool replace_read_only) {
    // The last check before the file: a value that would not read back as
    // it is refuses the save, and the file on disk stays as it was.
    OutputTags out;
    output_tags(out);
    // The text kept from the file goes to the new file from where it stands.
    const dxf::TagText text = dxf::write_tag_text(out.runs, format_, crlf_, one_byte_codes_, source_.get());
    if (text.unwritable()) {
        error = "cannot save " + path.string() + ": " + first_unwritable(out.runs, format_);
        return false;
    }
    std::string reason;
    AtomicWriteOptions options;
    options.replace_read_only = replace_read_only;
    if (!replace_file_atomically(path, text.parts(), reason, options)) {
        error = "cannot save " + path.string() + ": " + reason;
        return false;
    }
    path_ = path;
    modified_ = false;
    ++saves_;
    return true;
}

}  // namespace host
