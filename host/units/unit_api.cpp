// ads_rtos, ads_angtos, ads_distof, ads_angtof and ads_textbox: the unit
// formats with the drawing's current settings for unit -1 and precision -1.
#include "ads_entities.h"
#include "ads_units.h"

#include "host/api/api_edge.h"
#include "host/sysvars/sysvar_table.h"
#include "host/units/number_formats.h"

#include <cstring>
#include <string>

namespace {

// Callers' buffers for formatted numbers hold 64 bytes.
constexpr std::size_t kTextBuffer = 64;

int current_if(int value, const char* sysvar) { return value < 0 ? host::sysvar_short(sysvar, 0) : value; }

// The stacked forms of linear modes 6 and 7 read and print on the console as
// architectural and fractional.
int linear_mode(int unit) {
    int mode = current_if(unit, "LUNITS");
    if (mode == 6) return 4;
    if (mode == 7) return 5;
    return mode;
}

int put_text(const std::optional<std::string>& text, char* str) {
    if (str == nullptr) return RTERROR;
    if (!text || text->size() >= kTextBuffer) {
        str[0] = '\0';
        return RTERROR;
    }
    std::memcpy(str, text->c_str(), text->size() + 1);
    return RTNORM;
}

// Characters as the text shows them: "%%d", "%%c", "%%p" and "%%%" are one.
std::size_t shown_length(const char* text) {
    std::size_t n = 0;
    for (const char* p = text; *p != '\0'; ++n) {
        if (p[0] == '%' && p[1] == '%' && p[2] != '\0') {
            p += 3;
        } else {
            ++p;
        }
    }
    return n;
}

double style_width_factor(const char* style) {
    if (style == nullptr) return 1.0;
    double factor = 1.0;
    resbuf* rec = ads_tblsearch("STYLE", style, 0);
    for (const resbuf* rb = rec; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 41 && rb->resval.rreal > 0) factor = rb->resval.rreal;
    }
    ads_relrb(rec);
    return factor;
}

}  // namespace

static int rtos_body(ads_real val, int unit, int prec, char* str) {
    int mode = linear_mode(unit);
    int p = current_if(prec, "LUPREC");
    return put_text(host::format_distance(val, mode, p, host::sysvar_short("DIMZIN", 0)), str);
}
int ads_rtos(ads_real val, int unit, int prec, char* str) { return host::at_api_edge(rtos_body, val, unit, prec, str); }

static int angtos_body(ads_real v, int unit, int prec, char* str) {
    int mode = current_if(unit, "AUNITS");
    int p = current_if(prec, "AUPREC");
    return put_text(host::format_angle(v, mode, p, host::sysvar_short("DIMZIN", 0)), str);
}
int ads_angtos(ads_real v, int unit, int prec, char* str) { return host::at_api_edge(angtos_body, v, unit, prec, str); }

static int distof_body(const char* str, int unit, ads_real* v) {
    if (str == nullptr || v == nullptr) return RTERROR;
    auto value = host::parse_distance(str, linear_mode(unit));
    if (!value) return RTERROR;
    *v = *value;
    return RTNORM;
}
int ads_distof(const char* str, int unit, ads_real* v) { return host::at_api_edge(distof_body, str, unit, v); }

static int angtof_body(const char* str, int unit, ads_real* v) {
    if (str == nullptr || v == nullptr) return RTERROR;
    auto value = host::parse_angle(str, current_if(unit, "AUNITS"));
    if (!value) return RTERROR;
    *v = *value;
    return RTNORM;
}
int ads_angtof(const char* str, int unit, ads_real* v) { return host::at_api_edge(angtof_body, str, unit, v); }

// The box of a text in its own coordinates: from the insertion point, as
// wide as characters x height x the width factor and as high as the height.
static int textbox_body(const resbuf* args, ads_point pt1, ads_point pt2) {
    if (args == nullptr || pt1 == nullptr || pt2 == nullptr) return RTERROR;
    const char* text = nullptr;
    const char* style = nullptr;
    double height = -1.0;
    double width = -1.0;
    for (const resbuf* rb = args; rb != nullptr; rb = rb->rbnext) {
        switch (rb->restype) {
            case 1: text = rb->resval.rstring; break;
            case 7: style = rb->resval.rstring; break;
            case 40: height = rb->resval.rreal; break;
            case 41: width = rb->resval.rreal; break;
            default: break;
        }
    }
    if (text == nullptr) return RTERROR;
    if (height <= 0) height = host::sysvar_real("TEXTSIZE", 0.2);
    if (width <= 0) width = style_width_factor(style != nullptr ? style : host::sysvar_string("TEXTSTYLE").c_str());
    pt1[0] = pt1[1] = pt1[2] = 0.0;
    pt2[0] = static_cast<double>(shown_length(text)) * height * width;
    pt2[1] = height;
    pt2[2] = 0.0;
    return RTNORM;
}
int ads_textbox(const resbuf* args, ads_point pt1, ads_point pt2) {
    return host::at_api_edge(textbox_body, args, pt1, pt2);
}
