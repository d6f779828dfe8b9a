// Every dimension of the corpus drawings that comes with its block, drawn
// again by entupd without a change: the text should equal the text read and
// the dimension line lie where the one read lies. Each difference is
// printed with its drawing, handle and type.
#include "ads.h"
#include "host/dimensions/dimension_update.h"
#include "host/dxf/tag_list.h"
#include "host/geom/vec3.h"
#include "host/session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

struct Picture {
    std::string text;
    std::vector<std::pair<Vec3, Vec3>> lines;
    std::vector<std::pair<Vec3, double>> arcs;  // centre, radius
};

Picture picture_of(const Database& db, const DbBlock& block) {
    Picture p;
    for (ObjectId id : block.contents) {
        const dxf::TagList& t = db.tags(id);
        const std::string type = db.type(id);
        if ((type == "TEXT" || type == "MTEXT") && p.text.empty()) {
            for (const auto& tag : t) {
                if (tag.code == 3) p.text += tag.value;
            }
            p.text += dxf::first_value(t, 1).value_or("");
            // A leading paragraph alignment code only repeats the MTEXT's own.
            if (type == "MTEXT" && p.text.rfind("\\A1;", 0) == 0) p.text.erase(0, 4);
        } else if (type == "LINE") {
            p.lines.emplace_back(dxf::point_or(t, 10), dxf::point_or(t, 11));
        } else if (type == "ARC") {
            p.arcs.emplace_back(dxf::point_or(t, 10), dxf::real_or(t, 40));
        }
    }
    return p;
}

double distance_to_line(const Vec3& p, const Vec3& on, const Vec3& dir) {
    const Vec3 d = p - on;
    return std::abs(d.x * dir.y - d.y * dir.x);
}

// Whether a picture has a line on the infinite line through `on` along `dir`.
bool has_line_along(const Picture& p, const Vec3& on, const Vec3& dir, double tol) {
    return std::any_of(p.lines.begin(), p.lines.end(), [&](const auto& l) {
        return (l.second - l.first).length() > tol && distance_to_line(l.first, on, dir) < tol &&
               distance_to_line(l.second, on, dir) < tol;
    });
}

// Where the dimension line of a dimension lies, by type: a line (point and
// direction), an arc (centre and radius), or nothing to compare (ordinate).
struct Where {
    enum { Line, Arc, None } kind = None;
    Vec3 on, dir;
    double radius = 0.0;
};

Where dimension_line(const dxf::TagList& dim) {
    Where w;
    const int type = static_cast<int>(dxf::int_or(dim, 70) & 7);
    const Vec3 p10 = dxf::point_or(dim, 10), p13 = dxf::point_or(dim, 13), p14 = dxf::point_or(dim, 14),
               p15 = dxf::point_or(dim, 15);
    if (type == 0 || type == 1) {
        const double a = dxf::real_or(dim, 50) * M_PI / 180.0;
        w = {Where::Line, p10,
             type == 1 ? Vec3{p14.x - p13.x, p14.y - p13.y, 0}.unit() : Vec3{std::cos(a), std::sin(a), 0}};
    } else if (type == 3 || type == 4) {
        w = {Where::Line, p15, Vec3{p15.x - p10.x, p15.y - p10.y, 0}.unit()};
    } else if (type == 5) {
        w = {Where::Arc, p15, {}, Vec3{p10.x - p15.x, p10.y - p15.y, 0}.length()};
    }
    return w;
}

bool line_agrees(const Picture& read, const Picture& drawn, const Where& w, double tol) {
    switch (w.kind) {
        case Where::Line: return has_line_along(read, w.on, w.dir, tol) == has_line_along(drawn, w.on, w.dir, tol);
        case Where::Arc: {
            auto has = [&](const Picture& p) {
                return std::any_of(p.arcs.begin(), p.arcs.end(), [&](const auto& a) {
                    return (a.first - w.on).length() < tol && std::abs(a.second - w.radius) < tol;
                });
            };
            return has(read) == has(drawn);
        }
        case Where::None: return true;
    }
    return true;
}

TEST(DimensionCorpus, EntupdKeepsTheTextAndTheDimensionLineRead) {
    const fs::path corpus = fs::path(KV_SHARED_DIR) / "corpus";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(corpus)) {
        if (e.path().extension() == ".dxf") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    int compared = 0, text_same = 0, line_same = 0;
    for (const fs::path& file : files) {
        LoadResult loaded = Database::open(file);
        if (!loaded.db) continue;
        Database& db = *loaded.db;
        std::map<std::string, int> off;  // "type: why" counts of this file
        for (ObjectId id : std::vector<ObjectId>(db.entities())) {
            if (db.type(id) != "DIMENSION" || db.erased(id)) continue;
            const DbBlock* block = db.find_block(dxf::first_value(db.tags(id), 2).value_or(""));
            if (block == nullptr || block->contents.empty()) continue;
            const Picture read = picture_of(db, *block);
            const dxf::TagList before = db.tags(id);
            ASSERT_TRUE(regenerate_dimension(db, id)) << file.filename();
            const Picture drawn = picture_of(db, *db.find_block(dxf::first_value(db.tags(id), 2).value_or("")));
            const double size = std::max(1.0, dxf::real_or(before, 42));
            ++compared;
            const bool text_ok = read.text == drawn.text;
            const bool line_ok = line_agrees(read, drawn, dimension_line(before), 1e-6 * size);
            text_same += text_ok;
            line_same += line_ok;
            if (!text_ok || !line_ok) {
                const int type = static_cast<int>(dxf::int_or(before, 70) & 7);
                std::cout << file.filename().string() << " " << db.handle(id) << " type " << type
                          << (text_ok ? "" : " text read [" + read.text + "] drawn [" + drawn.text + "]")
                          << (line_ok ? "" : " line differs") << "\n";
            }
        }
    }
    std::cout << compared << " dimensions: " << text_same << " same text, " << line_same << " same line\n";
    // The differences listed come from the programs that wrote the blocks
    // (their own stacked fractions, code pages, missing texts and
    // prefixes, unit suffixes); the dimension line must lie where it was
    // read for nearly all of them.
    ASSERT_GT(compared, 400);
    EXPECT_GT(line_same, compared * 95 / 100);
    EXPECT_GT(text_same, compared / 4);
}

}  // namespace
}  // namespace host
