// Shared set-up of the load pipeline tests: a tiny drawing made current in a
// host session under a temporary root, the drawing layer's services
// installed, and the driver handed step tables of its own: the read rows
// read through a fake selection, which reads the drawing's entities of a
// kind through the real readers as the command layer's dispatch does, and
// every model row is a recording step that notes its call.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ads.h"
#include "commands/flags/command_layer_state.h"
#include "commands/loading/load_pipeline.h"
#include "commands/state.h"
#include "dimensions/state.h"
#include "drawing/readers/arc_reader.h"
#include "drawing/readers/line_reader.h"
#include "foundation/runtime/code_of.h"
#include "model/entity_table.h"
#include "model/load_services.h"
#include "tests/support/drawing/pipeline_fixture.h"
#include "tests/support/drawing/reader_fixture.h"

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
            set_entity_kind(index, EntityKind::DIMENSION);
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
                set_entity_kind(index, kind);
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

inline void note(const std::string& name) { load_log().calls.push_back(name); }

// What the counted recording steps answer, by the name they note.
inline std::int32_t answer_of(const std::string& name) {
    static const std::map<std::string, std::int32_t> answers = {
        {"constrain_arcs_to_break_lines", 1},
        {"generate_dimension_constraints", 100},
        {"find_drill_points", 10},
        {"constrain_inserts", 20},
        {"clone_all_dimensions", 1000},
        {"constrain_origin_lines", 30},
        {"constrain_leaders", 40},
        {"constrain_mtext", 50},
        {"count_tolerances", 10000},
    };
    const auto found = answers.find(name);
    return found != answers.end() ? found->second : 0;
}

// The name a row's step notes: the origin passes with their pass.
inline std::string noted_name(const LoadStep& row) {
    const std::string name = row.name;
    if (name != "constrain_origins") return name;
    return name + (row.row == 21 ? " 1" : " 2");
}

// The step of a row of the module's tables, recorded: it notes its name and
// answers its count; the geometry completion also runs the test's hook.
template <std::span<const LoadStep> (*Table)(), std::size_t I>
std::int32_t recorded(LoadRun&) {
    const std::string name = noted_name(Table()[I]);
    note(name);
    if (name == "complete_geometry" && load_log().complete) load_log().complete();
    return answer_of(name);
}

// The slider-crank recognition, recorded: three found.
inline std::int32_t slider_cranks_seen() {
    note("recognize_slider_crank");
    return 3;
}

inline constexpr std::size_t kReadRows = 6;
inline constexpr std::size_t kModelRows = 27;

// The module's model rows, each step recorded; the slider-crank row keeps
// its option and counter around the recorded recognition.
template <std::size_t... I>
std::vector<LoadStep> recording_model_steps(std::index_sequence<I...>) {
    std::vector<LoadStep> rows(load_model_steps().begin(), load_model_steps().end());
    const std::array<std::int32_t (*)(LoadRun&), sizeof...(I)> recorders{recorded<load_model_steps, I>...};
    for (std::size_t i = 0; i < rows.size() && i < recorders.size(); ++i) rows[i].run = recorders[i];
    for (LoadStep& row : rows)
        if (std::string(row.name) == "recognize_slider_crank") row.run = option_counted<43, slider_cranks_seen>;
    return rows;
}

// The module's read rows, reading through the fake selection; the dimension
// stage is recorded.
inline std::vector<LoadStep> recording_read_steps() {
    std::vector<LoadStep> rows(load_read_steps().begin(), load_read_steps().end());
    for (LoadStep& row : rows) {
        const std::string name = row.name;
        if (name == "read_origin_lines") row.run = read_origin_lines<read_entities_of_kind>;
        if (name == "read_dimensions") row.run = read_dimensions<read_entities_of_kind>;
        if (name == "read_geometry") row.run = read_geometry<read_entities_of_kind>;
        if (name == "process_dimensions") row.run = recorded<load_read_steps, 4>;
    }
    return rows;
}

// The load with the recording tables; with the module's own model rows
// when real_model_rows is set.
inline bool& real_model_rows() {
    static bool real = false;
    return real;
}

inline int recording_load(std::int32_t mode) {
    static const std::vector<LoadStep> read = recording_read_steps();
    static const std::vector<LoadStep> model = recording_model_steps(std::make_index_sequence<kModelRows>{});
    return load_drawing(mode,
                        LoadTables{read, real_model_rows() ? load_model_steps() : std::span<const LoadStep>(model)});
}

class LoadPipelineTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        load_log() = LoadLog{};
        real_model_rows() = false;
        set_break_query(BreakQuery{[] { return load_log().break_pending ? 1 : 0; }, [] { return 0; }});
    }

    void reset_layers() override {
        PipelineTest::reset_layers();
        reset_dimensions_state();
        reset_commands_state();
    }

    // The load as the model commands start it: breaks allowed throughout.
    // The command layer's selection is taken (kept from before the command)
    // or not, and the running command is a model or a utility command, as
    // the log says.
    static int load(std::int32_t mode = kLoadForDimensions) {
        CommandLayerState& state = command_layer_state();
        state.keep_selection = load_log().selection;
        state.utility_command = load_log().utility;
        return run_with_breaks(mode, recording_load);
    }
};

}  // namespace kv::test
