/*
 * Looks up the fixed properties of an entity kind in one constant table. The lookup is a binary
 * search on the kind, so the rows must ascend by enum value, and a static assertion stops the
 * build when they don't. A kind with no row is answered with a shared default row, so the caller
 * gets a valid reference either way.
 */
#include "model/entity_kind_traits.h"

#include <algorithm>
#include <iterator>

namespace kv {
namespace {

using enum StateColourRule;

// clang-format off
constexpr EntityKindTraits kTraits[] = {
//   kind                       listing        surface related state colour
    {EntityKind::DELETE,        ".DELETE",     false,  false,  NEUTRAL},
    {EntityKind::DIMENSION,     ".DIMENSION",  false,  false,  BY_DEFINITION},
    {EntityKind::ARC,           ".ARC",        true,   true,   GEOMETRY},
    {EntityKind::CIRCLE,        ".CIRCLE",     true,   true,   GEOMETRY},
    {EntityKind::LINE,          ".LINE",       true,   true,   BY_LINETYPE},
    {EntityKind::POLYLINE,      ".POLYLINE",   false,  false,  GEOMETRY},
    {EntityKind::INSERT,        ".INSERT",     false,  false,  GEOMETRY},
    {EntityKind::POLYCURVE,     ".POLYCURVE",  false,  false,  NONE},
    {EntityKind::LEADER,        ".LEADER",     true,   false,  GEOMETRY},
    {EntityKind::MTEXT,         ".MTEXT",      true,   false,  GEOMETRY},
    {EntityKind::TOLERANCE,     ".TOLERANCE",  true,   false,  GEOMETRY},
    {EntityKind::ELLIPSE,       ".ELLIPSE",    true,   true,   GEOMETRY},
    {EntityKind::X_LINE,        ".X_LINE",     true,   true,   BY_LINETYPE},
    {EntityKind::RAY_LINE,      ".RAY_LINE",   true,   true,   BY_LINETYPE},
    {EntityKind::LWPOLYLINE,    ".LWPOLYLINE", false,  false,  GEOMETRY},
    {EntityKind::SILHOUETTE,    ".SILHOUETT",  true,   true,   NEUTRAL},
    {EntityKind::PART_ORIGIN,   ".PART ORIG",  false,  false,  PART_ORIGIN},
    {EntityKind::CENTRE_MARK,   ".CEN MARK ",  false,  false,  CENTRE_MARK},
};
// clang-format on

static_assert(std::ranges::is_sorted(kTraits, {}, &EntityKindTraits::kind), "the rows go in the order of the kinds");

constexpr EntityKindTraits kNoRow{};

}  // namespace

const EntityKindTraits& entity_kind_traits(EntityKind kind) {
    // lower_bound gives the first row whose kind is not less than the one asked for. The equality
    // test is still needed, because a kind that falls between two rows would otherwise get its
    // neighbour's row.
    const auto* row = std::ranges::lower_bound(kTraits, kind, {}, &EntityKindTraits::kind);
    return row != std::end(kTraits) && row->kind == kind ? *row : kNoRow;
}

}  // namespace kv
