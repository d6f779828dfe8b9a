// A plate of 50 by 30 with its width dimensioned along the bottom and its
// height up the right side, and the reading of a record's not-to-dimension
// mark: the drawing the marking of the load and the Clean keyword work on.
#pragma once

#include <cstdint>
#include <vector>

#include "model/entity_table.h"
#include "tests/support/dxf_builder.h"

namespace kvtest {

inline std::vector<Groups> dimensioned_plate() {
    return {line("", "0", 0, 0, 50, 0),
            line("", "0", 50, 0, 50, 30),
            line("", "0", 50, 30, 0, 30),
            line("", "0", 0, 30, 0, 0),
            dimension(32, {{10, {50, -10}}, {11, {25, -10}}, {13, {0, 0}}, {14, {50, 0}}}, {{50, "0"}}),
            dimension(32, {{10, {60, 30}}, {11, {60, 15}}, {13, {50, 0}}, {14, {50, 30}}}, {{50, "90"}})};
}

inline bool marked_not_to_dimension(std::int32_t index) {
    return (kv::entity_record(index)->flags & kv::ENTITY_NOT_TO_DIMENSION) != 0;
}

}  // namespace kvtest
