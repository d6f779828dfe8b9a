// The undo journal: every change the drawing database reports (entities,
// table records, block definitions, header variables) and every change of a
// system variable is kept as a snapshot of what was there before, grouped
// into steps (a command, an API call outside a command, an UNDO group).
// Undoing a step restores its snapshots in reverse order, and the drawing's
// modified flag (DBMOD) as it was before the step, unless the drawing was
// saved since. A step that changed nothing, or whose changes were all taken
// back before it ended, is not kept: a user's UNDO never has to step over it.
#pragma once

#include "host/db/observer.h"
#include "host/sysvars/sysvar_table.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace host {

// Whether the drawing counted as modified, and how many times it had been
// saved then: a flag taken back across a save would hide unsaved changes.
struct ModifiedState {
    bool modified = false;
    std::uint64_t saves = 0;
};

// How snapshots are put back and compared with the drawing as it stands;
// the database provides these.
struct UndoRestorer {
    // An object's snapshot is put back once and then dropped: its groups
    // are the object's again.
    std::function<void(ObjectSnapshot&&)> object;
    std::function<void(const BlockSnapshot&)> block;
    std::function<void(const HeaderSnapshot&)> header;
    std::function<void(const WaitingSnapshot&)> waiting;
    // True when the drawing holds exactly what the snapshot holds.
    std::function<bool(const ObjectSnapshot&)> object_is;
    std::function<bool(const BlockSnapshot&)> block_is;
    std::function<bool(const HeaderSnapshot&)> header_is;
    std::function<bool(const WaitingSnapshot&)> waiting_is;
    std::function<ModifiedState()> modified;
    // Puts the flag back when the drawing was not saved since `before`.
    std::function<void(const ModifiedState& before)> restore_modified;
    // The drawing's next handle, and putting it back when a step is taken
    // back or came to nothing.
    std::function<std::uint64_t()> handle_seed;
    std::function<void(std::uint64_t seed)> take_back_handle_seed;
    // Puts in the contents waiting for blocks that the steps the test
    // accepts left waiting.
    std::function<void(const std::function<bool(std::uint64_t step)>&)> settle_where;
};

struct SysvarSnapshot {
    std::string name;
    VarValue value;
};

enum class UndoControl { None, One, All };

// An object's snapshot as a kept step holds it: its groups packed (see
// host/db/packed_tags.h), put back as they were when the step is undone.
struct PackedObjectSnapshot {
    std::unique_ptr<char[]> tags;
    std::size_t position = 0;
    Container container;
    ObjectId id = 0;
    std::uint32_t tags_size = 0;
    ObjectKind kind = ObjectKind::Entity;
    bool live = false;
    bool erased = false;
};

class UndoJournal final : public DatabaseObserver {
public:
    // A step keeps a record per change, most of them of an entity: the
    // rarer, larger kinds are kept apart, so that a record takes no more
    // room than an entity's snapshot. Once a step is kept, its entities'
    // snapshots are packed.
    using Record = std::variant<ObjectSnapshot, std::unique_ptr<BlockSnapshot>, std::unique_ptr<HeaderSnapshot>,
                                std::unique_ptr<SysvarSnapshot>, WaitingSnapshot, PackedObjectSnapshot>;

    // A session keeps a step per command and per call outside one, many
    // thousands of them: a step holds only what undoing it needs.
    struct Step {
        std::uint64_t serial = 0;       // names the step for contents left waiting in it
        std::uint64_t seed_before = 0;  // the drawing's next handle when the step began
        std::vector<Record> records;
        ModifiedState before;  // the drawing's modified flag then
        bool mark = false;
    };

    void set_restorer(UndoRestorer restorer) { restorer_ = std::move(restorer); }

    void before_object_change(const ObjectSnapshot& before) override { record(before); }
    void take_object_snapshot(ObjectSnapshot&& before) override { record(std::move(before)); }
    void before_block_change(const BlockSnapshot& before) override { record(std::make_unique<BlockSnapshot>(before)); }
    void before_header_change(const HeaderSnapshot& before) override {
        record(std::make_unique<HeaderSnapshot>(before));
    }
    void before_waiting_change(WaitingSnapshot&& before) override { record(std::move(before)); }
    bool holds_entity(ObjectId id) const override;
    std::uint64_t step_token() const override;
    void filling_block(std::uint64_t step) override;
    void filled_block() override;
    void sysvar_changed(const std::string& name, const VarValue& old_value);

    // A step around a command or an API call; steps nest, only the outermost
    // counts. end_step(false) takes back everything done since begin_step.
    // The name tells a reader of the code what opened the step; it is not
    // kept.
    void begin_step(const std::string& name);
    void end_step(bool ok);
    bool step_open() const { return !open_.empty(); }

    // The UNDO command's operations; each answers true when it was done.
    bool mark();
    bool back();             // to the last mark, consuming it; false with no mark
    bool undo_steps(int n);  // false when nothing is left to undo
    bool group_begin();
    bool group_end();
    void set_control(UndoControl control);
    UndoControl control() const { return control_; }
    bool group_open() const { return group_.has_value(); }

    // UNDOCTL: 1 enabled, 2 one step only, 4 auto, 8 group open.
    int undoctl() const;
    void set_auto(bool on);

    // The steps kept (marks included), oldest first.
    const std::deque<Step>& steps() const { return steps_; }
    std::size_t step_count() const { return steps_.size(); }
    bool has_mark() const;
    bool replaying() const { return replaying_; }
    // Forgets everything (a new drawing).
    void clear();

    // Variables that are settings of the program rather than state of the
    // drawing (the command echo, the last error number); changing them is
    // no change an UNDO takes back.
    static bool journaled_variable(const std::string& name);

private:
    void record(Record r);
    // The objects the records of the step a change is recorded in now hold
    // a snapshot of: the innermost open step's, else the open group's; null
    // when a change is a step of its own or is recorded elsewhere (contents
    // put in for a step, a replay).
    using Held = std::unordered_set<ObjectId>;
    Held* held_now();
    const Held* held_now() const;
    Step new_step();
    // The records of the step a serial names, following steps merged into
    // their parent or group; null when the step is no longer kept.
    std::vector<Record>* records_of(std::uint64_t serial);
    // True when the step a serial names is still open (or its group).
    bool running(std::uint64_t serial) const;
    void settle_running();
    // True when every snapshot of the step matches the drawing and the
    // variables as they stand: the step's changes were all taken back.
    bool nets_to_nothing(const Step& step) const;
    bool still_as(const Record& r) const;
    void restore_modified(const ModifiedState& before) const;
    void take_back_handle_seed(const Step& step) const;
    void take_back(Step& step);
    void restore(std::vector<Record>& records);
    void restore_record(Record& r);
    // made: the step's changes are all done (not only announced).
    void commit(Step step, bool made = true);
    void publish_undoctl() const;

    UndoRestorer restorer_;
    // A deque: the kept steps grow by blocks, never by copying them all
    // into a list twice as long.
    std::deque<Step> steps_;
    std::vector<Step> open_;
    std::optional<Step> group_;
    // What the open steps' records and the open group's hold, beside them
    // (a kept step needs no such set).
    std::vector<Held> open_held_;
    Held group_held_;
    UndoControl control_ = UndoControl::All;
    bool auto_ = true;
    bool replaying_ = false;
    std::uint64_t serials_ = 0;
    // Steps that ended inside another step or a group: their serial and
    // the serial of the step that took their records.
    std::unordered_map<std::uint64_t, std::uint64_t> merged_;
    // While waiting contents are put in: where their records go.
    enum class Filling { No, Into, IntoKept, Nowhere };
    Filling filling_ = Filling::No;
    std::vector<Record>* fill_records_ = nullptr;
    // Those of fills that had begun when another began.
    std::vector<std::pair<Filling, std::vector<Record>*>> outer_fills_;
};

// The session's journal (install_session wires it to the drawing, the
// system variables and the command runner).
UndoJournal& undo_journal();

// RAII step for an API call that changes the drawing outside a command.
class UndoStepScope {
public:
    explicit UndoStepScope(const std::string& name) { undo_journal().begin_step(name); }
    ~UndoStepScope() { undo_journal().end_step(ok_); }
    void fail() { ok_ = false; }
    UndoStepScope(const UndoStepScope&) = delete;
    UndoStepScope& operator=(const UndoStepScope&) = delete;

private:
    bool ok_ = true;
};

}  // namespace host
