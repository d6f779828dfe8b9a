// The DIMENSION reader's tests: a host session on a drawing, the dimension
// layer installed with the drawing's variables captured, and every
// DIMENSION of the drawing read the way the load's dispatch reads it.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dimensions/readers/dimension_reader.h"
#include "dimensions/services.h"
#include "dimensions/state.h"
#include "dimensions/styles/dimension_defaults.h"
#include "foundation/runtime/host_release.h"
#include "tests/support/drawing/reader_fixture.h"

namespace kv::test {

class DimensionReadTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        reset_dimensions_state();
        set_release_number(14);
    }
    void TearDown() override {
        reset_dimensions_state();
        uninstall_dimensions_services();
        ReaderTest::TearDown();
    }

    // Reads every DIMENSION of the open drawing as the load's dispatch does
    // (the list with the extended data of "ACAD"); the records. The edit
    // changes a list before the reader sees it.
    static std::vector<std::int32_t> read_dimensions(const Edit& edit = {}) {
        install_dimensions_services();
        sync_dimension_variables(2);
        std::vector<std::int32_t> indices;
        ads_name name{0, 0};
        resbuf apps{nullptr, RTSTR, {}};
        apps.resval.rstring = const_cast<char*>("ACAD");
        while (ads_entnext(name, name) == RTNORM) {
            resbuf* list = ads_entgetx(name, &apps);
            const resbuf* type = find_group(list, 0);
            if (type == nullptr || std::strcmp(type->resval.rstring, "DIMENSION") != 0) {
                ads_relrb(list);
                continue;
            }
            const std::int32_t index = add_entity(EntityName{{name[0], name[1]}});
            set_entity_kind(index, EntityKind::DIMENSION);
            if (edit) edit(list);
            load_dimension_entity(name, find_group(list, 0), index);
            ads_relrb(list);
            indices.push_back(index);
        }
        return indices;
    }
    static Vec3 slot(std::int32_t index, int n) { return record(index).point_block[n]; }
};

}  // namespace kv::test
