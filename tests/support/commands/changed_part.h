// A small part loaded by the module's own command, regenerated with no
// change and then changed by one dimension; the lines, circles and arcs of
// the drawing after each step, as ezdxf reads the saved drawing.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/ending/write_back.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/host_layer/host_layer_services.h"
#include "host/db/database.h"
#include "host/session/session.h"
#include "model/entity_table.h"
#include "tests/support/commands/loaded_part.h"
#include "tests/support/drawing/write_fixture.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/model/value_change.h"

namespace kvtest {

// A line, circle or arc of a saved drawing: LINE x0 y0 z0 x1 y1 z1; CIRCLE,
// ARC cx cy cz r (start end).
struct SavedCurve {
    std::string type;
    std::vector<double> v;
};

inline std::map<std::string, SavedCurve> saved_curves(const std::string& dxf) {
    std::map<std::string, SavedCurve> out;
    for (const std::string& row : kv::test::ezdxf_entities(dxf)) {
        std::istringstream in(row);
        std::string handle, layer;
        SavedCurve c;
        in >> handle >> c.type >> layer;
        if (c.type != "LINE" && c.type != "CIRCLE" && c.type != "ARC") continue;
        for (double x = 0; in >> x;) c.v.push_back(x);
        out[handle] = c;
    }
    return out;
}

inline Groups in_centre_lines(Groups g) {
    g.push_back({6, "CENTER"});
    return g;
}

class ChangedPartTest : public LoadedPartTest {
protected:
    struct Result {
        std::string regenerated, changed;
        std::int32_t regeneration_warning = -1, change_warning = -1;
        double lo_length = 0.0;
    };

    // Loads the drawing, writes every record after an unchanged
    // regeneration and again after the n-th dimension (from 1) took the
    // value; the inspection sees the loaded model first.
    Result play(const std::string& dxf, int dimension, double value, const std::function<void()>& inspect = {}) {
        Result r;
        // CENTER counts as a centre-line linetype, as in the settings of a
        // draftsman who draws centre lines in it.
        kv::host_layer_services().is_centerline_linetype = [](const char* name) {
            return name != nullptr && std::string(name) == "CENTER" ? 2 : 1;
        };
        run_drawing(dxf, {}, [&] {
            if (inspect) inspect();
            r.lo_length = kv::geometry_tolerances().lo_length;
            const auto dims = records_of(kv::EntityKind::DIMENSION);
            ASSERT_GE(static_cast<int>(dims.size()), dimension);
            const kv::ObjectRef item = item_of(dims[static_cast<std::size_t>(dimension - 1)]);
            r.regeneration_warning = kv::test::change_value(item, value_of(item));
            write_every_record();
            r.regenerated = host::current_drawing().to_bytes();
            r.change_warning = kv::test::change_value(item, value);
            write_every_record();
            r.changed = host::current_drawing().to_bytes();
        });
        return r;
    }

    // Every curve of the drawing where the regenerated drawing has it.
    static void expect_unchanged(const std::string& dxf, const Result& r) {
        const auto before = saved_curves(host::Database::load(dxf).db->to_bytes());
        const auto again = saved_curves(r.regenerated);
        ASSERT_EQ(again.size(), before.size());
        for (const auto& [handle, curve] : before) {
            SCOPED_TRACE(handle);
            ASSERT_EQ(again.count(handle), 1u);
            ASSERT_EQ(again.at(handle).v.size(), curve.v.size());
            for (std::size_t k = 0; k < curve.v.size(); ++k)
                EXPECT_NEAR(again.at(handle).v[k], curve.v[k], r.lo_length) << k;
        }
    }

private:
    static void write_every_record() {
        for (std::int32_t i = 1; i <= kv::entity_count(); ++i) {
            kv::entity_record(i)->changed = 1;
            kv::write_entity(i);
        }
    }
};

// ezdxf reads the saved drawings; without it the checks have nothing to read.
inline bool ezdxf_reads(const std::string& dxf) { return !saved_curves(dxf).empty(); }

}  // namespace kvtest
