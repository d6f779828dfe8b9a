// The drawing database: loading a tag file into sections, tables, blocks and
// entities (with the repairs messy files need), writing it back in the same
// shape, and the mutation functions that report every change first.
#include "host/db/database.h"

#include "host/db/subclasses.h"
#include "host/dxf/group_codes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace host {

namespace {

std::uint32_t next_serial = 1;

const dxf::Tag* find_tag(const dxf::TagList& tags, int code) {
    for (const auto& t : tags)
        if (t.code == code) return &t;
    return nullptr;
}

bool parse_handle(std::string_view text, std::uint64_t& out) {
    text = dxf::trim(text);
    if (text.empty() || text.size() > 16) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    out = v;
    return true;
}

std::string hex_handle(std::uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
    return buf;
}

bool is_sub_entity_type(const std::string& t) { return t == "VERTEX" || t == "ATTRIB" || t == "SEQEND"; }

// Splits a section body into "0 ..." chunks; groups before the first chunk
// are returned in `stray`.
std::vector<dxf::TagList> chunks_of(const dxf::TagList& body, dxf::TagList& stray) {
    std::vector<dxf::TagList> out;
    for (const auto& t : body) {
        if (t.code == 0) out.emplace_back();
        if (out.empty()) stray.push_back(t);
        else out.back().push_back(t);
    }
    return out;
}

}  // namespace

std::string upper(std::string_view s) {
    std::string out{s};
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Loading

class DatabaseLoader {
public:
    explicit DatabaseLoader(Database& db) : db_(db) {}

    void load(const dxf::TagFile& file) {
        db_.format_ = file.format;
        db_.crlf_ = file.crlf;
        db_.one_byte_codes_ = file.one_byte_codes;
        if (file.repaired_numbers > 0)
            note(std::to_string(file.repaired_numbers) + " numbers written with a decimal comma were read as decimal points");
        split_sections(file.tags);
        const auto* ver = db_.header_var("$ACADVER");
        if (ver && !ver->empty()) db_.version_ = std::string{dxf::trim(ver->front().value)};
        else db_.version_ = "AC1009";
        repair_sequences();
        repair_handles();
        db_.positions_dirty_ = true;
    }

private:
    void note(std::string s) { db_.repairs_.push_back(std::move(s)); }

    Database::Section* section_of(Database::SectionKind kind, const std::string& name) {
        for (auto& s : db_.sections_)
            if (s.kind == kind && (kind != Database::SectionKind::Raw || s.name == name)) return &s;
        return nullptr;
    }

    void split_sections(const dxf::TagList& tags) {
        std::size_t i = 0;
        const std::size_t n = tags.size();
        dxf::TagList loose;  // groups outside any section
        while (i < n) {
            const auto& t = tags[i];
            if (t.code == 0 && t.value == "SECTION") {
                dxf::TagList head{t};
                ++i;
                std::string name;
                if (i < n && tags[i].code == 2) {
                    name = upper(dxf::trim(tags[i].value));
                    head.push_back(tags[i]);
                    ++i;
                }
                dxf::TagList body;
                while (i < n && !(tags[i].code == 0 && (tags[i].value == "ENDSEC" || tags[i].value == "SECTION")))
                    body.push_back(tags[i++]);
                if (i < n && tags[i].value == "ENDSEC") ++i;
                else note("a section without ENDSEC was closed");
                add_section(name, std::move(head), body);
            } else if (t.code == 0 && t.value == "ENDSEC") {
                note("an ENDSEC without SECTION was ignored");
                ++i;
            } else {
                loose.push_back(t);
                ++i;
            }
        }
        if (!loose.empty()) {
            dxf::TagList stray;
            auto chunks = chunks_of(loose, stray);
            if (!chunks.empty()) {
                note("entities outside any section were put into the ENTITIES section");
                dxf::TagList body;
                for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
                add_section("ENTITIES", {{0, "SECTION"}, {2, "ENTITIES"}}, body);
            }
        }
    }

    void add_section(const std::string& name, dxf::TagList head, const dxf::TagList& body) {
        using K = Database::SectionKind;
        K kind = K::Raw;
        if (name == "HEADER") kind = K::Header;
        else if (name == "TABLES") kind = K::Tables;
        else if (name == "BLOCKS") kind = K::Blocks;
        else if (name == "ENTITIES") kind = K::Entities;
        else if (name == "OBJECTS") kind = K::Objects;
        if (kind != K::Raw && section_of(kind, name) != nullptr) {
            note("a repeated " + name + " section was merged into the first");
        } else {
            db_.sections_.push_back({name, kind, std::move(head), {}});
        }
        switch (kind) {
            case K::Header: load_header(body); break;
            case K::Tables: load_tables(body); break;
            case K::Blocks: load_blocks(body); break;
            case K::Entities: load_entities(body, Container{ContainerKind::Entities, 0}); break;
            case K::Objects: load_objects(body); break;
            case K::Raw:
                // Kept as read, however many sections of that name there are.
                db_.sections_.back().raw = body;
                break;
        }
    }

    void load_header(const dxf::TagList& body) {
        for (const auto& t : body) {
            if (t.code == 9) {
                db_.header_.push_back({t.value, {}});
            } else {
                if (db_.header_.empty()) db_.header_.push_back({"", {}});
                db_.header_.back().values.push_back(t);
            }
        }
    }

    void load_tables(const dxf::TagList& body) {
        dxf::TagList stray;
        auto chunks = chunks_of(body, stray);
        if (!stray.empty()) note("groups before the first table were dropped");
        DbTable* open = nullptr;
        std::size_t open_index = 0;
        for (auto& c : chunks) {
            const std::string& type = c[0].value;
            if (type == "TABLE") {
                std::string name;
                if (const auto* t = find_tag(c, 2)) name = upper(dxf::trim(t->value));
                open_index = db_.tables_.size();
                db_.tables_.push_back({name, std::move(c), {}});
                open = &db_.tables_.back();
            } else if (type == "ENDTAB") {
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
                    note("records without a TABLE head were put into the " + name + " table");
                }
                ObjectId id = db_.new_object(ObjectKind::TableRecord, std::move(c),
                                             Container{ContainerKind::Table, static_cast<ObjectId>(open_index)});
                open->records.push_back(id);
            }
        }
    }

    void load_blocks(const dxf::TagList& body) {
        dxf::TagList stray;
        auto chunks = chunks_of(body, stray);
        DbBlock* open = nullptr;
        for (auto& c : chunks) {
            const std::string& type = c[0].value;
            if (type == "BLOCK") {
                if (open) close_block(*open, {});
                ObjectId begin = db_.new_object(ObjectKind::BlockBegin, std::move(c), {});
                db_.objects_[begin].container = Container{ContainerKind::Block, begin};
                db_.blocks_.push_back({begin, 0, {}});
                open = &db_.blocks_.back();
                name_block(*open);
            } else if (type == "ENDBLK") {
                if (open) close_block(*open, std::move(c));
                else note("an ENDBLK without BLOCK was dropped");
                open = nullptr;
            } else if (open == nullptr) {
                note("an entity outside any block definition was dropped");
            } else {
                ObjectId id = db_.new_object(ObjectKind::Entity, std::move(c),
                                             Container{ContainerKind::Block, open->begin});
                open->contents.push_back(id);
            }
        }
        if (open) close_block(*open, {});
    }

    void name_block(DbBlock& b) {
        auto& tags = db_.objects_[b.begin].tags;
        const auto* name = find_tag(tags, 2);
        if (name && !dxf::trim(name->value).empty()) return;
        const auto* alt = find_tag(tags, 3);
        std::string fresh = (alt && !dxf::trim(alt->value).empty()) ? std::string{dxf::trim(alt->value)}
                                                                   : db_.unique_anonymous_name("*U");
        bool set = false;
        for (auto& t : tags)
            if (t.code == 2) { t.value = fresh; set = true; }
        if (!set) tags.push_back({2, fresh});
        if (!find_tag(tags, 3)) tags.push_back({3, fresh});
        // An anonymous name needs the anonymous flag.
        if (fresh.rfind("*U", 0) == 0 && !find_tag(tags, 70)) tags.push_back({70, "1"});
        note("a block without a name was named " + fresh);
    }

    void close_block(DbBlock& b, dxf::TagList end) {
        if (end.empty()) {
            note("a block definition without ENDBLK was closed");
            end = {{0, "ENDBLK"}};
            if (const auto* layer = find_tag(db_.objects_[b.begin].tags, 8)) end.push_back(*layer);
        }
        b.end = db_.new_object(ObjectKind::BlockEnd, std::move(end), Container{ContainerKind::Block, b.begin});
    }

    void load_entities(const dxf::TagList& body, Container where) {
        dxf::TagList stray;
        auto chunks = chunks_of(body, stray);
        if (!stray.empty()) note("groups before the first entity were dropped");
        for (auto& c : chunks) {
            ObjectId id = db_.new_object(ObjectKind::Entity, std::move(c), where);
            db_.entities_.push_back(id);
        }
    }

    void load_objects(const dxf::TagList& body) {
        dxf::TagList stray;
        auto chunks = chunks_of(body, stray);
        for (auto& c : chunks) {
            ObjectId id = db_.new_object(ObjectKind::Object, std::move(c), Container{ContainerKind::Objects, 0});
            db_.objects_section_.push_back(id);
        }
    }

    // POLYLINE and attributed INSERT are followed by their sub-entities and a
    // SEQEND; files that forget the SEQEND get one.
    void repair_sequences(std::vector<ObjectId>& list) {
        int added = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto& head = db_.objects_[list[i]].tags;
            const std::string& type = head[0].value;
            const char* sub = nullptr;
            if (type == "POLYLINE") sub = "VERTEX";
            else if (type == "INSERT") {
                const auto* f = find_tag(head, 66);
                std::int64_t v = 0;
                if (f && dxf::parse_int(f->value, v) && v == 1) sub = "ATTRIB";
            }
            if (!sub) continue;
            std::size_t j = i + 1;
            while (j < list.size() && db_.objects_[list[j]].tags[0].value == sub) ++j;
            if (j < list.size() && db_.objects_[list[j]].tags[0].value == "SEQEND") {
                i = j;
                continue;
            }
            if (type == "INSERT" && j == i + 1) continue;  // flag set but nothing attached
            dxf::TagList seqend{{0, "SEQEND"}};
            if (const auto* layer = find_tag(head, 8)) seqend.push_back(*layer);
            ObjectId id = db_.new_object(ObjectKind::Entity, std::move(seqend), db_.objects_[list[i]].container);
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), id);
            ++added;
            i = j;
        }
        if (added) note(std::to_string(added) + " missing SEQEND entities were added");
    }

    void repair_sequences() {
        repair_sequences(db_.entities_);
        for (auto& b : db_.blocks_) repair_sequences(b.contents);
    }

    static int handle_code(const DbObject& o) {
        return (o.kind == ObjectKind::TableRecord && o.tags[0].value == "DIMSTYLE") ? 105 : 5;
    }

    void repair_handles() {
        auto& db = db_;
        std::uint64_t max_handle = 0;
        auto see = [&](const dxf::TagList& tags, int code) {
            for (const auto& t : tags) {
                std::uint64_t h;
                if (t.code == code && parse_handle(t.value, h)) max_handle = std::max(max_handle, h);
            }
        };
        bool any_handle = false;
        for (std::size_t id = 1; id < db.objects_.size(); ++id) {
            const auto& o = db.objects_[id];
            int code = handle_code(o);
            if (!o.tags.empty() && o.tags.size() > 1) {
                for (const auto& t : o.tags)
                    if (t.code == code) {
                        any_handle = true;
                        std::uint64_t h;
                        if (parse_handle(t.value, h)) max_handle = std::max(max_handle, h);
                        break;
                    }
            }
        }
        for (const auto& t : db.tables_) see(t.head, 5);
        if (auto seed = db.header_string("$HANDSEED")) {
            std::uint64_t h;
            if (parse_handle(*seed, h) && h > 0) max_handle = std::max(max_handle, h - 1);
        }
        db.handseed_ = max_handle + 1;
        if (!db.r12()) db.handling_ = true;
        else if (auto h = db.header_int("$HANDLING")) db.handling_ = *h != 0;
        else db.handling_ = any_handle;

        int missing = 0, empty = 0, duplicate = 0;
        // Entities keep their handles first: when a handle is used twice, the
        // table record or object gets the new one, as other readers do.
        std::vector<std::size_t> order;
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t id = 1; id < db.objects_.size(); ++id)
                if ((db.objects_[id].kind == ObjectKind::Entity) == (pass == 0)) order.push_back(id);
        for (std::size_t id : order) {
            auto& o = db.objects_[id];
            if (o.kind == ObjectKind::Foreign) continue;
            int code = handle_code(o);
            dxf::Tag* tag = nullptr;
            for (auto& t : o.tags)
                if (t.code == code) { tag = &t; break; }
            if (!db.handling_) {
                if (tag && !dxf::trim(tag->value).empty()) db.register_handle(static_cast<ObjectId>(id));
                continue;
            }
            std::uint64_t h;
            // R12 files carry handles on entities only; their tables and
            // block frames are left as written.
            if (!tag && db.r12() && o.kind != ObjectKind::Entity) continue;
            if (!tag) {
                o.tags.insert(o.tags.begin() + 1, dxf::Tag{code, db.next_handle()});
                ++missing;
            } else if (!parse_handle(tag->value, h)) {
                tag->value = db.next_handle();
                ++empty;
            } else if (db.by_handle_.count(upper(dxf::trim(tag->value)))) {
                tag->value = db.next_handle();
                ++duplicate;
            }
            db.register_handle(static_cast<ObjectId>(id));
        }
        if (missing) note(std::to_string(missing) + " objects without a handle were given one");
        if (empty) note(std::to_string(empty) + " empty or invalid handles were replaced");
        if (duplicate) note(std::to_string(duplicate) + " duplicate handles were replaced");
    }

    Database& db_;
};

// ---------------------------------------------------------------------------
// Construction, loading, saving

Database::Database() : serial_(next_serial++) { objects_.emplace_back(); }
Database::~Database() = default;

LoadResult Database::load(std::string_view data) {
    auto read = dxf::read_tags(data);
    if (!read.file) return {nullptr, read.error};
    auto db = std::make_unique<Database>();
    DatabaseLoader{*db}.load(*read.file);
    if (db->sections_.empty()) return {nullptr, "not a DXF drawing: no section found"};
    return {std::move(db), {}};
}

LoadResult Database::open(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {nullptr, "cannot open " + path.string()};
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return {nullptr, "cannot read " + path.string()};
    auto result = load(buf.str());
    if (!result.db) result.error = path.string() + ": " + result.error;
    else result.db->path_ = path;
    return result;
}

std::unique_ptr<Database> Database::create_empty(std::string_view version) {
    std::string v{version};
    bool r12 = v < "AC1012";
    std::string text;
    auto add = [&](int code, std::string_view value) {
        text += std::to_string(code);
        text += '\n';
        text += value;
        text += '\n';
    };
    add(0, "SECTION"); add(2, "HEADER");
    add(9, "$ACADVER"); add(1, v);
    add(9, "$HANDSEED"); add(5, "20");
    add(9, "$CLAYER"); add(8, "0");
    add(0, "ENDSEC");
    add(0, "SECTION"); add(2, "TABLES");
    auto table = [&](const char* name, std::string_view handle, auto&& records) {
        add(0, "TABLE"); add(2, name);
        if (!r12) { add(5, handle); add(330, "0"); add(100, "AcDbSymbolTable"); }
        add(70, "0");
        records();
        add(0, "ENDTAB");
    };
    table("VPORT", "1", [] {});
    table("LTYPE", "2", [&] {
        add(0, "LTYPE");
        if (!r12) { add(5, "10"); add(330, "2"); add(100, "AcDbSymbolTableRecord"); add(100, "AcDbLinetypeTableRecord"); }
        add(2, "CONTINUOUS"); add(70, "0"); add(3, "Solid line"); add(72, "65"); add(73, "0"); add(40, "0.0");
    });
    table("LAYER", "3", [&] {
        add(0, "LAYER");
        if (!r12) { add(5, "11"); add(330, "3"); add(100, "AcDbSymbolTableRecord"); add(100, "AcDbLayerTableRecord"); }
        add(2, "0"); add(70, "0"); add(62, "7"); add(6, "CONTINUOUS");
    });
    table("STYLE", "4", [&] {
        add(0, "STYLE");
        if (!r12) { add(5, "12"); add(330, "4"); add(100, "AcDbSymbolTableRecord"); add(100, "AcDbTextStyleTableRecord"); }
        add(2, "STANDARD"); add(70, "0"); add(40, "0.0"); add(41, "1.0"); add(50, "0.0"); add(71, "0");
        add(42, "2.5"); add(3, "txt"); add(4, "");
    });
    table("VIEW", "5", [] {});
    table("UCS", "6", [] {});
    table("APPID", "7", [&] {
        add(0, "APPID");
        if (!r12) { add(5, "13"); add(330, "7"); add(100, "AcDbSymbolTableRecord"); add(100, "AcDbRegAppTableRecord"); }
        add(2, "ACAD"); add(70, "0");
    });
    table("DIMSTYLE", "8", [&] {
        add(0, "DIMSTYLE");
        if (!r12) { add(105, "14"); add(330, "8"); add(100, "AcDbSymbolTableRecord"); add(100, "AcDbDimStyleTableRecord"); }
        add(2, "STANDARD"); add(70, "0");
    });
    if (!r12) {
        table("BLOCK_RECORD", "9", [&] {
            add(0, "BLOCK_RECORD"); add(5, "15"); add(330, "9"); add(100, "AcDbSymbolTableRecord");
            add(100, "AcDbBlockTableRecord"); add(2, "*Model_Space");
            add(0, "BLOCK_RECORD"); add(5, "16"); add(330, "9"); add(100, "AcDbSymbolTableRecord");
            add(100, "AcDbBlockTableRecord"); add(2, "*Paper_Space");
        });
    }
    add(0, "ENDSEC");
    add(0, "SECTION"); add(2, "BLOCKS");
    if (!r12) {
        for (auto [name, br, b, e] : {std::tuple{"*Model_Space", "15", "17", "18"}, std::tuple{"*Paper_Space", "16", "19", "1A"}}) {
            add(0, "BLOCK"); add(5, b); add(330, br); add(100, "AcDbEntity"); add(8, "0");
            add(100, "AcDbBlockBegin"); add(2, name); add(70, "0");
            add(10, "0.0"); add(20, "0.0"); add(30, "0.0"); add(3, name); add(1, "");
            add(0, "ENDBLK"); add(5, e); add(330, br); add(100, "AcDbEntity"); add(8, "0"); add(100, "AcDbBlockEnd");
        }
    }
    add(0, "ENDSEC");
    add(0, "SECTION"); add(2, "ENTITIES");
    add(0, "ENDSEC");
    if (!r12) {
        add(0, "SECTION"); add(2, "OBJECTS");
        add(0, "DICTIONARY"); add(5, "1B"); add(330, "0"); add(100, "AcDbDictionary"); add(281, "1");
        add(0, "ENDSEC");
    }
    add(0, "EOF");
    auto result = load(text);
    return std::move(result.db);
}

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
    std::string bytes = to_bytes();
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = "cannot write in " + dir.string() + ": " + std::generic_category().message(errno);
        return false;
    }
    std::filesystem::path tmp{name.data()};
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    int saved_errno = errno;
    if (ok && ::fsync(fd) != 0) { ok = false; saved_errno = errno; }
    if (::close(fd) != 0 && ok) { ok = false; saved_errno = errno; }
    if (ok) {
        // mkstemp makes the file private; a drawing gets ordinary permissions.
        std::error_code ec;
        std::filesystem::permissions(tmp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                               std::filesystem::perms::group_read | std::filesystem::perms::others_read, ec);
        if (std::rename(tmp.c_str(), path.c_str()) != 0) { ok = false; saved_errno = errno; }
    }
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        error = "cannot save " + path.string() + ": " + std::generic_category().message(saved_errno);
        return false;
    }
    path_ = path;
    modified_ = false;
    return true;
}

// ---------------------------------------------------------------------------
// Header variables

const dxf::TagList* Database::header_var(std::string_view name) const {
    for (const auto& v : header_)
        if (!v.name.empty() && same_name(v.name, name)) return &v.values;
    return nullptr;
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

HeaderSnapshot Database::header_snapshot(std::string_view name) const {
    HeaderSnapshot s;
    s.name = std::string{name};
    for (std::size_t i = 0; i < header_.size(); ++i)
        if (!header_[i].name.empty() && same_name(header_[i].name, name)) {
            s.name = header_[i].name;
            s.present = true;
            s.position = i;
            s.values = header_[i].values;
            return s;
        }
    s.position = header_.size();
    return s;
}

void Database::set_header_var(std::string_view name, dxf::TagList values) {
    if (observer_) observer_->before_header_change(header_snapshot(name));
    modified_ = true;
    for (auto& v : header_)
        if (!v.name.empty() && same_name(v.name, name)) {
            v.values = std::move(values);
            return;
        }
    header_.push_back({std::string{name}, std::move(values)});
    if (std::none_of(sections_.begin(), sections_.end(), [](const Section& s) { return s.kind == SectionKind::Header; }))
        sections_.insert(sections_.begin(), Section{"HEADER", SectionKind::Header, {{0, "SECTION"}, {2, "HEADER"}}, {}});
}

bool Database::remove_header_var(std::string_view name) {
    auto snap = header_snapshot(name);
    if (!snap.present) return false;
    if (observer_) observer_->before_header_change(snap);
    modified_ = true;
    header_.erase(header_.begin() + static_cast<std::ptrdiff_t>(snap.position));
    return true;
}

void Database::restore(const HeaderSnapshot& s) {
    if (observer_) observer_->before_header_change(header_snapshot(s.name));
    modified_ = true;
    auto cur = header_snapshot(s.name);
    if (cur.present) header_.erase(header_.begin() + static_cast<std::ptrdiff_t>(cur.position));
    if (s.present) {
        std::size_t pos = std::min(s.position, header_.size());
        header_.insert(header_.begin() + static_cast<std::ptrdiff_t>(pos), HeaderVar{s.name, s.values});
    }
}

// ---------------------------------------------------------------------------
// Objects

const dxf::TagList& Database::tags(ObjectId id) const {
    static const dxf::TagList none;
    return valid(id) ? objects_[id].tags : none;
}

std::string Database::type(ObjectId id) const {
    const auto& t = tags(id);
    return t.empty() ? std::string{} : t[0].value;
}

std::string Database::handle(ObjectId id) const {
    if (id == 0 || id >= objects_.size()) return {};
    const auto& o = objects_[id];
    if (o.kind == ObjectKind::Foreign) return o.tags.empty() ? std::string{} : o.tags[0].value;
    int code = (o.kind == ObjectKind::TableRecord && !o.tags.empty() && o.tags[0].value == "DIMSTYLE") ? 105 : 5;
    const auto* t = find_tag(o.tags, code);
    return t ? std::string{dxf::trim(t->value)} : std::string{};
}

std::string Database::layer(ObjectId id) const {
    const auto* t = find_tag(tags(id), 8);
    return t ? t->value : std::string{"0"};
}

bool Database::layer_locked(std::string_view name) const {
    ObjectId rec = find_record("LAYER", name);
    if (!rec) return false;
    const auto* f = find_tag(objects_[rec].tags, 70);
    std::int64_t v = 0;
    return f && dxf::parse_int(f->value, v) && (v & 4) != 0;
}

bool Database::in_paper_space(ObjectId id) const {
    const auto* t = find_tag(tags(id), 67);
    std::int64_t v = 0;
    return t && dxf::parse_int(t->value, v) && v == 1;
}

ObjectId Database::find_by_handle(std::string_view h) const {
    auto it = by_handle_.find(upper(dxf::trim(h)));
    return it == by_handle_.end() ? 0 : it->second;
}

ObjectId Database::id_for_handle(std::string_view h) {
    std::string key = upper(dxf::trim(h));
    if (key.empty()) return 0;
    auto it = by_handle_.find(key);
    if (it != by_handle_.end()) return it->second;
    DbObject o;
    o.kind = ObjectKind::Foreign;
    o.live = false;
    o.tags = {{5, key}};
    objects_.push_back(std::move(o));
    auto id = static_cast<ObjectId>(objects_.size() - 1);
    by_handle_[key] = id;
    return id;
}

void Database::register_handle(ObjectId id) {
    std::string h = upper(handle(id));
    if (!h.empty()) by_handle_[h] = id;
}

void Database::unregister_handle(ObjectId id) {
    std::string h = upper(handle(id));
    auto it = by_handle_.find(h);
    if (it != by_handle_.end() && it->second == id) by_handle_.erase(it);
}

std::string Database::next_handle() { return hex_handle(handseed_++); }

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
    for (const auto& b : blocks_)
        if (b.begin == begin) return &b;
    return nullptr;
}

std::string Database::block_name(const DbBlock& b) const {
    const auto* t = find_tag(objects_[b.begin].tags, 2);
    return t ? t->value : std::string{};
}

const DbBlock* Database::find_block(std::string_view name) const {
    for (const auto& b : blocks_)
        if (same_name(block_name(b), name)) return &b;
    return nullptr;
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

std::size_t Database::position_of(ObjectId id) const {
    if (positions_dirty_) {
        positions_.clear();
        auto index = [&](const std::vector<ObjectId>& list) {
            for (std::size_t i = 0; i < list.size(); ++i) positions_[list[i]] = i;
        };
        index(entities_);
        index(objects_section_);
        for (const auto& t : tables_) index(t.records);
        for (const auto& b : blocks_) index(b.contents);
        positions_dirty_ = false;
    }
    auto it = positions_.find(id);
    return it == positions_.end() ? static_cast<std::size_t>(-1) : it->second;
}

void Database::insert_into(ObjectId id, Container c, std::size_t position) {
    auto* list = container_list(c);
    objects_[id].container = c;
    if (!list) return;
    position = std::min(position, list->size());
    bool at_end = position == list->size();
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(position), id);
    if (at_end && !positions_dirty_) positions_[id] = position;
    else positions_dirty_ = true;
}

void Database::detach(ObjectId id) {
    auto* list = container_list(objects_[id].container);
    if (!list) return;
    std::size_t pos = position_of(id);
    if (pos < list->size() && (*list)[pos] == id) list->erase(list->begin() + static_cast<std::ptrdiff_t>(pos));
    else list->erase(std::remove(list->begin(), list->end(), id), list->end());
    positions_dirty_ = true;
}

std::vector<ObjectId> Database::all_entities() const {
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
    std::string t = type(head);
    if (t != "POLYLINE" && t != "INSERT") return out;
    const auto* list = container_list(objects_[head].container);
    if (!list) return out;
    std::size_t pos = position_of(head);
    for (std::size_t i = pos + 1; i < list->size(); ++i) {
        std::string st = type((*list)[i]);
        if (st != "VERTEX" && st != "ATTRIB" && st != "SEQEND") break;
        out.push_back((*list)[i]);
        if (st == "SEQEND") break;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Tables

const DbTable* Database::table(std::string_view name) const {
    std::string key = upper(name);
    if (key == "BLOCK") key = "BLOCK_RECORD";
    for (const auto& t : tables_)
        if (t.name == key) return &t;
    return nullptr;
}

std::string Database::record_name(ObjectId id) const {
    const auto* t = find_tag(tags(id), 2);
    return t ? t->value : std::string{};
}

ObjectId Database::find_record(std::string_view table_name, std::string_view name) const {
    const auto* t = table(table_name);
    if (!t) return 0;
    for (ObjectId id : t->records)
        if (objects_[id].live && same_name(record_name(id), name)) return id;
    return 0;
}

DbTable& Database::ensure_table(std::string_view name) {
    std::string key = upper(name);
    for (auto& t : tables_)
        if (t.name == key) return t;
    if (std::none_of(sections_.begin(), sections_.end(), [](const Section& s) { return s.kind == SectionKind::Tables; })) {
        auto at = std::find_if(sections_.begin(), sections_.end(), [](const Section& s) {
            return s.kind == SectionKind::Blocks || s.kind == SectionKind::Entities;
        });
        sections_.insert(at, Section{"TABLES", SectionKind::Tables, {{0, "SECTION"}, {2, "TABLES"}}, {}});
    }
    dxf::TagList head{{0, "TABLE"}, {2, key}};
    if (!r12()) {
        head.push_back({5, next_handle()});
        head.push_back({330, "0"});
        head.push_back({100, "AcDbSymbolTable"});
    }
    head.push_back({70, "0"});
    tables_.push_back({key, std::move(head), {}});
    return tables_.back();
}

// ---------------------------------------------------------------------------
// Mutations

ObjectSnapshot Database::snapshot(ObjectId id) const {
    ObjectSnapshot s;
    s.id = id;
    if (!valid(id)) return s;
    const auto& o = objects_[id];
    s.live = true;
    s.kind = o.kind;
    s.container = o.container;
    s.position = (o.kind == ObjectKind::BlockBegin || o.kind == ObjectKind::BlockEnd) ? 0 : position_of(id);
    s.tags = o.tags;
    s.erased = o.erased;
    return s;
}

void Database::notify(ObjectId id) {
    modified_ = true;
    if (observer_) observer_->before_object_change(snapshot(id));
}

void Database::notify_new(ObjectId id, ObjectKind kind, Container c, std::size_t position) {
    modified_ = true;
    if (!observer_) return;
    ObjectSnapshot s;
    s.id = id;
    s.kind = kind;
    s.container = c;
    s.position = position;
    observer_->before_object_change(s);
}

std::string Database::owner_handle_for(Container c, bool paper) const {
    if (c.kind == ContainerKind::Block) {
        const auto* b = block_of(c.index);
        if (!b) return "0";
        ObjectId rec = find_record("BLOCK_RECORD", block_name(*b));
        if (rec) return handle(rec);
        const auto* owner = find_tag(objects_[b->begin].tags, 330);
        return owner ? owner->value : std::string{"0"};
    }
    ObjectId rec = find_record("BLOCK_RECORD", paper ? "*Paper_Space" : "*Model_Space");
    return rec ? handle(rec) : std::string{"0"};
}

dxf::TagList Database::prepare_entity(dxf::TagList tags, Container where, const std::string& new_handle) const {
    // The caller's handle and owner never survive: the database assigns them.
    dxf::TagList body;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const auto& t = tags[i];
        if (i > 0 && (t.code == 5 || t.code == 330)) continue;
        body.push_back(t);
    }
    if (!find_tag(body, 8) && body[0].value != "SEQEND") {
        auto clayer = header_string("$CLAYER");
        body.insert(body.begin() + 1, dxf::Tag{8, clayer ? *clayer : std::string{"0"}});
    }
    if (r12()) {
        dxf::TagList out = without_r13_groups(body);
        if (!new_handle.empty()) out.insert(out.begin() + 1, dxf::Tag{5, new_handle});
        return out;
    }
    dxf::TagList head;
    if (!new_handle.empty()) head.push_back({5, new_handle});
    const auto* space = find_tag(body, 67);
    head.push_back({330, owner_handle_for(where, space && dxf::trim(space->value) == "1")});
    return with_entity_subclasses(body, head);
}

ObjectId Database::add_entity(dxf::TagList tags, Container where, std::optional<std::size_t> position) {
    if (tags.empty() || tags[0].code != 0) return 0;
    auto* list = container_list(where);
    if (!list) return 0;
    std::size_t pos = std::min(position.value_or(list->size()), list->size());
    std::string h = handling_ ? next_handle() : std::string{};
    dxf::TagList prepared = prepare_entity(std::move(tags), where, h);
    // A vertex, attribute or SEQEND belongs to the POLYLINE or INSERT before it.
    if (!r12() && is_sub_entity_type(prepared[0].value)) {
        for (std::size_t i = pos; i-- > 0;) {
            std::string t = type((*list)[i]);
            if (t == "POLYLINE" || t == "INSERT") {
                for (auto& tag : prepared)
                    if (tag.code == 330) { tag.value = handle((*list)[i]); break; }
                break;
            }
            if (!is_sub_entity_type(t)) break;
        }
    }
    ObjectId id = new_object(ObjectKind::Entity, std::move(prepared), where);
    notify_new(id, ObjectKind::Entity, where, pos);
    insert_into(id, where, pos);
    register_handle(id);
    return id;
}

bool Database::replace_tags(ObjectId id, dxf::TagList tags) {
    if (!valid(id) || tags.empty() || tags[0].code != 0) return false;
    notify(id);
    auto& o = objects_[id];
    unregister_handle(id);
    o.tags = std::move(tags);
    register_handle(id);
    return true;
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
            if (tag.code == 102) { in_app = !tag.value.empty() && tag.value[0] == '{'; continue; }
            if (in_app || tag.code == 360) continue;
            t.push_back(tag);
        }
        ObjectId c = add_entity(std::move(t), where);
        if (!first) first = c;
    }
    return first;
}

bool Database::remove_object(ObjectId id) {
    if (!valid(id)) return false;
    auto k = objects_[id].kind;
    if (k == ObjectKind::BlockBegin || k == ObjectKind::BlockEnd) return false;
    notify(id);
    detach(id);
    unregister_handle(id);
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
        bool set = false;
        for (auto& tag : t)
            if (tag.code == 8) { tag.value = std::string{layer}; set = true; break; }
        if (!set) {
            std::size_t at = 1;
            while (at < t.size() && (t[at].code == 5 || t[at].code == 330 || t[at].code == 100 || t[at].code == 102)) {
                if (t[at].code == 100) { ++at; break; }
                ++at;
            }
            t.insert(t.begin() + static_cast<std::ptrdiff_t>(at), dxf::Tag{8, std::string{layer}});
        }
        replace_tags(e, std::move(t));
    }
    return true;
}

ObjectId Database::add_table_record(std::string_view table_name, dxf::TagList tags) {
    if (tags.empty() || tags[0].code != 0) return 0;
    DbTable& t = ensure_table(table_name);
    auto index = static_cast<ObjectId>(&t - tables_.data());
    std::string key = t.name;
    dxf::TagList body;
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (i == 0 || (tags[i].code != 5 && tags[i].code != 105 && tags[i].code != 330)) body.push_back(tags[i]);
    int hcode = key == "DIMSTYLE" ? 105 : 5;
    std::string h = handling_ ? next_handle() : std::string{};
    dxf::TagList prepared;
    if (r12()) {
        prepared = without_r13_groups(body);
        if (!h.empty()) prepared.insert(prepared.begin() + 1, dxf::Tag{hcode, h});
    } else {
        dxf::TagList head;
        if (!h.empty()) head.push_back({hcode, h});
        const auto* th = find_tag(t.head, 5);
        head.push_back({330, th ? th->value : std::string{"0"}});
        prepared = with_record_subclasses(key, body, head);
    }
    Container c{ContainerKind::Table, index};
    ObjectId id = new_object(ObjectKind::TableRecord, std::move(prepared), c);
    notify_new(id, ObjectKind::TableRecord, c, tables_[index].records.size());
    insert_into(id, c, tables_[index].records.size());
    register_handle(id);
    return id;
}

std::string Database::unique_anonymous_name(std::string_view prefix) const {
    std::string p = upper(prefix);
    int highest = 0;
    for (const auto& b : blocks_) {
        std::string n = upper(block_name(b));
        std::int64_t v;
        if (n.size() > p.size() && n.compare(0, p.size(), p) == 0 && dxf::parse_int(n.substr(p.size()), v))
            highest = std::max<int>(highest, static_cast<int>(std::min<std::int64_t>(v, 1 << 30)));
    }
    return p + std::to_string(highest + 1);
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

ObjectId Database::add_block(dxf::TagList begin, dxf::TagList end) {
    if (begin.empty() || begin[0].value != "BLOCK") return 0;
    const auto* name_tag = find_tag(begin, 2);
    if (!name_tag || name_tag->value.empty() || find_block(name_tag->value)) return 0;
    std::string name = name_tag->value;
    if (std::none_of(sections_.begin(), sections_.end(), [](const Section& s) { return s.kind == SectionKind::Blocks; })) {
        auto at = std::find_if(sections_.begin(), sections_.end(), [](const Section& s) { return s.kind == SectionKind::Entities; });
        sections_.insert(at, Section{"BLOCKS", SectionKind::Blocks, {{0, "SECTION"}, {2, "BLOCKS"}}, {}});
    }
    std::string owner = "0";
    if (!r12()) {
        ObjectId rec = find_record("BLOCK_RECORD", name);
        if (!rec) rec = add_table_record("BLOCK_RECORD", {{0, "BLOCK_RECORD"}, {2, name}});
        owner = handle(rec);
    }
    if (end.empty()) end = {{0, "ENDBLK"}};
    auto frame = [&](dxf::TagList tags) {
        dxf::TagList body;
        for (std::size_t i = 0; i < tags.size(); ++i)
            if (i == 0 || (tags[i].code != 5 && tags[i].code != 330)) body.push_back(tags[i]);
        if (!find_tag(body, 8)) body.insert(body.begin() + 1, dxf::Tag{8, "0"});
        std::string h = handling_ ? next_handle() : std::string{};
        if (r12()) {
            dxf::TagList out = without_r13_groups(body);
            if (!h.empty()) out.insert(out.begin() + 1, dxf::Tag{5, h});
            return out;
        }
        dxf::TagList head;
        if (!h.empty()) head.push_back({5, h});
        head.push_back({330, owner});
        return with_entity_subclasses(body, head);
    };
    if (!find_tag(begin, 3)) begin.push_back({3, name});
    dxf::TagList b = frame(std::move(begin));
    dxf::TagList e = frame(std::move(end));
    ObjectId bid = new_object(ObjectKind::BlockBegin, std::move(b), {});
    objects_[bid].container = Container{ContainerKind::Block, bid};
    ObjectId eid = new_object(ObjectKind::BlockEnd, std::move(e), Container{ContainerKind::Block, bid});
    modified_ = true;
    if (observer_) {
        BlockSnapshot s;
        s.begin = bid;
        s.position = blocks_.size();
        observer_->before_block_change(s);
    }
    blocks_.push_back({bid, eid, {}});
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
    modified_ = true;
    if (observer_) observer_->before_block_change(block_snapshot(begin));
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].begin == begin) {
            unregister_handle(blocks_[i].begin);
            unregister_handle(blocks_[i].end);
            objects_[blocks_[i].begin].live = false;
            objects_[blocks_[i].end].live = false;
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    if (!r12())
        if (ObjectId rec = find_record("BLOCK_RECORD", real_name)) remove_object(rec);
    return true;
}

void Database::restore(const ObjectSnapshot& s) {
    if (s.id == 0 || s.id >= objects_.size()) return;
    auto& o = objects_[s.id];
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
        notify(s.id);
        detach(s.id);
        unregister_handle(s.id);
        o.live = false;
        return;
    }
    if (valid(s.id)) {
        notify(s.id);
        detach(s.id);
        unregister_handle(s.id);
    } else {
        notify_new(s.id, s.kind, s.container, s.position);
    }
    o.kind = s.kind;
    o.tags = s.tags;
    o.erased = s.erased;
    o.live = true;
    insert_into(s.id, s.container, s.position);
    register_handle(s.id);
}

void Database::restore(const BlockSnapshot& s) {
    if (s.begin == 0 || s.begin >= objects_.size()) return;
    modified_ = true;
    if (observer_) observer_->before_block_change(block_snapshot(s.begin));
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
            positions_dirty_ = true;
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

// ---------------------------------------------------------------------------
// The current drawing

namespace {
std::unique_ptr<Database>& current_slot() {
    static std::unique_ptr<Database> db;
    return db;
}
std::string& anonymous_name_slot() {
    static std::string name;
    return name;
}
}  // namespace

Database& current_drawing() {
    auto& slot = current_slot();
    if (!slot) slot = Database::create_empty();
    return *slot;
}

void set_current_drawing(std::unique_ptr<Database> db) {
    if (!db) db = Database::create_empty();
    auto& slot = current_slot();
    if (slot) db->set_observer(slot->observer());
    slot = std::move(db);
}

bool open_drawing(const std::filesystem::path& path, std::string& error) {
    auto result = Database::open(path);
    if (!result.db) {
        error = result.error;
        return false;
    }
    set_current_drawing(std::move(result.db));
    return true;
}

void new_drawing() { set_current_drawing(Database::create_empty()); }

const std::string& last_anonymous_block_name() { return anonymous_name_slot(); }
void set_last_anonymous_block_name(std::string name) { anonymous_name_slot() = std::move(name); }

}  // namespace host
