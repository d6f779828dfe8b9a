// The screen's commands: REDRAWALL, MSLIDE (a slide of the current viewport,
// written where the module's Windows-style path points), SVGOUT (the screen
// as SVG, for a person to look at) and SLIDESVG (any slide file as SVG).
#include "host/screen/screen_commands.h"

#include "ads_output.h"
#include "host/commands/command_line.h"
#include "host/files/atomic_write.h"
#include "host/files/path_map.h"
#include "host/screen/screen.h"
#include "host/slides/slide_file.h"

#include <cstdint>
#include <filesystem>

#include <sys/stat.h>

namespace host {
namespace {

void report(const std::string& message) { ads_printf("%s\n", message.c_str()); }

// The next answer as text; nullopt on cancel, "" on Enter.
std::optional<std::string> text_answer(CommandInput& in, std::string_view prompt) {
    const auto t = in.next(prompt);
    if (!t) return std::nullopt;
    return t->kind == TokenKind::String ? t->text : token_text(*t);
}

int cmd_redrawall(CommandInput&) {
    redraw_all();
    return RTNORM;
}

// The last slide file written: its path, which of the screen's slide texts
// it holds (their count when it was made) and the file as it stood after
// the write. A module makes the same slide twice in a row; a file that
// still stands as written and would get the same text is left as it is.
struct WrittenSlide {
    std::filesystem::path path;
    std::uint64_t text = 0;
    struct stat file {};
};

WrittenSlide& written_slide() {
    static WrittenSlide written;
    return written;
}

bool same_file_state(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mode == b.st_mode &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool holds_slide(const std::filesystem::path& path, std::uint64_t text) {
    const WrittenSlide& written = written_slide();
    struct stat now {};
    return written.path == path && written.text == text && ::stat(path.c_str(), &now) == 0 &&
           same_file_state(now, written.file);
}

// The screen's current slide text written as the file at path.
bool write_slide(const std::filesystem::path& path, std::string& error) {
    const std::span<const std::string_view> parts = make_slide_parts();
    const std::uint64_t made = slide_texts_made();
    if (holds_slide(path, made)) return true;
    WrittenSlide& written = written_slide();
    written.path.clear();
    // A slide is a picture of the screen, made again whenever it is asked
    // for: it need not wait for the disk (the rename still shows a reader
    // the old file or the new one, never a part).
    AtomicWriteOptions options;
    options.durable = false;
    // A slide is made for whoever asks for it, often a module in its own
    // folder: a link planted at its name is refused, not written through.
    options.refuse_link = true;
    if (!write_file_atomically(path, parts, error, options)) return false;
    if (::stat(path.c_str(), &written.file) == 0) {
        written.path = path;
        written.text = made;
    }
    return true;
}

int cmd_mslide(CommandInput& in) {
    const auto name = text_answer(in, "Slide file: ");
    if (!name) return RTCAN;
    if (name->empty()) return RTERROR;
    const auto real = resolve_user_path(*name, ".sld");
    if (!real) {
        report("Cannot write slide \"" + *name + "\".");
        return RTERROR;
    }
    std::error_code ec;
    if (real->has_parent_path() && !std::filesystem::is_directory(real->parent_path(), ec)) {
        report("Cannot write slide \"" + *name + "\": no such folder.");
        return RTERROR;
    }
    std::string error;
    if (!write_slide(*real, error)) {
        report(error);
        return RTERROR;
    }
    return RTNORM;
}

int cmd_svgout(CommandInput& in) {
    const auto name = text_answer(in, "SVG file: ");
    if (!name) return RTCAN;
    if (name->empty()) return RTERROR;
    std::string error;
    if (!write_screen_svg(resolve_user_path(*name, ".svg").value_or("").string(), error)) {
        report(error);
        return RTERROR;
    }
    return RTNORM;
}

// Converts a slide file to SVG, so any slide can be looked at.
int cmd_slidesvg(CommandInput& in) {
    const auto slide = text_answer(in, "Slide file: ");
    if (!slide) return RTCAN;
    if (slide->empty()) return RTERROR;
    const auto svg = text_answer(in, "SVG file: ");
    if (!svg) return RTCAN;
    if (svg->empty()) return RTERROR;
    std::string error;
    if (!slides::slide_file_to_svg(resolve_user_path(*slide, ".sld").value_or("").string(),
                                   resolve_user_path(*svg, ".svg").value_or("").string(), error)) {
        report(error);
        return RTERROR;
    }
    return RTNORM;
}

}  // namespace

void register_screen_commands() {
    // Drawing nothing and changing nothing in the drawing, they are no undo steps.
    const CommandOptions plain{false};
    register_command("REDRAWALL", cmd_redrawall, plain);
    register_command("MSLIDE", cmd_mslide, plain);
    register_command("SVGOUT", cmd_svgout, plain);
    register_command("SLIDESVG", cmd_slidesvg, plain);
}

namespace {
// Registered when the host library is loaded, like the other parts' commands.
const bool registered = (register_screen_commands(), true);
}  // namespace

}  // namespace host
