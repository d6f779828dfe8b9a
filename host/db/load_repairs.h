// What loading a messy drawing repaired, as typed codes with counts: a
// repair made n times is one entry with count n, and the message shown to
// the user is made from the code, so callers and tests compare codes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

enum class Repair {
    DecimalComma,             // numbers written with a decimal comma
    SectionWithoutEndsec,     // a section closed at the next SECTION or the end
    EndsecWithoutSection,     // a stray ENDSEC ignored
    EntitiesOutsideSection,   // loose entities put into ENTITIES
    RepeatedSection,          // a second section of one kind merged (detail: its name)
    GroupsBeforeFirstTable,   // dropped
    RecordsWithoutTableHead,  // records given a table (detail: the table)
    EndblkWithoutBlock,       // dropped
    EntityOutsideBlock,       // an entity between block definitions, dropped
    UnnamedBlock,             // a block given a name (detail: the name)
    BlockWithoutEndblk,       // a block definition closed
    GroupsBeforeFirstEntity,  // dropped
    MissingSeqend,            // a SEQEND added after vertices or attributes
    MissingHandle,            // an object given a handle
    InvalidHandle,            // an empty or invalid handle replaced
    DuplicateHandle,          // a handle used twice replaced
    DimensionWithoutBlock,    // a dimension without a block, or with an empty one, drawn
};

struct RepairCount {
    Repair code;
    int count = 0;
    std::string detail;  // the section, table or block name where the message names one
};

class RepairLog {
public:
    // Counts one more repair of a kind; a repeated section or a table is
    // told apart by its name (detail), a named block keeps the first name.
    void note(Repair code, int times = 1, std::string detail = {});
    // The same for a repair found out only after others were noted: a kind
    // not in the log yet goes where the log ended at `mark` (an earlier
    // mark()), as if it had been noted then.
    void note_at(std::size_t mark, Repair code, int times = 1, std::string detail = {});
    std::size_t mark() const { return entries_.size(); }
    const std::vector<RepairCount>& entries() const { return entries_; }
    int count(Repair code) const;  // over every detail
    bool empty() const { return entries_.empty(); }
    // One line per entry, in the order the repairs were first made.
    std::vector<std::string> messages() const;

private:
    std::vector<RepairCount> entries_;
};

std::string repair_message(const RepairCount& repair);

class Database;

// A repair that needs more than the database knows (a dimension read without
// its block is drawn by the dimension code), made once a drawing is read and
// before it is handed out. It notes what it did in the log; the drawing's
// modified flag stays as loading left it. The host session installs it; a
// drawing read without one is left as read.
using PostLoadRepair = std::function<void(Database& db, RepairLog& log)>;
void set_post_load_repair(PostLoadRepair repair);

}  // namespace host
