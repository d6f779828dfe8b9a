#include "constraints/curves/extent_pairs.h"

#include <algorithm>
#include <cmath>

#include "constraints/contact/curve_contact.h"
#include "foundation/runtime/options_timing.h"
#include "model/load_services.h"
#include "model/object_registry.h"
#include "model/object_types.h"

namespace kv {

namespace {

// A box over more cells than this is answered by every query instead.
constexpr std::int64_t kWidestBox = 64;

bool finite(double w) { return std::isfinite(w); }

}  // namespace

std::int64_t ExtentPairs::cell_of(double w, double origin) const {
    const double c = std::floor((w - origin) / cell_);
    if (!(c > -2.0)) return -2;
    if (c > 4.0e9) return static_cast<std::int64_t>(4.0e9);
    return static_cast<std::int64_t>(c);
}

std::int64_t ExtentPairs::cell_key(std::int64_t cu, std::int64_t cv) const {
    return (cu + 2) * (std::int64_t{1} << 33) + (cv + 2);
}

bool ExtentPairs::cells_of(const Box& b, std::int64_t* u0, std::int64_t* u1, std::int64_t* v0, std::int64_t* v1) const {
    *u0 = cell_of(b.lo_u, origin_u_);
    *u1 = cell_of(b.hi_u, origin_u_);
    *v0 = cell_of(b.lo_v, origin_v_);
    *v1 = cell_of(b.hi_v, origin_v_);
    return (*u1 - *u0 + 1) * (*v1 - *v0 + 1) <= kWidestBox;
}

bool ExtentPairs::build(const CurveList& curves) {
    count_ = curves.count();
    boxes_.assign(static_cast<std::size_t>(count_) + 1, Box{});
    gridded_.assign(static_cast<std::size_t>(count_) + 1, false);
    cells_.clear();
    always_.clear();
    arc_.assign(static_cast<std::size_t>(count_) + 1, false);
    arcs_.clear();
    for (std::int32_t p = 1; p <= count_; ++p) {
        if (object_type(curves.at(p)) != ModelType::ARC) continue;
        arc_[static_cast<std::size_t>(p)] = true;
        arcs_.push_back(p);
    }
    if (option_enabled(kTouchExtentsOption) == 0) return false;
    // Each box is grown by the tolerance on every side: the prefilter finds
    // two boxes apart exactly when the grown ones do not meet.
    const double tol = active_tolerances().up_length;
    double lo_u = HUGE_VAL, lo_v = HUGE_VAL, hi_u = -HUGE_VAL, hi_v = -HUGE_VAL;
    std::int64_t boxed = 0;
    for (std::int32_t p = 1; p <= count_; ++p) {
        const ObjectRef curve = curves.at(p);
        const ModelType type = object_type(curve);
        if (type != ModelType::LINE && type != ModelType::ARC) continue;
        const RegistryEntry* e = registry_entry(find_object_slot(curve));
        if (e == nullptr || e->extents_valid != 1) {
            always_.push_back(p);
            continue;
        }
        const Box b{e->extents[0] - tol, e->extents[1] + tol, e->extents[2] - tol, e->extents[3] + tol};
        if (!finite(b.lo_u) || !finite(b.hi_u) || !finite(b.lo_v) || !finite(b.hi_v)) {
            always_.push_back(p);
            continue;
        }
        boxes_[p] = b;
        gridded_[p] = true;
        lo_u = std::min(lo_u, b.lo_u);
        lo_v = std::min(lo_v, b.lo_v);
        hi_u = std::max(hi_u, b.hi_u);
        hi_v = std::max(hi_v, b.hi_v);
        ++boxed;
    }
    if (boxed == 0) return true;
    // About one cell per curve over the boxes' extent (a row of cells when
    // the curves lie along one axis).
    const double w = hi_u - lo_u;
    const double h = hi_v - lo_v;
    const double n = static_cast<double>(boxed);
    cell_ = std::max({std::sqrt(w * h / n), std::max(w, h) / n, 1e-12});
    origin_u_ = lo_u;
    origin_v_ = lo_v;
    for (std::int32_t p = 1; p <= count_; ++p) {
        if (!gridded_[p]) continue;
        std::int64_t u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        if (!cells_of(boxes_[p], &u0, &u1, &v0, &v1)) {
            gridded_[p] = false;
            always_.push_back(p);
            continue;
        }
        for (std::int64_t cu = u0; cu <= u1; ++cu)
            for (std::int64_t cv = v0; cv <= v1; ++cv) cells_.emplace_back(cell_key(cu, cv), p);
    }
    std::sort(cells_.begin(), cells_.end());
    std::sort(always_.begin(), always_.end());
    return true;
}

std::vector<std::int32_t> ExtentPairs::near_after(std::int32_t position) const { return near_kept(position, false); }

std::vector<std::int32_t> ExtentPairs::near_arcs_after(std::int32_t position) const {
    return near_kept(position, true);
}

std::vector<std::int32_t> ExtentPairs::near_kept(std::int32_t position, bool arcs_only) const {
    std::vector<std::int32_t> out;
    if (position < 1 || position > count_) return out;
    const auto kept = [&](std::int32_t p) { return !arcs_only || arc_[static_cast<std::size_t>(p)]; };
    if (!gridded_[position]) {
        if (arcs_only) {
            out.assign(std::upper_bound(arcs_.begin(), arcs_.end(), position), arcs_.end());
            return out;
        }
        for (std::int32_t p = position + 1; p <= count_; ++p) out.push_back(p);
        return out;
    }
    for (const std::int32_t p : always_)
        if (p > position && kept(p)) out.push_back(p);
    const Box& a = boxes_[position];
    std::int64_t u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    cells_of(a, &u0, &u1, &v0, &v1);
    for (std::int64_t cu = u0; cu <= u1; ++cu) {
        for (std::int64_t cv = v0; cv <= v1; ++cv) {
            const std::int64_t key = cell_key(cu, cv);
            auto it = std::lower_bound(cells_.begin(), cells_.end(), std::make_pair(key, position + 1));
            for (; it != cells_.end() && it->first == key; ++it) {
                const Box& b = boxes_[it->second];
                // The prefilter's test: apart when one box ends before the
                // other begins on either axis.
                const bool apart = a.hi_u < b.lo_u || b.hi_u < a.lo_u || a.hi_v < b.lo_v || b.hi_v < a.lo_v;
                if (!apart && kept(it->second)) out.push_back(it->second);
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace kv
