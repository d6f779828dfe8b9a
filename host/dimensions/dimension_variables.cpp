// Reads the dimension variables of a dimension from the header, its style
// record and its override list, keyed by the group codes DIMSTYLE records
// and override lists share.
#include "host/dimensions/dimension_variables.h"

#include "host/dxf/tag_list.h"
#include "host/text/names.h"

#include <array>
#include <utility>

namespace host {
namespace {

struct Binding {
    const char* name;  // header variable without '$'
    int code;
};

const std::array kBindings = {
    Binding{"DIMPOST", 3},    Binding{"DIMBLK", 5},    Binding{"DIMBLK1", 6},    Binding{"DIMBLK2", 7},
    Binding{"DIMSCALE", 40},  Binding{"DIMASZ", 41},   Binding{"DIMEXO", 42},    Binding{"DIMEXE", 44},
    Binding{"DIMRND", 45},    Binding{"DIMTIH", 73},   Binding{"DIMTOH", 74},    Binding{"DIMSE1", 75},
    Binding{"DIMSE2", 76},    Binding{"DIMTAD", 77},   Binding{"DIMZIN", 78},    Binding{"DIMTXT", 140},
    Binding{"DIMCEN", 141},   Binding{"DIMTSZ", 142},  Binding{"DIMLFAC", 144},  Binding{"DIMTVP", 145},
    Binding{"DIMTFAC", 146},  Binding{"DIMGAP", 147},  Binding{"DIMTOFL", 172},  Binding{"DIMSAH", 173},
    Binding{"DIMTIX", 174},   Binding{"DIMSOXD", 175}, Binding{"DIMCLRD", 176},  Binding{"DIMCLRE", 177},
    Binding{"DIMCLRT", 178},  Binding{"DIMUNIT", 270}, Binding{"DIMLUNIT", 277}, Binding{"DIMDEC", 271},
    Binding{"DIMAUNIT", 275}, Binding{"DIMSD1", 281},  Binding{"DIMSD2", 282},
};

// The (code, value) pairs of the DSTYLE list in the "ACAD" extended data.
std::vector<std::pair<int, std::string>> style_overrides(const dxf::TagList& tags) {
    std::vector<std::pair<int, std::string>> out;
    bool acad = false;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code == 1001) acad = same_name(tags[i].value, "ACAD");
        if (!acad || tags[i].code != 1000 || tags[i].value != "DSTYLE") continue;
        for (std::size_t k = i + 2; k + 1 < tags.size() && tags[k].code == 1070; k += 2) {
            std::int64_t code = 0;
            if (!dxf::parse_int(tags[k].value, code)) break;
            out.emplace_back(static_cast<int>(code), tags[k + 1].value);
        }
        break;
    }
    return out;
}

}  // namespace

bool DimensionVariables::set(int code, const std::string& text) {
    double r = 0.0;
    std::int64_t n = 0;
    const bool is_real = dxf::parse_double(text, r);
    const bool is_int = dxf::parse_int(text, n);
    auto real = [&](double& field) {
        if (is_real) field = r;
        return is_real;
    };
    auto whole = [&](int& field) {
        if (is_int) field = static_cast<int>(n);
        return is_int;
    };
    switch (code) {
        case 3: post = text; return true;
        case 5: blk = text; return true;
        case 6: blk1 = text; return true;
        case 7: blk2 = text; return true;
        case 40: return real(scale);
        case 41: return real(asz);
        case 42: return real(exo);
        case 44: return real(exe);
        case 45: return real(rnd);
        case 73: return whole(tih);
        case 74: return whole(toh);
        case 75: return whole(se1);
        case 76: return whole(se2);
        case 77: return whole(tad);
        case 78: return whole(zin);
        case 140: return real(txt);
        case 141: return real(cen);
        case 142: return real(tsz);
        case 144: return real(lfac);
        case 145: return real(tvp);
        case 146: return real(tfac);
        case 147: return real(gap);
        case 172: return whole(tofl);
        case 173: return whole(sah);
        case 174: return whole(tix);
        case 175: return whole(soxd);
        case 176: return whole(clrd);
        case 177: return whole(clre);
        case 178: return whole(clrt);
        case 270:
        case 277: return whole(unit);
        case 271: return whole(dec);
        case 275: return whole(aunit);
        case 281: return whole(sd1);
        case 282: return whole(sd2);
        default: return false;
    }
}

DimensionVariables dimension_variables(const Database& db, const dxf::TagList& dim) {
    DimensionVariables v;
    for (const Binding& b : kBindings) {
        if (const dxf::TagList* values = db.header_var(std::string("$") + b.name); values && !values->empty())
            v.set(b.code, values->front().value);
    }
    const std::string style = dxf::first_value(dim, 3).value_or("STANDARD");
    if (const ObjectId record = db.find_record("DIMSTYLE", style); record != 0) {
        for (const dxf::Tag& t : db.tags(record)) {
            if (t.code != 2 && t.code != 70 && t.code != 0 && t.code < 1000) v.set(t.code, t.value);
        }
    }
    for (const auto& [code, text] : style_overrides(dim)) v.set(code, text);
    return v;
}

DimensionVariables dimension_variables(const Database& db, ObjectId dim) {
    return dimension_variables(db, db.tags(dim));
}

}  // namespace host
