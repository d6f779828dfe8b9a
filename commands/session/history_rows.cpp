/*
 * Keeps the one change history of the module, adds rows to it and answers small questions about
 * them. Rows count from 1, so every vector carries an unused slot 0.
 */
#include "commands/session/history_rows.h"

namespace kv {

ChangeHistory& change_history() {
    static ChangeHistory state;
    return state;
}
void reset_change_history() { change_history() = ChangeHistory{}; }

namespace {

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

}  // namespace

// With count 2 it resizes to 4 slots and returns row 3; rows beyond that are cut off. If memory
// runs out it returns null and leaves count alone. A later growth can invalidate the returned
// pointer.
ChangeRecord* grow_change_history(std::vector<ChangeRecord>& rows, std::int32_t& count) {
    const std::int32_t wanted = count + 1;
    try {
        rows.resize(at(wanted) + 1);
    } catch (...) {
        return nullptr;
    }
    count = wanted;
    rows[at(wanted)] = ChangeRecord{};
    return &rows[at(wanted)];
}

void free_change_rows(std::vector<ChangeRecord>& rows) {
    rows.clear();
    rows.shrink_to_fit();
}

int has_change_history() { return change_history().count > 0 ? 1 : 0; }

// 1..17 give A..Q, 18 gives S and 19..23 give V..Z; other numbers give an underscore.
char change_letter(std::int32_t n) {
    if (n >= 1 && n <= 17) return static_cast<char>('A' + n - 1);
    if (n == 18) return 'S';
    if (n >= 19 && n <= kChangeLetterCount) return static_cast<char>('V' + n - 19);
    return '_';
}

int is_grouped_row(std::int32_t n) {
    const ChangeHistory& h = change_history();
    if (n < 1 || n > h.rows_made || n >= static_cast<std::int32_t>(h.rows.size())) return 0;
    return h.rows[at(n)].grouped;
}

}  // namespace kv
