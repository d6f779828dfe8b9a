// Angles in entity lists: the drawing keeps an ARC's, TEXT's, INSERT's or
// DIMENSION's angles in degrees, entget hands them out in radians, and
// entmod and entmake turn radians back into degrees, keeping the file's text
// where the angle did not change. Groups that are radians in the drawing
// (an MTEXT's rotation, an ELLIPSE's parameters) pass as they are. Selection
// filters compare those angles in radians too; a HATCH's, a VIEWPORT's and a
// table record's angles stay degrees.
#include "api_fixture.h"

#include "host/api/group_lists.h"
#include "host/db/database.h"
#include "host/db/entity_kinds.h"
#include "host/dxf/tag_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace kvtest;
using host::ObjectId;

namespace {

constexpr double kPi = 3.14159265358979323846;

class AngleGroupsTest : public ApiTest {
protected:
    // One entity of each kind with angle groups, in model space, after a
    // block B for the INSERT.
    void SetUp() override {
        auto d = host::Database::create_empty("AC1015");
        d->add_block({{0, "BLOCK"}, {2, "B"}, {70, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}});
        for (const host::dxf::TagList& e : kinds()) d->add_entity(e);
        open(d->to_bytes());
    }
    static std::vector<host::dxf::TagList> kinds() {
        return {
            {{0, "ARC"}, {8, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "2.0"}, {50, "30.0"}, {51, "120.5"}},
            {{0, "TEXT"},
             {8, "0"},
             {10, "0.0"},
             {20, "0.0"},
             {30, "0.0"},
             {40, "1.0"},
             {1, "t"},
             {50, "15"},
             {51, "-10.0"}},
            {{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "1.0"}, {20, "1.0"}, {30, "0.0"}, {50, "270.0"}},
            {{0, "POINT"}, {8, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {50, "45.0"}},
            {{0, "DIMENSION"},
             {8, "0"},
             {2, "*D9"},
             {10, "0.0"},
             {20, "0.0"},
             {30, "0.0"},
             {70, "32"},
             {51, "-90.0"},
             {53, "5.0"},
             {13, "0.0"},
             {23, "0.0"},
             {33, "0.0"},
             {14, "1.0"},
             {24, "0.0"},
             {34, "0.0"},
             {50, "60.0"},
             {52, "75.0"}},
            {{0, "MTEXT"}, {8, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}, {1, "m"}, {50, "0.5"}},
            {{0, "ELLIPSE"},
             {8, "0"},
             {10, "0.0"},
             {20, "0.0"},
             {30, "0.0"},
             {11, "2.0"},
             {21, "0.0"},
             {31, "0.0"},
             {40, "0.5"},
             {41, "0.25"},
             {42, "3.0"}},
        };
    }
    // The entity of the ENTITIES section of the given type.
    ObjectId of_type(const char* type) {
        for (ObjectId id : db().entities())
            if (db().type(id) == type) return id;
        ADD_FAILURE() << "no " << type;
        return 0;
    }
    List entget(ObjectId id) {
        ads_name e;
        db().to_name(id, e);
        return List{ads_entget(e)};
    }
    std::string text(ObjectId id, int code) { return host::dxf::first_value(db().tags(id), code).value_or("<none>"); }
};

struct AngleCase {
    const char* type;
    int code;
    double in_list;  // what entget gives
};

const AngleCase kListValues[] = {
    {"ARC", 50, 30 * kPi / 180},
    {"ARC", 51, 120.5 * kPi / 180},
    {"TEXT", 50, 15 * kPi / 180},
    {"TEXT", 51, -10 * kPi / 180},
    {"INSERT", 50, 270 * kPi / 180},
    {"POINT", 50, kPi / 4},
    {"DIMENSION", 50, kPi / 3},
    {"DIMENSION", 51, -kPi / 2},
    {"DIMENSION", 52, 75 * kPi / 180},
    {"DIMENSION", 53, 5 * kPi / 180},
    {"MTEXT", 50, 0.5},
    {"ELLIPSE", 41, 0.25},
    {"ELLIPSE", 42, 3.0},
    {"ELLIPSE", 40, 0.5},
};

TEST_F(AngleGroupsTest, EntgetGivesRadiansAndEntmodWritesDegrees) {
    for (const AngleCase& c : kListValues) {
        const ObjectId id = of_type(c.type);
        List l = entget(id);
        const resbuf* rb = assoc(l.get(), c.code);
        ASSERT_NE(rb, nullptr) << c.type << " " << c.code;
        EXPECT_NEAR(rb->resval.rreal, c.in_list, 1e-15) << c.type << " " << c.code;
    }
    // A quarter turn more on each: degree groups get 90 more, the others
    // (radians in the drawing) their value plus pi/2 as it is.
    for (const AngleCase& c : kListValues) {
        const ObjectId id = of_type(c.type);
        const double was = std::stod(text(id, c.code));
        List l = entget(id);
        const_cast<resbuf*>(assoc(l.get(), c.code))->resval.rreal += kPi / 2;
        ASSERT_EQ(ads_entmod(l.get()), RTNORM) << c.type << " " << c.code;
        const bool degrees = std::fabs(c.in_list - was) > 1e-12;
        EXPECT_NEAR(std::stod(text(id, c.code)), was + (degrees ? 90.0 : kPi / 2), 1e-12) << c.type << " " << c.code;
    }
    EXPECT_EQ(text(of_type("ARC"), 50), "120.0");
    EXPECT_EQ(text(of_type("INSERT"), 50), "360.0");
    EXPECT_EQ(text(of_type("DIMENSION"), 51), "0.0");
}

// The file's text stays for an angle handed back as read, or as a program
// that keeps degrees hands it back; a partial list and entmake convert too.
TEST_F(AngleGroupsTest, UnchangedAnglesKeepTheirTextAndNewOnesAreShortDegrees) {
    const ObjectId text_id = of_type("TEXT");
    List l = entget(text_id);
    resbuf* rotation = const_cast<resbuf*>(assoc(l.get(), 50));
    rotation->resval.rreal = (rotation->resval.rreal * 57.29577951308232) * 0.017453292519943295;
    ASSERT_EQ(ads_entmod(l.get()), RTNORM);
    EXPECT_EQ(text(text_id, 50), "15");

    ads_name arc;
    db().to_name(of_type("ARC"), arc);
    List part{ads_buildlist(-1, arc, 51, 1.0, 0)};
    ASSERT_EQ(ads_entmod(part.get()), RTNORM);
    EXPECT_EQ(text(of_type("ARC"), 51), "57.2957795130823");
    EXPECT_EQ(text(of_type("ARC"), 50), "30.0");

    const double origin[3] = {0, 0, 0};
    List made{ads_buildlist(RTDXF0, "ARC", 10, origin, 40, 1.0, 50, kPi / 6, 51, 0.1 * kPi / 180, 0)};
    ASSERT_EQ(ads_entmake(made.get()), RTNORM);
    const ObjectId last = db().entities().back();
    EXPECT_EQ(text(last, 50), "30.0");
    EXPECT_EQ(text(last, 51), "0.1");

    // Radians too large for degrees are refused, and nothing changes.
    const std::string before = db().to_bytes();
    List huge{ads_buildlist(-1, arc, 50, 1e307, 0)};
    EXPECT_EQ(ads_entmod(huge.get()), RTERROR);
    EXPECT_EQ(db().to_bytes(), before);
}

// Degrees written from radians read back as the same radians, in the
// fewest digits: every hundredth of a degree over a turn and both ways.
TEST(AngleText, DegreesReadBackAsTheSameRadiansInFewDigits) {
    for (int i = -36000; i <= 36000; ++i) {
        const double degrees = i / 100.0;
        const std::string written = host::degrees_text(host::list_radians(degrees));
        ASSERT_EQ(std::stod(written), degrees) << i;
        const std::string held =
            host::degrees_text((host::list_radians(degrees) * 57.29577951308232) * 0.017453292519943295);
        ASSERT_EQ(std::stod(held), degrees) << i;
    }
    struct Case {
        double radians;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {kPi, "180.0"},
        {1.0, "57.2957795130823"},
        {host::list_radians(1e-9), "1e-09"},
        {host::list_radians(359.9999999), "359.9999999"},
    };
    for (const Case& c : cases) EXPECT_EQ(host::degrees_text(c.radians), c.text) << c.radians;
    EXPECT_EQ(host::degrees_text(1e308), "");
    EXPECT_EQ(host::degrees_text(std::nan("")), "");
}

// A list built item by item for entmake, entmod and ssget (strings copied).
class ListMaker {
public:
    ListMaker() = default;
    ListMaker(const ListMaker&) = delete;
    ListMaker& operator=(const ListMaker&) = delete;
    ~ListMaker() { ads_relrb(head_); }
    ListMaker& str(int code, std::string_view v) {
        resbuf* rb = add(code);
        rb->resval.rstring = static_cast<char*>(std::malloc(v.size() + 1));
        std::memcpy(rb->resval.rstring, v.data(), v.size());
        rb->resval.rstring[v.size()] = '\0';
        return *this;
    }
    ListMaker& real(int code, double v) {
        add(code)->resval.rreal = v;
        return *this;
    }
    ListMaker& shrt(int code, short v) {
        add(code)->resval.rint = v;
        return *this;
    }
    ListMaker& point(int code, double x, double y) {
        resbuf* rb = add(code);
        rb->resval.rpoint[0] = x;
        rb->resval.rpoint[1] = y;
        rb->resval.rpoint[2] = 0.0;
        return *this;
    }
    resbuf* get() const { return head_; }

private:
    resbuf* add(int code) {
        resbuf* rb = ads_newrb(code);
        if (head_ == nullptr)
            head_ = rb;
        else
            tail_->rbnext = rb;
        tail_ = rb;
        return rb;
    }
    resbuf* head_ = nullptr;
    resbuf* tail_ = nullptr;
};

// The groups a kind cannot be made without (and its point 10), with plain
// values; its degree groups are left to the caller.
void add_required(ListMaker& l, const host::EntityKind& kind) {
    std::vector<int> codes = kind.required;
    if (std::find(codes.begin(), codes.end(), 10) == codes.end()) codes.push_back(10);
    for (int code : codes) {
        if (std::find(kind.degree_groups.begin(), kind.degree_groups.end(), code) != kind.degree_groups.end()) continue;
        if (code >= 10 && code <= 18)
            l.point(code, 1.0 + code - 10, 2.0);
        else if (code == 40)
            l.real(code, 1.0);
        else if (code == 2)
            l.str(code, "B");
        else
            l.str(code, "t");
    }
}

// The radians given to a kind's k-th degree group: none a round number of
// degrees, some beyond a turn and below zero.
double given_radians(std::size_t k) { return -2.5 + 3.1 * static_cast<double>(k); }

bool in_set(const ads_name ss, ObjectId id, host::Database& db) {
    std::int32_t n = 0;
    if (ads_sslength(ss, &n) != RTNORM) return false;
    for (std::int32_t i = 0; i < n; ++i) {
        ads_name e;
        if (ads_ssname(ss, i, e) == RTNORM && db.from_name(e) == id) return true;
    }
    return false;
}

// Every kind of the host's entity-kind table with groups it keeps in
// degrees: made by entmake with radians, it gives the same radians back in
// entget, again after entmod, and ssget filters on those groups take the
// radians entget gives (not the degrees the drawing holds).
TEST_F(AngleGroupsTest, EveryDegreeGroupOfEveryKindTravelsAsRadians) {
    int kinds = 0;
    for (const host::EntityKind& kind : host::entity_kinds()) {
        if (kind.degree_groups.empty()) continue;
        ++kinds;
        const std::string type(kind.type);
        SCOPED_TRACE(type);
        // A sub-entity comes after a head of the kind it follows.
        if (kind.sub_entity) {
            const host::EntityKind* head = nullptr;
            for (const host::EntityKind& k : host::entity_kinds())
                if (k.followed_by == kind.type) head = &k;
            ASSERT_NE(head, nullptr);
            ListMaker h;
            h.str(0, head->type).shrt(66, 1);
            add_required(h, *head);
            ASSERT_EQ(ads_entmake(h.get()), RTNORM);
        }
        ListMaker made;
        made.str(0, type);
        add_required(made, kind);
        for (std::size_t k = 0; k < kind.degree_groups.size(); ++k) made.real(kind.degree_groups[k], given_radians(k));
        ASSERT_EQ(ads_entmake(made.get()), RTNORM);
        if (kind.sub_entity) {
            ListMaker end;
            end.str(0, "SEQEND");
            ASSERT_EQ(ads_entmake(end.get()), RTNORM);
        }
        const auto& all = db().entities();
        const ObjectId id = all[all.size() - (kind.sub_entity ? 2 : 1)];
        ASSERT_EQ(db().type(id), type);

        List got = entget(id);
        for (std::size_t k = 0; k < kind.degree_groups.size(); ++k) {
            const int code = kind.degree_groups[k];
            const resbuf* rb = assoc(got.get(), code);
            ASSERT_NE(rb, nullptr) << code;
            EXPECT_NEAR(rb->resval.rreal, given_radians(k), 1e-14) << code;
            const_cast<resbuf*>(rb)->resval.rreal += 1.0;
        }
        ASSERT_EQ(ads_entmod(got.get()), RTNORM);
        List modified = entget(id);
        for (std::size_t k = 0; k < kind.degree_groups.size(); ++k) {
            const int code = kind.degree_groups[k];
            const resbuf* rb = assoc(modified.get(), code);
            ASSERT_NE(rb, nullptr) << code;
            EXPECT_NEAR(rb->resval.rreal, given_radians(k) + 1.0, 1e-14) << code;
            if (kind.sub_entity) continue;  // a selection takes no sub-entities
            const double degrees = std::stod(text(id, code));
            ads_name ss;
            ListMaker by_radians;
            by_radians.str(0, type).real(code, rb->resval.rreal);
            ASSERT_EQ(ads_ssget("X", nullptr, nullptr, by_radians.get(), ss), RTNORM) << code;
            EXPECT_TRUE(in_set(ss, id, db())) << code;
            ads_ssfree(ss);
            ListMaker by_degrees;
            by_degrees.str(0, type).real(code, degrees);
            if (ads_ssget("X", nullptr, nullptr, by_degrees.get(), ss) == RTNORM) {
                EXPECT_FALSE(in_set(ss, id, db())) << code << ": matched the stored degrees " << degrees;
                ads_ssfree(ss);
            }
        }
    }
    EXPECT_GE(kinds, 9);  // ARC, TEXT, ATTDEF, ATTRIB, SHAPE, INSERT, POINT, VERTEX, DIMENSION
}

// What stays in degrees in lists, as a real host gives it: a HATCH's
// pattern angle, a VIEWPORT's twist and a table record's angles; a filter
// on them takes degrees too.
TEST_F(AngleGroupsTest, HatchViewportAndTableAnglesStayDegrees) {
    auto d = host::Database::create_empty("AC1015");
    d->add_table_record("STYLE", {{0, "STYLE"}, {2, "SLANT"}, {70, "0"}, {40, "0.0"}, {41, "1.0"}, {50, "12.5"}});
    d->add_entity({{0, "HATCH"},
                   {8, "0"},
                   {10, "0.0"},
                   {20, "0.0"},
                   {30, "0.0"},
                   {2, "ANSI31"},
                   {70, "0"},
                   {71, "0"},
                   {91, "0"},
                   {75, "0"},
                   {76, "1"},
                   {52, "30.0"},
                   {41, "1.0"},
                   {77, "0"},
                   {98, "0"}});
    d->add_entity(
        {{0, "VIEWPORT"}, {8, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}, {41, "1.0"}, {51, "15.0"}});
    open(d->to_bytes());
    const struct {
        const char* type;
        int code;
        double value;
    } cases[] = {{"HATCH", 52, 30.0}, {"VIEWPORT", 51, 15.0}};
    for (const auto& c : cases) {
        const ObjectId id = of_type(c.type);
        List l = entget(id);
        const resbuf* rb = assoc(l.get(), c.code);
        ASSERT_NE(rb, nullptr) << c.type;
        EXPECT_EQ(rb->resval.rreal, c.value) << c.type;
        ads_name ss;
        ListMaker f;
        f.str(0, c.type).real(c.code, c.value);
        ASSERT_EQ(ads_ssget("X", nullptr, nullptr, f.get(), ss), RTNORM) << c.type;
        EXPECT_TRUE(in_set(ss, id, db())) << c.type;
        ads_ssfree(ss);
    }
    List style{ads_tblsearch("STYLE", "SLANT", 0)};
    const resbuf* oblique = assoc(style.get(), 50);
    ASSERT_NE(oblique, nullptr);
    EXPECT_EQ(oblique->resval.rreal, 12.5);
}

}  // namespace
