// Text and path helpers of the installer. Files are reached through the
// host's file layer (host_fopen and friends), so that Windows-style paths
// work the same in the module build and in the external program.
#include "installer/common/install_text.h"

#include "ads.h"
#include "host_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace kvi {

// Supplies the text and path rules and the file access the rest of the installer builds on.
// Comparisons and joined paths go through upper, so letter case does not matter to them. Files are
// read and written whole; read_text_lines and joined_text split and rebuild the content with each
// line's own ending, so untouched lines come back unchanged. The write_own functions put a link
// test in front of the plain write.
std::string upper(std::string_view text) {
    std::string out(text);
    // The cast is needed because toupper is undefined for negative values, which a char above 127
    // can be.
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

int find_text_nocase(std::string_view text, std::string_view word) {
    // upper keeps the length, so the position also holds in the original text.
    const auto pos = upper(text).find(upper(word));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && upper(text.substr(0, prefix.size())) == upper(prefix);
}

std::string directory_of(std::string_view path) {
    const auto sep = path.find_last_of("\\/");
    // Without a separator the whole text is returned, not an empty directory: "acad.exe" gives
    // "ACAD.EXE", "c:\acad\acad.exe" gives "C:\ACAD".
    if (sep == std::string_view::npos) return upper(path);
    return upper(path.substr(0, sep));
}

std::string join_install_path(std::string_view directory, std::string_view name) {
    if (directory.empty()) return upper(name);
    std::string dir(directory);
    if (name.empty()) {
        // An empty name asks for the directory alone: "c:\kora\" becomes "C:\KORA", and a lone
        // backslash is kept.
        if (dir.back() == '\\' && dir.size() > 1) dir.pop_back();
        return upper(dir);
    }
    if (dir.back() == '\\' || dir.back() == '/') return upper(dir + std::string(name));
    return upper(dir + "\\" + std::string(name));
}

std::string lisp_path_of(std::string_view path) {
    // Only the first 511 characters are used; "C:\KORA" becomes "C:/KORA/".
    std::string out(path.substr(0, 511));
    std::replace(out.begin(), out.end(), '\\', '/');
    return out + "/";
}

std::string substitute_placeholder(std::string_view line, std::string_view text) {
    const auto a = line.find("<>");
    const auto b = line.find("[]");
    // npos is the largest value, so min picks the placeholder that exists, or the earlier of two.
    // One is replaced per call: "a<>b[]" with "X" gives "aXb[]".
    const auto at = std::min(a, b);
    if (at == std::string_view::npos) return std::string(line);
    return std::string(line.substr(0, at)) + std::string(text) + std::string(line.substr(at + 2));
}

std::string lisp_quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Decides whether a name from a list may be joined to a directory. Absolute names, colons and
// control characters are refused first, then each part between separators is checked for dot
// names.
bool is_safe_list_name(std::string_view name) {
    if (name.empty() || name.front() == '\\' || name.front() == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return c == ':' || static_cast<unsigned char>(c) < 0x20; })) {
        return false;
    }
    std::size_t start = 0;
    // The comparison includes size() so that the empty part after a final separator is visited
    // too; start then becomes size() + 1 and the loop ends.
    while (start <= name.size()) {
        auto end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        // "..", and also ". ." style names a Windows file system trims to "..".
        std::string_view trimmed = part;
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '.')) trimmed.remove_suffix(1);
        // A part made only of dots and blanks with at least one dot is refused, so "a\..\b" fails
        // and so does ".", while "lib.v2" passes.
        if (trimmed.empty() && !part.empty() && part.find('.') != std::string_view::npos) return false;
        start = end + 1;
    }
    return true;
}

bool read_whole_file(const std::string& path, std::string& bytes) {
    // Binary mode keeps carriage returns, which read_text_lines needs to tell the two line endings
    // apart.
    std::FILE* f = host_fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bytes.clear();
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    return true;
}

bool write_whole_file(const std::string& path, const std::string& bytes) {
    char reason[256] = "";
    if (host_write_file(path.c_str(), bytes.data(), static_cast<long>(bytes.size()), reason, sizeof reason) == 0)
        return true;
    ads_printf("KORA: cannot write %s: %s\n", path.c_str(), reason);
    return false;
}

bool write_own_file(const std::string& path, const std::string& bytes) {
    if (is_link(path)) {
        ads_printf("KORA: cannot write %s: it is a link\n", path.c_str());
        return false;
    }
    return write_whole_file(path, bytes);
}

bool is_link(const std::string& path) {
    char real[1024];
    if (host_real_path(path.c_str(), real, sizeof real) != RTNORM) return false;
    std::error_code ec;
    // symlink_status looks at the entry itself and not at its target. With the error code it does
    // not throw, and a missing file counts as no link.
    return std::filesystem::is_symlink(std::filesystem::symlink_status(real, ec));
}

bool file_replaceable(const std::string& path) {
    char real[1024];
    if (host_file_in_use(path.c_str()) != 0 || host_real_path(path.c_str(), real, sizeof real) != RTNORM) return false;
    std::error_code ec;
    // Directories are ruled out separately because access can grant write permission on them as
    // well.
    return !std::filesystem::is_directory(real, ec) && ::access(real, W_OK) == 0;
}

// Tests each step of the name below dir: for "lib\a.lsp" in "C:\KORA" first "C:\KORA\lib", then
// "C:\KORA\lib\a.lsp". Returns the first link met, or an empty string when there is none; dir
// itself is not tested.
std::string link_within(const std::string& dir, const std::string& name) {
    std::string path = dir;
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    std::size_t start = 0;
    while (start < name.size()) {
        auto end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        // Skips the empty parts that doubled or leading separators produce.
        if (end > start) {
            path += "\\" + name.substr(start, end - start);
            if (is_link(path)) return path;
        }
        start = end + 1;
    }
    return {};
}

bool file_exists(const std::string& path) {
    return host_exists(path.c_str()) == 1 && host_is_directory(path.c_str()) == 0;
}

// An unreadable file gives nullopt, an empty one an empty list, so callers can tell them apart.
std::optional<TextLines> read_text_lines(const std::string& path) {
    std::string bytes;
    if (!read_whole_file(path, bytes)) return std::nullopt;
    TextLines lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        auto nl = bytes.find('\n', start);
        TextLine line;
        // A last line without a newline keeps an empty end, so writing the lines back does not add
        // one.
        if (nl == std::string::npos) {
            line.text = bytes.substr(start);
            start = bytes.size();
        } else {
            line.text = bytes.substr(start, nl - start);
            line.end = "\n";
            start = nl + 1;
        }
        // The carriage return moves into the ending only when a newline followed it; in an
        // unfinished last line it stays part of the text.
        if (!line.end.empty() && !line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end = "\r\n";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string joined_text(const TextLines& lines) {
    std::string out;
    for (const auto& l : lines) out += l.text + l.end;
    return out;
}

bool write_text_lines(const std::string& path, const TextLines& lines) {
    return write_whole_file(path, joined_text(lines));
}

bool write_own_text_lines(const std::string& path, const TextLines& lines) {
    return write_own_file(path, joined_text(lines));
}

}  // namespace kvi
