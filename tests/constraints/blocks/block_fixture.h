// A loaded part with a block of two edges and its INSERT record: edge 1
// from (10,0) to (20,0), edge 2 from (20,0) to (20,10), the base point
// (10,0) on the record; and the definition points of the dimension records
// a test makes.
#pragma once

#include "constraints/blocks/block_relations.h"
#include "model/curves_store.h"
#include "model/entity_table.h"
#include "model/object_registry.h"
#include "model/objects/curves_objects.h"
#include "model/objects/plane_objects.h"
#include "tests/support/drawing/completion_fixture.h"

namespace kv::test {

// Gives a linear dimension record its two extension-line origins: the
// first (code 3, group 13) and the second (code 0, group 14).
inline void set_dimension_origins(std::int32_t index, Vec3 first, Vec3 second) {
    set_entity_point(index, 3, first);
    set_entity_point(index, 4, second);
}

class BlockFixture : public CompletionTest {
protected:
    void TearDown() override {
        block_relation_services() = BlockRelationServices{};
        free_block_relations();
        CompletionTest::TearDown();
    }

    // The block and its INSERT record. Nodes: 1 (10,0), 2 (20,0), 3 (20,10).
    void make_block() {
        block_ = create_curves(1);
        curves_add_line(block_, LineValue{make_vec(10, 0, 0), make_vec(10, 0, 0)});
        curves_add_line(block_, LineValue{make_vec(20, 0, 0), make_vec(0, 10, 0)});
        insert_ = add_entity(EntityName{});
        EntityRecord* r = entity_record(insert_);
        set_entity_kind(insert_, EntityKind::INSERT);
        r->object = block_;
        set_object_entity_index(block_, insert_);
        set_entity_point(insert_, 0, make_vec(10, 0, 0));
    }

    static ObjectRef x_plane(double x) { return create_plane(1, PlaneValue{make_vec(x, 0, 0), make_vec(1, 0, 0)}); }

    ObjectRef block_;
    std::int32_t insert_ = 0;
};

}  // namespace kv::test
