// What the planes-to-arcs step looks for around each arc, found by place:
// the records of the entity table (the extension-line origins of linear
// dimensions, the boxes of lines) and the registry's planes (by normal and
// offset). Only the records and planes that can touch an arc are tested,
// with the step's own tests and in the order the full walks visit them; the
// ones passed over are counted at the walks' loop gates as the full walks
// count them, and the lines the touch test's box prefilter would turn down
// are counted as turned down.
#pragma once

#include <cstdint>
#include <vector>

#include "constraints/curves/box_levels.h"
#include "constraints/curves/plane_reach.h"
#include "constraints/curves/typed_slots.h"
#include "constraints/relations/curve_steps.h"
#include "foundation/core/memory.h"
#include "model/refs/object_ref.h"

namespace kv {

class ArcTangentSearch {
public:
    // Takes the entity table's records and the registry's planes as they
    // are now; planes made later are taken when a walk starts.
    void build();

    // The records touching the arc added to the candidates, as the walk over
    // the whole table adds them.
    void add_touching_records(ArcTangentCandidates& c, ObjectRef arc);
    // The planes touching the arc in the mode added, as the walk over every
    // PLANE of the registry adds them, passing the gate per plane.
    void add_touching_planes(ArcTangentCandidates& c, ObjectRef arc, std::int32_t mode, SiteId gate);

private:
    // The records to test, ascending: those near the arc, those no index
    // answers for, and those added after the build. count_boxed tells
    // whether the touch test counts the lines it turns down by their boxes.
    std::vector<std::int32_t> record_candidates(ObjectRef arc, bool* count_boxed) const;
    std::int32_t boxed_lines_upto(std::int32_t index) const;

    std::int32_t records_ = 0;                    // the records indexed
    BoxLevels origins_;                           // extension-line origins; id 2i and 2i+1 for record i
    BoxLevels lines_;                             // line boxes by record index
    std::vector<std::int32_t> boxed_lines_upto_;  // lines in the box index up to each record
    std::vector<bool> boxed_line_;
    std::vector<std::int32_t> unboxed_lines_;  // lines every walk tests
    PlaneReach planes_;                        // by registry slot
    TypedSlots plane_slots_;
};

}  // namespace kv
