// ZOOM centre, UCS world and previous, and the commands the headless host
// answers without a screen or an outside program: REDRAWALL, MSLIDE, MENU
// and SHELL (always refused: the host starts no outside program).
#include "host/commands/builtin_commands.h"

#include "ads_types.h"
#include "host/console/transcript.h"
#include "host/sysvars/sysvar_table.h"

#include <array>
#include <vector>

namespace host {
namespace {

struct UcsState {
    std::array<double, 3> origin, xdir, ydir;
};

std::vector<UcsState>& ucs_history() {
    static std::vector<UcsState> h;
    return h;
}

void set_view_var(const char* name, const VarValue& v) { sysvar_set(name, v, true, true); }

void apply_ucs(const UcsState& u) {
    set_view_var("UCSORG", VarValue::of_point(u.origin[0], u.origin[1], u.origin[2]));
    set_view_var("UCSXDIR", VarValue::of_point(u.xdir[0], u.xdir[1], u.xdir[2]));
    set_view_var("UCSYDIR", VarValue::of_point(u.ydir[0], u.ydir[1], u.ydir[2]));
    const bool world = u.origin == std::array<double, 3>{0, 0, 0} && u.xdir == std::array<double, 3>{1, 0, 0} &&
                       u.ydir == std::array<double, 3>{0, 1, 0};
    set_view_var("WORLDUCS", VarValue::of_short(world ? 1 : 0));
}

}  // namespace

int cmd_zoom(CommandInput& in) {
    auto opt = in.next("Specify corner of window, enter a scale factor (nX or nXP), or [All/Center/Dynamic/Extents/Previous/Scale/Window] <real time>: ");
    if (!opt) return RTCAN;
    if (!token_is(*opt, "C") && !token_is(*opt, "CENTER")) return RTERROR;
    auto c = in.next("Specify center point: ");
    if (!c) return RTCAN;
    std::array<double, 3> centre = sysvar_point("VIEWCTR");
    if (!c->is_enter()) {
        auto p = token_point(*c, centre);
        if (!p) return RTERROR;
        centre = *p;
    }
    const double current = sysvar_real("VIEWSIZE", 9.0);
    auto s = in.next("Enter magnification or height: ");
    if (!s) return RTCAN;
    double size = current;
    if (!s->is_enter()) {
        std::optional<double> v = token_real(*s);
        if (!v && s->kind == TokenKind::String && s->text.size() > 1 &&
            (s->text.back() == 'X' || s->text.back() == 'x')) {
            if (auto f = token_real(Token::str(s->text.substr(0, s->text.size() - 1)))) v = *f * current;
        }
        if (!v || !(*v > 0.0)) return RTERROR;
        size = *v;
    }
    set_view_var("VIEWCTR", VarValue::of_point(centre[0], centre[1], centre[2]));
    set_view_var("VIEWSIZE", VarValue::of_real(size));
    return RTNORM;
}

int cmd_ucs(CommandInput& in) {
    auto opt = in.next("Enter an option [New/Move/orthoGraphic/Prev/Restore/Save/Del/Apply/?/World] <World>: ");
    if (!opt) return RTCAN;
    auto& history = ucs_history();
    if (opt->is_enter() || token_is(*opt, "WORLD") || token_is(*opt, "W")) {
        history.push_back({sysvar_point("UCSORG"), sysvar_point("UCSXDIR"), sysvar_point("UCSYDIR")});
        if (history.size() > 10) history.erase(history.begin());
        apply_ucs({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        return RTNORM;
    }
    if (token_is(*opt, "PREVIOUS") || token_is(*opt, "P")) {
        if (history.empty()) return RTERROR;
        UcsState u = history.back();
        history.pop_back();
        apply_ucs(u);
        return RTNORM;
    }
    return RTERROR;
}

int cmd_redrawall(CommandInput&) { return RTNORM; }

int cmd_mslide(CommandInput& in) {
    auto path = in.next("Enter slide file name: ");
    if (!path) return RTCAN;
    transcript_append("MSLIDE: no screen to make a slide of.");
    return RTERROR;
}

int cmd_menu(CommandInput& in) {
    auto name = in.next("Enter menu file name: ");
    if (!name) return RTCAN;
    if (name->kind != TokenKind::String) return RTERROR;
    if (name->is_enter()) return RTNORM;   // the current menu is loaded again
    std::string menu = name->text;
    const auto dot = menu.find_last_of('.');
    const auto sep = menu.find_last_of("\\/");
    if (dot != std::string::npos && (sep == std::string::npos || sep < dot)) menu.erase(dot);
    sysvar_set("MENUNAME", VarValue::of_string(menu), true, false);
    return RTNORM;
}

int cmd_shell(CommandInput& in) {
    in.next_text("OS Command: ");   // the command line it was given is consumed, never run
    transcript_append("SHELL refused: the host starts no outside program.");
    return RTERROR;
}

}  // namespace host
