// Counted wrappers around the host's result-buffer lists: every list the
// module obtains or releases is counted per call site so that KVMEM can show
// where one leaks. Also the release-dependent entmod/entupd, the helpers that
// edit extended data before a write, the handle collection of the final
// write-back, the KVLIST lister and the bell.
#pragma once

#include <cstdint>

#include "host/include/ads_types.h"

namespace kv {

inline constexpr int kAdsSlots = 151;
inline constexpr int kAdsReleaseOtherSlot = 149;
inline constexpr int kAdsObtainOtherSlot = 150;

struct AdsCallCounters {
    std::int32_t net[kAdsSlots] = {};
    std::int32_t used[kAdsSlots] = {};
    std::int32_t total_got = 0;
    std::int32_t total_released = 0;
    std::int32_t live = 0;
    std::int32_t clear_pending = 1;
};
AdsCallCounters& ads_counters();
// The load pipeline zeroes the three totals at the start of every load.
void clear_ads_totals();

// Site 0 is the clear request; 1..148 count at their slot; any other site
// counts at 149 (releases) or 150 (obtains).
void ADS_tools_count(std::int32_t site, std::int32_t delta);

resbuf* ADS_tools_entget(std::int32_t site, int mode, const ads_name entity);
resbuf* ADS_tools_tblsearch(std::int32_t site, const char* table, const char* name, int setnext);
void ADS_tools_objget(std::int32_t site, const resbuf* list);
// 1 when the list was released and counted; *list is null afterwards.
int ADS_tools_relrb(std::int32_t site, resbuf** list);
// Does nothing; a place to watch the wrappers from a debugger.
void ADS_tools_trace(int kind, std::int32_t site, int success, const char* name);

// A positive site on release 14 strips the bounds extended data first.
int ADS_tools_entmod(std::int32_t site, resbuf* list);
int ADS_tools_entupd(const ads_name entity);

int strip_acad_bounds_xdata(resbuf* list);
int find_acad_bounds_xdata(const resbuf* list);
int strip_handle_refs(int ignored, const ads_name entity);
void collect_handle_refs(resbuf* list);

// The handle collection of the final write-back (index 1..count).
struct HandleRefs {
    std::int32_t (*names)[2] = nullptr;
    std::int32_t count = 0;
};
HandleRefs& handle_refs();
std::int32_t find_handle_ref(const ads_name name, std::int32_t (*names)[2], std::int32_t count);
int append_handle_ref(const ads_name name, std::int32_t (**names)[2], std::int32_t* count);
void free_handle_refs();

void ADS_tools_memory_report(int mode);
void ADS_tools_printdxf_list(const ads_name entity);
void ADS_tools_print_resbuf(const resbuf* group);
int ADS_tools_find_owner_group(const resbuf* list, const ads_name entity);
void ADS_tools_bell();

// Back to the state at module load.
void reset_ads_tools();

}  // namespace kv
