// The repair log of a loaded drawing and the words shown for each repair.
#include "host/db/load_repairs.h"

#include "host/db/dxf_loader.h"
#include "host/db/entity_kinds.h"
#include "host/db/record_tags.h"
#include "host/dxf/tag_list.h"

#include <algorithm>
#include <utility>

namespace host {

// With the current end of the log as the mark, a new kind is simply appended.
void RepairLog::note(Repair code, int times, std::string detail) {
    note_at(entries_.size(), code, times, std::move(detail));
}

void RepairLog::note_at(std::size_t mark, Repair code, int times, std::string detail) {
    // Lets callers pass a tally without checking it, as repair_handles() does with its three
    // counters: a zero leaves no entry.
    if (times <= 0) return;
    // A section or table name tells entries apart; a block's new name only
    // illustrates the first of its kind.
    const bool keyed = code == Repair::RepeatedSection || code == Repair::RecordsWithoutTableHead;
    // A match adds to the entry where it stands and ignores `mark`. The detail of the first note
    // is kept, so blocks named *U1 and then *U2 become one entry with count 2 and detail *U1.
    for (auto& e : entries_)
        if (e.code == code && (!keyed || e.detail == detail)) {
            e.count += times;
            return;
        }
    // A mark beyond the end would make an invalid insert position.
    mark = std::min(mark, entries_.size());
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(mark), {code, times, std::move(detail)});
}

// Repeated sections and records without a table head can have several entries, one per name, so
// the counts are summed: 1 for one section and 2 for another give 3.
int RepairLog::count(Repair code) const {
    int n = 0;
    for (const auto& e : entries_)
        if (e.code == code) n += e.count;
    return n;
}

std::vector<std::string> RepairLog::messages() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(repair_message(e));
    return out;
}

namespace {

// "a thing was done" once, "n things were done" more often.
std::string counted(int n, const char* one, const char* many) {
    return n == 1 ? std::string{one} : std::to_string(n) + " " + many;
}

}  // namespace

std::string repair_message(const RepairCount& r) {
    const int n = r.count;
    const std::string& d = r.detail;
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // Repair without a message. The return after the switch covers values that match no case.
    switch (r.code) {
        case Repair::DecimalComma:
            return std::to_string(n) + " numbers written with a decimal comma were read as decimal points";
        case Repair::SectionWithoutEndsec:
            return counted(n, "a section without ENDSEC was closed", "sections without ENDSEC were closed");
        case Repair::EndsecWithoutSection:
            return counted(n, "an ENDSEC without SECTION was ignored", "ENDSECs without SECTION were ignored");
        case Repair::EntitiesOutsideSection: return "entities outside any section were put into the ENTITIES section";
        case Repair::RepeatedSection:
            return n == 1 ? "a repeated " + d + " section was merged into the first"
                          : std::to_string(n) + " repeated " + d + " sections were merged into the first";
        case Repair::GroupsBeforeFirstTable: return "groups before the first table were dropped";
        case Repair::RecordsWithoutTableHead: return "records without a TABLE head were put into the " + d + " table";
        case Repair::EndblkWithoutBlock:
            return counted(n, "an ENDBLK without BLOCK was dropped", "ENDBLKs without BLOCK were dropped");
        case Repair::EntityOutsideBlock:
            return counted(n, "an entity outside any block definition was dropped",
                           "entities outside any block definition were dropped");
        case Repair::UnnamedBlock:
            return n == 1 ? "a block without a name was named " + d
                          : std::to_string(n) + " blocks without a name were given names (the first " + d + ")";
        case Repair::BlockWithoutEndblk:
            return counted(n, "a block definition without ENDBLK was closed",
                           "block definitions without ENDBLK were closed");
        case Repair::GroupsBeforeFirstEntity: return "groups before the first entity were dropped";
        case Repair::MissingSeqend: return std::to_string(n) + " missing SEQEND entities were added";
        case Repair::MissingHandle: return std::to_string(n) + " objects without a handle were given one";
        case Repair::InvalidHandle: return std::to_string(n) + " empty or invalid handles were replaced";
        case Repair::DuplicateHandle: return std::to_string(n) + " duplicate handles were replaced";
        case Repair::DimensionWithoutBlock:
            return counted(n, "a dimension without a block to show it was drawn",
                           "dimensions without blocks to show them were drawn");
    }
    return "the drawing was repaired";
}

// ---------------------------------------------------------------------------
// The repairs made while loading

namespace {

// In a DIMSTYLE record group 5 is an arrow block name, so its handle is kept in group 105.
int handle_code(const DbObject& o) {
    return (o.kind == ObjectKind::TableRecord && o.tags[0].value == "DIMSTYLE") ? 105 : 5;
}

}  // namespace

// Gives a block whose group 2 is absent or blank a name, taken from group 3 if that has text and
// otherwise generated with the prefix *U. A block that already has a name is left untouched.
void DatabaseLoader::name_block(DbBlock& b) {
    auto& tags = db_.objects_[b.begin].tags;
    const auto* name = dxf::first_tag(tags, 2);
    if (name && !trim(name->value).empty()) return;
    const auto* alt = dxf::first_tag(tags, 3);
    std::string fresh =
        (alt && !trim(alt->value).empty()) ? std::string{trim(alt->value)} : db_.unique_anonymous_name("*U");
    bool set = false;
    // Each group 2 in the list gets the name, not just the first; one is appended when there is
    // none.
    for (auto& t : tags)
        if (t.code == 2) {
            t.value = fresh;
            set = true;
        }
    if (!set) tags.push_back({2, fresh});
    db_.names_changed();
    if (!dxf::first_tag(tags, 3)) tags.push_back({3, fresh});
    // An anonymous name needs the anonymous flag.
    if (fresh.rfind("*U", 0) == 0 && !dxf::first_tag(tags, 70)) tags.push_back({70, "1"});
    note(Repair::UnnamedBlock, 1, fresh);
}

// POLYLINE and attributed INSERT are followed by their sub-entities and a
// SEQEND; files that forget the SEQEND get one.
void DatabaseLoader::repair_sequences(std::vector<ObjectId>& list) {
    int added = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& head = db_.objects_[list[i]].tags;
        const std::string& type = head[0].value;
        const std::string_view sub = following_sub_entity(head);
        if (sub.empty()) continue;
        // j stops at the first entity that is not a sub-entity of this head, which is where the
        // SEQEND belongs. For POLYLINE, VERTEX, VERTEX, LINE with i = 0, j ends at 3, the SEQEND
        // goes in at 3, and the outer loop goes on with the LINE at 4.
        std::size_t j = i + 1;
        while (j < list.size() && db_.objects_[list[j]].tags[0].value == sub) ++j;
        if (j < list.size() && db_.objects_[list[j]].tags[0].value == "SEQEND") {
            i = j;
            continue;
        }
        // A POLYLINE without vertices does not take this way out and still gets its SEQEND.
        if (type == "INSERT" && j == i + 1) continue;  // flag set but nothing attached
        dxf::TagList seqend{{0, "SEQEND"}};
        // The new SEQEND goes on its head's layer. The tag is copied before new_object() is
        // called, because `head` and `type` refer into objects_, which may move when an object is
        // added; neither is used after that.
        if (const auto* layer = dxf::first_tag(head, 8)) seqend.push_back(*layer);
        ObjectId id = db_.new_object(ObjectKind::Entity, std::move(seqend), db_.objects_[list[i]].container);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), id);
        ++added;
        // Continues after the inserted SEQEND, so the sub-entities just passed are not looked at
        // again.
        i = j;
    }
    note(Repair::MissingSeqend, added);
}

// Each list notes its own tally, and the log merges them: 2 added among the entities and 1 in a
// block show as one entry of 3.
void DatabaseLoader::repair_sequences() {
    repair_sequences(db_.entities_);
    for (auto& b : db_.blocks_) repair_sequences(b.contents);
}

// Works in two steps whose order matters. It first finds the highest handle in use and sets the
// seed above it, then goes through the objects and hands out new handles from that seed. Handing
// them out earlier could give an object a number that a later one already has.
void DatabaseLoader::repair_handles() {
    auto& db = db_;
    std::uint64_t max_handle = 0;
    auto see = [&](const dxf::TagList& tags, int code) {
        for (const auto& t : tags) {
            std::uint64_t h;
            if (t.code == code && parse_handle(t.value, h)) max_handle = std::max(max_handle, h);
        }
    };
    bool any_handle = false;
    // Starts at 1 because id 0 stands for no object. Foreign objects are counted here although the
    // second step skips them, so new handles stay clear of theirs.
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
    // Handles of table heads only raise the maximum; the heads are not in objects_ and are neither
    // repaired nor registered below.
    for (const auto& t : db.tables_) see(t.head, 5);
    // $HANDSEED is the next free handle, so the highest one used may be one less. With 2F as the
    // highest handle found, a seed of 40 gives 40 again, while a seed of 10 is too low and gives
    // 30. The test for h > 0 keeps h - 1 from wrapping.
    if (auto seed = db.header_string("$HANDSEED")) {
        std::uint64_t h;
        if (parse_handle(*seed, h) && h > 0) max_handle = std::max(max_handle, h - 1);
    }
    db.handseed_ = max_handle + 1;
    db.loaded_handseed_ = db.handseed_;
    // Drawings later than R12 always use handles. An R12 drawing follows $HANDLING, and without
    // that variable it counts as using them if at least one object carries a handle group.
    if (!db.r12())
        db.handling_ = true;
    else if (auto h = db.header_int("$HANDLING"))
        db.handling_ = *h != 0;
    else
        db.handling_ = any_handle;

    int missing = 0, empty = 0, duplicate = 0;
    // Entities keep their handles first: when a handle is used twice, the
    // table record or object gets the new one, as other readers do.
    std::vector<std::size_t> order;
    // Pass 0 collects the entities and pass 1 everything else, both in id order.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t id = 1; id < db.objects_.size(); ++id)
            if ((db.objects_[id].kind == ObjectKind::Entity) == (pass == 0)) order.push_back(id);
    db.by_handle_.reserve(db.by_handle_.size() + order.size());
    for (std::size_t id : order) {
        auto& o = db.objects_[id];
        if (o.kind == ObjectKind::Foreign) continue;
        int code = handle_code(o);
        dxf::Tag* tag = nullptr;
        for (auto& t : o.tags)
            if (t.code == code) {
                tag = &t;
                break;
            }
        // With handles off nothing is added or replaced; handles that are present are still
        // registered so they can be looked up.
        if (!db.handling_) {
            if (tag && !trim(tag->value).empty()) db.register_handle(static_cast<ObjectId>(id));
            continue;
        }
        std::uint64_t h;
        // R12 files carry handles on entities only; their tables and
        // block frames are left as written.
        if (!tag && db.r12() && o.kind != ObjectKind::Entity) continue;
        if (!tag) {
            // Placed right after the type tag, which has to stay first in the list.
            o.tags.insert(o.tags.begin() + 1, dxf::Tag{code, db.next_handle()});
            ++missing;
        } else if (!parse_handle(tag->value, h)) {
            tag->value = db.next_handle();
            ++empty;
        } else if (db.by_handle_.contains(tag->value)) {
            tag->value = db.next_handle();
            ++duplicate;
        }
        // Registering inside the loop is what makes the duplicate test work for the objects still
        // to come. If a LINE and a LAYER record both have 2A, the LINE registers first and keeps
        // it, and the record finds it taken and gets the next free handle.
        db.register_handle(static_cast<ObjectId>(id));
    }
    note(Repair::MissingHandle, missing);
    note(Repair::InvalidHandle, empty);
    note(Repair::DuplicateHandle, duplicate);
}

namespace {

// Holds the one repair function shared by all loaders. As a local static it is created on first
// use, so it can be installed at any point, even during static initialisation.
PostLoadRepair& post_load_repair() {
    static PostLoadRepair repair;
    return repair;
}

}  // namespace

void set_post_load_repair(PostLoadRepair repair) { post_load_repair() = std::move(repair); }

// Does nothing until a repair has been installed. The repair writes to the same log as the loading
// steps, so its entries appear among theirs.
void DatabaseLoader::run_post_load_repair() {
    const PostLoadRepair& repair = post_load_repair();
    if (!repair) return;
    const bool modified = db_.modified_;
    repair(db_, db_.repairs_);
    db_.modified_ = modified;
}

}  // namespace host
