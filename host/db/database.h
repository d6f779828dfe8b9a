// The drawing database of the host: one DXF drawing held as tagged group
// lists (entities, table records, block definitions, header variables and
// everything else kept verbatim), read from and written back to DXF without
// loss. Every change goes through the mutation functions below, which report
// to the DatabaseObserver first so that an undo journal can reverse it.
#pragma once

#include "host/db/handle_index.h"
#include "host/db/load_repairs.h"
#include "host/db/observer.h"
#include "host/dxf/tags.h"
#include "host/text/names.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host {

struct DbObject {
    ObjectKind kind = ObjectKind::Entity;
    dxf::TagList tags;  // the group list as written to the file, "0 TYPE" first
    bool erased = false;
    bool live = true;  // false once removed (its id is never reused)
    Container container;
    // The drawing's change count when the object last changed; for a
    // block's BLOCK entity, when the block or anything in it last changed.
    std::uint64_t changed_at = 0;
};

struct DbTable {
    std::string name;   // "LAYER", "BLOCK_RECORD", ...
    dxf::TagList head;  // "0 TABLE" and the table's own groups
    std::vector<ObjectId> records;
    dxf::TagList end = {};  // "0 ENDTAB" as read (empty: written plain)
    bool made = false;      // made for a new record, not read
};

struct DbBlock {
    ObjectId begin = 0;  // BLOCK entity
    ObjectId end = 0;    // ENDBLK entity
    std::vector<ObjectId> contents;
};

struct HeaderVar {
    std::string name;  // with the '$'; empty for stray groups before the first name
    dxf::TagList values;
    std::uint32_t source = dxf::kNoSource;  // where its "9 $NAME" was read
};

struct LoadResult;

class Database {
public:
    // A new drawing with the minimal tables of the given version.
    static std::unique_ptr<Database> create_empty(std::string_view version = "AC1015");
    // Reads a drawing; on failure LoadResult::error names the problem and its line.
    static LoadResult open(const std::filesystem::path& path);
    static LoadResult load(std::string_view data);
    static LoadResult load_owned(std::string data);  // keeps the text without a copy

    // Writes the drawing in the format and version it was read in, through
    // the host's atomic file writer, so a failed save leaves the previous
    // file untouched. A read-only file is replaced only when the user said so.
    bool save(const std::filesystem::path& path, std::string& error, bool replace_read_only = false);
    std::string to_bytes();  // without the checks save makes

    // -- identity -------------------------------------------------------
    const std::string& version() const { return version_; }  // "AC1009" for R12 and older
    bool r12() const { return version_ < "AC1012"; }
    dxf::Format format() const { return format_; }
    bool handles_enabled() const { return handling_; }
    std::uint32_t serial() const { return serial_; }
    const std::filesystem::path& path() const { return path_; }

    // -- header variables (names with '$', case-insensitive) -------------
    const dxf::TagList* header_var(std::string_view name) const;
    std::vector<std::string> header_names() const;
    void set_header_var(std::string_view name, dxf::TagList values);
    bool remove_header_var(std::string_view name);
    // Typed helpers over the first value tag.
    std::optional<double> header_real(std::string_view name) const;
    std::optional<std::int64_t> header_int(std::string_view name) const;
    std::optional<std::string> header_string(std::string_view name) const;

    // -- objects ---------------------------------------------------------
    bool valid(ObjectId id) const { return id > 0 && id < objects_.size() && objects_[id].live; }
    const DbObject* object(ObjectId id) const { return valid(id) ? &objects_[id] : nullptr; }
    const dxf::TagList& tags(ObjectId id) const;
    std::string type(ObjectId id) const;    // value of group 0
    std::string handle(ObjectId id) const;  // group 5 (105 for DIMSTYLE), "" if none
    std::string layer(ObjectId id) const;   // group 8, "0" if absent
    bool erased(ObjectId id) const { return valid(id) && objects_[id].erased; }
    bool layer_locked(std::string_view layer) const;
    bool on_locked_layer(ObjectId id) const { return layer_locked(layer(id)); }
    bool in_paper_space(ObjectId id) const;  // group 67 = 1
    // Lookup by handle; a handle never seen gets a Foreign id so that a
    // pointer group can still be turned into a name and back.
    ObjectId find_by_handle(std::string_view handle) const;
    ObjectId id_for_handle(std::string_view handle);

    // Entity names: {serial, id}.
    ObjectId from_name(const std::int32_t name[2]) const;
    void to_name(ObjectId id, std::int32_t name[2]) const;

    // -- database order --------------------------------------------------
    // The ENTITIES section (model and paper space, with VERTEX, ATTRIB and
    // SEQEND sub-entities; erased ones included, test erased()).
    const std::vector<ObjectId>& entities() const { return entities_; }
    const std::vector<DbBlock>& blocks() const {
        settle();
        return blocks_;
    }
    const DbBlock* find_block(std::string_view name) const;  // case-insensitive
    std::string block_name(const DbBlock& block) const;
    const DbBlock* block_of(ObjectId begin) const;
    // Every entity in database order: ENTITIES, then each block's contents.
    std::vector<ObjectId> all_entities() const;
    Container container_of(ObjectId id) const { return valid(id) ? objects_[id].container : Container{}; }
    std::size_t position_of(ObjectId id) const;
    // The next entity after id in its container (0 at the end); with id 0,
    // the first entity of the ENTITIES section. Erased entities are skipped.
    ObjectId next_entity(ObjectId id) const;
    ObjectId last_entity() const;  // the last non-erased entity of ENTITIES
    // The sub-entities (VERTEX/ATTRIB ... SEQEND) that follow a POLYLINE or an
    // INSERT with attributes.
    std::vector<ObjectId> sub_entities(ObjectId head) const;

    // -- tables ----------------------------------------------------------
    const std::vector<DbTable>& tables() const { return tables_; }
    const DbTable* table(std::string_view name) const;  // case-insensitive, "BLOCK" = "BLOCK_RECORD"
    ObjectId find_record(std::string_view table, std::string_view name) const;
    std::string record_name(ObjectId id) const;  // group 2

    // -- mutations (each reports to the observer first) ------------------
    // Adds an entity built from a group list (group 0 first; no handle or
    // owner needed: they are assigned here, with subclass markers in R13+
    // drawings). position: index in the container, default at its end.
    ObjectId add_entity(dxf::TagList tags, Container where = Container{ContainerKind::Entities, 0},
                        std::optional<std::size_t> position = std::nullopt);
    // Replaces an object's group list (handle and owner are kept).
    bool replace_tags(ObjectId id, dxf::TagList tags);
    // The same for an edited entity: when its list carries subclass markers
    // (R13+ drawings), a group the entity did not have goes into the
    // subclass that holds it, wherever the edit put it (see
    // with_added_groups_in_their_subclass).
    bool update_entity(ObjectId id, dxf::TagList tags);
    // The new groups of an object as update_entity gives them to it: an
    // entity's groups it did not have put where its subclass holds them.
    dxf::TagList placed_for_update(ObjectId id, dxf::TagList tags) const;
    bool set_erased(ObjectId id, bool erased);
    // Copies an entity (with its sub-entities) to the end of a container with
    // new handles; returns the copy of the head.
    ObjectId copy_entity(ObjectId id, Container where = Container{ContainerKind::Entities, 0});
    // Removes an object for good (its name becomes invalid).
    bool remove_object(ObjectId id);
    // Sets the layer of an entity and of its sub-entities (each list as
    // put_layer leaves it).
    bool set_layer(ObjectId id, std::string_view layer);

    ObjectId add_table_record(std::string_view table, dxf::TagList tags);
    // A new block definition (begin: "0 BLOCK" group list, name in group 2);
    // in R13+ drawings its BLOCK_RECORD is made too. Returns the BLOCK id.
    ObjectId add_block(dxf::TagList begin, dxf::TagList end = {});
    bool remove_block(std::string_view name);  // with its contents and BLOCK_RECORD
    // Makes a unique name for an anonymous block from a prefix ("*D", "*U").
    std::string unique_anonymous_name(std::string_view prefix) const;

    // -- contents put in when first looked at ---------------------------
    // Replaces a block's contents by the entities (group lists as
    // add_entity takes them): its present contents are removed now, the
    // new ones are added once anything looks at the block or its contents
    // (find_block, block_of, blocks, all_entities, next_entity, a handle
    // look-up, a save), changes it, or settle() is called. They get the
    // names and handles they would have got if added now, so a block
    // replaced many times before anyone looks is filled once and the
    // drawing is what filling it each time would have made. A block
    // replaced again before then drops the waiting entities (the observer
    // is handed them, so that an undo can give them back). Contents can
    // wait past the end of the undo step that left them: when they are put
    // in, the observer is told that step (step_token() when they were
    // left), so that their creation is part of it; a step taken back
    // before then takes back the waiting contents instead
    // (restore(WaitingSnapshot)). With an observer that keeps no step open
    // they are put in at once. False when begin is no block.
    bool replace_block_contents_later(ObjectId begin, std::vector<dxf::TagList> entities);
    // The same with contents written only when they are put in (none of
    // them may be empty or lack its "0 TYPE" group).
    bool replace_block_contents_later(ObjectId begin, std::shared_ptr<const LaterContents> contents);
    // The BLOCK entity of the named block (case-insensitive), 0 for none,
    // without putting in contents waiting for it.
    ObjectId block_begin_named(std::string_view name) const;
    // The contents written when put in (see above) that wait for the block,
    // without putting them in; null when the block has none waiting, or
    // group lists.
    std::shared_ptr<const LaterContents> waiting_later(ObjectId begin) const;
    // Puts in every block's waiting contents.
    void settle() const {
        if (!waiting_.empty()) const_cast<Database*>(this)->settle_all();
    }
    // The same for the contents left waiting by the steps (the observer's
    // step_token()) the test accepts.
    void settle_where(const std::function<bool(std::uint64_t step)>& which);

    // -- undo support ----------------------------------------------------
    void set_observer(DatabaseObserver* observer) { observer_ = observer; }
    // Something worked out from the drawing as it is (the screen's opening
    // views) can wait until it is asked for: the hook runs once, before the
    // next change to the drawing or before the drawing is replaced as the
    // current one, whichever comes first. Setting another drops the last.
    void set_before_change(std::function<void()> hook) { before_change_ = std::move(hook); }
    // Runs and drops the hook (every mutation calls it first).
    void about_to_change() {
        if (before_change_) std::exchange(before_change_, {})();
    }
    DatabaseObserver* observer() const { return observer_; }
    ObjectSnapshot snapshot(ObjectId id) const;
    BlockSnapshot block_snapshot(ObjectId begin) const;
    HeaderSnapshot header_snapshot(std::string_view name) const;
    void restore(const ObjectSnapshot& s);
    void restore(const BlockSnapshot& s);
    void restore(const HeaderSnapshot& s);
    void restore(const WaitingSnapshot& s);
    // What the block has waiting for it now (no contents: nothing).
    WaitingSnapshot waiting_snapshot(ObjectId begin) const;
    // The next handle a new object gets, and putting it back to what it was
    // before changes that were taken back: the handles those changes used
    // are free again, so a drawing brought back to what it was saves as it
    // was. It never goes below a handle still in use.
    std::uint64_t handle_seed() const { return handseed_; }
    void take_back_handle_seed(std::uint64_t seed);

    // What loading repaired: typed codes with counts, and one line of text
    // per entry for the user.
    const RepairLog& repair_log() const { return repairs_; }
    std::vector<std::string> repairs() const { return repairs_.messages(); }
    bool modified() const { return modified_; }
    void set_modified(bool m) { modified_ = m; }
    // How many times the drawing was saved: a modified flag remembered
    // before a save is no guide to the drawing after it.
    std::uint64_t saves() const { return saves_; }
    // Counts every change to the drawing's objects, header and blocks (saving
    // does not reset it): what was derived from the drawing at one count
    // still holds while the count stands.
    std::uint64_t changes() const { return changes_; }
    // When an object last changed (see DbObject::changed_at; 0 for one
    // unchanged since loading), and when anything other than an entity did
    // (a header variable, a table record, a block's frame, an object of the
    // OBJECTS section). What is drawn from an entity alone, or from an
    // entity and the blocks it shows, still holds while these stand.
    std::uint64_t changed_at(ObjectId id) const { return id < objects_.size() ? objects_[id].changed_at : 0; }
    std::uint64_t settings_changed_at() const { return settings_changed_at_; }
    // The objects whose changed_at moved, oldest first and with repeats: a
    // reader notes change_mark() and later asks what changed since, so that
    // what it derived from a few entities is worked out again for those
    // alone. False when the log no longer reaches back to the mark (it is
    // emptied once it outgrows the drawing): the reader starts afresh.
    std::uint64_t change_mark() const { return change_log_start_ + change_log_.size(); }
    bool changed_since(std::uint64_t mark, std::vector<ObjectId>& out) const;

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

private:
    friend class DatabaseLoader;
    static LoadResult load_text(dxf::TextBuffer data);
    enum class SectionKind { Header, Tables, Blocks, Entities, Objects, Raw };
    struct Section {
        std::string name;
        SectionKind kind = SectionKind::Raw;
        dxf::TagList head;      // "0 SECTION", "2 NAME" (and any stray groups)
        dxf::TagList raw;       // contents of sections kept verbatim
        dxf::TagList end = {};  // "0 ENDSEC" as read (empty: written plain)
    };

    ObjectId new_object(ObjectKind kind, dxf::TagList tags, Container where);
    void settle_all();
    void settle_block(ObjectId begin) const {
        if (!waiting_.empty() && waiting_.count(begin) != 0) const_cast<Database*>(this)->add_waiting(begin);
    }
    void add_waiting(ObjectId begin);
    // Puts waiting contents in their place (after the old contents went).
    bool leave_waiting(ObjectId begin, std::shared_ptr<WaitingContents> waiting, std::size_t count);
    // True when a look-up of the handle may name an entity still waiting.
    bool handle_may_wait(std::string_view handle) const;
    // add_entity with the id and handle kept for the entity.
    struct Kept {
        ObjectId id = 0;
        std::uint64_t handle = 0;
    };
    ObjectId add_entity_as(dxf::TagList tags, Container where, std::optional<std::size_t> position,
                           std::optional<Kept> kept);
    // How a new entity of the container is completed: the current layer
    // for one that names none, and the container's owner.
    struct RecordRule;
    RecordRule entity_rule(Container where, bool paper) const;
    // add_entity_as with the rule worked out (the entity's own owner, as a
    // sub-entity's, still found here).
    ObjectId add_entity_with(dxf::TagList tags, Container where, std::optional<std::size_t> position,
                             std::optional<Kept> kept, RecordRule rule);
    std::vector<ObjectId>* container_list(Container c);
    const std::vector<ObjectId>* container_list(Container c) const;
    void insert_into(ObjectId id, Container c, std::size_t position);
    void detach(ObjectId id);
    std::string next_handle();
    std::string_view handle_text(ObjectId id) const;
    void register_handle(ObjectId id);
    void unregister_handle(ObjectId id);
    std::string owner_handle_for(Container c, bool paper) const;
    // How a new entity, table record or block frame is completed.
    struct RecordRule {
        std::string owner;                 // group 330 in R13+ drawings
        std::optional<std::string> layer;  // group 8 when the list has none
        std::string table;                 // a record's table; empty for entities and block frames
    };
    // The one preparation of every new object's group list: the caller's
    // handle and owner dropped, a fresh handle (105 in DIMSTYLE), the layer
    // rule, then R12 form or R13+ form with owner and subclass markers.
    dxf::TagList prepare_record(dxf::TagList tags, const RecordRule& rule,
                                std::optional<std::uint64_t> handle = std::nullopt);
    // give_tags: the object's group list is going (the object with it, or
    // replaced by another), and goes to the observer's snapshot instead of
    // a copy.
    // position: its place in its container when the caller knows it.
    void notify(ObjectId id, bool give_tags = false, std::optional<std::size_t> position = std::nullopt);
    ObjectSnapshot snapshot(ObjectId id, std::optional<std::size_t> position) const;
    // Whether remove_object takes the object (a valid one, not a block's frame).
    bool removable(ObjectId id) const;
    // A removed object's handle unlisted and its groups given to the
    // observer (position: its place when the caller knows it); the caller
    // takes it out of its container.
    void let_go(ObjectId id, std::optional<std::size_t> position = std::nullopt);
    // Removes a block's entities (as remove_object each, from the last back).
    void remove_contents(ObjectId begin);
    // The same for entities put in from contents written when put in and
    // untouched since: one record for them all (see WaitingContents::put_in)
    // instead of a snapshot of each. False, with nothing done, otherwise.
    bool remove_put_in(ObjectId begin, const std::vector<ObjectId>& contents);
    // Puts such removed entities back (an undo of remove_put_in).
    void put_back(ObjectId begin, const WaitingContents& removed);
    // The object's new group list (its handle put in the index when
    // register_after); true.
    bool put_tags(ObjectId id, dxf::TagList tags, bool register_after = false);
    // The drawing counts the object's change (after the observer heard of it).
    void count_change(ObjectId id, ObjectKind kind);
    // True when the new list only edits the entity's groups in place, and
    // the observer needs no snapshot of it (see holds_entity).
    bool edit_untold(ObjectId id, const dxf::TagList& tags) const;
    // Marks a change of an object of this kind in this container: a block
    // counts as changed with its contents, anything but an entity as a
    // change of the drawing's settings.
    void stamp_container(Container c, ObjectKind kind);
    void settings_changed() { settings_changed_at_ = changes_; }
    // Sets an object's changed_at to the present count and logs it.
    void stamp(ObjectId id);
    void notify_new(ObjectId id, ObjectKind kind, Container c, std::size_t position);
    DbTable& ensure_table(std::string_view name);
    // Undoing the first record of a table made for it takes the table (and
    // a TABLES section made for it) away again.
    void drop_made_table(Container c);
    // The tags a save writes, in order: references to where they are kept,
    // and the few the writer makes (section and table ends, header names).
    // What a save writes: the kept lists as they stand, and the tags made
    // for the save alone.
    struct OutputTags {
        dxf::TagRuns runs;
        std::deque<dxf::Tag> made;
        void add(const dxf::TagList& list) {
            if (!list.empty()) runs.emplace_back(list);
        }
        void add(const dxf::Tag& tag) { runs.emplace_back(&tag, 1); }
        void make(dxf::Tag t) { add(made.emplace_back(std::move(t))); }
    };
    void write_section(OutputTags& out, const Section& s);
    // The names of the blocks and table records by their upper-case form,
    // so that a lookup of a name costs no walk over every block or record.
    // Made again on the first lookup after a block or record was added,
    // renamed or removed other than by add_block or add_table_record, which
    // keep it up to date themselves.
    struct NameIndex {
        std::uint64_t epoch = 0;
        std::unordered_map<std::string, ObjectId> blocks;  // upper name -> BlockBegin
        // table -> record by name, in any case
        std::map<std::string, std::unordered_map<std::string, ObjectId, NameHash, NameEqual>, std::less<>> records;
        std::unordered_map<std::string, int> highest;         // name prefix -> highest number after it
        std::unordered_map<ObjectId, std::size_t> positions;  // BlockBegin -> place in blocks_
    };
    const NameIndex& name_index() const;
    void index_block(NameIndex& index, std::size_t position) const;
    bool name_index_current() const { return name_index_.epoch == names_epoch_; }
    // After a block was appended to blocks_: the index takes it when it was
    // current before the block was made (indexed), else it is made again.
    void block_appended(bool indexed);
    // A block or a table record changed its name or its presence.
    void names_changed() { ++names_epoch_; }
    void output_tags(OutputTags& out);
    void update_handseed();

    // A deque: pointers to objects stay valid while new ones are added.
    std::deque<DbObject> objects_;
    std::vector<Section> sections_;
    std::vector<HeaderVar> header_;
    // The place in header_ of the first variable of each folded name, made
    // again on the next look-up once header_ gained, lost or moved an entry.
    mutable std::unordered_map<std::string, std::size_t, NameHash, NameEqual> header_index_;  // by name, in any case
    mutable bool header_index_current_ = false;
    void header_moved() { header_index_current_ = false; }
    // Where the variable of the name is in header_; header_.size() if absent.
    std::size_t header_position(std::string_view name) const;
    std::vector<DbTable> tables_;
    std::vector<DbBlock> blocks_;
    std::vector<ObjectId> entities_;
    std::vector<ObjectId> objects_section_;
    HandleIndex by_handle_;
    mutable std::unordered_map<ObjectId, std::size_t> positions_;
    mutable std::unordered_map<std::uint64_t, std::size_t> stale_from_;  // per container
    std::size_t& stale_from(Container c) const;
    std::uint64_t handseed_ = 1;
    std::uint64_t loaded_handseed_ = 0;  // the seed as loading found it
    std::size_t read_objects_ = 0;       // ids below it were read from the file
    // The ASCII text read: values read unchanged view it, so it stays
    // while the drawing lives.
    std::unique_ptr<dxf::SourceText> source_;
    std::string version_ = "AC1009";
    dxf::Format format_ = dxf::Format::Ascii;
    bool crlf_ = false;
    bool one_byte_codes_ = false;
    bool handling_ = true;
    std::uint32_t serial_ = 0;
    std::filesystem::path path_;
    RepairLog repairs_;
    DatabaseObserver* observer_ = nullptr;
    std::function<void()> before_change_;
    bool modified_ = false;
    std::uint64_t saves_ = 0;
    std::uint64_t changes_ = 0;
    std::uint64_t settings_changed_at_ = 0;
    std::vector<ObjectId> change_log_;
    std::uint64_t change_log_start_ = 0;  // entries dropped before change_log_'s first
    bool tables_section_made_ = false;
    std::map<ObjectId, std::shared_ptr<WaitingContents>> waiting_;  // by the block's BLOCK entity
    // What each block's entities were put in from (contents written when
    // put in), with the rule they were made by and the block's changed_at
    // just after: while it stands, they are as put in.
    struct PutIn {
        std::shared_ptr<const WaitingContents> contents;
        RecordRule rule;
        std::uint64_t at = 0;
    };
    std::unordered_map<ObjectId, PutIn> put_in_;              // by the block's BLOCK entity
    std::uint64_t waiting_handles_from_ = ~std::uint64_t{0};  // no waiting entity has a lower handle
    std::uint64_t names_epoch_ = 1;
    mutable NameIndex name_index_;
};

struct LoadResult {
    std::unique_ptr<Database> db;
    std::string error;
};

// An entity's layer group set in its group list: the first group 8 takes
// the name, or one is put in after the handle, owner and first subclass
// marker when the list has none.
void put_layer(dxf::TagList& tags, std::string_view layer);

// The open drawing: the host has exactly one at a time (an empty one until
// a drawing is opened). Replacing it keeps the observer.
Database& current_drawing();
void set_current_drawing(std::unique_ptr<Database> db);
// Opens a drawing as the current one; false with a message on failure (the
// current drawing is then unchanged).
bool open_drawing(const std::filesystem::path& path, std::string& error);
void new_drawing();
// At the end of the program: the drawing is kept to the end instead of
// being taken apart group by group, and the system takes its memory back
// at once. It stays held (a leak check finds it reachable); the current
// drawing is then an empty one.
void keep_to_exit(std::unique_ptr<Database> db);
void keep_current_drawing_to_exit();

}  // namespace host
