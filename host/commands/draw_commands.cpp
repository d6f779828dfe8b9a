// ARC (three points, or a start, centre and end) and PEDIT's spline fit of a 2D polyline.
#include "host/commands/builtin_commands.h"

#include "ads_types.h"
#include "host/sysvars/sysvar_table.h"

#include <cmath>

namespace host {
namespace {

constexpr double kPi = 3.14159265358979323846;

// std::atan2 answers from -180 to 180 degrees; negative angles are moved up a turn to fit 0 to
// 360. For x 0 and y -1 it gives -90, returned as 270.
double degrees_of(double y, double x) {
    double a = std::atan2(y, x) * 180.0 / kPi;
    return a < 0.0 ? a + 360.0 : a;
}

// Point at parameter u of the B-spline of the given degree over `knots`.
Vec3 de_boor(const std::vector<Vec3>& ctrl, const std::vector<double>& knots, int degree, double u) {
    // Finds the knot span that holds u. Stopping at the last control point keeps ctrl[span -
    // degree] to ctrl[span] in range, which needs more control points than the degree and
    // ctrl.size() + degree + 1 knots.
    std::size_t span = static_cast<std::size_t>(degree);
    while (span + 1 < ctrl.size() && u >= knots[span + 1]) ++span;
    std::vector<Vec3> d(static_cast<std::size_t>(degree) + 1);
    for (int j = 0; j <= degree; ++j)
        d[static_cast<std::size_t>(j)] = ctrl[span - static_cast<std::size_t>(degree) + static_cast<std::size_t>(j)];
    for (int r = 1; r <= degree; ++r) {
        // Runs downwards because the points are blended in place: d[j] needs d[j - 1] from the
        // previous round, which an upward loop would already have overwritten.
        for (int j = degree; j >= r; --j) {
            const std::size_t i = span - static_cast<std::size_t>(degree) + static_cast<std::size_t>(j);
            const double den = knots[i + static_cast<std::size_t>(degree) + 1 - static_cast<std::size_t>(r)] - knots[i];
            // Repeated knots can make the interval zero; the weight is then 0 instead of a
            // division by zero.
            const double a = den == 0.0 ? 0.0 : (u - knots[i]) / den;
            auto& dj = d[static_cast<std::size_t>(j)];
            const auto& dp = d[static_cast<std::size_t>(j) - 1];
            for (int c = 0; c < 3; ++c)
                dj[static_cast<std::size_t>(c)] =
                    (1.0 - a) * dp[static_cast<std::size_t>(c)] + a * dj[static_cast<std::size_t>(c)];
        }
    }
    return d[static_cast<std::size_t>(degree)];
}

// Fit points of a spline through a frame: clamped for an open frame,
// periodic for a closed one; `segs` segments per frame span.
std::vector<Vec3> spline_fit(const std::vector<Vec3>& frame, int degree, bool closed, int segs) {
    // Needs at least two frame points, which spline_fit_polyline checks. The degree is lowered for
    // short frames: three vertices allow at most 2, and two give a straight line.
    const int n = static_cast<int>(frame.size());
    degree = std::min(degree, n - 1);
    std::vector<Vec3> ctrl = frame;
    std::vector<double> knots;
    double u0 = 0.0, u1 = 0.0;
    int samples = 0;
    if (closed) {
        // Repeating the first `degree` points at the end makes the curve close smoothly. For 4
        // vertices, degree 3 and 8 segments there are 7 control points and knots 0 to 10, u runs
        // from 3 to 7, and 32 points come out.
        for (int i = 0; i < degree; ++i) ctrl.push_back(frame[static_cast<std::size_t>(i)]);
        const int m = static_cast<int>(ctrl.size());
        for (int i = 0; i <= m + degree; ++i) knots.push_back(i);
        u0 = degree;
        u1 = m;
        samples = segs * n;
    } else {
        // Repeating the end knots degree + 1 times makes the curve start and end on the frame's
        // ends. For 5 vertices and degree 3 the knots are 0 0 0 0 1 2 2 2 2, and 8 segments give
        // 33 points.
        for (int i = 0; i <= degree; ++i) knots.push_back(0.0);
        for (int i = 1; i < n - degree; ++i) knots.push_back(i);
        for (int i = 0; i <= degree; ++i) knots.push_back(n - degree);
        u0 = 0.0;
        u1 = n - degree;
        samples = segs * (n - 1);
    }
    std::vector<Vec3> out;
    for (int s = 0; s <= samples; ++s) {
        if (closed && s == samples) break;  // the closed polyline returns to its start by itself
        double u = u0 + (u1 - u0) * s / samples;
        // The last sample is taken just inside the range, then replaced after the loop by the
        // frame's last vertex, so the end point is exact.
        if (!closed && s == samples) u = u1 - 1e-12 * (u1 - u0);
        out.push_back(de_boor(ctrl, knots, degree, u));
    }
    if (!closed) out.back() = frame.back();
    return out;
}

// Keeps the original vertices as the frame, drops the points of an earlier fit and adds new ones
// ahead of SEQEND. The refusals come before the first change; a failure after that leaves the
// polyline half rebuilt, and cmd_pedit's RTERROR has the runner take it back.
bool spline_fit_polyline(Database& db, ObjectId head) {
    dxf::TagList ht = db.tags(head);
    const long flags = dxf::int_or(ht, 70);
    if ((flags & (16 | 64)) != 0) return false;  // meshes are not fitted
    // Only 5 gives the quadratic curve; any other SPLINETYPE is treated as 6, the cubic one.
    const int curve = sysvar_short("SPLINETYPE", 6) == 5 ? 5 : 6;
    const int degree = curve == 5 ? 2 : 3;
    std::vector<ObjectId> verts, fits;
    ObjectId seqend = 0;
    for (ObjectId v : db.sub_entities(head)) {
        const std::string type = db.type(v);
        if (type == "SEQEND") seqend = v;
        if (type != "VERTEX") continue;
        const long vf = dxf::int_or(db.tags(v), 70);
        // Vertices marked 8 in a polyline marked 4 were made by a fit. They must not join the
        // frame, or a second fit would smooth the first curve instead of the original vertices.
        if ((flags & 4) != 0 && (vf & 8) != 0)
            fits.push_back(v);  // fit points of an earlier fit
        else
            verts.push_back(v);
    }
    if (verts.size() < 2 || seqend == 0) return false;
    std::vector<Vec3> frame;
    for (ObjectId v : verts) frame.push_back(dxf::point_or(db.tags(v), 10));
    // SPLINESEGS may be negative, so its size is used. Zero would give no samples and a division
    // by zero, so it becomes 8.
    int segs = std::abs(sysvar_short("SPLINESEGS", 8));
    if (segs == 0) segs = 8;
    const std::vector<Vec3> pts = spline_fit(frame, degree, (flags & 1) != 0, segs);
    for (ObjectId f : fits) db.remove_object(f);
    const bool is_3d = (flags & 8) != 0;
    for (ObjectId v : verts) {
        dxf::TagList vt = db.tags(v);
        // Clears the fit-point bit and sets the frame bit, leaving the others: 0 becomes 16, and a
        // 3D vertex with 32 becomes 48.
        dxf::set_first_value(vt, 70, std::to_string((dxf::int_or(vt, 70) & ~8L) | 16));
        dxf::remove_tags(vt, 42);  // the frame is straight
        db.update_entity(v, std::move(vt));
    }
    const dxf::TagList model = db.tags(verts.front());
    for (const Vec3& p : pts) {
        dxf::TagList vt{{0, "VERTEX"}};
        // The new vertices take layer, linetype, colour and paper-space flag from the first frame
        // vertex; a group it lacks is left out of theirs as well.
        for (int code : {8, 6, 62, 67}) {
            if (auto v = dxf::first_value(model, code)) vt.push_back({code, *v});
        }
        vt.push_back({10, real_text(p[0])});
        vt.push_back({20, real_text(p[1])});
        vt.push_back({30, real_text(p[2])});
        vt.push_back({70, is_3d ? "40" : "8"});  // 3D fit vertices carry 32 too
        // SEQEND is looked up again for each point because every insertion moves it; a position
        // kept from the first pass would put the points out of order.
        const Container c = db.container_of(seqend);
        if (db.add_entity(std::move(vt), c, db.position_of(seqend)) == 0) return false;
    }
    // Bit 2 (curve fit) gives way to bit 4 (spline fit), and the closed bit stays: 3 becomes 5.
    // Group 75 records which curve type was used.
    dxf::set_first_value(ht, 70, std::to_string((flags & ~2L) | 4));
    dxf::set_first_value(ht, 75, std::to_string(curve));
    return db.update_entity(head, std::move(ht));
}

}  // namespace

namespace {

int add_arc(Database& db, const Vec3& centre, double r, double start_deg, double end_deg, double z) {
    dxf::TagList t{{0, "ARC"}, {8, sysvar_string("CLAYER")}};
    // TILEMODE 0 with CVPORT 1 means paper space is current, and group 67 puts the arc there.
    if (sysvar_short("TILEMODE", 1) == 0 && sysvar_short("CVPORT", 2) == 1) t.push_back({67, "1"});
    t.push_back({10, real_text(centre[0])});
    t.push_back({20, real_text(centre[1])});
    t.push_back({30, real_text(z)});
    t.push_back({40, real_text(r)});
    t.push_back({50, real_text(start_deg)});
    t.push_back({51, real_text(end_deg)});
    return db.add_entity(std::move(t)) != 0 ? RTNORM : RTERROR;
}

// The arc counter-clockwise about `centre` from `start` towards `end`.
int arc_about(Database& db, const Vec3& centre, const Vec3& start, const Vec3& end) {
    // Only the start point sets the radius; the end point gives just a direction and need not lie
    // on the circle. Centre 0,0, start 2,0 and end 0,5 give radius 2 from 0 to 90 degrees.
    const double r = std::hypot(start[0] - centre[0], start[1] - centre[1]);
    // Written as a negation so that a radius that is not a number is refused too.
    if (!(r > 0.0)) {
        say("The start point cannot be the center.");
        return RTERROR;
    }
    return add_arc(db, centre, r, degrees_of(start[1] - centre[1], start[0] - centre[0]),
                   degrees_of(end[1] - centre[1], end[0] - centre[0]), start[2]);
}

// The circle through three points; nullopt when they lie in a line.
std::optional<std::pair<Vec3, bool>> circle_through(const Vec3& a, const Vec3& b, const Vec3& c) {
    const double ax = a[0], ay = a[1], bx = b[0], by = b[1], cx = c[0], cy = c[1];
    // This is four times the signed area of the triangle: zero for points in a line, positive when
    // a, b, c run counter-clockwise. For 1,0 then 0,1 then -1,0 it is 4, and the centre comes out
    // as 0,0.
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    const double scale =
        std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by), std::fabs(cx), std::fabs(cy), 1.0});
    // An area grows with the square of the coordinates, so the tolerance does too: with
    // coordinates up to 1000 it is 1e-6.
    if (std::fabs(d) <= 1e-12 * scale * scale) return std::nullopt;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    return std::pair<Vec3, bool>{Vec3{ux, uy, a[2]}, d > 0.0};
}

int arc_center_first(CommandInput& in, Database& db) {
    int rc = RTNORM;
    auto centre = require_point(in, "Specify center point of arc: ", rc);
    if (!centre) return rc;
    auto start = require_point(in, "Specify start point of arc: ", rc);
    if (!start) return rc;
    auto end = require_point(in, "Specify end point of arc: ", rc);
    if (!end) return rc;
    return arc_about(db, *centre, *start, *end);
}

}  // namespace

int cmd_arc(CommandInput& in) {
    Database& db = current_drawing();
    int rc = RTNORM;
    auto first = read_point_or_keyword(in, "Specify start point of arc or [Center]: ", {{"CENTER", "C"}}, false, rc);
    if (!first) return rc;
    if (first->keyword == "CENTER") return arc_center_first(in, db);
    // Enter is not accepted at this prompt and CENTER has returned, so the answer holds a point.
    const Vec3 start = *first->point;
    auto second = read_point_or_keyword(
        in, "Specify second point of arc or [Center/End]: ", {{"CENTER", "C"}, {"END", "E"}}, false, rc);
    if (!second) return rc;
    if (second->keyword == "CENTER") {
        auto centre = require_point(in, "Specify center point of arc: ", rc);
        if (!centre) return rc;
        auto end = require_point(in, "Specify end point of arc: ", rc);
        if (!end) return rc;
        return arc_about(db, *centre, start, *end);
    }
    if (second->keyword == "END") {
        auto end = require_point(in, "Specify end point of arc: ", rc);
        if (!end) return rc;
        auto centre = require_point(in, "Specify center point of arc: ", rc);
        if (!centre) return rc;
        return arc_about(db, *centre, start, *end);
    }
    const Vec3 mid = *second->point;
    // When the points lie in a line only the end point is asked again; the start and second points
    // are kept.
    for (;;) {
        auto end = require_point(in, "Specify end point of arc: ", rc);
        if (!end) return rc;
        if (auto c = circle_through(start, mid, *end)) {
            const auto& [u, ccw] = *c;
            // An ARC always runs counter-clockwise, so a clockwise one is stored with its ends
            // swapped. Start -1,0 through 0,1 to 1,0 is clockwise and is stored from 0 to 180
            // degrees.
            const Vec3& from = ccw ? start : *end;
            const Vec3& to = ccw ? *end : start;
            return add_arc(db, u, std::hypot(start[0] - u[0], start[1] - u[1]),
                           degrees_of(from[1] - u[1], from[0] - u[0]), degrees_of(to[1] - u[1], to[0] - u[0]),
                           start[2]);
        }
        if (!ask_again(in, "The three points lie in a line: no arc passes through them.")) return RTERROR;
    }
}

int cmd_pedit(CommandInput& in) {
    Database& db = current_drawing();
    auto t = in.next("Select polyline: ");
    if (!t) return RTCAN;
    // Stays 0 when nothing is picked, which selects the "No polyline found" message below.
    ObjectId id = 0;
    if (t->kind == TokenKind::Name) {
        id = db.from_name(t->name.data());
    } else if (auto p = token_point(*t, {0.0, 0.0, 0.0})) {
        Vec3 w = ucs_to_wcs(*p);
        auto picked = select_pick(db, {w[0], w[1]});
        if (!picked.empty()) id = picked.front();
    }
    if (!selectable(db, id) || db.type(id) != "POLYLINE") {
        say(id == 0 ? "No polyline found there." : "That object is not a POLYLINE.");
        return RTERROR;
    }
    if (db.on_locked_layer(id)) {
        say("1 was on a locked layer.");
        return RTERROR;
    }
    // The prompt returns after each fit, and Spline again refits from the same frame. A program
    // that sends only "S" gets Enter next and ends with RTNORM.
    for (;;) {
        // Spline fitting is the one edit offered here.
        auto opt = in.next("Enter an option [Spline/eXit] <eXit>: ");
        if (!opt) return RTCAN;
        if (opt->is_enter() || token_is(*opt, "X") || token_is(*opt, "EXIT")) return RTNORM;
        if (token_is(*opt, "S") || token_is(*opt, "SPLINE")) {
            if (!spline_fit_polyline(db, id)) {
                say("Cannot fit a spline to this polyline (a mesh, or fewer than two vertices).");
                return RTERROR;
            }
            continue;
        }
        if (!ask_again(in, "Invalid option keyword.")) return RTERROR;
    }
}

}  // namespace host
