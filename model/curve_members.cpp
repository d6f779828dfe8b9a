// Members of a CURVES value: deep copies and releases through the memory
// manager, each under the call-site id of the code that asks.
#include "model/curve_members.h"

#include <new>

#include "foundation/geometry/vectors.h"

namespace kv {

namespace {

// The 6001 to 6005 ids mark releases, while 2005 marks the one allocation this code makes under
// its own id. Copies of single members take their ids from a MemberSites argument.
constexpr SiteId kFreePoint = 6001;
constexpr SiteId kFreeLine = 6002;
constexpr SiteId kFreeArc = 6003;
constexpr SiteId kFreeSpline = 6004;
constexpr SiteId kListItems = 2005;
constexpr SiteId kFreeListItems = 6005;

// A heap copy of a plain value, or null.
template <class T>
T* heap_copy(SiteId site, const T& value) {
    void* block = mem_alloc(site, sizeof(T));
    return block == nullptr ? nullptr : new (block) T(value);
}

}  // namespace

CurveMember null_curve_member() { return CurveMember{}; }

CurveMemberList empty_member_list() { return CurveMemberList{}; }

namespace {

// Only the pointer that matches the type is read, so the others may be null. A null match or a
// failed allocation gives the null member, while a type outside the four cases keeps its type and
// carries no value.
CurveMember make_member(ModelType type, const Vec3* point, const LineValue* line, const ArcRecord* arc,
                        const CurveRecord* spline, MemberSites sites) {
    CurveMember m;
    m.type = type;
    bool copied = true;
    switch (type) {
        case MEMBER_POINT: copied = point != nullptr && (m.point = heap_copy(sites.point, *point)) != nullptr; break;
        case MEMBER_LINE: copied = line != nullptr && (m.line = heap_copy(sites.line, *line)) != nullptr; break;
        case MEMBER_ARC: copied = arc != nullptr && (m.arc = heap_copy(sites.arc, *arc)) != nullptr; break;
        case MEMBER_SPLINE:
            // The record starts empty and is filled by curve_from_arrays, because a plain copy
            // would share the source's fit_points and both members would release them.
            copied = spline != nullptr && (m.spline = heap_copy(sites.spline, CurveRecord{})) != nullptr;
            if (copied) *m.spline = curve_from_arrays(*spline);
            break;
        default: break;
    }
    return copied ? m : null_curve_member();
}

}  // namespace

CurveMember make_curve_member(ModelType type, const Vec3* point, const LineValue* line, const ArcRecord* arc,
                              const CurveRecord* spline) {
    return make_member(type, point, line, arc, spline, kMemberCopySites);
}

CurveMember copy_curve_member(const CurveMember& m, MemberSites sites) {
    return make_member(m.type, m.point, m.line, m.arc, m.spline, sites);
}

// Releases what the member points to, not the member itself, which may be a slot inside a list's
// block.
void free_curve_member(CurveMember* m) {
    mem_free(kFreePoint, m->point);
    mem_free(kFreeLine, m->line);
    mem_free(kFreeArc, m->arc);
    if (m->spline != nullptr) {
        // The curve's contents go first, since the record that leads to them is freed next.
        curve_free(m->spline);
        mem_free(kFreeSpline, m->spline);
    }
    *m = null_curve_member();
}

void free_member_list(CurveMemberList* list) {
    if (list->items != nullptr) {
        for (std::int32_t i = 1; i <= list->count; ++i) free_curve_member(&list->items[i]);
        mem_free(kFreeListItems, list->items);
    }
    *list = empty_member_list();
}

// Items are 1-based in source and copy: a count of 3 allocates four slots, with the null member in
// slot 0 and copies in 1 to 3. A count of 0 with non-null items still allocates a block, so the
// result needs free_member_list. A member that fails to copy leaves a null member in its slot and
// the count unchanged.
CurveMemberList copy_member_list(std::int32_t count, const CurveMember* items) {
    if (items == nullptr || count < 0) return empty_member_list();
    auto* block = static_cast<CurveMember*>(mem_alloc(kListItems, sizeof(CurveMember) * (count + 1)));
    if (block == nullptr) return empty_member_list();
    block[0] = null_curve_member();
    for (std::int32_t i = 1; i <= count; ++i) block[i] = copy_curve_member(items[i], kMemberCopySites);
    return CurveMemberList{count, block};
}

void translate_curve_member(CurveMember* m, Vec3 v) {
    switch (m->type) {
        case MEMBER_POINT:
            if (m->point != nullptr) *m->point = vec_add(*m->point, v);
            break;
        case MEMBER_LINE:
            if (m->line != nullptr) m->line->point = vec_add(m->line->point, v);
            break;
        case MEMBER_ARC:
            if (ArcRecord* a = m->arc; a != nullptr) {
                // ref0 and ref90 are moved like the centre, so they are positions, not directions.
                for (Vec3* p : {&a->centre, &a->ref0, &a->ref90, &a->start, &a->mid, &a->end}) *p = vec_add(*p, v);
            }
            break;
        case MEMBER_SPLINE:
            if (CurveRecord* c = m->spline; c != nullptr && c->fit_points != nullptr) {
                // last_index is inclusive: 4 moves five points, unless a capacity of 3 stops the
                // loop after index 2.
                for (std::int32_t i = 0; i <= c->last_index && i < c->capacity; ++i) {
                    c->fit_points[i] = vec_add(c->fit_points[i], v);
                }
            }
            break;
        default: break;
    }
}

}  // namespace kv
