// The plane index: the plane searches of the value tables answer what a scan
// of the table in slot order answers, on a randomised table with degenerate
// layouts and through every change a plane can go through; and on layouts
// where many planes coincide or share a line, a search tests only the
// planes near it.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "foundation/geometry/plane_geometry.h"
#include "model/plane_index.h"
#include "tests/support/model/model_fixture.h"

namespace kv::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The scans the indexed searches must agree with.
std::int32_t scan_through(const PlaneValue& q, double tol) {
    PlaneTable& t = value_tables().planes;
    for (std::int32_t s = 1; s <= t.capacity(); ++s) {
        const auto* r = t.at(s);
        if (r != nullptr && r->key.serial > 4 &&
            plane_parallel_in_range(q, r->current, r->extra.min_offset - tol, r->extra.max_offset + tol) == 1)
            return r->key.serial;
    }
    return 0;
}

std::int32_t scan_parallel(Vec3 direction) {
    const Vec3 d = vec_normalize(direction);
    PlaneTable& t = value_tables().planes;
    for (std::int32_t s = 1; s <= t.capacity(); ++s) {
        const auto* r = t.at(s);
        if (r != nullptr && r->key.serial > 0 &&
            directions_parallel(r->current.direction, d, active_tolerances().angle_sine) == 1)
            return r->key.serial;
    }
    return 0;
}

Vec3 unit_at(double azimuth, double elevation) {
    return Vec3{std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth), std::sin(elevation)};
}

// A normal turned from n by the angle of the sine about an axis across it;
// for an axis normal the largest change of a coordinate is the sine, so a
// sine just below or above the tolerance lands just inside or outside the
// angle test.
Vec3 turned(Vec3 n, double sine) {
    const Vec3 across = vec_normalize(vec_cross(n, std::fabs(n.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0}));
    return vec_add(vec_scale(n, std::sqrt(1.0 - sine * sine)), vec_scale(across, sine));
}

class PlaneSearchTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        init_load_model();
        active_tolerances() = ActiveTolerances{1e-5, 1e-3, 0.0175};
    }

    std::mt19937 random{20261215};
    std::vector<ObjectRef> planes;

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random() % n); }

    // The normals of the table: axis normals, slanted ones in the drawing
    // plane, and random ones; each kept by many planes.
    Vec3 some_normal() {
        switch (random() % 4) {
            case 0: {
                const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}};
                return axes[pick(5)];
            }
            case 1: return unit_at(kPi / 6.0 * static_cast<double>(random() % 12), 0.0);
            case 2: return unit_at(uniform(-kPi, kPi), 0.0);
            default: return unit_at(uniform(-kPi, kPi), uniform(-1.5, 1.5));
        }
    }

    PlaneValue live_value() {
        for (int tries = 0; tries < 100; ++tries) {
            ObjectRef ref = planes[pick(planes.size())];
            PlaneValue v{};
            if (get_plane(&ref, &v) == 1) return v;
        }
        return PlaneValue{{0, 0, 0}, {1, 0, 0}};
    }

    // A value in one of the layouts: a copy of a plane (identical), a plane
    // through the same line (collinear), a parallel one at another offset,
    // one turned just inside or just outside the angle tolerance, a new one,
    // and now and then an odd one (not unit, not finite).
    PlaneValue layout_value() {
        const double sine = active_tolerances().angle_sine;
        if (planes.empty()) return PlaneValue{{0, 0, 0}, some_normal()};
        const PlaneValue base = live_value();
        const Vec3 along = vec_cross(base.direction, Vec3{0.3, -0.5, 0.8});
        switch (random() % 10) {
            case 0: return base;
            case 1: return PlaneValue{vec_add(base.point, vec_scale(along, uniform(-500, 500))), base.direction};
            case 2: {
                const double t = uniform(-kPi, kPi);
                const Vec3 axis = vec_normalize(along);
                const Vec3 other = vec_cross(base.direction, axis);
                return PlaneValue{base.point, vec_normalize(vec_add(vec_scale(base.direction, std::cos(t)),
                                                                    vec_scale(other, std::sin(t))))};
            }
            case 3: {
                const double steps[] = {1.0, 1e-3, 2e-5, 1e-5, 0.5};
                return PlaneValue{vec_add(base.point, vec_scale(base.direction, steps[pick(5)] * (random() % 7))),
                                  base.direction};
            }
            case 4: {
                const double by = sine * (random() % 2 == 0 ? 1.0 - 1e-9 : 1.0 + 1e-9);
                return PlaneValue{base.point, turned(base.direction, by)};
            }
            case 5: {
                const auto odd = random() % 3;
                if (odd == 0) return PlaneValue{base.point, Vec3{1.0, 0.25, 0.0}};
                if (odd == 1) return PlaneValue{Vec3{NAN, 0, 0}, base.direction};
                return PlaneValue{base.point, vec_scale(base.direction, 0.5)};
            }
            default: return PlaneValue{Vec3{uniform(-1e4, 1e4), uniform(-1e4, 1e4), uniform(-10, 10)}, some_normal()};
        }
    }

    void add_planes(int n) {
        for (int i = 0; i < n; ++i) {
            ObjectRef ref = make_object(ModelType::PLANE);
            const PlaneValue v = layout_value();
            ASSERT_EQ(add_plane(&ref, &v), 1);
            planes.push_back(ref);
        }
    }

    // A query near a live plane: a line in it, off it by about the band and
    // the tolerance, turned by about the angle tolerance, either sense.
    PlaneValue query_near(double tol) {
        const double sine = active_tolerances().angle_sine;
        ObjectRef ref = planes[pick(planes.size())];
        PlaneValue p{};
        if (get_plane(&ref, &p) != 1) p = live_value();
        double lo = 0, hi = 0;
        get_plane_range(ref, &lo, &hi);
        const double offsets[] = {0.0,
                                  hi,
                                  lo,
                                  hi + tol,
                                  lo - tol,
                                  hi + tol * (1 + 1e-9),
                                  (hi + tol) * 1.01,
                                  lo - tol * 1.5,
                                  uniform(lo - 2 * tol, hi + 2 * tol)};
        const double off = offsets[pick(std::size(offsets))];
        const Vec3 along = vec_cross(p.direction, Vec3{0.6, 0.7, -0.2});
        const Vec3 point = vec_add(vec_add(p.point, vec_scale(along, uniform(-300, 300))), vec_scale(p.direction, off));
        const double turns[] = {0.0, 0.0, sine * 0.5, sine * (1 - 1e-9), sine * (1 + 1e-9), sine * 3};
        Vec3 n = turned(p.direction, turns[pick(std::size(turns))]);
        if (random() % 2 == 0) n = vec_scale(n, -1.0);
        return PlaneValue{point, n};
    }

    // A plane of a fan: through one of a few lines parallel to the z axis,
    // its normal within a few angle tolerances of the fan's, so that many
    // planes crowd one direction cell and all hold the line.
    PlaneValue fan_value(int fan) {
        const double sine = active_tolerances().angle_sine;
        return PlaneValue{fan_centre(fan), unit_at(0.3 * fan + uniform(-3 * sine, 3 * sine), 0.0)};
    }
    static Vec3 fan_centre(int fan) { return Vec3{40.0 * fan, 3.0, 0.0}; }

    int matched = 0;

    void check(const char* after) {
        const double tolerances[] = {1e-5, 1e-3, 0.3, 0.0, 1e7};
        for (int i = 0; i < 150; ++i) {
            const double tol = tolerances[static_cast<std::size_t>(i) % std::size(tolerances)];
            const PlaneValue q = i % 5 == 4 || planes.empty()
                                     ? PlaneValue{Vec3{uniform(-1e4, 1e4), uniform(-1e4, 1e4), 0.0}, some_normal()}
                                     : query_near(tol);
            const std::int32_t expected = scan_through(q, tol);
            if (expected != 0) ++matched;
            ASSERT_EQ(find_plane_through_line(q, tol).serial, expected)
                << after << ": through (" << q.point.x << ", " << q.point.y << ", " << q.point.z << ") normal ("
                << q.direction.x << ", " << q.direction.y << ", " << q.direction.z << ") within " << tol;
            Vec3 normal{};
            const std::int32_t parallel = scan_parallel(q.direction);
            ASSERT_EQ(find_plane_parallel(q.direction, &normal), parallel == 0 ? 0 : 1) << after;
            if (parallel != 0) {
                ObjectRef ref = object_ref_of_serial(parallel);
                PlaneValue v{};
                get_plane(&ref, &v);
                EXPECT_EQ(normal.x, v.direction.x) << after;
                EXPECT_EQ(normal.y, v.direction.y) << after;
                EXPECT_EQ(normal.z, v.direction.z) << after;
            }
        }
    }
};

TEST_F(PlaneSearchTest, IndexedSearchesAnswerWhatAScanAnswers) {
    // Searching an empty table builds the index; every plane after it is
    // kept in step.
    check("no planes yet");
    for (int round = 0; round < 3; ++round) {
        add_planes(250);
        check("adding");
        for (int i = 0; i < 200; ++i) {
            const ObjectRef ref = planes[pick(planes.size())];
            PlaneValue v{};
            ObjectRef key = ref;
            if (get_plane(&key, &v) != 1) continue;
            const double reach = i % 10 == 0 ? 2.0 : 2e-3;
            widen_plane_range(ref, vec_add(v.point, vec_scale(v.direction, uniform(-reach, reach))));
        }
        check("widening");
        save_all_planes(1);
        for (int i = 0; i < 150; ++i) {
            ObjectRef ref = planes[pick(planes.size())];
            const PlaneValue v = layout_value();
            set_plane(&ref, &v);
        }
        check("moving");
        for (int i = 0; i < 40; ++i) {
            ObjectRef ref = planes[pick(planes.size())];
            delete_plane_value(&ref);
        }
        check("deleting");
        restore_all_planes();
        check("rolling back");
        // A wider angle tolerance rebuilds the index; a narrower one uses it.
        active_tolerances().angle_sine = round == 1 ? 0.05 : 0.0175;
        check("another angle");
        active_tolerances().angle_sine = 0.001;
        check("a narrow angle");
        active_tolerances().angle_sine = 0.0175;
    }
    // Searches that no index answers fall back to the scan.
    const PlaneValue some = live_value();
    EXPECT_EQ(find_plane_through_line(some, NAN).serial, scan_through(some, NAN));
    const PlaneValue far{{1e300, -1e300, 0}, {1, 0, 0}};
    EXPECT_EQ(find_plane_through_line(far, 1e-5).serial, scan_through(far, 1e-5));
    free_plane_table();
    planes.clear();
    EXPECT_EQ(find_plane_through_line(PlaneValue{{0, 0, 0}, {1, 0, 0}}, 1e-3).serial, 0);
    ObjectRef again = make_object(ModelType::PLANE);
    const PlaneValue v{{5, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(add_plane(&again, &v), 1);
    EXPECT_EQ(find_plane_through_line(PlaneValue{{5.0001, 3, 0}, {-1, 0, 0}}, 1e-3).serial, again.serial);
    EXPECT_GT(matched, 300) << "the searches should often find a plane";
}

TEST_F(PlaneSearchTest, IndexedSearchesInCrowdedFansAnswerWhatAScanAnswers) {
    // Fans of planes through a few lines, some with bands many offset
    // buckets wide, searched from the lines they share (where every plane
    // of the fan within the angle tolerance holds the point) and near them.
    const auto check_on_lines = [&](const char* after) {
        for (int i = 0; i < 200; ++i) {
            const int fan = static_cast<int>(pick(4));
            const Vec3 point = vec_add(fan_centre(fan), Vec3{0, 0, uniform(-50, 50)});
            const double offs[] = {0.0, 0.0, 5e-4, 2e-3, 0.04, 0.3};
            const double tol = i % 3 == 0 ? 1e-5 : 1e-3;
            const Vec3 n = unit_at(0.3 * fan + uniform(-4, 4) * active_tolerances().angle_sine, 0.0);
            const PlaneValue q{vec_add(point, vec_scale(n, offs[pick(std::size(offs))])),
                               i % 2 == 0 ? n : vec_scale(n, -1.0)};
            const std::int32_t expected = scan_through(q, tol);
            if (expected != 0) ++matched;
            ASSERT_EQ(find_plane_through_line(q, tol).serial, expected) << after << " at " << i;
            Vec3 normal{};
            ASSERT_EQ(find_plane_parallel(q.direction, &normal), scan_parallel(q.direction) == 0 ? 0 : 1) << after;
        }
    };
    check_on_lines("no planes yet");
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 400; ++i) {
            ObjectRef ref = make_object(ModelType::PLANE);
            const PlaneValue v = fan_value(static_cast<int>(pick(4)));
            ASSERT_EQ(add_plane(&ref, &v), 1);
            planes.push_back(ref);
            if (i % 9 == 0) widen_plane_range(ref, vec_add(v.point, vec_scale(v.direction, uniform(-0.5, 0.5))));
        }
        check_on_lines("adding");
        check("adding");
        save_all_planes(1);
        for (int i = 0; i < 150; ++i) {
            ObjectRef ref = planes[pick(planes.size())];
            const PlaneValue v = fan_value(static_cast<int>(pick(4)));
            set_plane(&ref, &v);
        }
        check_on_lines("moving");
        for (int i = 0; i < 100; ++i) {
            ObjectRef ref = planes[pick(planes.size())];
            delete_plane_value(&ref);
        }
        check_on_lines("deleting");
        restore_all_planes();
        check_on_lines("rolling back");
    }
    EXPECT_GT(matched, 300) << "the searches should often find a plane";
}

// The same searches asked again and again, with changes to the table in
// between: a plane below the answer whose band grows to take the search, or
// that turns to take it or to leave it, the answer deleted, a plane added
// where none was found, changes above the answer, many other searches, a
// new angle tolerance and an emptied table. Every answer is what a scan
// answers, asked once or twice in a row.
TEST_F(PlaneSearchTest, RepeatedSearchesAnswerWhatAScanAnswersAfterEveryChange) {
    const auto add = [this](PlaneValue v) {
        ObjectRef ref = make_object(ModelType::PLANE);
        EXPECT_EQ(add_plane(&ref, &v), 1);
        planes.push_back(ref);
        return ref;
    };
    const ObjectRef low = add({{0, 0, 0}, {1, 0, 0}});
    const ObjectRef middle = add({{5, 0, 0}, {1, 0, 0}});
    add({{0, 0, 0}, {0, 1, 0}});
    const ObjectRef high = add({{9, 0, 0}, {1, 0, 0}});
    const PlaneValue through{{5, 3, 0}, {1, 0, 0}};
    const PlaneValue nowhere{{20, 4, 0}, {-1, 0, 0}};
    const Vec3 slanted = unit_at(0.3, 0.0);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing yet", [] {}},
        {"a lower band grows to take the search",
         [&] {
             widen_plane_range(low, Vec3{5, 1, 0});
         }},
        {"a band above the answer grows",
         [&] {
             widen_plane_range(high, Vec3{7, 1, 0});
         }},
        {"the lower plane turns away",
         [&] {
             ObjectRef ref = low;
             const PlaneValue v{{0, 0, 0}, {0, 1, 0}};
             set_plane(&ref, &v);
         }},
        {"the lower plane turns to the slant",
         [&] {
             ObjectRef ref = low;
             const PlaneValue v{{0, 0, 0}, slanted};
             set_plane(&ref, &v);
         }},
        {"the answer is deleted",
         [&] {
             ObjectRef ref = middle;
             delete_plane_value(&ref);
         }},
        {"a plane is added where none was found",
         [&] {
             add({{20, 0, 0}, {1, 0, 0}});
         }},
        {"many other searches",
         [&] {
             for (int i = 0; i < 40; ++i) {
                 Vec3 normal{};
                 find_plane_through_line(PlaneValue{{1.0 * i, 0, 0}, {1, 0, 0}}, 1e-3);
                 find_plane_parallel(unit_at(0.01 * i, 0.0), &normal);
             }
         }},
        {"a wider angle tolerance", [&] { active_tolerances().angle_sine = 0.5; }},
        {"the table emptied", [&] { free_plane_table(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        for (int again = 0; again < 2; ++again) {
            for (const double tol : {1e-3, 0.5}) {
                EXPECT_EQ(find_plane_through_line(through, tol).serial, scan_through(through, tol));
                EXPECT_EQ(find_plane_through_line(nowhere, tol).serial, scan_through(nowhere, tol));
            }
            for (const Vec3 d : {Vec3{1, 0, 0}, slanted, unit_at(0.2, 0.0)}) {
                Vec3 normal{};
                const std::int32_t expected = scan_parallel(d);
                ASSERT_EQ(find_plane_parallel(d, &normal), expected == 0 ? 0 : 1);
                if (expected == 0) continue;
                ObjectRef ref = object_ref_of_serial(expected);
                PlaneValue v{};
                get_plane(&ref, &v);
                EXPECT_EQ(normal.x, v.direction.x);
                EXPECT_EQ(normal.y, v.direction.y);
            }
        }
    }
}

// Tables whose planes keep to a few directions, as a drawing's do: the
// searches around a direction then meet fewer trees than cells and take
// them from the trees' own cells. Normals on and beside the edges of the
// direction cells, in either sense, searched from both senses, turned to
// either side of the angle tolerance, answer what the scans answer.
TEST_F(PlaneSearchTest, SearchesInTablesOfFewDirectionsAnswerWhatAScanAnswers) {
    const double sine = active_tolerances().angle_sine;
    const double edge = 2.0 * sine;  // the width of a direction cell
    const auto on_edge = [](double y) { return Vec3{std::sqrt(1.0 - y * y), y, 0.0}; };
    struct Directions {
        const char* name;
        std::vector<Vec3> normals;
    };
    const Directions tables[] = {
        {"one axis normal", {{1, 0, 0}}},
        {"axis normals in both senses", {{1, 0, 0}, {0, -1, 0}, {-1, 0, 0}}},
        {"a normal on a cell edge", {on_edge(3.0 * edge)}},
        {"normals just either side of a cell edge", {on_edge(edge * (1 - 1e-12)), on_edge(edge * (1 + 1e-12))}},
        {"a slanted normal and its opposite", {unit_at(kPi / 3.0, 0.0), unit_at(kPi / 3.0 + kPi, 0.0)}},
        {"the drawing plane's normal", {{0, 0, 1}, {1, 0, 0}}},
    };
    const double turns[] = {0.0, 0.5 * sine, sine * (1 - 1e-9), sine * (1 + 1e-9), 1.5 * sine};
    const double offsets[] = {0.0, 1e-6, 2e-5, 0.5};
    const double tolerances[] = {1e-5, 1e-3};
    for (const Directions& table : tables) {
        free_plane_table();
        planes.clear();
        for (const Vec3& n : table.normals) {
            for (int i = 0; i < 12; ++i) {
                ObjectRef ref = make_object(ModelType::PLANE);
                const PlaneValue v{vec_scale(n, static_cast<double>(i % 4) * 10.0), n};
                ASSERT_EQ(add_plane(&ref, &v), 1);
                planes.push_back(ref);
            }
        }
        int found = 0;
        for (const Vec3& n : table.normals) {
            for (const double sense : {1.0, -1.0}) {
                for (const double turn : turns) {
                    const Vec3 d = vec_scale(turned(n, turn), sense);
                    Vec3 normal{};
                    const std::int32_t parallel = scan_parallel(d);
                    ASSERT_EQ(find_plane_parallel(d, &normal), parallel == 0 ? 0 : 1)
                        << table.name << ", turn " << turn;
                    for (const double off : offsets) {
                        for (const double tol : tolerances) {
                            const PlaneValue q{vec_add(vec_scale(n, 10.0 + off), Vec3{0, 0, 7}), d};
                            const std::int32_t expected = scan_through(q, tol);
                            if (expected != 0) ++found;
                            ASSERT_EQ(find_plane_through_line(q, tol).serial, expected)
                                << table.name << ", turn " << turn << ", sense " << sense << ", offset " << off
                                << ", within " << tol;
                        }
                    }
                }
            }
        }
        EXPECT_GT(found, 0) << table.name << ": the searches should find planes";
    }
}

// Planes handed to the index alone, searched with the tests of the table's
// searches: the answer is the brute force one, and a search tests only a
// few planes however many coincide, lie parallel or share a line.
struct Layout {
    const char* name;
    int most_tests;  // per search
    // Searches from points on the line the planes share, where every plane
    // within the angle tolerance holds the point, instead of points away
    // from it in the plane searched for.
    bool on_shared_line = false;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class PlaneIndexLayoutTest : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override { reset_geometry_tolerances(); }
    void TearDown() override { reset_geometry_tolerances(); }
};

std::vector<PlaneValue> layout_planes(const std::string& name, int n) {
    std::vector<PlaneValue> out;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> any(-kPi, kPi);
    for (int i = 0; i < n; ++i) {
        const double k = static_cast<double>(i);
        if (name == "identical") {
            out.push_back({{10, 20, 0}, {0, 1, 0}});
        } else if (name == "one plane, points along it") {
            out.push_back({{10 + 7 * k, 20, 0}, {0, 1, 0}});
        } else if (name == "parallel") {
            out.push_back({{0, 0.5 * k, 0}, {0, 1, 0}});
        } else if (name == "through one line" || name == "through one line, searched on it") {
            out.push_back({{0, 0, 0}, unit_at(kPi * k / n, 0.0)});
        } else if (name == "through one line, out of order") {
            // Table order unrelated to the angle, so that the lowest slot
            // within the tolerance lies anywhere in it.
            out.push_back({{0, 0, 0}, unit_at(kPi * static_cast<double>((i * 1237) % n) / n, 0.0)});
        } else if (name == "fans, wide bands") {
            // Bunches of planes through a few lines, normals spread over a
            // few angle tolerances; every fifth plane with a band wider
            // than many offset buckets.
            const Vec3 centre{std::floor(k / 500) * 40, 3, 0};
            out.push_back({centre, unit_at(0.3 * std::floor(k / 500) + any(random) * 0.02, 0.0)});
        } else {
            out.push_back({{any(random) * 100, any(random) * 100, any(random)}, unit_at(any(random), any(random) / 2)});
        }
    }
    return out;
}

TEST_P(PlaneIndexLayoutTest, SearchesTestOnlyNearbyPlanes) {
    const Layout layout = GetParam();
    const double sine = geometry_tolerances().angle_sine;
    const double tol = 1e-3;
    const std::vector<PlaneValue> values = layout_planes(layout.name, 3000);
    const bool banded = std::string(layout.name) == "fans, wide bands";
    const auto band = [&](std::int32_t s) { return banded && s % 5 == 0 ? 0.05 * (s % 7 + 1) : 0.0; };
    PlaneIndex index;
    index.rebuild(1e-3, sine);
    for (std::size_t s = 0; s < values.size(); ++s) {
        const auto slot = static_cast<std::int32_t>(s + 1);
        index.put(slot, values[s]);
        if (band(slot) > 0.0) index.set_range(slot, -band(slot), 0.5 * band(slot));
    }

    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int tests = 0;
    for (int i = 0; i < 200; ++i) {
        const PlaneValue& p = values[random() % values.size()];
        const Vec3 along = vec_cross(p.direction, Vec3{0, 0, 1});
        const double off = (unit(random) - 0.5) * 4 * tol;
        const Vec3 away = layout.on_shared_line ? Vec3{0, 0, 1} : along;
        const PlaneValue q{vec_add(vec_add(p.point, vec_scale(away, unit(random) * 50)), vec_scale(p.direction, off)),
                           i % 2 == 0 ? p.direction : vec_scale(p.direction, -1.0)};
        const auto through = [&](std::int32_t s) {
            return plane_parallel_in_range(q, values[static_cast<std::size_t>(s - 1)], -band(s) - tol,
                                           0.5 * band(s) + tol) == 1;
        };
        std::int32_t expected = 0;
        for (std::int32_t s = 1; s <= static_cast<std::int32_t>(values.size()) && expected == 0; ++s)
            if (through(s)) expected = s;
        tests = 0;
        const auto counted = [&](std::int32_t s) {
            ++tests;
            return through(s);
        };
        std::int32_t found = -1;
        ASSERT_TRUE(index.first_through(q, tol, sine, SlotTest(counted), &found));
        EXPECT_EQ(found, expected) << layout.name;
        EXPECT_LE(tests, layout.most_tests) << layout.name << ": planes tested for one search";

        const auto parallel = [&](std::int32_t s) {
            ++tests;
            return directions_parallel(values[static_cast<std::size_t>(s - 1)].direction, q.direction, sine) == 1;
        };
        expected = 0;
        for (std::int32_t s = 1; s <= static_cast<std::int32_t>(values.size()) && expected == 0; ++s)
            if (directions_parallel(values[static_cast<std::size_t>(s - 1)].direction, q.direction, sine) == 1)
                expected = s;
        tests = 0;
        ASSERT_TRUE(index.first_parallel(q.direction, sine, SlotTest(parallel), &found));
        EXPECT_EQ(found, expected) << layout.name;
        EXPECT_LE(tests, layout.most_tests) << layout.name << ": planes tested for one parallel search";
    }
}

// Through one line, 3000 normals over half a turn put about 70 planes
// within the angle tolerance of any search: a search from a point away from
// the line tests only those near its own plane, and one from a point on the
// line, where they all pass, tests the first few, whatever the table order.
INSTANTIATE_TEST_SUITE_P(Layouts, PlaneIndexLayoutTest,
                         ::testing::Values(Layout{"identical", 2}, Layout{"one plane, points along it", 2},
                                           Layout{"parallel", 4}, Layout{"through one line", 6},
                                           Layout{"through one line, searched on it", 6, true},
                                           Layout{"through one line, out of order", 6, true},
                                           Layout{"fans, wide bands", 40}, Layout{"random", 20}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace kv::test
