// The undo journal: every change the drawing database reports (entities,
// table records, block definitions, header variables) and every change of a
// system variable is kept as a snapshot of what was there before, grouped
// into steps (a command, an API call outside a command, an UNDO group).
// Undoing a step restores its snapshots in reverse order.
#pragma once

#include "host/db/observer.h"
#include "host/sysvars/sysvar_table.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace host {

// How snapshots are put back; the database provides these.
struct UndoRestorer {
    std::function<void(const ObjectSnapshot&)> object;
    std::function<void(const BlockSnapshot&)> block;
    std::function<void(const HeaderSnapshot&)> header;
};

struct SysvarSnapshot {
    std::string name;
    VarValue value;
};

enum class UndoControl { None, One, All };

class UndoJournal final : public DatabaseObserver {
public:
    using Record = std::variant<ObjectSnapshot, BlockSnapshot, HeaderSnapshot, SysvarSnapshot>;

    struct Step {
        std::string name;
        bool mark = false;
        std::vector<Record> records;
    };

    void set_restorer(UndoRestorer restorer) { restorer_ = std::move(restorer); }

    void before_object_change(const ObjectSnapshot& before) override { record(before); }
    void before_block_change(const BlockSnapshot& before) override { record(before); }
    void before_header_change(const HeaderSnapshot& before) override { record(before); }
    void sysvar_changed(const std::string& name, const VarValue& old_value);

    // A step around a command or an API call; steps nest, only the outermost
    // counts. end_step(false) takes back everything done since begin_step.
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

    std::size_t step_count() const { return steps_.size(); }
    bool has_mark() const;
    bool replaying() const { return replaying_; }
    // Forgets everything (a new drawing).
    void clear();

private:
    void record(Record r);
    void restore(std::vector<Record>& records);
    void restore_record(const Record& r);
    void commit(Step step);
    void publish_undoctl() const;

    UndoRestorer restorer_;
    std::vector<Step> steps_;
    std::vector<Step> open_;
    std::optional<Step> group_;
    UndoControl control_ = UndoControl::All;
    bool auto_ = true;
    bool replaying_ = false;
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
