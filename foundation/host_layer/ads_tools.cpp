// Counted result-list wrappers, extended-data helpers, the handle collection
// and the KVMEM/KVLIST diagnostics.
#include "foundation/host_layer/ads_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/core/memory.h"
#include "foundation/host_access/system_variables.h"
#include "foundation/host_layer/database_access.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/host_release.h"
#include "host/include/ads_entities.h"
#include "host/include/ads_output.h"

namespace kv {
namespace {

// Shared by all wrappers: net and used are kept per site, live and the totals over all sites.
AdsCallCounters g_counters;
HandleRefs g_handles;
// The depth printed by ADS_tools_print_resbuf. It outlives a single call, because a list is
// printed group by group.
int g_nesting = 1;

bool null_name(const ads_name name) { return name == nullptr || (name[0] == 0 && name[1] == 0); }
// An entity name is a pair of numbers, and both have to agree.
bool same_name(const std::int32_t* a, const std::int32_t* b) { return a[0] == b[0] && a[1] == b[1]; }
// The group code is checked first, because rstring holds a string just for string groups.
bool is_string(const resbuf* rb, short code, const char* text) {
    return rb->restype == code && rb->resval.rstring != nullptr && std::strcmp(rb->resval.rstring, text) == 0;
}

// Counts one per list, however many groups it has. A null list counts nothing, so a failed request
// needs no matching release.
void count_obtained(std::int32_t site, const resbuf* list) {
    if (list == nullptr) return;
    ADS_tools_count(site, 1);
    ++g_counters.live;
    ++g_counters.total_got;
}

// Releases one group that was unlinked from a list.
void release_group(resbuf* group) {
    // ads_relrb frees the whole chain from the given group on; without this cut the rest of the
    // caller's list would go too.
    group->rbnext = nullptr;
    ads_relrb(group);
}

// Walks the three marks of the bounds extended data. Returns the number of
// marks found and the group before the -3 group.
int bounds_marks(const resbuf* list, const resbuf** before_xdata, bool check_break) {
    // The marks are a -3 group, the application name ACAD and the string ASC_BOUNDS. Their order
    // is not checked, and the walk stops at the third.
    int marks = 0;
    const resbuf* previous = nullptr;
    for (const resbuf* rb = list; rb != nullptr && marks < 3; rb = rb->rbnext) {
        if (check_break && check_loop_break(5501) != 0) break;
        if (rb->restype == -3) {
            ++marks;
            // Stays null when the -3 group heads the list; strip_acad_bounds_xdata then has no
            // place to cut and refuses.
            if (before_xdata != nullptr) *before_xdata = previous;
        } else if (is_string(rb, 1001, "ACAD") || is_string(rb, 1000, "ASC_BOUNDS")) {
            ++marks;
        }
        previous = rb;
    }
    return marks;
}

int luprec() { return ADS_tools_getvar_int("LUPREC"); }

}  // namespace

// Like the three functions after it, this builds its table on the first call and then hands out
// the same object. It can therefore be used during start-up, whatever order the static objects of
// different files are built in.
HostLayerModelServices& host_layer_model_services() {
    static HostLayerModelServices services;
    return services;
}

HostLayerDrawingServices& host_layer_drawing_services() {
    static HostLayerDrawingServices services;
    return services;
}

HostLayerDimensionServices& host_layer_dimension_services() {
    static HostLayerDimensionServices services;
    return services;
}

HostLayerCommandServices& host_layer_command_services() {
    static HostLayerCommandServices services;
    return services;
}

AdsCallCounters& ads_counters() { return g_counters; }

// Clears just the totals. The counts per site are cleared by ADS_tools_count with site 0 while
// clear_pending is set.
void clear_ads_totals() {
    g_counters.total_got = 0;
    g_counters.total_released = 0;
    g_counters.live = 0;
}

// Site 0 counts nothing; it carries out a pending clear, once. Any other site adds delta to its
// net count and 1 to its use count, so a list obtained and released at site 39 leaves net 0 and
// used 2.
void ADS_tools_count(std::int32_t site, std::int32_t delta) {
    if (site == 0) {
        if (g_counters.clear_pending != 0) {
            std::memset(g_counters.net, 0, sizeof g_counters.net);
            std::memset(g_counters.used, 0, sizeof g_counters.used);
            g_counters.clear_pending = 0;
        }
        return;
    }
    int slot = site;
    // Sites outside 1..148 have no slot of their own and share two, one for obtaining and one for
    // releasing, chosen by the sign of delta.
    if (site < 1 || site > 148) slot = delta < 0 ? kAdsReleaseOtherSlot : kAdsObtainOtherSlot;
    g_counters.net[slot] += delta;
    g_counters.used[slot] += 1;
}

// The body is empty, so the calls in the wrappers have no effect.
void ADS_tools_trace(int, std::int32_t, int, const char*) {}

resbuf* ADS_tools_entget(std::int32_t site, int mode, const ads_name entity) {
    resbuf* list = nullptr;
    // A null name skips the host and ends as a null list, the same answer as for an entity that
    // cannot be read.
    if (!null_name(entity)) {
        if (mode == 1) {
            // The asterisk asks for the extended data of every application; the plain ads_entget
            // leaves extended data out.
            resbuf* apps = ads_buildlist(RTSTR, "*", 0);
            if (apps == nullptr) {
                mem_set_failure(site);
                ADS_tools_trace(1, site, 0, "_entget");
                return nullptr;
            }
            list = ads_entgetx(entity, apps);
            // This helper list is released directly and never passes through the counters, as it
            // does not leave the function.
            ads_relrb(apps);
        } else {
            list = ads_entget(entity);
        }
    }
    count_obtained(site, list);
    ADS_tools_trace(1, site, list != nullptr, "_entget");
    return list;
}

resbuf* ADS_tools_tblsearch(std::int32_t site, const char* table, const char* name, int setnext) {
    resbuf* list = ads_tblsearch(table, name, setnext);
    count_obtained(site, list);
    ADS_tools_trace(4, site, list != nullptr, "_tblsearch");
    return list;
}

// For lists that the caller got from the host itself, such as the one from ads_vports. Nothing is
// fetched here; the list just enters the books, so that ADS_tools_relrb can balance it under the
// same site.
void ADS_tools_objget(std::int32_t site, const resbuf* list) {
    count_obtained(site, list);
    ADS_tools_trace(2, site, list != nullptr, "_objget");
}

// The counters change just when the host accepts the release. The caller's pointer is cleared in
// either case, so a second call with it does nothing and answers 0.
int ADS_tools_relrb(std::int32_t site, resbuf** list) {
    int released = 0;
    if (list != nullptr && *list != nullptr) {
        if (ads_relrb(*list) == RTNORM) {
            ADS_tools_count(site, -1);
            --g_counters.live;
            ++g_counters.total_released;
            released = 1;
        }
        *list = nullptr;
    }
    ADS_tools_trace(9, site, released, "_relrb");
    return released;
}

// On release 14 the bounds extended data is cut off the caller's own list before it is sent. A
// site below 1 skips that, which strip_handle_refs uses with -11. The list still belongs to the
// caller afterwards.
int ADS_tools_entmod(std::int32_t site, resbuf* list) {
    if (release_number() == 14 && site >= 1) strip_acad_bounds_xdata(list);
    return ads_entmod(list);
}

int ADS_tools_entupd(const ads_name entity) {
    const int result = ads_entupd(entity);
    // On release 14 the entity also goes through set_entity_color_layer, and the answer is then
    // that of this service.
    if (release_number() != 14) return result;
    return host_layer_drawing_services().set_entity_color_layer(host_layer_model_services().find_entity(entity),
                                                                entity);
}

// Cuts only when all three marks are present. Everything from the -3 group to the end is released,
// including extended data of other applications in the same list. The head stays valid, because
// the cut comes after an existing group.
int strip_acad_bounds_xdata(resbuf* list) {
    const resbuf* before = nullptr;
    if (bounds_marks(list, &before, false) < 3 || before == nullptr) return 0;
    // The cut-off extended data belongs to the list: release it here.
    auto* last = const_cast<resbuf*>(before);
    // The tail is remembered before the link is cleared, or it could no longer be reached for
    // release.
    resbuf* tail = last->rbnext;
    last->rbnext = nullptr;
    if (tail != nullptr) ads_relrb(tail);
    return 1;
}

// Looser than the test for stripping: a single group 102 is enough, otherwise three marks are
// needed. A break request ends the walk with 0 and the list is not changed.
int find_acad_bounds_xdata(const resbuf* list) {
    int marks = 0;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        if (check_loop_break(5501) != 0) break;
        if (rb->restype == 102) return 1;
        if (rb->restype == -3 || is_string(rb, 1001, "ACAD") || is_string(rb, 1000, "ASC_BOUNDS")) {
            if (++marks >= 3) return 1;
        }
    }
    return 0;
}

// Removes the 1005 handles that follow a 1070 group and lowers that short by one for each, so it
// keeps step with the handles left. A 1070 of 3 followed by three handles ends as 0, and 3 is
// returned. Handles ahead of the first 1070 stay.
int strip_handle_refs(int, const ads_name entity) {
    resbuf* list = ADS_tools_entget(29, 1, entity);
    if (list == nullptr) return 0;
    int removed = 0;
    resbuf* last_1070 = nullptr;
    resbuf* previous = nullptr;
    for (resbuf* rb = list; rb != nullptr;) {
        resbuf* next = rb->rbnext;
        if (rb->restype == 1070) {
            last_1070 = rb;
        } else if (rb->restype == 1005 && last_1070 != nullptr && previous != nullptr) {
            previous->rbnext = next;
            release_group(rb);
            --last_1070->resval.rint;
            ++removed;
            // previous is not moved, because the group before the removed one is still the last
            // one kept.
            rb = next;
            continue;
        }
        previous = rb;
        rb = next;
    }
    // The entity is written back just when something was removed.
    if (removed > 0) ADS_tools_entmod(-11, list);
    ADS_tools_relrb(29, &list);
    return removed;
}

HandleRefs& handle_refs() { return g_handles; }

// Positions count from 1, which leaves 0 free to mean not found.
std::int32_t find_handle_ref(const ads_name name, std::int32_t (*names)[2], std::int32_t count) {
    if (names == nullptr) return 0;
    for (std::int32_t i = 1; i <= count; ++i)
        if (same_name(names[i], name)) return i;
    return 0;
}

int append_handle_ref(const ads_name name, std::int32_t (**names)[2], std::int32_t* count) {
    const std::int32_t wanted = *count + 1;
    // Slot 0 is unused, so one pair more than the count is needed. Going from 2 to 3 names takes 4
    // pairs, 32 bytes.
    const std::size_t bytes = sizeof(std::int32_t[2]) * static_cast<std::size_t>(wanted + 1);
    void* block = *names == nullptr ? mem_alloc(9902, bytes) : mem_realloc(9903, *names, bytes);
    // On failure the caller's pointer and count are left untouched and the answer is 0.
    if (block == nullptr) return 0;
    *names = static_cast<std::int32_t(*)[2]>(block);
    *count = wanted;
    (*names)[wanted][0] = name[0];
    (*names)[wanted][1] = name[1];
    return 1;
}

void free_handle_refs() {
    if (g_handles.names != nullptr) mem_free(9999, g_handles.names);
    g_handles.names = nullptr;
    g_handles.count = 0;
}

// Keeps the first reference to each entity and drops later ones. The collection is not emptied
// between calls, so a repeat in another list is dropped as well, until free_handle_refs runs.
void collect_handle_refs(resbuf* list) {
    if (release_number() == 14 || host_layer_command_services().final_write_back_active() == 0) return;
    if (check_loop_break(5901) != 0) return;
    resbuf* previous = nullptr;
    for (resbuf* rb = list; rb != nullptr;) {
        resbuf* next = rb->rbnext;
        bool drop = false;
        if (rb->restype == 1005) {
            const char* handle = rb->resval.rstring;
            ads_name target = {0, 0};
            // Handles that are missing or at most one character long are dropped without asking
            // the host.
            if (handle == nullptr || std::strlen(handle) <= 1) {
                drop = true;
            } else if (ads_handent(handle, target) == RTNORM) {
                if (find_handle_ref(target, g_handles.names, g_handles.count) != 0)
                    drop = true;
                else
                    append_handle_ref(target, &g_handles.names, &g_handles.count);
            }
            // A handle the host cannot resolve stays: the writer keeps it as read.
        }
        // The head of the list is never dropped, because the caller holds a pointer to it and
        // would not see a new one.
        if (drop && previous != nullptr) {
            previous->rbnext = next;
            release_group(rb);
        } else {
            previous = rb;
        }
        rb = next;
        // On a break the list is left well linked, with the groups after this point not examined.
        if (check_loop_break(5901) != 0) return;
    }
}

// Lists every site that was used, also the balanced ones, and prints the header just before the
// first row. The OK line depends on the net counts alone: it appears when all are zero, even below
// a printed table.
void ADS_tools_memory_report(int) {
    bool header = false;
    bool all_zero = true;
    for (int slot = 0; slot < kAdsSlots; ++slot) {
        if (g_counters.net[slot] != 0) all_zero = false;
        if (g_counters.used[slot] == 0 && g_counters.net[slot] == 0) continue;
        if (!header) {
            ads_printf("\n       id = memory function location.");
            ads_printf("\nmem_count = number of objects not deleted.");
            ads_printf("\n-------------------------");
            ads_printf("\n| id |mem_count |n_used |");
            ads_printf("\n|----|----------|-------|");
            header = true;
        }
        ads_printf("\n|%3d |%9d |%6d |", slot, g_counters.net[slot], g_counters.used[slot]);
    }
    if (header) ads_printf("\n-------------------------\n");
    if (all_zero) ads_printf("Koravista: Memory is OK\n");
    // This may be the call that settles the release policy, which then reads ACADVER.
    if (getvar_strings_released() == 0)
        ads_printf("Koravista: ads_getvar strings not removed: %d chars\n", getvar_chars_not_removed());
}

int ADS_tools_find_owner_group(const resbuf* list, const ads_name entity) {
    // A null list counts as found, so that a caller walking entity by entity stops there.
    if (list == nullptr) return 1;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == -2 && same_name(rb->resval.rlname, entity)) return 1;
    return 0;
}

namespace {

const char* dim_real_name(int code) {
    static const char* const names[] = {"DIMTSZ   ", "DIMALTF  ", "DIMLFAC  ", "DIMTVP   ", "DIMTFAC  ", "DIMGAP   "};
    // Codes 142 to 147 map to entries 0 to 5, so 144 gives DIMLFAC. The caller has to check the
    // range; nothing is checked here.
    return code == 140 ? "DIMTXT   " : names[code - 142];
}

// The null answer doubles as the test in group_text for whether a code is one of these.
const char* dim_int_name(int code) {
    switch (code) {
        case 170: return "DIMALT   ";
        case 171: return "DIMALTD  ";
        case 173: return "DIMSAH   ";
        case 175: return "DIMSOXD  ";
        case 176: return "DIMCLRD  ";
        case 177: return "DIMCLRE  ";
        case 178: return "DIMCLRT  ";
        case 271: return "DIMDEC   ";
        default: return nullptr;
    }
}

const char* text_of(const resbuf* rb) { return rb->resval.rstring != nullptr ? rb->resval.rstring : ""; }

// The text part of one lister line; long strings are cut to the buffer.
std::string group_text(const resbuf* rb, int code, int width_in, int decimals_in) {
    char buf[260];
    // LUPREC is 0..8; the clamp keeps a wrong value from eating the buffer.
    const int width = std::clamp(width_in, 1, 16);
    const int decimals = std::clamp(decimals_in, 0, 12);
    // The three locals read the same union in different ways; each branch below uses just the one
    // that fits its code.
    const double* p = rb->resval.rpoint;
    const double r = rb->resval.rreal;
    const short s = rb->resval.rint;
    if (code == RTSTR) {
        std::snprintf(buf, sizeof buf, "RTSTR:     %s", text_of(rb));
    } else if (code == RT3DPOINT) {
        std::snprintf(buf, sizeof buf, "RT3DPOINT:x% *.*lf y %*.*lf z %*.*lf", width, decimals, p[0], width, decimals,
                      p[1], width, decimals, p[2]);
    } else if (code == RTREAL) {
        std::snprintf(buf, sizeof buf, "RTREAL:    %*.*lf", width, decimals, r);
    } else if (code == RTSHORT) {
        std::snprintf(buf, sizeof buf, "RTSHORT:   %*d", width, s);
    } else if (code == -3) {
        std::snprintf(buf, sizeof buf, "EXTENDED_DATA starts");
    } else if (code == -2 || code == -1) {
        std::snprintf(buf, sizeof buf, "ENTITY_NAME: %ld %ld", static_cast<long>(rb->resval.rlname[0]),
                      static_cast<long>(rb->resval.rlname[1]));
    } else if (code == 100) {
        std::snprintf(buf, sizeof buf, "DATA MARKER       %s", text_of(rb));
    } else if (code == 102) {
        std::snprintf(buf, sizeof buf, "CONTROL STRING    %s", text_of(rb));
    } else if (code == 140 || (code >= 142 && code <= 147)) {
        std::snprintf(buf, sizeof buf, "%s%*.*lf", dim_real_name(code), width, decimals, r);
    } else if (dim_int_name(code) != nullptr) {
        std::snprintf(buf, sizeof buf, "%s%*d", dim_int_name(code), width, s);
    } else if (code == 330) {
        std::snprintf(buf, sizeof buf, "SOFT POINTER ID   %*ld", width, static_cast<long>(rb->resval.rlname[0]));
    } else if (code == 340) {
        std::snprintf(buf, sizeof buf, "DIMTXTSTY start");
    } else if (code >= 1000 && code <= 1005) {
        static const char* const labels[] = {"XDATA             ", "XDATA APP NAME    ", "XDATA CONTROL     ",
                                             "XDATA LAYER NAME  ", "XDATA CHUNK BYTES",  "XDATA ENT HANDLE  "};
        // Group 1004 holds a binary chunk and no string, so just its label is printed.
        if (code == 1004)
            std::snprintf(buf, sizeof buf, "%s", labels[4]);
        else
            std::snprintf(buf, sizeof buf, "%s%s", labels[code - 1000], text_of(rb));
    } else if (code >= 1010 && code <= 1012) {
        std::snprintf(buf, sizeof buf, "XDATA POINT       x %*.*lf y %*.*lf z %*.*lf", width, decimals, p[0], width,
                      decimals, p[1], width, decimals, p[2]);
    } else if (code >= 1040 && code <= 1042) {
        static const char* const labels[] = {"XDATA value       ", "XDATA distance    ", "XDATA scale factor"};
        std::snprintf(buf, sizeof buf, "%s%*.*lf", labels[code - 1040], width, decimals, r);
    } else if (code == 1070) {
        std::snprintf(buf, sizeof buf, "XDATA short       %*d", width, s);
    } else if (code == 1071) {
        std::snprintf(buf, sizeof buf, "XDATA long        %*ld", width, static_cast<long>(rb->resval.rlong));
    } else {
        std::snprintf(buf, sizeof buf, "UNKNOWN:rt %*d", width, code);
    }
    return buf;
}

// Folds the common ranges into four types: 8 becomes a string, 10 a point, 40 a real and 62 a
// short. Other codes, such as 100, 140 or 1070, come back unchanged and reach their own branch in
// group_text.
int result_type_of(int code) {
    if (code >= 0 && code <= 9) return RTSTR;
    if ((code >= 10 && code <= 19) || (code >= 210 && code <= 239)) return RT3DPOINT;
    if (code >= 38 && code <= 59) return RTREAL;
    if (code >= 60 && code <= 79) return RTSHORT;
    return code;
}

// Group 1002 has to begin with the brace. In group 102 it may stand anywhere in the string, and a
// group name may follow it.
bool opens(const resbuf* rb) {
    if (rb->restype == 1002) return text_of(rb)[0] == '{';
    return rb->restype == 102 && std::strchr(text_of(rb), '{') != nullptr;
}
bool closes(const resbuf* rb) {
    if (rb->restype == 1002) return text_of(rb)[0] == '}';
    return rb->restype == 102 && std::strchr(text_of(rb), '}') != nullptr;
}

bool is_seqend(const resbuf* list) {
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == 0) return std::strcmp(text_of(rb), "SEQEND") == 0;
    return false;
}

// Prints every group of the list; true when a group 66 was met.
bool print_list(const resbuf* list) {
    bool follows = false;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        // A 66 is noted but does not stop the printing.
        if (rb->restype == 66) follows = true;
        ADS_tools_print_resbuf(rb);
    }
    return follows;
}

}  // namespace

void ADS_tools_print_resbuf(const resbuf* group) {
    if (group == nullptr) return;
    const int precision = luprec();
    // The field grows with the precision: LUPREC 4 gives numbers 9 wide with 4 decimals.
    const int width = precision + 5;
    // Starts again from 1 if unbalanced closing braces in an earlier list took the depth below it.
    if (g_nesting < 1) g_nesting = 1;
    if (closes(group)) g_nesting -= 2;
    const std::string text = group_text(group, result_type_of(group->restype), width, precision);
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%3d %5d ", g_nesting, group->restype);
    ads_printf("%s | %s\n", prefix, text.c_str());
    if (opens(group)) g_nesting += 2;
}

void ADS_tools_printdxf_list(const ads_name entity) {
    // A copy, because the walk moves on from entity to entity while the original name is still
    // needed to recognise the end.
    ads_name current = {entity[0], entity[1]};
    resbuf* list = ADS_tools_entget(1, 1, current);
    const int kind = host_layer_command_services().entity_kind_of(current);
    int count = 0;
    bool follows = false;
    while (list != nullptr) {
        if (print_list(list)) follows = true;
        ADS_tools_relrb(1, &list);
        // Just kind 7 goes on to the entities that follow; any other kind is done after its own
        // list.
        if (kind != 7) {
            ++count;
            break;
        }
        ads_name next = {0, 0};
        // When there is no next entity, list stays null and the check below ends the walk.
        if (ads_entnext(current, next) == RTNORM) {
            current[0] = next[0];
            current[1] = next[1];
            list = ADS_tools_entget(1, 1, current);
        }
        ++count;
        if (list == nullptr) break;
        ads_printf("%d --------------------------\n", count);
        // The SEQEND closes the polyline; a host that leaves out its -2 owner
        // group is recognised by the entity type instead.
        if (ADS_tools_find_owner_group(list, entity) != 0 || is_seqend(list)) {
            // The closing entity is recognised but not printed; its list is released here because
            // the loop is left at once.
            ADS_tools_relrb(1, &list);
            break;
        }
    }
    if (follows) ads_printf("ADS_tools_printdxf_list variable_inputs:\n");
    ads_printf("%d ========================== KVLIST end\n", count);
    ads_printf("ADS_tools_printdxf_list\n");
    print_entity_class(entity);
}

// Character 7 is the ASCII bell.
void ADS_tools_bell() { ads_printf("%c", 7); }

void reset_ads_tools() {
    g_counters = AdsCallCounters{};
    // Goes through mem_free, so the handle block is given back before the module starts again from
    // an empty collection.
    free_handle_refs();
    g_nesting = 1;
}

}  // namespace kv
