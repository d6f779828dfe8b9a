// kvhost: opens a drawing (or a new one), loads the modules registered for
// start-up and the start-up file, answers prompts from the script and then
// the terminal, and saves where -o says. A failed save never replaces the
// user's drawing: the database writes a temporary file and renames it.
#include "host/app/kvhost_app.h"

#include "ads.h"
#include "host/commands/command_line.h"
#include "host/console/console.h"
#include "host/console/line_input.h"
#include "host/console/transcript.h"
#include "host/db/database.h"
#include "host/db/summary.h"
#include "host/files/atomic_write.h"
#include "host/files/path_map.h"
#include "host/lisp/lisp.h"
#include "host/modules/module_loader.h"
#include "host/registry/registry_store.h"
#include "host/screen/screen.h"
#include "host/session/session.h"
#include "host/sysvars/drawing_sync.h"
#include "host/sysvars/sysvar_table.h"

#include <unistd.h>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace host {
namespace fs = std::filesystem;

namespace {

constexpr const char* kStartupFile = "acad.lsp";

struct Options {
    std::optional<fs::path> root;
    std::string release;
    std::optional<fs::path> script;
    bool batch = false;
    bool list = false;
    bool help = false;
    std::optional<fs::path> svg;
    std::optional<fs::path> output;
    std::optional<fs::path> drawing;
    std::optional<double> link_timeout;  // seconds
};

// A script line on which something failed, for --batch's exit status.
struct FailedLine {
    std::size_t number = 0;
    std::string text;
};

struct Session {
    bool quit = false;
    bool discard = false;      // QUIT was told to drop the changes
    bool interactive = false;  // answers come from a terminal, which can be asked at the end
    std::optional<fs::path> output;
    std::vector<FailedLine> failed;
};

Session& session() {
    static Session s;
    return s;
}

std::optional<Options> parse_options(int argc, char** argv, std::string& error) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--batch") {
            o.batch = true;
        } else if (a == "--list") {
            o.list = true;
        } else if (a == "--root" || a == "--release" || a == "--script" || a == "--svg" || a == "-o") {
            auto v = value();
            if (!v) return std::nullopt;
            if (a == "--root") o.root = *v;
            if (a == "--release") o.release = *v;
            if (a == "--script") o.script = *v;
            if (a == "--svg") o.svg = *v;
            if (a == "-o") o.output = *v;
        } else if (a == "--link-timeout") {
            auto v = value();
            if (!v) return std::nullopt;
            char* end = nullptr;
            o.link_timeout = std::strtod(v->c_str(), &end);
            if (end == v->c_str() || *end != '\0' || !(*o.link_timeout > 0 && *o.link_timeout <= 86400)) {
                error = "--link-timeout takes a number of seconds";
                return std::nullopt;
            }
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return std::nullopt;
        } else if (!o.drawing) {
            o.drawing = a;
        } else {
            error = "more than one drawing given";
            return std::nullopt;
        }
    }
    if (!o.release.empty() && o.release != "12" && o.release != "13" && o.release != "14") {
        error = "--release takes 12, 13 or 14";
        return std::nullopt;
    }
    if (o.list && !o.drawing) {
        error = "--list needs a drawing";
        return std::nullopt;
    }
    return o;
}

// Only from the support folders: opening a drawing never runs code that lies beside it.
void load_startup_file() {
    if (auto found = find_support_file(kStartupFile)) lisp_load(found->string());
}

// OPEN: the loaded modules hear of the switch, and the start-up file runs
// again for the new drawing.
bool open_from_command(const fs::path& path, std::string& error) {
    notify_drawing_unloaded();
    const bool opened = open_session_drawing(path, error);
    notify_drawing_loaded();
    if (opened) load_startup_file();
    return opened;
}

// A drawing name typed for OPEN or SAVEAS, by the host's one path rule.
fs::path command_path(const std::string& text) { return resolve_user_path(text, ".dxf").value_or(fs::path()); }

// Reads one answer for a question; nullopt cancels it.
using AskAnswer = std::function<std::optional<std::string>(std::string_view prompt)>;

// A Y/N question asked until the answer is one of them; Enter takes the
// default. nullopt when the user cancelled.
std::optional<bool> ask_yes_no(const AskAnswer& ask, std::string_view prompt, bool default_yes) {
    for (;;) {
        auto answer = ask(prompt);
        if (!answer) return std::nullopt;
        const Token t = Token::str(*answer);
        if (answer->empty()) return default_yes;
        if (token_is(t, "Y") || token_is(t, "YES")) return true;
        if (token_is(t, "N") || token_is(t, "NO")) return false;
        console_write("Please answer Y or N.\n");
    }
}

// Answers of a command's own input. A program's answer list that is used
// up gives no further answers to a question asked again: its implied Enter
// would otherwise be taken for the default.
AskAnswer command_answers(CommandInput& in) {
    return [&in, asked = false](std::string_view prompt) mutable -> std::optional<std::string> {
        if (asked && !in.interactive() && in.exhausted()) return std::nullopt;
        asked = true;
        auto t = in.next(prompt);
        if (!t) return std::nullopt;
        return t->kind == TokenKind::String ? t->text : std::string("?");
    };
}

std::optional<std::string> console_answer(std::string_view prompt) { return read_input_word(prompt); }

// Writes the drawing; a read-only target is replaced only when the user
// says so. The error is the database's, which names the file.
bool write_drawing(const fs::path& path, const AskAnswer& ask, std::string& error) {
    bool replace_read_only = false;
    if (file_is_read_only(path)) {
        auto yes = ask_yes_no(ask, "The file is read-only. Replace it? <N>: ", false);
        if (!yes || !*yes) {
            error = "cannot save " + path.string() + ": the file is read-only";
            return false;
        }
        replace_read_only = true;
    }
    sysvars_to_drawing(current_drawing());
    return current_drawing().save(path, error, replace_read_only);
}

// The database's error starts a sentence on the console.
std::string sentence(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

bool save_to(const fs::path& path, const AskAnswer& ask) {
    std::string error;
    if (!write_drawing(path, ask, error)) {
        console_write(sentence(error) + "\n");
        return false;
    }
    return true;
}

std::optional<std::string> text_answer(CommandInput& in, std::string_view prompt) {
    auto t = in.next(prompt);
    if (!t || t->kind != TokenKind::String) return std::nullopt;
    return t->text;
}

void register_app_commands() {
    CommandOptions plain;
    plain.journaled = false;
    register_command(
        "SAVE",
        [](CommandInput& in) {
            fs::path target = session().output ? *session().output : current_drawing().path();
            if (target.empty()) {
                console_write("The drawing has no name; use SAVEAS.\n");
                return RTERROR;
            }
            return save_to(target, command_answers(in)) ? RTNORM : RTERROR;
        },
        plain);
    // With -o the changes are saved at the end; without it QUIT asks before
    // dropping them, and "QUIT Y" drops them without a question left open.
    register_command(
        "QUIT",
        [](CommandInput& in) {
            if (current_drawing().modified() && !session().output) {
                auto discard =
                    ask_yes_no(command_answers(in), "Really want to discard all changes to drawing? <N>: ", false);
                if (!discard) return RTCAN;
                if (!*discard) return RTNORM;
                session().discard = true;
            }
            session().quit = true;
            return RTNORM;
        },
        plain);
    register_command(
        "LIST",
        [](CommandInput&) {
            console_write(drawing_summary(current_drawing()));
            return RTNORM;
        },
        plain);
    // OPEN and SAVEAS of the command line itself stay when it has them.
    if (!command_registered("SAVEAS")) {
        register_command(
            "SAVEAS",
            [](CommandInput& in) {
                auto name = text_answer(in, "File name: ");
                if (!name || name->empty()) return RTERROR;
                return save_to(command_path(*name), command_answers(in))
                           ? (sysvars_from_drawing_name(current_drawing()), RTNORM)
                           : RTERROR;
            },
            plain);
    }
    if (!command_registered("OPEN")) {
        register_command(
            "OPEN",
            [](CommandInput& in) {
                // Changes are never dropped silently: Y discards them, N (or
                // Enter) saves them first and says so; any other answer is asked
                // again, so a file name typed too early never counts as N.
                if (current_drawing().modified()) {
                    const AskAnswer ask = command_answers(in);
                    auto discard = ask_yes_no(ask, "Really want to discard all changes to drawing? <N>: ", false);
                    if (!discard) return RTCAN;
                    if (!*discard) {
                        const fs::path& current = current_drawing().path();
                        if (current.empty()) {
                            console_write("The drawing has no name; use SAVEAS.\n");
                            return RTERROR;
                        }
                        console_write("Saving the drawing to " + current.string() + ".\n");
                        if (!save_to(current, ask)) return RTERROR;
                    }
                }
                auto name = text_answer(in, "File name: ");
                if (!name || name->empty()) return RTERROR;
                std::string error;
                if (!open_from_command(command_path(*name), error)) {
                    console_write(error + "\n");
                    return RTERROR;
                }
                return RTNORM;
            },
            plain);
    }
}

// An expression's value is printed; false when it failed (the evaluator has
// said why).
bool print_result(const std::optional<LispPtr>& r) {
    if (r && (*r)->kind != LispKind::Silent) console_write(lisp_prin1_text(*r) + "\n");
    return r.has_value();
}

// Runs a host command or a C: function by name; nullopt when neither
// exists. A built-in command comes first: a LISP C:ERASE (an alias file's,
// or any user's) does not take ERASE away; it runs as (C:ERASE).
std::optional<bool> run_named(const std::string& name, const std::string& typed) {
    if (command_registered(name)) return run_command_tokens({Token::str(typed)}, true) == RTNORM;
    if (lisp_function("C:" + name)) return print_result(lisp_call("C:" + name, {}));
    return std::nullopt;
}

void note_failure(std::size_t line, const std::string& text) {
    if (line == 0) return;
    auto& failed = session().failed;
    if (failed.empty() || failed.back().number != line) failed.push_back({line, text});
}

void command_loop() {
    while (!session().quit) {
        console_end_line();
        auto input = read_command_input("Command: ");
        if (!input) {
            if (console_input_ended()) break;
            console_write("*Cancel*\n");
            continue;
        }
        const std::size_t line = input_line_number();
        const std::string text = input_line_text();
        if (!run_command_input(*input)) note_failure(line, text);
    }
}

// -o is checked before any work is done: its folder exists and may be
// written, and it names no folder or special file.
bool output_usable(const fs::path& out, std::string& error) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(out, ec);
    if (ec) real = out;
    fs::path dir = real.parent_path();
    if (dir.empty()) dir = ".";
    if (!fs::is_directory(dir, ec)) {
        error = "the folder " + dir.string() + " does not exist";
        return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        error = "the folder " + dir.string() + " cannot be written";
        return false;
    }
    const fs::file_status st = fs::status(real, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        error = fs::is_directory(st) ? "it is a folder" : "it is not a regular file";
        return false;
    }
    return true;
}

// After a failed save at the end, a terminal user may name another file;
// false when the changes were given up.
bool save_elsewhere() {
    for (;;) {
        auto name = read_input_line("Save the drawing as (Enter to discard the changes): ");
        if (!name || trim(*name).empty()) {
            console_write("The changes were not saved.\n");
            return false;
        }
        std::string error;
        if (write_drawing(command_path(std::string(trim(*name))), console_answer, error)) return true;
        console_write(sentence(error) + "\n");
    }
}

// The end of the session: -o is written, and changes without -o are never
// dropped silently. The exit status.
int finish_session(const Options& options) {
    if (options.output) {
        std::string error;
        if (write_drawing(*options.output, console_answer, error)) return 0;
        if (!session().interactive) {
            std::cerr << "kvhost: " << error << "\n";
            return 1;
        }
        console_write(sentence(error) + "\n");
        return save_elsewhere() ? 0 : 1;
    }
    if (!current_drawing().modified() || session().discard) return 0;
    if (session().interactive) {
        console_write("The drawing has unsaved changes.\n");
        save_elsewhere();
        return 0;
    }
    std::cerr << "kvhost: the drawing has unsaved changes, which were not saved: give -o, or end the script "
                 "with QUIT Y to discard them\n";
    return 1;
}

}  // namespace

const char* kvhost_usage() {
    return "usage: kvhost [--root DIR] [--release 12|13|14] [--script FILE] [--batch]\n"
           "              [--svg FILE] [-o OUT.dxf] [--link-timeout SECONDS] [DRAWING.dxf]\n"
           "       kvhost --list DRAWING.dxf\n"
           "Opens the drawing (or a new one), runs the start-up file and the script,\n"
           "then reads commands from the terminal unless --batch. At \"Command:\" type a\n"
           "command, a LISP expression such as (arxload \"module.so\"), or the name of a\n"
           "C: function. Own commands: OPEN, SAVE, SAVEAS, QUIT, LIST, SVGOUT.\n"
           "A module's commands (KVDIM, ...) exist once it is loaded: (arxload \"koravix\")\n"
           "loads it from where an installation put it, and under a root laid out by\n"
           "tools/module_root.sh or by the installer typing KVDIM loads it on demand.\n"
           "File names (OPEN, SAVEAS, MSLIDE, SVGOUT, SLIDESVG, load, findfile, arxload,\n"
           "xload): C:\\DIR\\NAME or c:/dir/name (a drive letter or backslashes, any case)\n"
           "lies under the root, where drive C: always exists; /a/path is taken as it is;\n"
           "any other name is relative to the drawing's folder. Quotes around a name go;\n"
           ".dxf, .sld, .svg or .lsp is added to a name without an extension.\n"
           "The root (--root, default ~/.local/share/koravista) holds the drives and\n"
           "registry.dat; the start-up file acad.lsp comes from its support folder\n"
           "C:\\ACAD\\SUPPORT, never from a drawing's folder.\n"
           "The root is no sandbox: any path of this system may be typed at a prompt.\n"
           "--link-timeout: how long a call to an external program may take (default 10).\n"
           "A space or a line end ends an answer; an empty line is Enter; the answer\n"
           "\"ESC\" (or the ESC key) cancels a prompt. With --batch, a failed script\n"
           "line makes the exit status non-zero.\n"
           "-o is checked at start-up and written at the end (after a failed script, with\n"
           "a line saying what it holds). Without -o, QUIT and the\n"
           "end of the input ask before dropping unsaved changes; a script drops them only\n"
           "with QUIT Y, and otherwise ends with a non-zero status. SAVE over a read-only\n"
           "file asks first (answer Y to replace it).\n";
}

bool run_command_input(std::string_view input) {
    auto b = input.find_first_not_of(" \t");
    if (b == std::string_view::npos) return true;  // Enter at "Command:" does nothing here
    std::string text(input.substr(b));
    if (text[0] == '(') return print_result(lisp_eval_text(text));
    if (text[0] == '!') return print_result(lisp_eval_text(text.substr(1)));
    std::string bare = text;
    while (!bare.empty() && (bare[0] == '_' || bare[0] == '.' || bare[0] == '-')) bare.erase(0, 1);
    if (auto ran = run_named(bare, text)) return *ran;
    if (demand_load_for_command(bare)) {
        if (auto ran = run_named(bare, text)) return *ran;
    }
    console_write("Unknown command \"" + upper(bare) + "\".\n");
    return false;
}

void run_command_prompt_line(std::string_view line) {
    push_input_line(std::string(line));
    if (auto input = read_command_input("Command: ")) run_command_input(*input);
}

int run_kvhost(int argc, char** argv) {
    std::string error;
    auto options = parse_options(argc, argv, error);
    if (!options) {
        std::cerr << "kvhost: " << error << "\n" << kvhost_usage();
        return 2;
    }
    if (options->help) {
        std::cout << kvhost_usage();
        return 0;
    }
    if (options->list) {
        install_load_repairs();
        auto loaded = Database::open(*options->drawing);
        if (!loaded.db) {
            std::cerr << "kvhost: " << loaded.error << "\n";
            return 1;
        }
        for (const auto& r : loaded.db->repairs())
            std::cerr << "kvhost: " << options->drawing->string() << ": repaired: " << r << "\n";
        std::cout << "Drawing: " << options->drawing->string() << "\n" << drawing_summary(*loaded.db);
        keep_to_exit(std::move(loaded.db));
        return 0;
    }

    set_root(options->root ? *options->root : default_root());
    if (!make_root_drives()) std::cerr << "kvhost: cannot make drive C: under " << root().string() << "\n";
    reset_registry();
    seed_registry();
    set_link_time_limit(std::chrono::milliseconds(static_cast<long>(options->link_timeout.value_or(10.0) * 1000)));
    if (!options->release.empty())
        set_host_release(options->release == "14" ? "14.0" : options->release == "13" ? "13.0" : "12");
    session() = Session{};
    session().output = options->output;
    session().interactive = !options->batch && ::isatty(STDIN_FILENO) != 0;
    if (options->output && !output_usable(*options->output, error)) {
        std::cerr << "kvhost: cannot save to " << options->output->string() << ": " << error << "\n";
        return 1;
    }

    console_set_batch(options->batch);
    if (options->script && !console_load_script(*options->script)) {
        std::cerr << "kvhost: cannot read script " << options->script->string() << "\n";
        return 1;
    }
    if (!options->batch && ::isatty(STDIN_FILENO) != 0) console_install_break_handler();

    install_session();
    register_app_commands();
    if (options->drawing) {
        if (!open_session_drawing(*options->drawing, error)) {
            std::cerr << "kvhost: " << error << "\n";
            return 1;
        }
        for (const auto& r : current_drawing().repairs()) {
            std::cerr << "kvhost: " << options->drawing->string() << ": repaired: " << r << "\n";
        }
    } else {
        new_session_drawing();
    }
    load_startup_applications();
    load_startup_file();

    command_loop();
    console_end_line();

    int status = 0;
    if (options->batch) {
        for (const FailedLine& f : session().failed) {
            std::cerr << "kvhost: " << options->script->string() << ":" << f.number << ": failed: " << f.text << "\n";
            status = 1;
        }
    }
    const bool script_failed = status != 0;
    if (finish_session(*options) != 0) {
        status = 1;
    } else if (script_failed && options->output) {
        // The exit status alone is easy to miss: the file the run wrote is
        // not what the script was written to make.
        const Database& db = current_drawing();
        std::cerr << "kvhost: the script failed, so " << options->output->string()
                  << (db.changes() == 0 && !db.modified()
                          ? " holds the drawing unchanged\n"
                          : " holds the drawing as the script left it, with the changes of the lines that worked\n");
    }
    if (options->svg) {
        std::string svg_error;
        if (!write_screen_svg(options->svg->string(), svg_error)) {
            std::cerr << "kvhost: " << svg_error << "\n";
            status = 1;
        }
    }
    unload_all_applications();
    keep_current_drawing_to_exit();
    std::cout << std::flush;
    return status;
}

}  // namespace host
