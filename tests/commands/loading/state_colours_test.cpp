// The state colours of a loaded part in a host session with the module's
// services installed as at load: the sample plate with a hole, its centre
// lines and a right edge drawn twice, loaded through the selection of all
// its entities, stands on the colour layers of its states; a change of the
// plate's width and the hole's radius through the model is written back
// onto those layers and shows on the screen. With KV_WRITE_SAMPLES set to a
// folder, the screen after the change is written there as
// state_colours.svg.
#include <cmath>
#include <cstdlib>
#include <map>

#include "commands/ending/end_of_command.h"
#include "commands/ending/write_back.h"
#include "commands/flags/command_layer_state.h"
#include "commands/loading/model_loading.h"
#include "commands/module/dispatcher.h"
#include "commands/module_setup.h"
#include "commands/session/command_setup.h"
#include "dimensions/styles/dimension_colours.h"
#include "dimensions/styles/dimension_style_overrides.h"
#include "dimensions/styles/dimension_variables.h"
#include "drawing/colours/colour_feedback.h"
#include "drawing/marking/change_marking.h"
#include "foundation/editing/editing_bracket.h"
#include "foundation/geometry/arcs.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/host_access/system_variables.h"
#include "host/screen/colours.h"
#include "host/screen/screen.h"
#include "host/undo/undo_journal.h"
#include "model/evaluation.h"
#include "model/members.h"
#include "model/objects/arc_objects.h"
#include "model/objects/plane_chains.h"
#include "model/value_tables.h"
#include "tests/support/drawing/write_fixture.h"
#include "tests/support/foundation/module_home.h"

namespace kv::test {
namespace {

// The display colours of the dark scheme the module starts with.
constexpr int kGeometryState = 4;
constexpr int kCentreLineState = 6;
constexpr int kNeutralState = 9;

std::string colour_layer(int colour) { return "VUREZO_DOZAZ_" + std::to_string(colour); }

// 1 when the record's model no longer gives what the drawing holds: the
// change list of a value change.
int moved_by_the_change(std::int32_t index) {
    ObjectRef object = entity_record(index)->object;
    if (object.serial == 0) return 0;
    const double tol = 1e-9;
    LineValue line{}, saved_line{};
    if (get_line(&object, &line) == 1 && get_saved_line(&object, &saved_line) == 1)
        return lines_coincide(line, saved_line, tol) == 0 ? 1 : 0;
    ArcRecord arc{}, saved_arc{};
    if (get_arc(&object, &arc) == 1 && get_saved_arc(&object, &saved_arc) == 1)
        return arcs_equal(arc, saved_arc, tol) == 0 ? 1 : 0;
    return 0;
}

class StateColoursTest : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        kvtest::install_module_home(home_.path());
        reset_module_state();
        initialise_module_services();
        // The user's settings: CENTER is the centre-line linetype.
        ASSERT_TRUE(kvtest::write_host_file("C:\\KORA\\kvset.dat", "KVSET 1\nCENTER_LINE CENTER\n"));
    }
    void TearDown() override {
        reset_module_state();
        WriteTest::TearDown();
    }
    // The sample opened on the release and loaded as KVDATABASE loads it,
    // every entity selected at the prompt.
    void load_sample(std::int32_t release) {
        open(kvtest::read_text(std::string(KV_SOURCE_DIR) + "/samples/hole_plate.dxf"));
        set_release_number(release);
        host::undo_journal().set_control(host::UndoControl::All);
        edit_bracket(1);
        command_setup();
        host::transcript_clear();
        host::console_add_script_lines({"ALL", ""});
        ASSERT_EQ(load_model(0), 1);
    }
    // The record of the drawing entity with the handle.
    static std::int32_t index_of(const char* handle) {
        ads_name name;
        if (ads_handent(handle, name) != RTNORM) return 0;
        for (std::int32_t i = 1; i <= entity_count(); ++i)
            if (entity_record(i)->entity_name.words[0] == name[0] && entity_record(i)->entity_name.words[1] == name[1])
                return i;
        return 0;
    }
    // The plate 120 wide (the offset item of its right side, which the
    // load ties to the part origin) and the hole of radius 12.5, evaluated
    // from the model as read, as a value change does.
    static void widen_and_grow_hole() {
        ObjectRef right_side, xy;
        ASSERT_EQ(get_end_members(record(index_of("27")).object, &right_side, &xy), 1);
        ObjectRef width = plane_dimension_value(right_side);
        ObjectRef radius = arc_radius_value(record(index_of("24")).object);
        ASSERT_GT(width.serial, 0);
        ASSERT_GT(radius.serial, 0);
        init_model_objects();
        save_all_geometry(1);
        const std::pair<ObjectRef*, double> changes[] = {{&width, 120.0}, {&radius, 12.5}};
        for (const auto& [item, value] : changes) {
            ValueRecord r;
            get_dimension_value(item, &r);
            r.value = r.secondary_value = value;
            set_dimension_value(item, &r);
        }
        init_model_objects();
        // What moved is on the change list and written at the end.
        for (std::int32_t i = 1; i <= entity_count(); ++i) mark_entity_for_write_back(moved_by_the_change(i), i);
    }
    static std::vector<std::string> change_commands() {
        std::vector<std::string> out;
        for (const auto& line : commands())
            if (line.rfind("_.CHANGE", 0) == 0) out.push_back(line);
        return out;
    }
    static double group_real(const char* handle, short code, int axis) {
        resbuf* list = list_of(handle);
        const resbuf* g = find_group(list, code);
        const double v = g == nullptr ? NAN : (axis < 0 ? g->resval.rreal : g->resval.rpoint[axis]);
        ads_relrb(list);
        return v;
    }
    kvtest::TempDir home_{"state_colours_home"};
};

// After the load every entity stands on the colour layer of its state, made
// with that colour: the outline and the hole as geometry, the centre lines
// (a centre mark of the hole) as centre lines, and the piece of the right
// edge that the longer one made redundant as neutral. One CHANGE per colour
// moves them, neutral first, then geometry, then centre lines.
TEST_F(StateColoursTest, AfterTheLoadEachEntityStandsOnTheLayerOfItsState) {
    load_sample(14);
    const std::map<std::string, int> expected = {
        {"20", kGeometryState}, {"21", kNeutralState},    {"22", kGeometryState},   {"23", kGeometryState},
        {"24", kGeometryState}, {"25", kCentreLineState}, {"26", kCentreLineState}, {"27", kGeometryState}};
    for (const auto& [handle, colour] : expected) {
        EXPECT_EQ(layer_of(handle.c_str()), colour_layer(colour)) << handle;
        resbuf* list = list_of(handle.c_str());
        const resbuf* own_colour = find_group(list, 62);
        EXPECT_TRUE(own_colour == nullptr || own_colour->resval.rint == 256) << handle << ": colour BYLAYER";
        ads_relrb(list);
    }
    for (const int colour : {kGeometryState, kCentreLineState, kNeutralState}) {
        resbuf* layer = ads_tblsearch("LAYER", colour_layer(colour).c_str(), 0);
        ASSERT_NE(layer, nullptr) << colour;
        EXPECT_EQ(find_group(layer, 62)->resval.rint, colour);
        ads_relrb(layer);
    }
    const auto changes = change_commands();
    ASSERT_EQ(changes.size(), 3u);
    const int order[] = {kNeutralState, kGeometryState, kCentreLineState};
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(changes[i].find("\"_LAYER\" \"" + colour_layer(order[i]) + "\""), std::string::npos) << changes[i];
}

// A change step writes the moved entities onto their state layers: on
// release 12 through the list handed to the host, on release 14 by moving
// the entity after its update; either way no further CHANGE is sent. The
// redundant piece stays where it was, neutral, until the final write
// erases it. The screen shows the three colours; the end of the command
// keeps the change on the entities' own layers.
TEST_F(StateColoursTest, AChangeStepWritesTheMovedEntitiesInTheirStateColours) {
    for (const std::int32_t release : {12, 14}) {
        reset();
        install_services();
        kvtest::install_module_home(home_.path());
        reset_module_state();
        initialise_module_services();
        load_sample(release);
        widen_and_grow_hole();
        host::transcript_clear();
        update_drawing_entities(moved_by_the_change);
        EXPECT_TRUE(change_commands().empty()) << release;
        const std::string geometry = colour_layer(kGeometryState);
        for (const char* handle : {"20", "22", "27"}) EXPECT_EQ(layer_of(handle), geometry) << release << " " << handle;
        EXPECT_DOUBLE_EQ(group_real("20", 11, 0), 120.0) << release;
        EXPECT_DOUBLE_EQ(group_real("22", 10, 0), 120.0) << release;
        EXPECT_DOUBLE_EQ(group_real("27", 10, 0), 120.0) << release;
        EXPECT_DOUBLE_EQ(group_real("27", 10, 1), 0.0) << release << ": the merged right edge";
        EXPECT_DOUBLE_EQ(group_real("24", 40, -1), 12.5) << release;
        EXPECT_EQ(layer_of("24"), geometry) << release;
        EXPECT_EQ(layer_of("21"), colour_layer(kNeutralState)) << release;
        EXPECT_DOUBLE_EQ(group_real("21", 10, 0), 100.0) << release;
        EXPECT_EQ(layer_of("25"), colour_layer(kCentreLineState)) << release;

        host::ViewportConfig view;
        view.centre = {60, 25, 0};
        view.height = 90;
        host::set_tiled_viewports({view}, 640, 400);
        const std::string svg = host::screen_svg();
        for (const int colour : {kGeometryState, kCentreLineState, kNeutralState})
            EXPECT_NE(svg.find("stroke=\"" + host::colour_hex(colour) + "\""), std::string::npos) << colour;
        if (const char* folder = std::getenv("KV_WRITE_SAMPLES"); folder != nullptr && release == 12) {
            std::string error;
            ASSERT_TRUE(host::write_screen_svg(std::string(folder) + "/state_colours.svg", error)) << error;
        }

        // The colours last as long as the command: its end keeps the change
        // on the entities' own layers and erases the redundant piece.
        command_layer_state().drawing_changed = 1;
        end_model_command();
        const std::pair<const char*, const char*> own_layers[] = {
            {"20", "OUTLINE"}, {"22", "OUTLINE"}, {"27", "OUTLINE"}, {"24", "HOLES"}, {"25", "CENTER"}};
        for (const auto& [handle, layer] : own_layers) EXPECT_EQ(layer_of(handle), layer) << release << " " << handle;
        EXPECT_DOUBLE_EQ(group_real("27", 10, 0), 120.0) << release;
        EXPECT_DOUBLE_EQ(group_real("24", 40, -1), 12.5) << release;
        EXPECT_TRUE(erased("21")) << release;
    }
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

// With the module's services installed, a dimension recoloured after the
// load is updated with its own arrow size, not the host's current one, and
// its style is restored by the dimension layer.
TEST_F(StateColoursTest, ADimensionIsUpdatedWithItsOwnArrowSize) {
    open(drawing_with_tables({kvtest::line("1A", "0", 0, 0, 10, 0)}));
    const std::vector<std::int32_t> indices = read_all(read_by_kind);
    ASSERT_EQ(indices.size(), 1u);
    EntityRecord& r = record(indices[0]);
    set_entity_kind(indices[0], EntityKind::DIMENSION);
    r.dimension().direction = 0;
    ASSERT_TRUE(create_dimension_variables(indices[0]));
    set_dimvar_real(1, indices[0], 41, 0.4);
    ADS_tools_setvar_real("DIMASZ", 0.18, 0.0);

    host::transcript_clear();
    set_dimension_colors(0, indices[0], 256);
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0].rfind("_.DIM \"_DIMASZ\" 0.4 ", 0), 0u) << commands()[0];
}

}  // namespace
}  // namespace kv::test
