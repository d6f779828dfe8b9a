// The "KORA:" functions an installation script calls. Each takes its string
// arguments, traces its start and end while tracing is on, and answers as
// the installation script expects (codes, directories, megabytes).
#include "installer/common/install_functions.h"

#include "installer/common/file_list.h"
#include "installer/common/install_locations.h"
#include "installer/common/install_state.h"
#include "installer/common/install_text.h"
#include "installer/common/menu_merge.h"
#include "installer/common/startup_files.h"

#include "ads.h"

#include <string>

namespace kvi {

namespace {

// Connects the host's LISP calls to the installer's workers. A row's index in kFunctions is given
// to the host as its function code, and dispatch_lisp_function uses that code to pick the handler,
// which reads its strings with string_arg, calls a worker and hands the answer back through an
// ads_ret function. The install_mode set by ret_path_answer and kora_settest outlives the call:
// kora_acadpath and working_directory read it, so the script has to ask for the path before it
// requests the start-up edits.
bool quiet_code(int code) {
    return code == 10 || code == 11 || (code >= 17 && code <= 20) || code == 23 || (code >= 100 && code <= 103);
}

// The arguments of the call, with the trace line of their presence.
void trace_args(int code) {
    // The longest text, with an 11-character number, takes 31 characters and the terminator, so 64
    // bytes are enough.
    char line[64];
    std::snprintf(line, sizeof line, "getargs: %5d rb %s", code, ads_getargs() != nullptr ? ">  NULL" : "== NULL");
    trace_line(line);
    // The command line gets this line whether or not tracing is on; only the codes of quiet_code
    // are kept off it.
    if (!quiet_code(code)) ads_printf("%s\n", line);
}

// The argument list belongs to the host; this only says so.
void trace_release(int code) {
    // Handlers pass a negated code on an argument error. -19 and -23 lie outside the quiet ranges,
    // so the message appears although 19 and 23 themselves are quiet.
    if (quiet_code(code)) return;
    ads_printf("rel: %5d ", code);
    ads_printf(ads_getargs() != nullptr ? "remove rb\n" : "do not remove rb\n");
}

// Runs a handler body between its start and end trace lines.
template <typename Body>
int traced(const char* trace_name, Body body) {
    // While tracing is on, both trace calls wait for the user's input, so a traced run stops
    // before and after each body.
    trace_pause(std::string(trace_name) + " start");
    const int status = body();
    trace_pause(std::string(trace_name) + " end");
    return status;
}

// Mode 1 prepares an installation and 0 a removal. The argument only has to be a string; its text
// is not used. A call without one answers -1 before install_mode is touched, so the earlier mode
// stays.
int ret_path_answer(const char* trace_name, int mode) {
    return traced(trace_name, [&] {
        trace_args(mode == 1 ? 100 : 101);
        if (!string_arg(0)) return ads_retint(-1);
        const std::string dir = proposed_install_dir();
        install_state().install_mode = mode;
        trace_line(dir);
        return ads_retstr(dir.c_str());
    });
}

int kora_setpath() { return ret_path_answer("KORAsetpath", 1); }
int kora_setpathu() { return ret_path_answer("KORAsetpathu", 0); }

int kora_acadmnu() {
    return traced("KORAacadmnu", [] {
        auto dir = string_arg(0);
        if (!dir) return ads_retint(-1);
        return ads_retint(edit_acad_menu(working_directory(*dir)));
    });
}

int kora_acadlsp() {
    return traced("KORAacadlsp", [] {
        trace_args(20);
        auto dir = string_arg(0);
        if (!dir) return ads_retint(-1);
        auto acad = string_arg(1);
        // An AutoCAD directory of fewer than two characters counts as not given: "C" becomes
        // empty, "C:" is passed on.
        const std::string acad_dir = acad && acad->size() >= 2 ? *acad : std::string();
        return ads_retint(edit_acad_lsp(working_directory(*dir), acad_dir));
    });
}

int kora_findpath() {
    return traced("KORAfindpath", [] { return ads_retstr(dialog_file_dir().c_str()); });
}

int kora_acadini() {
    return traced("KORAacadini", [] {
        auto dir = string_arg(0);
        if (!dir) return ads_retint(-1);
        // The second argument is optional here; when it is missing the edit gets an empty string,
        // whereas kora_acadbat answers -2.
        return ads_retint(edit_acad_ini(working_directory(*dir), string_arg(1).value_or("")));
    });
}

int kora_acadbat() {
    return traced("KORAacadbat", [] {
        auto dir = string_arg(0);
        if (!dir) return ads_retint(-1);
        auto bat = string_arg(1);
        if (!bat) return ads_retint(-2);
        return ads_retint(edit_acad_bat(working_directory(*dir), *bat));
    });
}

// The answer tells the script which host it has: 24 for release 12 or 13 on DOS, 34 for these on
// another platform, 40 plus the registration result for release 14, and 9 when none of them
// matched. With the default registration service, release 14 gives 40 + 2 = 42.
int kora_acadpath() {
    return traced("KORAacadpath", [] {
        trace_args(23);
        auto dir = string_arg(0);
        auto second = string_arg(1);
        if (!dir || !second) {
            trace_release(-23);
            return ads_retint(!dir ? -1 : -2);
        }
        const std::string work = working_directory(*dir);
        int code = 9;
        const int release = acad_release();
        if (release == 12 || release == 13) code = read_platform_code() == 2 ? 24 : 34;
        if (release == 14) code = 40 + register_demand_load(work);
        // Runs after the code is settled and drops the write's result, so a failed KORAPATH.DAT
        // does not change the answer.
        if (install_state().install_mode == 1) write_install_path_file(work);
        return ads_retint(code);
    });
}

int kora_getfree() {
    return traced("KORAgetFree", [] {
        trace_args(17);
        auto s = string_arg(0);
        ads_printf("getfree:|%s|\n", s ? s->c_str() : "no string");
        // The answer is the constant 14.0; the argument is only printed.
        return ads_retreal(14.0);
    });
}

int kora_mkdir() {
    return traced("KORAmkDir", [] {
        trace_args(10);
        auto dir = string_arg(0);
        // A missing argument gives -2, which keeps it apart from the -1 make_dir gives for a
        // directory it could not create.
        return ads_retint(dir ? make_dir(*dir) : -2);
    });
}

int kora_pathis() {
    return traced("KORApathIs", [] {
        trace_args(18);
        auto dir = string_arg(0);
        if (!dir) return ads_retint(-1);
        return ads_retint(probe_writable_dir(*dir) == 0 ? 0 : 1);
    });
}

int kora_pathsz() {
    return traced("KORApathSZ", [] {
        trace_args(11);
        auto dir = string_arg(0);
        return ads_retreal(dir ? listed_megabytes(*dir) : 0.0);
    });
}

int kora_cppath() {
    return traced("KORAcpPath", [] {
        trace_args(19);
        auto mode = string_arg(0);
        auto source = string_arg(1);
        auto dest = string_arg(2);
        if (!mode || !source || !dest) {
            trace_release(-19);
            // -1 stands for a missing mode or source and wins over -2, which means that only the
            // destination is missing.
            return ads_retint(!mode || !source ? -1 : -2);
        }
        return ads_retint(copy_path(*mode, *source, *dest));
    });
}

int kora_loaded() {
    return traced("KORAloaded", [] { return ads_retint(module_in_use()); });
}

int kora_setpathn() {
    return traced("KORAsetpathn", [] {
        trace_args(103);
        auto path = string_arg(0);
        return ads_retstr(path ? lisp_path_of(*path).c_str() : "");
    });
}

int kora_unloadmenu() {
    return traced("KORAunloadmenu", [] {
        reload_acad_menu();
        return ads_retvoid();
    });
}

int kora_loadkora() {
    return traced("KORAloadkora", [] {
        trace_args(104);
        ads_printf("KORAloadkora\n");
        // Without a path no command is sent, yet the call still ends normally with a void answer.
        if (auto path = string_arg(0)) {
            // The path goes to the command line as a LISP string, so that a
            // quote or backslash in it stays part of the name.
            const std::string expression = "(arxload " + lisp_quoted(*path) + ")";
            ads_printf("koravix_path:%s\n", expression.c_str());
            trace_line(expression);
            // The arguments are pairs of type code and value, and RTNONE must close them because
            // ads_command has no other way to find the end.
            ads_command(RTSTR, expression.c_str(), RTNONE);
        }
        trace_release(104);
        return ads_retvoid();
    });
}

int kora_settest() {
    // The mode is set before the argument is checked, so even a call that answers "settest: error
    // 1" leaves the installer in remove mode.
    install_state().install_mode = 0;
    auto path = string_arg(0);
    if (!path) return ads_retstr("settest: error 1");
    ads_printf("path_name %s\n", path->c_str());
    ads_printf("AUTOCAD_VERSION %d\n", acad_release());
    return ads_retstr(path->c_str());
}

// The directory chooser of a console host: the user types a directory, and
// an empty answer keeps the one offered.
int kora_browsepath() {
    auto dir = string_arg(0);
    if (!dir) {
        trace_release(-23);
        return ads_retint(-1);
    }
    ads_printf("  KORAbrowsepath: dest_path1:%s\n", dir->c_str());
    char answer[133] = "";
    const std::string prompt = "Choose Install Directory <" + *dir + ">: ";
    // The 1 lets the answer contain spaces, so a directory such as "C:\My Tools" is read whole and
    // only ENTER ends it.
    const int status = ads_getstring(1, prompt.c_str(), answer);
    // A cancelled or failed prompt is treated like an empty answer: the offered directory is
    // returned.
    const std::string chosen = status == RTNORM && answer[0] != '\0' ? std::string(answer) : *dir;
    ads_printf("%5d [3] KORAbrowsepath: dest_path2:%s\n", status, chosen.c_str());
    return ads_retstr(chosen.c_str());
}

// The order is part of the interface with the host: KORA:CPPATH is row 12 and is called with code
// 12. These indices are unrelated to the numbers given to trace_args, where the same function uses
// 19. A new row also needs kFunctionCount raised.
const InstallFunction kFunctions[kFunctionCount] = {
    {"KORA:setpath", kora_setpath},       {"KORA:setpathu", kora_setpathu}, {"KORA:acadmnu", kora_acadmnu},
    {"KORA:acadlsp", kora_acadlsp},       {"KORA:findpath", kora_findpath}, {"KORA:acadini", kora_acadini},
    {"KORA:acadbat", kora_acadbat},       {"KORA:acadpath", kora_acadpath}, {"KORA:GETFREE", kora_getfree},
    {"KORA:MKDIR", kora_mkdir},           {"KORA:PATHIS", kora_pathis},     {"KORA:PATHSZ", kora_pathsz},
    {"KORA:CPPATH", kora_cppath},         {"KORA:LOADED", kora_loaded},     {"KORA:setpathn", kora_setpathn},
    {"KORA:unloadmenu", kora_unloadmenu}, {"KORA:loadkora", kora_loadkora}, {"KORA:settest", kora_settest},
    {"KORA:browsepath", kora_browsepath}};

}  // namespace

const InstallFunction* install_function_table() { return kFunctions; }

// Stops at the first refusal and leaves the rows before it defined. The std::string copy supplies
// the terminating zero that a string_view does not promise.
int define_lisp_functions() {
    for (int i = 0; i < kFunctionCount; ++i) {
        if (ads_defun(std::string(kFunctions[i].lisp_name).c_str(), static_cast<short>(i)) != RTNORM) return RTERROR;
    }
    return RTNORM;
}

// Ignores the result of each ads_undef, so one failure does not keep the later rows from being
// undefined.
int undefine_lisp_functions() {
    for (int i = 0; i < kFunctionCount; ++i)
        ads_undef(std::string(kFunctions[i].lisp_name).c_str(), static_cast<short>(i));
    return RTNORM;
}

int dispatch_lisp_function() {
    const int release = acad_release();
    const int code = ads_getfuncode();
    // The code is used as an array index below, so both bounds are checked first; 19 is already
    // refused.
    if (code < 0 || code >= kFunctionCount) {
        ads_fail("Received nonexistent function code.");
        return RTERROR;
    }
    // An unrecognised release ends the call with RTERROR before any handler runs, and without an
    // ads_fail message.
    if (release == 0) return RTERROR;
    return kFunctions[code].handler();
}

void print_install_banner() { ads_printf("Koravista Installation Version: 3.0.5 Loaded\n"); }

}  // namespace kvi
