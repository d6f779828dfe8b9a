// Reading distances, angles and points from answer text.
#include "host/input/answer_values.h"

#include "ads_units.h"
#include "host/sysvars/sysvar_table.h"
#include "host/text/names.h"

#include <cmath>
#include <string>
#include <vector>

namespace host {
namespace {

// Without a LASTPOINT variable in the table the origin stands in, so a relative answer still has a
// point to start from.
AnswerPoint last_point() {
    if (!sysvar_exists("LASTPOINT")) return {0, 0, 0};
    return sysvar_point("LASTPOINT");
}

}  // namespace

std::optional<double> answer_distance(std::string_view text) {
    double v = 0;
    // The view is copied into a string because ads_distof needs NUL-terminated text; v is handed
    // on only after RTNORM.
    if (ads_distof(std::string(text).c_str(), -1, &v) != RTNORM) return std::nullopt;
    return v;
}

std::optional<double> answer_angle(std::string_view text) {
    double v = 0;
    if (ads_angtof(std::string(text).c_str(), -1, &v) != RTNORM) return std::nullopt;
    return v;
}

// Only an answer that starts with @ is moved by the base: from (5,5,0), "@10<0" gives (15,5,0)
// when the angle reads as 0 radians, while "10<0" gives (10,0,0).
std::optional<AnswerPoint> answer_point(std::string_view text, const double* base) {
    std::string t{trim(text)};
    const bool relative = !t.empty() && t[0] == '@';
    if (relative) t.erase(0, 1);
    const AnswerPoint from = base != nullptr ? AnswerPoint{base[0], base[1], base[2]} : last_point();
    AnswerPoint p{0, 0, 0};
    if (auto lt = t.find('<'); lt != std::string::npos) {
        auto d = answer_distance(trim(std::string_view(t).substr(0, lt)));
        auto a = answer_angle(trim(std::string_view(t).substr(lt + 1)));
        if (!d || !a) return std::nullopt;
        p = {*d * std::cos(*a), *d * std::sin(*a), 0};
    } else if (relative && trim(t).empty()) {
        // A bare @ is the base point itself; without this case the empty text would fail the
        // coordinate count below.
        return from;
    } else {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (true) {
            const auto comma = t.find(',', start);
            const auto length = comma == std::string::npos ? std::string::npos : comma - start;
            parts.emplace_back(trim(std::string_view(t).substr(start, length)));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            auto v = answer_distance(parts[i]);
            if (!v) return std::nullopt;
            p[i] = *v;
        }
    }
    // Two coordinates leave p[2] at 0, so "@3,4" from (1,1,7) keeps the base height and gives
    // (4,5,7).
    if (relative) {
        for (std::size_t i = 0; i < 3; ++i) p[i] += from[i];
    }
    return p;
}

}  // namespace host
