// Undo slides: made with the host's MSLIDE command in the home directory.
#include "commands/slides/undo_slides.h"

#include <cstdio>

#include "commands/session/history_rows.h"
#include "foundation/paths/search_paths.h"
#include "foundation/text/path_text.h"
#include "host/include/ads_command.h"
#include "host/include/host_files.h"

namespace kv {
namespace {

constexpr const char* kDummySlide = "koradummy.sld";

std::string undo_slide_name(std::int32_t n) { return "undo" + std::to_string(n) + ".sld"; }

// The slide of the name in the home directory; false without one.
bool home_path(const std::string& name, std::string& path) {
    std::string home;
    if (home_directory(home) == 0) return false;
    path = join_path(home, name);
    return true;
}

int make_slide(const std::string& path) { return ads_command(RTSTR, "._MSLIDE", RTSTR, path.c_str(), RTNONE); }

bool readable(const std::string& path) {
    std::FILE* file = host_fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace

void make_undo_slide(std::int32_t n) {
    std::string path;
    if (!home_path(undo_slide_name(n), path)) return;
    // Two identical MSLIDE commands in a row make the slide.
    make_slide(path);
    make_slide(path);
}

void make_current_undo_slide() { make_undo_slide(change_history().undo_count); }

void make_dummy_slide() {
    std::string path;
    if (!home_path(kDummySlide, path)) return;
    make_slide(path);
    host_remove(path.c_str());
}

std::int32_t undo_slide_path(std::int32_t n, std::string& path) {
    if (!home_path(undo_slide_name(n), path)) return 0;
    return readable(path) ? 1 : 0;
}

void delete_undo_slide(std::int32_t n) {
    std::string path;
    if (undo_slide_path(n, path) == 1) host_remove(path.c_str());
}

}  // namespace kv
