// Coordinate transformation (ads_trans) between the world, the UCS, the
// display system and object systems (the arbitrary-axis rule of host/geom).
#include "host/units/coordinates.h"

#include "ads_entities.h"
#include "ads_units.h"
#include "host/api/api_edge.h"
#include "host/api/entities.h"
#include "host/sysvars/sysvar_table.h"

namespace host {
namespace {

// Carries a point or a displacement from one coordinate system to another by way of the world:
// each resbuf argument is resolved to a Frame, the source frame takes the value to world
// coordinates and the target frame takes it to its own. The UCS and display frames are rebuilt
// from system variables at each call, so a result follows their values at that moment. An argument
// that names no frame ends in RTERROR.
Vec3 sysvar_vec(const char* name) { return Vec3::from(sysvar_point(name)); }

std::optional<Frame> object_frame(const Vec3& normal) {
    if (!normal.finite()) return std::nullopt;
    return ocs_frame(normal);
}

}  // namespace

Frame current_ucs_frame() { return ucs_frame(sysvar_vec("UCSORG"), sysvar_vec("UCSXDIR"), sysvar_vec("UCSYDIR")); }

Frame display_frame() {
    // VIEWDIR and TARGET are kept in UCS coordinates.
    const Frame ucs = current_ucs_frame();
    // VIEWDIR is a direction, so only the UCS axes turn it; TARGET is a point and takes the UCS
    // origin too.
    Frame out = ocs_frame(ucs.vector_to_world(sysvar_vec("VIEWDIR")));
    out.origin = ucs.to_world(sysvar_vec("TARGET"));
    return out;
}

std::optional<Frame> frame_of(const resbuf* code) {
    if (code == nullptr) return std::nullopt;
    switch (code->restype) {
        case RTSHORT:
            switch (code->resval.rint) {
                case 0: return world_frame();
                case 1: return current_ucs_frame();
                case 2: return display_frame();
                default: return std::nullopt;
            }
        case RTENAME: {
            // The entity's extrusion, read without fetching its whole list.
            auto n = entity_extrusion(code->resval.rlname);
            return n ? object_frame(*n) : std::nullopt;
        }
        case RT3DPOINT: return object_frame(Vec3::from(code->resval.rpoint));
        default: return std::nullopt;
    }
}

}  // namespace host

static int trans_body(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result) {
    if (pt == nullptr || result == nullptr) return RTERROR;
    auto f = host::frame_of(from);
    auto t = host::frame_of(to);
    if (!f || !t) return RTERROR;
    const host::Vec3 p = host::Vec3::from(pt);
    // A displacement leaves both origins out: from a UCS with origin (10,0,0) and world axes, the
    // point (1,0,0) becomes (11,0,0) in the world, the displacement stays (1,0,0).
    const host::Vec3 r = disp != 0 ? t->vector_to_local(f->vector_to_world(p)) : t->to_local(f->to_world(p));
    r.copy_to(result);
    return RTNORM;
}
int ads_trans(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result) {
    return host::at_api_edge(trans_body, pt, from, to, disp, result);
}
