// ads_ssget and the selection-set functions programs call.
#include "ads_entities.h"
#include "ads_select.h"

#include "host/api/api_edge.h"
#include "host/commands/command_selection.h"
#include "host/select/selection_filter.h"
#include "host/select/selection_sets.h"
#include "host/text/names.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Reads just the first two doubles, so a 3D point loses its z. The pointer must not be null;
// callers test it first.
host::Pt2 pt2(const void* p) {
    const auto* d = static_cast<const double*>(p);
    return {d[0], d[1]};
}

// An empty selection gives RTERROR and leaves ss as it was, so a successful ads_ssget never hands
// out an empty set.
int answer(host::EntityList ids, ads_name ss) {
    if (ids.empty()) return RTERROR;
    host::new_selection_set(std::move(ids), ss);
    return RTNORM;
}

}  // namespace

// The filter is checked before the mode, so a malformed one fails before the user is asked for
// anything. The parameter pt2 hides the helper of that name, hence the calls to ::pt2.
static int ssget_body(const char* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss) {
    if (ss == nullptr) return RTERROR;
    if (!host::filter_valid(filter)) return RTERROR;
    const host::Database& db = host::current_drawing();
    // Without a mode, a given pt1 is a pick at that point and pt2 is ignored; with no point
    // either, the user selects on the console.
    if (mode == nullptr) {
        if (pt1 != nullptr) return answer(host::apply_filter(db, host::select_pick(db, ::pt2(pt1)), filter), ss);
        host::EntityList chosen;
        const int rc = host::select_on_console(db, chosen, filter);
        // Passed on unchanged, so the caller can tell how the console selection ended.
        if (rc != RTNORM) return rc;
        return answer(std::move(chosen), ss);
    }
    // Case does not matter, but the whole string must match: "w" works as "W", while "WX" falls
    // through to RTERROR.
    const std::string m = host::upper(mode);
    if (m == "I") return answer(host::apply_filter(db, host::implied_selection(), filter), ss);
    if (m == "P") return answer(host::apply_filter(db, host::previous_selection(), filter), ss);
    if (m == "L") return answer(host::apply_filter(db, host::select_last(db), filter), ss);
    if (m == "X") return answer(host::select_all(db, filter), ss);
    if (m == "W" || m == "C") {
        if (pt1 == nullptr || pt2 == nullptr) return RTERROR;
        return answer(host::apply_filter(db, host::select_window(db, ::pt2(pt1), ::pt2(pt2), m == "C"), filter), ss);
    }
    return RTERROR;
}
int ads_ssget(const char* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss) {
    return host::at_api_edge(ssget_body, mode, pt1, pt2, filter, ss);
}

// With neither name this makes an empty set, with ename alone a set of one, and with both it adds
// to the existing set. It calls new_selection_set directly because answer() would refuse the empty
// case.
static int ssadd_body(const ads_name ename, const ads_name sname, ads_name result) {
    if (result == nullptr) return RTERROR;
    const host::Database& db = host::current_drawing();
    host::ObjectId id = 0;
    // A null or nil ename leaves id at 0, meaning nothing to add. Any other name must resolve to
    // an object of kind Entity; valid() has to come before object() is dereferenced.
    if (ename != nullptr && !ads_name_nil(ename)) {
        id = db.from_name(ename);
        if (!db.valid(id) || db.object(id)->kind != host::ObjectKind::Entity) return RTERROR;
    }
    if (sname == nullptr || ads_name_nil(sname)) {
        host::EntityList ids;
        if (id != 0) ids.push_back(id);
        host::new_selection_set(std::move(ids), result);
        return RTNORM;
    }
    host::SelectionSet* set = host::find_selection_set(sname);
    if (set == nullptr) return RTERROR;
    if (id != 0) set->add(id);
    // The set was changed in place, so result receives the same name as sname, not that of a copy.
    result[0] = sname[0];
    result[1] = sname[1];
    return RTNORM;
}
int ads_ssadd(const ads_name ename, const ads_name sname, ads_name result) {
    return host::at_api_edge(ssadd_body, ename, sname, result);
}

// Removing an entity that is not a member is RTERROR, not a silent success.
static int ssdel_body(const ads_name ename, const ads_name ss) {
    host::SelectionSet* set = host::find_selection_set(ss);
    if (set == nullptr || ename == nullptr) return RTERROR;
    const host::ObjectId id = host::current_drawing().from_name(ename);
    return id != 0 && set->remove(id) ? RTNORM : RTERROR;
}
int ads_ssdel(const ads_name ename, const ads_name ss) { return host::at_api_edge(ssdel_body, ename, ss); }

// Counts the same live list that ssname_body indexes, so positions 0 to len - 1 are the ones to
// ask for. On failure len is not written.
static int sslength_body(const ads_name sname, std::int32_t* len) {
    const host::EntityList* members = host::live_selection_set(sname);
    if (members == nullptr || len == nullptr) return RTERROR;
    *len = static_cast<std::int32_t>(members->size());
    return RTNORM;
}
int ads_sslength(const ads_name sname, std::int32_t* len) { return host::at_api_edge(sslength_body, sname, len); }

// The index is zero-based: with three live members 0 to 2 succeed, and 3 or -1 gives RTERROR,
// which also ends a loop that never asked for the length.
static int ssname_body(const ads_name ss, std::int32_t i, ads_name entres) {
    const host::EntityList* members = host::live_selection_set(ss);
    if (members == nullptr || entres == nullptr) return RTERROR;
    if (i < 0 || static_cast<std::size_t>(i) >= members->size()) return RTERROR;
    host::current_drawing().to_name((*members)[static_cast<std::size_t>(i)], entres);
    return RTNORM;
}
int ads_ssname(const ads_name ss, std::int32_t i, ads_name entres) {
    return host::at_api_edge(ssname_body, ss, i, entres);
}

// Looks in the stored set, not the live list, so it has to test for erased entities itself.
static int ssmemb_body(const ads_name ename, const ads_name ss) {
    const host::SelectionSet* set = host::find_selection_set(ss);
    if (set == nullptr || ename == nullptr) return RTERROR;
    const host::Database& db = host::current_drawing();
    const host::ObjectId id = db.from_name(ename);
    // A member counts while it exists and is not erased, as in sslength.
    return id != 0 && set->contains(id) && db.valid(id) && !db.erased(id) ? RTNORM : RTERROR;
}
int ads_ssmemb(const ads_name ename, const ads_name ss) { return host::at_api_edge(ssmemb_body, ename, ss); }

// The lookup comes first so that a name with no set behind it is reported as RTERROR.
static int ssfree_body(const ads_name sname) {
    if (host::find_selection_set(sname) == nullptr) return RTERROR;
    host::free_selection_set(sname);
    return RTNORM;
}
int ads_ssfree(const ads_name sname) { return host::at_api_edge(ssfree_body, sname); }
