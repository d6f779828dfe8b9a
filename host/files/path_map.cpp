// Translation of Windows-style paths to real files under the root. The module
// and its installer were written for Windows: drive letters, backslashes and
// names in any case must reach the same file a Windows host would open.
#include "host/files/path_map.h"

#include "host/text/names.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <system_error>
#include <utility>

namespace host {
namespace fs = std::filesystem;

namespace {

// Holds the process-wide path settings and turns Windows paths into real ones and back. map_path
// settles the drive and the folder parts as text, then walks down from the drive's folder,
// matching each name to an existing entry whatever its case; windows_path_of goes the other way.
// Both look at mounted drives before the one-letter folders under the root. The root is chosen
// when first needed, so set_root or a handler has to come before the first path is mapped to have
// a say in that choice. The held files are kept here too, under resolved names.
struct PathState {
    fs::path root;  // empty until given
    MissingRootHandler missing_root;
    // Keyed by upper-case letter; drive_folder expects its letter in that form.
    std::map<char, fs::path> mounts;
    // Has a drive and a closing backslash at all times: map_path reads its first character and
    // cuts off the first two.
    std::string current = "C:\\";
    std::string drawing_dir;
    fs::path drawing_folder;
    std::vector<std::string> support;
    // Holds results of key_of, not paths as given.
    std::set<std::string> held;
};

PathState& state() {
    static PathState s;
    return s;
}

// toupper is undefined for negative values, which a plain char beyond ASCII can have.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool has_drive(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

// Separators in a row or at either end give no empty parts: "\A\\B/" yields A and B.
std::vector<std::string> split_components(std::string_view p) {
    std::vector<std::string> out;
    std::string part;
    for (char c : p) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) out.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) out.push_back(std::move(part));
    return out;
}

// Only names the folder and does not create it. A mount wins over a folder under the root, and
// without either the result is where the folder would be.
fs::path drive_folder(char drive) {
    auto& s = state();
    if (auto it = s.mounts.find(drive); it != s.mounts.end()) return it->second;
    // An existing drive folder in another case is the same drive.
    std::error_code ec;
    const fs::path& top = root();
    for (fs::directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() == 1 && upper(name[0]) == drive) return it->path();
    }
    return top / std::string(1, drive);
}

// The real entry of `dir` whose name matches `name`: exact first, then
// case-insensitively; the name as given when there is none.
fs::path lookup(const fs::path& dir, const std::string& name) {
    fs::path exact = dir / name;
    std::error_code ec;
    // Trying the exact name first settles which of a.txt and A.TXT is meant and saves reading the
    // folder. symlink_status lets a dangling link count as an entry.
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (same_name(it->path().filename().string(), name)) return it->path();
    }
    return exact;
}

// Resolving links and dots gives different spellings of one file the same key. A file that does
// not exist yet gets a key as well, and if resolving fails the path is just tidied as text.
std::string key_of(const fs::path& real) {
    std::error_code ec;
    fs::path canon = fs::weakly_canonical(real, ec);
    return (ec ? real : canon).lexically_normal().string();
}

}  // namespace

// Looks at the last component without its drive. "C:door.dwg" has an extension; "a.b\door",
// ".profile" and "door." have none.
bool name_has_extension(std::string_view name) {
    auto sep = name.find_last_of("\\/");
    std::string_view last = sep == std::string_view::npos ? name : name.substr(sep + 1);
    if (has_drive(last)) last.remove_prefix(2);
    auto dot = last.rfind('.');
    return dot != std::string_view::npos && dot > 0 && dot + 1 < last.size();
}

fs::path default_root() {
    const char* home = std::getenv("HOME");
    fs::path base = (home != nullptr && *home != '\0') ? fs::path(home) : fs::temp_directory_path();
    return base / ".local" / "share" / "koravista";
}

void set_root(const fs::path& root) { state().root = root; }

const fs::path& root() {
    auto& s = state();
    // The choice is stored, so later calls return the same root. It also makes root_given true
    // from then on, even when nobody called set_root.
    if (s.root.empty()) s.root = s.missing_root ? s.missing_root() : default_root();
    return s.root;
}

bool root_given() { return !state().root.empty(); }

// Returns the previous handler so that the caller can put it back.
MissingRootHandler set_missing_root_handler(MissingRootHandler handler) {
    return std::exchange(state().missing_root, std::move(handler));
}

// An empty folder removes the mount; a letter already mounted is pointed at the new folder.
void mount_drive(char letter, const fs::path& folder) {
    char d = upper(letter);
    if (folder.empty()) {
        state().mounts.erase(d);
    } else {
        state().mounts[d] = folder;
    }
}

void set_current_directory(std::string_view windows_dir) {
    std::string dir(windows_dir);
    // A directory without a drive is ignored and the previous one stays. "d:/work" is stored as
    // "D:\work\".
    if (!has_drive(dir)) return;
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    std::replace(dir.begin(), dir.end(), '/', '\\');
    dir[0] = upper(dir[0]);
    state().current = dir;
}

const std::string& current_directory() { return state().current; }

std::optional<fs::path> map_path(std::string_view windows_path) {
    if (windows_path.empty()) return std::nullopt;
    const std::string& cur = state().current;
    char drive = upper(cur[0]);
    std::vector<std::string> parts;
    std::string_view rest = windows_path;
    if (has_drive(rest)) {
        // With "C:\Work\" current, "C:a.txt" becomes Work, a.txt, while "D:a.txt" starts at the
        // top of D.
        drive = upper(rest[0]);
        rest.remove_prefix(2);
        // "C:name" is relative to the current folder only on the current drive.
        if (!rest.empty() && rest[0] != '\\' && rest[0] != '/' && drive == upper(cur[0])) {
            parts = split_components(std::string_view(cur).substr(2));
        }
    } else if (rest[0] != '\\' && rest[0] != '/') {
        parts = split_components(std::string_view(cur).substr(2));
    }
    for (auto& comp : split_components(rest)) {
        // The drive is already cut off, so a further colon cannot belong to a valid Windows name.
        if (comp.find(':') != std::string::npos) return std::nullopt;
        // System calls would end the path at a NUL and reach a different file.
        if (comp.find('\0') != std::string::npos) return std::nullopt;
        if (comp == ".") continue;
        if (comp == "..") {
            // At the top of the drive ".." has no effect, as on Windows, so the text of a path
            // cannot climb above the drive's folder. From "C:\Work\", "..\..\a.txt" gives a.txt at
            // the top of C.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(comp));
    }
    fs::path real = drive_folder(drive);
    // Once a level is missing, the names below it are kept as given, so the result can also be a
    // file about to be created.
    for (const auto& comp : parts) real = lookup(real, comp);
    return real;
}

std::optional<std::string> windows_path_of(const fs::path& real) {
    auto under = [&](const fs::path& base) -> std::optional<fs::path> {
        // The comparison is on text and follows no links. A leading ".." means real lies outside
        // base; the base itself gives ".", which build turns into the bare drive, such as "C:\".
        fs::path rel = real.lexically_normal().lexically_relative(base.lexically_normal());
        if (rel.empty() || *rel.begin() == "..") return std::nullopt;
        return rel;
    };
    auto build = [](char drive, const fs::path& rel) {
        std::string out{drive, ':'};
        for (const auto& comp : rel) {
            if (comp == ".") continue;
            out += '\\';
            out += comp.string();
        }
        if (out.size() == 2) out += '\\';
        return out;
    };
    // Drives are tried in letter order, so a file lying under two mounted folders gets the lower
    // letter.
    for (const auto& [drive, folder] : state().mounts) {
        if (auto rel = under(folder)) return build(drive, *rel);
    }
    if (auto rel = under(root())) {
        auto it = rel->begin();
        std::string first = it->string();
        // Directly under the root only one-letter folders are drives: c/x/y there becomes
        // "C:\x\y", while temp/x has no Windows form.
        if (first.size() == 1 && std::isalpha(static_cast<unsigned char>(first[0]))) {
            fs::path tail;
            for (++it; it != rel->end(); ++it) tail /= *it;
            return build(upper(first[0]), tail);
        }
    }
    return std::nullopt;
}

// Creates the drive's folder only, not the folders between it and real. False also means that real
// belongs to no drive.
bool ensure_drive_folder(const fs::path& real) {
    auto win = windows_path_of(real);
    if (!win) return false;
    std::error_code ec;
    fs::path folder = drive_folder(upper((*win)[0]));
    fs::create_directories(folder, ec);
    // create_directories returns false for a folder that was already there, so its presence is
    // tested instead.
    return fs::is_directory(folder, ec);
}

bool make_root_drives() {
    std::error_code ec;
    const fs::path c = drive_folder('C');
    fs::create_directories(c, ec);
    return fs::is_directory(c, ec);
}

void set_drawing_directory(std::string_view windows_dir) {
    state().drawing_dir = windows_dir;
    // The real folder goes with the Windows one, so relative names fall back to the working
    // folder.
    if (windows_dir.empty()) state().drawing_folder.clear();
}
const fs::path& drawing_folder() { return state().drawing_folder; }
void set_support_path(std::vector<std::string> windows_dirs) { state().support = std::move(windows_dirs); }
const std::vector<std::string>& support_path() { return state().support; }
const std::string& drawing_directory() { return state().drawing_dir; }

std::string serve_drawing_folder(const fs::path& folder) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(folder, ec);
    std::string win;
    if (auto known = windows_path_of(absolute)) {
        win = *known;
    } else {
        // Used only when no drive reaches the folder; a folder mounted as Z earlier is replaced.
        mount_drive('Z', absolute);
        win = "Z:\\";
    }
    // resolve_user_path puts a name straight behind this text, so the separator has to be part of
    // it.
    if (win.back() != '\\') win += '\\';
    set_drawing_directory(win);
    state().drawing_folder = absolute.lexically_normal();
    return win;
}

std::optional<fs::path> resolve_user_path(std::string_view typed, std::string_view default_ext) {
    std::string_view text = typed;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // Quotes come off after the outer blanks, so blanks inside them stay part of the name.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;

    std::string name(text);
    if (!name_has_extension(name)) name += default_ext;
    // Without a drive or backslash the name is a native path: "sub/a.dwg" keeps its case and does
    // not go through map_path.
    const bool windows = has_drive(name) || name.find('\\') != std::string::npos;
    if (!windows) {
        fs::path native(name);
        if (native.is_absolute()) return native.lexically_normal();
        std::error_code ec;
        fs::path base = state().drawing_folder.empty() ? fs::current_path(ec) : state().drawing_folder;
        return (base / native).lexically_normal();
    }
    // A relative Windows name starts from the drawing's folder too.
    if (!has_drive(name) && name[0] != '\\' && !state().drawing_dir.empty()) name = state().drawing_dir + name;
    auto real = map_path(name);
    if (!real) return std::nullopt;
    // Only a missing C folder is created here; other drives are left as they are.
    if (auto win = windows_path_of(*real); win && (*win)[0] == 'C') {
        std::error_code ec;
        fs::create_directories(drive_folder('C'), ec);
    }
    return real;
}

// Holding, releasing and asking go through key_of, so a file held under one spelling is found
// under another.
void hold_file(const fs::path& real) { state().held.insert(key_of(real)); }
void release_file(const fs::path& real) { state().held.erase(key_of(real)); }
bool file_held(const fs::path& real) { return state().held.count(key_of(real)) != 0; }

}  // namespace host
