// Editing helpers the commands share: writing points of a group list, the
// entity's normal, and the affine transforms
// (move, and the insert transform used by EXPLODE) applied to an entity's
// points, sizes and angles by kind.
#pragma once

#include "host/db/database.h"
#include "host/dxf/tag_list.h"
#include "host/geom/frame.h"

#include <string>
#include <string_view>

namespace host {

// Sets a point's three groups (code, code + 10, code + 20) the way the host
// writes new values.
void set_point(dxf::TagList& tags, int code, const Vec3& p);

// The entity's unit extrusion (210): world +Z when absent or zero.
Vec3 entity_normal(const dxf::TagList& tags);

// A similarity transform in world coordinates: p' = R(rotation about Z) * s * p + t.
struct Similarity {
    double scale = 1.0;
    double rotation = 0.0;  // radians, about world Z
    Vec3 shift{0.0, 0.0, 0.0};
    Vec3 apply(const Vec3& p) const;
    Vec3 apply_vector(const Vec3& v) const;
};

// Applies the transform to an entity's group list (points by kind, sizes and
// angles); `ocs_normal` is the normal that governs OCS points of the list
// (a VERTEX takes its polyline's). False for kinds that cannot be
// transformed this way (a rotation or scale of an entity in a tilted OCS).
bool transform_entity(dxf::TagList& tags, const Similarity& t, const Vec3* ocs_normal = nullptr);

// The LTYPE record a command sets: the table's own, or for CONTINUOUS, which
// every drawing has, a record made on first use when the file came without
// one. 0 when there is no such linetype.
ObjectId usable_linetype(Database& db, std::string_view name);

// Translation only: always possible.
void move_entity(dxf::TagList& tags, const Vec3& d, const Vec3* ocs_normal = nullptr);

// Group-code text for a real the way the host writes new values.
std::string real_text(double v);

// UCS to WCS for points given by the module (UCSORG, UCSXDIR, UCSYDIR).
Vec3 ucs_to_wcs(const Vec3& p);
Vec3 ucs_vector_to_wcs(const Vec3& v);

}  // namespace host
