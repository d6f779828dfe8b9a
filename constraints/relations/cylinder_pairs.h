// Pairs of cylinders tied by their centres and radii: a circle whose centre
// lies on another (a bolt hole on its pitch circle) keeps its centre on that
// circle and on the radial plane through it.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// How the pair walk finds its pairs: by the place of the centres (only pairs
// with a centre near the other's circle are tested), or every pair.
enum class CylinderPairWalk { ByPlace, Full };

// Every pair of cylinders in registry order, those built concentric to
// another left out (loop gates 3649 and 3650; pairs the place search leaves
// out pass the inner gate all the same). The break state: 1 when a gate
// stopped the walk, else 0.
std::int32_t constrain_cylinder_pairs(CylinderPairWalk walk = CylinderPairWalk::ByPlace);

// When the centre of one lies on the other within LO_LENGTH_TOL and no
// dimension already measures between them, that centre is attached to the
// other cylinder and to the radial plane through it.
void constrain_cylinder_pair(ObjectRef y1, ObjectRef y2);

// A point with exactly two members attached to the plane through it and the
// cylinder's axis.
void attach_to_radial_plane(ObjectRef point, ObjectRef cylinder);

}  // namespace kv
