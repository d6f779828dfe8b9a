// The load summary and the count of loaded kinds.
#include "drawing/pipeline/load_summary.h"

#include <cstdio>

#include "foundation/messages/messages.h"
#include "model/entity_table.h"

namespace kv {
namespace {

// Formats the one line a load reports and tallies the entity records it left behind. The text is
// the nothing-loaded message when no model was built, else a verbose line with three counts and
// the time, or a quiet line with at most the time. The tally is a separate walk over the entity
// table that prints its notes on deleted records only when there are some.
constexpr int kLoadedText = 28;
constexpr int kTooSmall = 32;
constexpr int kRedundant = 33;

std::string verbose_summary(const LoadTotals& t) {
    const std::string loaded = message_text(kLoadedText);
    const std::string dims = message_text(kDimsMessage);
    const std::string curves = message_text(kCurvesMessage);
    const std::string constraints = message_text(kConstraintsMessage);
    // snprintf cuts an overlong message text at the end of the buffer instead of writing past it.
    char line[512];
    // The changed count and the leading line break appear only when something changed.
    if (t.changed > 0) {
        std::snprintf(line, sizeof line, "\n%s %d %s, %d %s, %d %s.(%.1f secs) %d changed.\n", loaded.c_str(), t.dims,
                      dims.c_str(), t.curves, curves.c_str(), t.constraints, constraints.c_str(), t.seconds, t.changed);
    } else {
        std::snprintf(line, sizeof line, "%s %d %s, %d %s, %d %s.(%.1f secs)\n", loaded.c_str(), t.dims, dims.c_str(),
                      t.curves, curves.c_str(), t.constraints, constraints.c_str(), t.seconds);
    }
    return line;
}

std::string quiet_summary(const LoadTotals& t, const SummaryStyle& style) {
    const std::string loaded = message_text(kLoadedText);
    // Release 14 keeps the summary on its progress line.
    const bool r14 = style.release == 14;
    char line[256];
    if (style.timing == 1) {
        std::snprintf(line, sizeof line, r14 ? "%s, %.3f secs. " : "%s, %.3f secs.\n", loaded.c_str(), t.seconds);
    } else {
        std::snprintf(line, sizeof line, r14 ? "%s. " : "%s.\n", loaded.c_str());
    }
    return line;
}

}  // namespace

std::string load_summary_text(bool built, const LoadTotals& totals, const SummaryStyle& style) {
    if (!built) return message_text(kNothingLoadedMessage);
    return style.verbose ? verbose_summary(totals) : quiet_summary(totals, style);
}

std::int32_t count_loaded_kinds() {
    std::int32_t supported = 0;
    std::int32_t too_small = 0;
    std::int32_t redundant = 0;
    const std::int32_t n = entity_count();
    // Entity indices run from 1 to n, so an empty table skips the loop and gives 0.
    for (std::int32_t i = 1; i <= n; ++i) {
        const EntityRecord& r = *entity_record(i);
        const EntityKind kind = entity_kind(i);
        // Deleted records feed the two notes and not the result: sizes 0.0 and 2.5 add one to each
        // note.
        if (kind == EntityKind::DELETE) {
            // An entity too small to keep is deleted with size 0; one that
            // duplicates other geometry keeps its non-zero size.
            ++(r.size != 0.0 ? redundant : too_small);
        } else if (code_of(kind) > 0 && kind != EntityKind::PART_ORIGIN) {
            ++supported;
        }
    }
    if (too_small >= 1) print_message_with_int(kTooSmall, 1, too_small);
    if (redundant >= 1) print_message_with_int(kRedundant, 1, redundant);
    return supported;
}

}  // namespace kv
