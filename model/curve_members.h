// Members of a CURVES value: each member holds its own heap copy of one
// point, line, arc or fitted-curve value, and a member list owns its items
// block and every member's value. Lists are never shared: every copy is
// deep, and whoever holds a list or a member releases it.
#pragma once

#include <cstdint>

#include "foundation/core/memory.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/axes.h"
#include "foundation/geometry/curve_record.h"
#include "model/refs/object_ref.h"

namespace kv {

// Member types: the object types of the values they hold.
inline constexpr ModelType MEMBER_EMPTY = ModelType::NULL_ENT;
inline constexpr ModelType MEMBER_POINT = ModelType::POINT;
inline constexpr ModelType MEMBER_LINE = ModelType::LINE;
inline constexpr ModelType MEMBER_ARC = ModelType::ARC;
inline constexpr ModelType MEMBER_SPLINE = ModelType::SPLINE;

// Only the pointer of the member's type is set; it owns its value.
struct CurveMember {
    ModelType type = MEMBER_EMPTY;
    Vec3* point = nullptr;
    LineValue* line = nullptr;
    ArcRecord* arc = nullptr;
    CurveRecord* spline = nullptr;
};

// Members at items[1..count]; items[0] is never used.
struct CurveMemberList {
    std::int32_t count = 0;
    CurveMember* items = nullptr;
};

// Call-site ids of a member's value blocks, one per value type.
struct MemberSites {
    SiteId point = 0;
    SiteId line = 0;
    SiteId arc = 0;
    SiteId spline = 0;
};
inline constexpr MemberSites kMemberCopySites{2001, 2002, 2003, 2004};

CurveMember null_curve_member();
CurveMemberList empty_member_list();

// A member of the type holding a heap copy of that type's value (the other
// arguments are not read); the empty member when the copy cannot be had.
// Any other type gives a member of that type without a value.
CurveMember make_curve_member(ModelType type, const Vec3* point, const LineValue* line, const ArcRecord* arc,
                              const CurveRecord* spline);
CurveMember copy_curve_member(const CurveMember& m, MemberSites sites);
void free_curve_member(CurveMember* m);

void free_member_list(CurveMemberList* list);
// A deep copy of items[1..count]; a member whose value cannot be copied is
// left empty, and the list is empty when its block cannot be had.
CurveMemberList copy_member_list(std::int32_t count, const CurveMember* items);

// Moves a member's value by v (a fitted curve by its fit points).
void translate_curve_member(CurveMember* m, Vec3 v);

}  // namespace kv
