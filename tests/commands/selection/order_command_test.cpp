// The KVORDER worker on a drawing: which entities it moves to the end of the
// database (copied onto themselves, the originals erased), which keep their
// place, and the report line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/selection/selection_commands.h"
#include "selection_fixture.h"

namespace kv {
namespace {

// Works from handles: run() passes the entities to the worker, and database_order() and erased()
// then read the result back from the drawing itself.
class OrderCommandTest : public test::SelectionSessionTest {
protected:
    static kvtest::Groups text(const char* handle, const char* value) {
        return {{0, "TEXT"}, {5, handle}, {8, "0"}, {10, "0"}, {20, "5"}, {30, "0"}, {40, "1"}, {1, value}};
    }
    // The names go to the worker in the order of the handles, with no pick or selection set in
    // between.
    static int run(const std::vector<const char*>& handles) {
        std::vector<EntityName> names;
        for (const char* h : handles) {
            ads_name name;
            name_of(h, name);
            names.push_back(EntityName{{name[0], name[1]}});
        }
        return kvorder_worker(static_cast<std::int32_t>(names.size()), names.data());
    }
    // "TYPE handle" of every entity that is not erased, in database order.
    static std::vector<std::string> database_order() {
        std::vector<std::string> out;
        ads_name name;
        // A null name starts the walk at the first entity. Afterwards the same name is both input
        // and output, so each call steps on from the entity just read until the status is no
        // longer RTNORM.
        for (int status = ads_entnext(nullptr, name); status == RTNORM; status = ads_entnext(name, name)) {
            resbuf* list = ads_entget(name);
            std::string type;
            std::string handle;
            for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
                if (rb->restype == 0) type = rb->resval.rstring;
                if (rb->restype == 5) handle = rb->resval.rstring;
            }
            ads_relrb(list);
            out.push_back(type + " " + handle);
        }
        return out;
    }
    static bool erased(const char* handle) {
        ads_name name;
        // A handle that no longer resolves counts as erased, and so does one that still gives a
        // name but has no entity list behind it.
        if (ads_handent(handle, name) != RTNORM) return true;
        resbuf* list = ads_entget(name);
        ads_relrb(list);
        return list == nullptr;
    }
};

TEST_F(OrderCommandTest, LinesAndCirclesGoLastTextsKeepTheirPlace) {
    // Texts and geometry alternate, so a move shows in the order: B1 A1 C1 B2 A2 must become B1,
    // B2 and then three copies.
    open({text("B1", "first"), kvtest::line("A1", "0", 0, 0, 10, 0), kvtest::circle("C1", "0", 5, 5, 2),
          text("B2", "second"), kvtest::line("A2", "0", 0, 1, 10, 1)});
    EXPECT_EQ(run({"B1", "A1", "C1", "B2", "A2"}), 3);
    EXPECT_NE(transcript_text().find("KVORDER: 5 objects selected. 3 objects changed."), std::string::npos)
        << transcript_text();
    const std::vector<std::string> order = database_order();
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], "TEXT B1");
    // B2 was fourth and is now second, because A1, C1 and A2 have left the places before and after
    // it.
    EXPECT_EQ(order[1], "TEXT B2");
    // The copies follow in the order of the originals, under new handles.
    EXPECT_EQ(order[2].substr(0, 5), "LINE ");
    // Types alone are compared for the copies, the blank closing the type name.
    EXPECT_EQ(order[3].substr(0, 7), "CIRCLE ");
    EXPECT_EQ(order[4].substr(0, 5), "LINE ");
    for (const char* h : {"A1", "C1", "A2"}) EXPECT_TRUE(erased(h)) << h;
    for (const char* h : {"B1", "B2"}) EXPECT_FALSE(erased(h)) << h;
}

TEST_F(OrderCommandTest, NothingOfTheListedKindsRunsNoCommand) {
    open({text("B1", "first"), text("B2", "second")});
    EXPECT_EQ(run({"B1", "B2"}), 0);
    EXPECT_NE(transcript_text().find("KVORDER: 2 objects selected. 0 objects changed."), std::string::npos)
        << transcript_text();
    // With nothing to move, the worker must leave out both commands as well as report 0 changed.
    EXPECT_EQ(transcript_text().find("_.COPY"), std::string::npos) << transcript_text();
    EXPECT_EQ(transcript_text().find("_.ERASE"), std::string::npos) << transcript_text();
    EXPECT_EQ(database_order(), (std::vector<std::string>{"TEXT B1", "TEXT B2"}));
}

}  // namespace
}  // namespace kv
