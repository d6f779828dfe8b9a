// A stand-in for the constraint layer's attachment of a point to a surface,
// reached through the drawing layer's slot: each call is recorded (site,
// check, point, surface) and, when asked, the surface becomes a member of
// the point as a real attachment would make it.
#pragma once

#include <cstdint>
#include <vector>

#include "drawing/origin/part_origin.h"
#include "model/members.h"
#include "model/object_registry.h"
#include "model/object_types.h"

namespace kv::test {

struct Attachment {
    std::int32_t site;
    std::int32_t check;
    ObjectRef point;
    ObjectRef surface;
};

inline std::vector<Attachment>& attachments() {
    static std::vector<Attachment> list;
    return list;
}

// Installs the recorder; with members, each attached surface is appended to
// the point, which is defined by its surfaces.
inline void record_attachments(bool members) {
    attachments().clear();
    if (members) {
        part_origin_services().attach_point_to_surface = [](std::int32_t site, std::int32_t check, ObjectRef point,
                                                            ObjectRef surface) {
            attachments().push_back({site, check, point, surface});
            set_object_construction(point, POINT_SURFACES);
            set_member_after_last(point, surface);
            return 1;
        };
    } else {
        part_origin_services().attach_point_to_surface = [](std::int32_t site, std::int32_t check, ObjectRef point,
                                                            ObjectRef surface) {
            attachments().push_back({site, check, point, surface});
            return 1;
        };
    }
}

inline void stop_recording_attachments() { part_origin_services() = PartOriginServices{}; }

}  // namespace kv::test
