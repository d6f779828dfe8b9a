// The searches of the note attachment over filed records: the leaders'
// ends, the notes' frames and the saved curves, each filed by the cells of
// the XY plane it covers. A search tests only the records near what it looks
// for, in table order, with the same test as the walk over all records, and
// passes the loop gates of the records in between as that walk would: the
// answers, the gate counts and the break polls are the walk's.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geometry/box_grid.h"
#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

// How the attachment finds the owners of notes and leaders: over the
// records filed by where they lie (as the load does), or by walking every
// record per note or leader. Both give the same owners, counts and loop
// gates.
enum class NoteWalk { filed, every_record };

// leader_at_text over the leaders filed when made (their ends must not move
// while it is used).
class LeaderEnds {
public:
    LeaderEnds();
    std::int32_t leader_at_text(std::int32_t text_index) const;

private:
    BoxGrid grid_;
};

// find_overlapping_text over the note frames filed when made (owners may
// change; frames must not).
class NoteFrames {
public:
    NoteFrames();
    std::int32_t find_overlapping_text(std::int32_t index) const;

private:
    BoxGrid grid_;
};

// curve_under_text_corner (and, with the splines filed too,
// curve_under_leader_point) over the saved lines and arcs filed when made,
// with the geometry tolerance of the moment of each search.
class SavedCurves {
public:
    enum class Splines { left_out, filed };
    explicit SavedCurves(Splines splines = Splines::left_out);
    ObjectRef curve_under_text_corner(Vec3 point) const;
    ObjectRef curve_under_leader_point(ObjectRef point) const;

private:
    BoxGrid grid_;
};

}  // namespace kv
