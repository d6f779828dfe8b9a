// The drawing database's change hook. Every mutation of an entity, table
// record, block definition or header variable first hands the observer a
// snapshot of what is about to change; restoring the snapshots in reverse
// order (Database::restore) puts the drawing back exactly, byte for byte,
// with the same entity names and handles. The undo journal is built on it.
#pragma once

#include "host/dxf/tags.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Index of an object in a drawing's store; 0 is "no object". Entity names
// handed to modules are {drawing serial, ObjectId}.
using ObjectId = std::uint32_t;
using EntityId = ObjectId;

enum class ObjectKind {
    Entity,       // an entity of the ENTITIES section or of a block definition
    TableRecord,  // LAYER, LTYPE, ... and BLOCK_RECORD records
    BlockBegin,   // the BLOCK entity opening a block definition
    BlockEnd,     // the ENDBLK entity closing it
    Object,       // an object of the OBJECTS section
    Foreign       // a handle referred to but not (yet) found in the drawing
};

// Where an object lives. Entities: the ENTITIES section or one block
// definition (index = the id of its BlockBegin); table records: a table
// (index = table number in Database::tables()).
enum class ContainerKind { None, Entities, Block, Table, Objects };
struct Container {
    ContainerKind kind = ContainerKind::None;
    ObjectId index = 0;
    friend bool operator==(const Container&, const Container&) = default;
};

// An object as it was: live == false records that it did not exist (a
// creation is undone by restoring its "before" snapshot, which removes it).
// The undo journal keeps one per entity changed: its members are in the
// order that packs them closest.
struct ObjectSnapshot {
    dxf::TagList tags;
    std::size_t position = 0;  // index inside the container
    Container container;
    ObjectId id = 0;
    ObjectKind kind = ObjectKind::Entity;
    bool live = false;
    bool erased = false;
};

// A block definition's frame (its BLOCK and ENDBLK entities and its place in
// the BLOCKS section). Its contents are entities with their own snapshots:
// removing a block first removes (and reports) every entity in it.
struct BlockSnapshot {
    ObjectId begin = 0;  // identifies the block for the drawing's life
    bool live = false;
    std::size_t position = 0;
    ObjectSnapshot begin_object;
    ObjectSnapshot end_object;
};

// A header variable ("$DIMSCALE") with its value tags; present == false
// means the variable was absent.
struct HeaderSnapshot {
    std::string name;
    bool present = false;
    std::size_t position = 0;
    dxf::TagList values;
    std::uint32_t name_source = dxf::kNoSource;  // where its "9 $NAME" was read
};

// Block contents known by their number and types now, and written out as
// group lists only when they are put in: a picture replaced again before
// anyone looks at it is never written at all.
class LaterContents {
public:
    virtual ~LaterContents() = default;
    virtual std::size_t size() const = 0;
    // The entity type of entity i ("LINE"), its group 0.
    virtual std::string_view type(std::size_t i) const = 0;
    // Every entity's group list, "0 TYPE" first (as add_entity takes them).
    virtual std::vector<dxf::TagList> group_lists() const = 0;
};

// A block's contents waiting to be put in (see
// Database::replace_block_contents_later): their group lists (or what
// writes them), the ids and the first of the handles kept for them, and the
// undo step they were made in (the observer's step_token() then).
struct WaitingContents {
    std::vector<dxf::TagList> entities;
    // Set instead of entities for contents written when put in.
    std::shared_ptr<const LaterContents> later;
    // The same lists packed (host/db/packed_tags.h), entities then empty:
    // contents dropped before they were put in wait so in the undo record
    // that may give them back.
    std::string packed;
    std::vector<ObjectId> ids;
    std::uint64_t first_handle = 0;
    std::uint64_t step = 0;
    // Set for a block's contents that had been put in from `later` and
    // were removed whole, untouched since: the entities `ids` with the
    // handles from first_handle, the owner and the default layer they were
    // made with. Putting the snapshot back puts them in again at once.
    bool put_in = false;
    std::string owner;
    std::optional<std::string> layer;
};

// The step of contents left while no observer listened (as the drawing was
// read): they were the block's before any step the observer keeps, so no
// step's undo takes them out once they are put in.
inline constexpr std::uint64_t kUnobservedStep = ~std::uint64_t{0};

// What a block had waiting for it; no contents means nothing was waiting.
// Contents marked put_in are instead the entities the block held.
struct WaitingSnapshot {
    ObjectId begin = 0;
    std::shared_ptr<WaitingContents> contents;
};

struct DatabaseObserver {
    virtual ~DatabaseObserver() = default;
    virtual void before_object_change(const ObjectSnapshot& before) = 0;
    // The same, with the snapshot handed over: an observer that keeps it
    // takes it without copying the object's groups again (a polyline of
    // many vertices holds a long list). By default it is shown to
    // before_object_change.
    virtual void take_object_snapshot(ObjectSnapshot&& before) { before_object_change(before); }
    // True when the observer already holds what the entity was before the
    // changes it is collecting now, and is told nothing of a change that
    // only edits the entity's groups in place: its type, handle and owner
    // stay, and so do its place and its erased flag. Putting back the
    // snapshot it holds undoes that change too, and until then nothing
    // looks at the entity's other groups.
    virtual bool holds_entity(ObjectId /*id*/) const { return false; }
    virtual void before_block_change(const BlockSnapshot& before) = 0;
    virtual void before_header_change(const HeaderSnapshot& before) = 0;
    // A block's waiting contents are about to be set or dropped.
    virtual void before_waiting_change(WaitingSnapshot&& /*before*/) {}
    // The step that changes now belong to, for contents left waiting: 0
    // when there is none, and the contents are then put in at once.
    virtual std::uint64_t step_token() const { return 0; }
    // Contents left waiting in a step are being put in: what is reported
    // until filled_block belongs to that step.
    virtual void filling_block(std::uint64_t /*step*/) {}
    virtual void filled_block() {}
};

}  // namespace host
