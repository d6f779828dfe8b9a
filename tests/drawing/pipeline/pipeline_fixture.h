// Shared set-up of the load pipeline tests: a tiny drawing made current in a
// host session under a temporary root, the drawing layer's services
// installed, and fakes in the command, dimension and constraint slots and
// in the steps still to come. The fake selection reads the drawing's
// entities of a kind through the real readers, as the command layer's
// dispatch does; every fake notes its call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ads.h"
#include "drawing/pipeline/load_command_services.h"
#include "drawing/pipeline/load_pipeline.h"
#include "drawing/pipeline/load_step_services.h"
#include "drawing/pipeline/pending_steps.h"
#include "drawing/readers/arc_reader.h"
#include "drawing/readers/line_reader.h"
#include "drawing/services.h"
#include "drawing/state.h"
#include "foundation/host_layer/ucs_frame.h"
#include "foundation/runtime/break_gates.h"
#include "foundation/runtime/console_output.h"
#include "foundation/runtime/host_release.h"
#include "foundation/runtime/options_timing.h"
#include "foundation/state.h"
#include "host/console/console.h"
#include "host/db/database.h"
#include "host/files/path_map.h"
#include "host/session/session.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "model/services/services.h"
#include "model/state.h"
#include "tests/drawing/readers/reader_fixture.h"
#include "tests/support/dxf_builder.h"
#include "tests/support/temp_dir.h"

namespace kv::test {

// What the fakes saw during one load.
struct LoadLog {
    std::vector<std::string> calls;
    // Each read as "kind/line-load mode".
    std::vector<std::string> reads;
    // The kinds the selection holds; the dimensions are made up as records.
    std::set<EntityKind> selected{EntityKind::LINE, EntityKind::ARC, EntityKind::CIRCLE};
    std::int32_t dimensions = 0;
    int selection = 1;
    int utility = 0;
    // A break is reported from the first poll after the read of this kind.
    EntityKind break_after_kind{0};
    bool break_pending = false;
    // Runs after the reads of a kind (moves geometry the way a step would).
    std::function<void(EntityKind kind)> after_read;
    // Runs as the geometry completion.
    std::function<void()> complete;

    bool called(const std::string& name) const {
        for (const std::string& c : calls)
            if (c == name) return true;
        return false;
    }
};

inline LoadLog& load_log() {
    static LoadLog log;
    return log;
}

// Reads the drawing's entities of the kind, when the selection holds it.
inline std::int32_t read_entities_of_kind(EntityKind kind) {
    LoadLog& log = load_log();
    log.reads.push_back(std::to_string(code_of(kind)) + "/" +
                        std::to_string(static_cast<int>(line_loader_state().mode)));
    std::int32_t accepted = 0;
    if (kind == EntityKind::DIMENSION) {
        for (std::int32_t i = 0; i < log.dimensions; ++i) {
            const std::int32_t index = add_entity(EntityName{{9000 + i, 1}});
            entity_record(index)->kind = EntityKind::DIMENSION;
            ++accepted;
        }
    } else if (log.selected.count(kind) != 0) {
        ads_name name{0, 0};
        while (ads_entnext(name, name) == RTNORM) {
            resbuf* list = ads_entget(name);
            if (list == nullptr) break;
            EntityKind type = EntityKind::EMPTY;
            for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
                if (rb->restype == 0) type = kind_of_type(rb->resval.rstring);
            if (type == kind) {
                const std::int32_t index = add_entity(EntityName{{name[0], name[1]}});
                entity_record(index)->kind = kind;
                if (kind == EntityKind::LINE || kind == EntityKind::X_LINE || kind == EntityKind::RAY_LINE) {
                    load_line(list, index);
                } else {
                    load_arc(name, list, index);
                }
                if (entity_record(index)->kind != EntityKind::EMPTY) ++accepted;
            }
            ads_relrb(list);
        }
    }
    if (log.after_read) log.after_read(kind);
    if (kind == log.break_after_kind) log.break_pending = true;
    return accepted;
}

inline void note(const char* name) { load_log().calls.emplace_back(name); }

inline void install_fakes() {
    LoadCommandServices& c = load_command_services();
    c.take_selection = [](std::int32_t) { return load_log().selection; };
    c.load_entities_of_kind = [](std::int32_t kind) { return read_entities_of_kind(EntityKind{kind}); };
    c.is_utility_command = [] { return load_log().utility; };
    c.prepare_points = [] { note("prepare_points"); };
    c.clean_set_dimensions_not_to_dim = [] { note("clean_set_dimensions_not_to_dim"); };

    LoadDimensionServices& d = load_dimension_services();
    d.clear_line_segments = [] { note("clear_line_segments"); };
    d.process_dimensions = [] { note("process_dimensions"); };
    d.reset_dimension_directions = [] { note("reset_dimension_directions"); };
    d.constrain_dimension_geometry = [] { note("constrain_dimension_geometry"); };
    d.clone_all_dimensions = [] { return note("clone_all_dimensions"), 1000; };
    d.add_bottom_planes_step = [] { note("add_bottom_planes_step"); };
    d.reset_planes = [] { note("reset_planes"); };
    d.count_tolerances = [] { return note("count_tolerances"), 10000; };
    d.set_dimensions_not_to_dim = [] { note("set_dimensions_not_to_dim"); };
    d.align_linear_dimensions = [] { note("align_linear_dimensions"); };
    d.finish_dimension_load = [] { note("finish_dimension_load"); };

    LoadConstraintServices& k = load_constraint_services();
    k.generate_dimension_constraints = [] { return note("generate_dimension_constraints"), 100; };
    k.recognize_slider_crank = [] { return note("recognize_slider_crank"), 3; };
    k.constrain_origins = [](std::int32_t pass) { note(pass == 1 ? "constrain_origins 1" : "constrain_origins 2"); };

    PendingLoadSteps& p = pending_load_steps();
    p.remove_redundant_geometry = [] { note("remove_redundant_geometry"); };
    p.complete_geometry = [] {
        note("complete_geometry");
        if (load_log().complete) load_log().complete();
    };
    p.associate_center_marks = [] { note("associate_center_marks"); };
    p.constrain_arcs_to_break_lines = [] { return note("constrain_arcs_to_break_lines"), 1; };
    p.add_angles_to_points = [] { note("add_angles_to_points"); };
    p.add_planes_to_points = [] { note("add_planes_to_points"); };
    p.find_drill_points = [] { return note("find_drill_points"), 10; };
    p.constrain_inserts = [] { return note("constrain_inserts"), 20; };
    p.reorder_point_surfaces = [] { note("reorder_point_surfaces"); };
    p.constrain_origin_lines = [] { return note("constrain_origin_lines"), 30; };
    p.constrain_leaders = [] { return note("constrain_leaders"), 40; };
    p.constrain_mtext = [] { return note("constrain_mtext"), 50; };
    p.reset_off_plane_vertex_count = [] { note("reset_off_plane_vertex_count"); };
}

class LoadPipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::set_root(root_.path());
        host::console_reset();
        host::console_set_batch(true);
        reset();
        load_log() = LoadLog{};
        install_fakes();
        set_print_sink([this](std::string_view text) { printed_ += text; });
        // Whole seconds that advance by one at every reading.
        set_seconds_clock([this] { return ticks_++; });
        set_break_query(BreakQuery{[] { return load_log().break_pending ? 1 : 0; }, [] { return 0; }});
    }
    void TearDown() override {
        set_print_sink({});
        set_seconds_clock({});
        set_break_query(BreakQuery{});
        reset();
        host::console_reset();
    }

    static void reset() {
        reset_foundation_state();
        uninstall_model_services();
        reset_model_state();
        reset_drawing_state();
        reset_load_command_services();
        reset_load_dimension_services();
        reset_load_constraint_services();
        reset_pending_load_steps();
        set_breaks_allowed(0);
    }

    // Opens the drawing and takes its UCS, as a model command's bracket does.
    void open(const std::vector<kvtest::Groups>& entities, std::int32_t release = 14) {
        open_text(kvtest::entities_drawing(entities), release);
    }
    void open_text(const std::string& dxf, std::int32_t release = 14) {
        auto loaded = host::Database::load(dxf);
        ASSERT_TRUE(loaded.db) << loaded.error;
        host::install_session();
        host::use_session_drawing(std::move(loaded.db));
        install_model_services();
        install_drawing_services();
        install_fakes();
        save_restore_ucs_frame(1);
        set_release_number(release);
    }

    // The load as the model commands start it: breaks allowed throughout.
    static int load(std::int32_t mode = kLoadForDimensions) { return run_with_breaks(mode); }

    kvtest::TempDir root_;
    std::string printed_;
    double ticks_ = 0.0;
};

}  // namespace kv::test
