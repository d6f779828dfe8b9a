/*
 * Turns a help request into text to print, with every failure returned as a message rather than an
 * error. help_view maps the file name to a real path, checks kind and size, reads the bytes whole
 * and picks the topic name. help_topic_text then scans those bytes line by line, working on views
 * into them and copying only the lines it keeps.
 */
#include "host/console/help_file.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/files/path_map.h"

namespace host {
namespace {

// A help file larger than this is not read.
constexpr std::uintmax_t kMaxHelpFileSize = 1 << 20;
// The command value that asks for the help on help.
constexpr int kHelpOnHelp = 4;

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // toupper is undefined for negative values, so bytes above 127 go through unsigned char
        // first.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view trim_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line;
}

// The name of a topic line "[Name]", or nullopt for any other line.
std::optional<std::string_view> topic_name(std::string_view line) {
    line = trim_end(line);
    // Brackets need at least one character between them, so "[]" counts as ordinary text.
    if (line.size() < 3 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return line.substr(1, line.size() - 2);
}

}  // namespace

std::optional<std::string> help_topic_text(std::string_view file_text, std::string_view topic) {
    std::optional<std::string> text;
    std::size_t start = 0;
    while (start < file_text.size()) {
        std::size_t end = file_text.find('\n', start);
        // A last line without a line feed runs to the end of the bytes; start then passes the size
        // and the loop stops.
        if (end == std::string_view::npos) end = file_text.size();
        const std::string_view line = trim_end(file_text.substr(start, end - start));
        start = end + 1;
        if (const auto name = topic_name(line)) {
            if (text) break;  // the next topic ends this one
            // From here text is engaged though empty, so a topic without lines yields "" and not
            // nullopt. Of two topics with the same name, the first is used.
            if (same_name(*name, topic)) text.emplace();
            continue;
        }
        if (!text || (!line.empty() && line.front() == ';')) continue;
        *text += line;
        *text += '\n';
    }
    // Blank lines before the next topic belong to no text.
    while (text && text->size() >= 2 && text->ends_with("\n\n")) text->pop_back();
    return text;
}

std::string help_view(const std::string& file, const std::string& topic, int command) {
    if (file.empty()) return "Help file not found.\n";
    const auto real = map_path(file);
    std::error_code ec;
    if (!real || !std::filesystem::is_regular_file(*real, ec)) return "Cannot open help file \"" + file + "\".\n";
    if (std::filesystem::file_size(*real, ec) > kMaxHelpFileSize || ec) {
        return "Help file \"" + file + "\" is too large.\n";
    }
    std::ifstream in(*real, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A failed open is caught here. An empty file marks only bytes as failed, so it goes on to the
    // missing topic message.
    if (!in && !in.eof()) return "Cannot open help file \"" + file + "\".\n";
    const std::string wanted = !topic.empty() ? topic : command == kHelpOnHelp ? "How_To_Use_Help" : "Contents";
    if (auto text = help_topic_text(bytes.str(), wanted)) return *text;
    return "Help file \"" + file + "\" has no topic \"" + wanted + "\".\n";
}

}  // namespace host
