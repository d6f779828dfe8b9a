// Whole-file reads and the reported writes of the module's text files.
#include "foundation/messages/module_files.h"

#include <cstdio>
#include <utility>

#include "foundation/core/console_output.h"
#include "host_files.h"

namespace kv {

bool read_whole_file(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::FILE* file = host_fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    // A zero from fread means either the end of the file or an error, so the stream's error flag
    // decides, and it must be read before fclose ends the stream.
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    // Drops the chunks already appended, so a failed read never hands back part of a file.
    if (!read) bytes.clear();
    return read;
}

bool replace_whole_file(const std::string& path, std::string_view text, std::string& why) {
    char reason[256] = {};
    // The host's writer answers 0 for success, the reverse of this function's bool.
    if (host_write_file(path.c_str(), text.data(), static_cast<long>(text.size()), reason, sizeof reason) == 0) {
        return true;
    }
    // The zeroed buffer stays empty when the host gives no reason, which selects the general
    // wording.
    why = reason[0] != '\0' ? reason : "the file could not be written";
    return false;
}

bool write_whole_file(const std::string& path, std::string_view text, std::string* failure) {
    std::string why;
    if (replace_whole_file(path, text, why)) return true;
    std::string report = "Cannot write \"" + path + "\": " + why + ".";
    // A caller that passes failure must show the report itself; the message table does so to print
    // only its first file problem.
    if (failure != nullptr) {
        *failure = std::move(report);
    } else {
        print_text(report + "\n");
    }
    return false;
}

}  // namespace kv
