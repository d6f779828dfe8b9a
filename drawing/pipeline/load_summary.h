// What a load reports: the one-line summary of what was read and made, and
// the count of the records of supported kinds with the notes on the
// records that the end of the command will erase.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// The messages that name what a load counts, and its summary when nothing
// was built.
inline constexpr int kDimsMessage = 23;
inline constexpr int kCurvesMessage = 24;
inline constexpr int kConstraintsMessage = 25;
inline constexpr int kNothingLoadedMessage = 29;

struct LoadTotals {
    std::int32_t dims = 0;
    std::int32_t curves = 0;
    std::int32_t constraints = 0;
    double seconds = 0.0;
    // Objects change-marked during the load.
    std::int32_t changed = 0;
};

// How the summary is shown: the verbose form at error level 1 and above
// (and -2), the load time while the KVTIME switch is on, and the ending
// that keeps release 14's progress line open.
struct SummaryStyle {
    bool verbose = false;
    std::int32_t timing = 1;
    std::int32_t release = 14;
};

// The summary line; "No objects loaded." when nothing was built.
std::string load_summary_text(bool built, const LoadTotals& totals, const SummaryStyle& style);

// The records of a supported kind (every kind but the part origin, deleted
// and dropped records not counted); prints how many records are too small
// and how many redundant, which the end of the command erases.
std::int32_t count_loaded_kinds();

}  // namespace kv
