// What a pick in the pick loop stands for. A picked entity is resolved into
// a list of candidate model objects (at most 24, 25 when an elliptical
// cylinder brings its second radius), ordered from the viewer backwards; the
// loop shows one of them at a time. The candidate the user accepts, and the
// value item that drives it, go into the picked list, which the value change
// reads. The lists themselves and the module-wide state of the pick loop
// are commands/session/pick_state.h.
#pragma once

#include <cstdint>

#include "commands/session/pick_state.h"
#include "foundation/geometry/axes.h"
#include "model/entity_table.h"
#include "model/refs/object_ref.h"

namespace kv {

// Rebuilds the candidate list for a picked entity.
void find_pick_candidates(const EntityName& entity);
// Offers the model objects of one entity record.
void resolve_pick(std::int32_t index, const PlaneValue& pick_plane);
// 1 when something was added.
int offer_pick_object(Vec3 pick_point, ObjectRef object);
// The surfaces that define a point; 1 when something was added.
int offer_point_surfaces(ObjectRef point, Vec3 position);
// The defining surfaces of both end points of a LINE, ARC or SPLINE.
int offer_end_surfaces(ObjectRef curve);
// The three surfaces meeting at an arc's centre point.
int offer_centre_surfaces(ObjectRef arc);
// Inserts one candidate by depth; 1 when added.
int add_pick_candidate(Vec3 pick_point, ObjectRef object);
// Switches the highlight of the chosen candidate; 0 when none is chosen.
int highlight_candidate(int on);
// The highlight words of the entity record tied to the object.
void set_entity_highlight(ObjectRef object, int on);

// Its index, or 0.
int add_picked(ObjectRef object);
void highlight_picked(std::int32_t index, int on);

// The pick axis through a new pick point along the pick plane's normal.
void rebuild_pick_axis(Vec3 pick_point);

}  // namespace kv
