// dir.txt, copying and removal. Every name of a list is checked before it is
// joined to a directory: a list with an absolute name, a drive or a ".."
// component is refused as a whole and nothing is copied or deleted.
#include "installer/common/file_list.h"

#include "installer/common/install_locations.h"
#include "installer/common/install_text.h"

#include "ads.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kvi {

namespace {

// Files the product itself makes in its directory (fallback module names,
// the start-up and alias files, the generated dialog file, the compiled
// menu and help index). The user's own ACAD.LSP and guide states are never
// among them.
constexpr const char* kProductCompanions[] = {"koravix.GID", "kvacad.lsp",  "kvcom.lsp",  "koravix.mnc", "koravix.mnr",
                                              "koravix.mns", "koravix.dcl", "koravix.ar", "koravix.ex",  "koravix.arx",
                                              "koravix.exe", "koravix.exp", "kvpxd.exe",  "kvpxw.exe",   "ACADMNU.BAK"};

long measure_file_size(const std::string& path) {
    std::FILE* f = host_fopen(path.c_str(), "rb");
    if (f == nullptr) return 0;
    long total = 0;
    char buf[1024];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) total += static_cast<long>(n);
    std::fclose(f);
    return total;
}

bool is_directory_name(const std::string& name) {
    return name.size() >= 2 && (name.back() == '\\' || name.back() == '/');
}

// A name contains `word` (any case) somewhere after its first character.
bool contains_after_start(const std::string& name, const char* word) { return find_text_nocase(name, word) > 0; }

std::string slash_join(const std::string& dir, const std::string& name) {
    std::string d = dir;
    while (d.size() > 1 && (d.back() == '\\' || d.back() == '/')) d.pop_back();
    return d + "\\" + name;
}

std::string same_dir(const std::string& dir) { return join_install_path(dir, ""); }

// An existing file must be replaceable (not held by the host, writable); a
// new one is made by the copy itself.
bool destination_writable(const std::string& path) { return !file_exists(path) || file_replaceable(path); }

void print_copy_progress(double copied_total, double grand_total, long listed, const std::string& file) {
    const int percent = grand_total > 0 ? static_cast<int>(copied_total / grand_total * 100.0) : 100;
    ads_printf("  %3i%% %8ld %s            \r", percent, listed, file.c_str());
}

// The module file the copy falls back to while AutoCAD holds the module.
std::string fallback_name(const std::string& name) {
    if (find_text_nocase(name, "koravix.arx") >= 0) return "KORAVIX.AR";
    if (find_text_nocase(name, "koravix.exe") >= 0 || find_text_nocase(name, "koravix.exp") >= 0) return "KORAVIX.EX";
    return {};
}

// Copies one file; answers the bytes copied and sets the abort flag when
// the destination cannot be written. The bytes are read in blocks for the
// progress line and written in one replacement of the file.
long copy_one_file(const std::string& from, const std::string& to, const std::string& second, long listed,
                   double grand_total, double& copied_total, int& block_counter, int step, int& count) {
    auto& s = install_state();
    std::FILE* in = host_fopen(from.c_str(), "rb");
    if (in == nullptr) return 0;
    ++count;
    if (s.verbose) ads_printf("%5d copy file:%s\n", count, to.c_str());
    std::string bytes;
    char buf[1024];
    while (true) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, in);
        bytes.append(buf, n);
        copied_total += static_cast<double>(n);
        if (++block_counter > step) {
            print_copy_progress(copied_total, grand_total, listed, to);
            block_counter = 0;
        }
        if (n == 0) break;
    }
    std::fclose(in);
    if (!write_own_file(to, bytes)) {
        s.abort = true;
        return 0;
    }
    if (!second.empty()) write_own_file(second, bytes);
    return static_cast<long>(bytes.size());
}

// The line that ends every list this installer writes: it names the folder
// the files were installed in, and its presence at the end shows the list is
// whole. A removal trusts no other list.
constexpr std::string_view kListMarker = "; Koravista installed these files in ";

std::string list_marker_line(const std::string& dir) { return std::string(kListMarker) + same_dir(dir); }

// Whether the list at path was written by this installer for dir.
bool list_written_here(const std::string& list_path, const std::string& dir) {
    const auto lines = read_text_lines(list_path);
    if (!lines || lines->empty()) return false;
    const std::string& last = lines->back().text;
    if (last.compare(0, kListMarker.size(), kListMarker) != 0) return false;
    return same_dir(last.substr(kListMarker.size())) == same_dir(dir);
}

void write_installed_list(const std::string& destination, FileList& list, int files_copied) {
    const std::string path = join_install_path(destination, "DIR.TXT");
    const std::string marker = list_marker_line(destination);
    // The list's own entry gets the size of the file being written; lines
    // end in CR LF, as the file is read on the target system.
    long own_size = static_cast<long>(marker.size()) + 2;
    for (const auto& e : list.entries) {
        char line[160];
        own_size += std::snprintf(line, sizeof line, "%8ld %s", e.copied_size, e.name.c_str()) + 2;
    }
    std::string text;
    long bytes = 0;
    for (auto& e : list.entries) {
        if (upper(e.name) == "DIR.TXT") e.copied_size = own_size;
        char line[160];
        std::snprintf(line, sizeof line, "%8ld %s\r\n", e.copied_size, e.name.c_str());
        text += line;
        bytes += e.copied_size;
    }
    text += marker + "\r\n";
    ads_printf("\nKORA: New file:%s", path.c_str());
    ads_printf("\nKORA: %d files with %ld chars\n", files_copied, bytes);
    write_own_file(path, text);
}

void remove_installed_file(const std::string& dir, const std::string& name) {
    auto& s = install_state();
    const std::string path = join_install_path(dir, name);
    const int dwg = find_text_nocase(path, ".DWG");
    if (dwg > 0) {
        const std::string stem = path.substr(0, static_cast<std::size_t>(dwg));
        if (file_exists(stem + ".DWK") || file_exists(stem + ".DWL")) {
            ++s.files_not_removed;
            return;
        }
    }
    if ((file_exists(path) || is_link(path)) && host_remove(path.c_str()) != 0) ++s.files_not_removed;
    const std::string backup = path + ".BAK";
    if (file_exists(backup) && host_remove(backup.c_str()) != 0) ++s.files_not_removed;
}

bool same_directory(const std::string& a, const std::string& b) { return same_dir(a) == same_dir(b); }

}  // namespace

FileList read_file_list(const std::string& list_path, bool measure) {
    FileList list;
    auto lines = read_text_lines(list_path);
    if (!lines) return list;
    list.found = true;
    const std::string list_dir = list_path.size() > 8 ? list_path.substr(0, list_path.size() - 8) : std::string();
    for (const auto& line : *lines) {
        // A line that does not begin with a number is skipped; a longer name is cut.
        const char* p = line.text.c_str();
        while (*p == ' ' || *p == '\t') ++p;
        if (!std::isdigit(static_cast<unsigned char>(*p))) continue;
        char* end = nullptr;
        const long size = std::strtol(p, &end, 10);
        if (end == nullptr || *end == '\0') continue;
        std::string name = std::string(end + 1).substr(0, kMaxListName);
        if (name.empty()) continue;
        if (list.refused_name.empty() && !is_safe_list_name(name)) list.refused_name = name;
        if (static_cast<int>(list.entries.size()) >= kMaxListEntries) continue;
        FileEntry e;
        e.name = name;
        e.directory = size == 0 && is_directory_name(name);
        if (size == 0) {
            e.listed_size = e.directory ? 0 : 1;
        } else if (size == 1 && measure && is_safe_list_name(name)) {
            e.listed_size = measure_file_size(slash_join(list_dir, name));
        } else {
            e.listed_size = size;
        }
        list.entries.push_back(std::move(e));
    }
    return list;
}

long list_total_bytes(const FileList& list) {
    long total = 0;
    for (const auto& e : list.entries) total += e.listed_size;
    return total;
}

double listed_megabytes(const std::string& source) {
    auto& s = install_state();
    s.list_path = source + "\\dir.txt";
    s.measure = true;
    return static_cast<double>(list_total_bytes(read_file_list(s.list_path, true))) * 1e-6;
}

int probe_writable_dir(const std::string& dir) {
    const std::string probe = join_install_path(dir, "thisisqz.jnk");
    if (is_link(probe) || host_write_file(probe.c_str(), "", 0, nullptr, 0) != 0) return -1;
    host_remove(probe.c_str());
    return 0;
}

int make_dir(const std::string& dir) {
    if (probe_writable_dir(dir) == 0) return 0;
    return host_mkdir(same_dir(dir).c_str()) == 0 ? 1 : -1;
}

int copy_listed_files(const std::string& source, const std::string& destination) {
    auto& s = install_state();
    if (s.verbose) ads_printf("Start copy file to:%s\n", destination.c_str());
    s.abort = false;
    s.list_path = join_install_path(source, "dir.txt");
    FileList list = read_file_list(s.list_path, s.measure);
    const double grand_total = static_cast<double>(list_total_bytes(list));
    const int step = static_cast<int>(grand_total * 1e-6 * 10);
    if (probe_writable_dir(destination) != 0) make_dir(destination);
    std::string acad;
    const bool have_acad = find_acad_dir(acad);
    double copied_total = 0;
    int count = 0;
    for (auto& e : list.entries) {
        if (s.abort) break;
        int block_counter = step;  // the first block of every file prints
        const std::string from = slash_join(source, e.name);
        std::string to = slash_join(destination, e.name);
        // A link in the destination is not the installer's: nothing is
        // written through it.
        if (const std::string link = link_within(destination, e.name); !link.empty()) {
            ads_printf("KORA: cannot write %s: %s is a link\n", to.c_str(), link.c_str());
            continue;
        }
        if (e.directory) {
            make_dir(to);
            continue;
        }
        if (!destination_writable(to)) {
            const std::string fallback = fallback_name(e.name);
            if (fallback.empty()) continue;
            to = slash_join(destination, fallback);
            if (is_link(to)) {
                ads_printf("KORA: cannot write %s: it is a link\n", to.c_str());
                continue;
            }
        }
        std::string second = contains_after_start(e.name, ".bmp") && have_acad ? acad + e.name : std::string();
        if (!second.empty() && !link_within(acad, e.name).empty()) {
            ads_printf("KORA: cannot write %s: it is a link\n", second.c_str());
            second.clear();
        }
        e.copied_size =
            copy_one_file(from, to, second, e.listed_size, grand_total, copied_total, block_counter, step, count);
    }
    ads_printf("%50s\r", "");
    if (s.abort) return -9;
    // The list is always written: its last line marks it as this
    // installer's list of this folder, the one a removal trusts.
    if (list.found) write_installed_list(destination, list, count);
    if (s.verbose) ads_printf("End copy file status_flag: %d bytes copied: %10.0lf\n", 0, copied_total);
    return 0;
}

Removal remove_installed_files(const std::string& dir) {
    auto& s = install_state();
    const std::string list_path = join_install_path(dir, "dir.txt");
    // Only a list this installer wrote for this very folder is trusted: a
    // list from elsewhere, one cut short or one edited says nothing about
    // what lies here.
    FileList list = read_file_list(list_path, false);
    if (!list.found) {
        ads_printf("KORA: %s: no list of installed files; nothing is removed from %s.\n", list_path.c_str(),
                   dir.c_str());
        return Removal::refused;
    }
    if (!list.refused_name.empty()) {
        ads_printf("KORA: %s: refused name in dir.txt: %s\n", dir.c_str(), list.refused_name.c_str());
        ads_printf("KORA: nothing is removed from %s.\n", dir.c_str());
        return Removal::refused;
    }
    if (!list_written_here(list_path, dir)) {
        ads_printf("KORA: %s was not written by this installer for %s; nothing is removed from it.\n",
                   list_path.c_str(), dir.c_str());
        return Removal::refused;
    }
    s.files_not_removed = 0;
    std::string acad;
    const bool have_acad = find_acad_dir(acad);
    auto is_list = [](const FileEntry& e) { return upper(e.name) == "DIR.TXT"; };
    for (const auto& e : list.entries) {
        if (e.directory || is_list(e)) continue;
        remove_installed_file(dir, e.name);
        if (have_acad && contains_after_start(e.name, ".bmp")) remove_installed_file(acad, e.name);
    }
    for (const char* name : kProductCompanions) remove_installed_file(dir, name);
    // What is left of the list is named; the removal is complete only when
    // nothing is.
    std::vector<std::string> left;
    auto still_there = [](const std::string& path) { return file_exists(path) || is_link(path); };
    for (const auto& e : list.entries) {
        if (e.directory || is_list(e)) continue;
        if (const std::string p = join_install_path(dir, e.name); still_there(p)) left.push_back(p);
        if (have_acad && contains_after_start(e.name, ".bmp")) {
            if (const std::string p = join_install_path(acad, e.name); still_there(p)) left.push_back(p);
        }
    }
    for (const auto& p : left) ads_printf("KORA: not removed: %s\n", p.c_str());
    // The list goes last: while files are left it stays, so that the next
    // removal finds them.
    if (left.empty()) {
        remove_installed_file(dir, "dir.txt");
        if (file_exists(list_path)) {
            ads_printf("KORA: not removed: %s\n", list_path.c_str());
            left.push_back(list_path);
        }
    }
    // KORAPATH.DAT goes with the last file, so that a removal that left some
    // can be run again.
    if (left.empty() && have_acad) remove_install_path_file();
    // Listed subdirectories, deepest first, then the directory itself, when
    // nothing was left behind (an open drawing stays, and so do they).
    if (s.files_not_removed == 0) {
        for (auto it = list.entries.rbegin(); it != list.entries.rend(); ++it) {
            if (it->directory) host_rmdir(same_dir(join_install_path(dir, it->name)).c_str());
        }
        host_rmdir(join_install_path(dir, "SAMPLES").c_str());
        host_rmdir(same_dir(dir).c_str());
    }
    return left.empty() ? Removal::complete : Removal::files_left;
}

int copy_path(const std::string& mode, const std::string& source, const std::string& destination) {
    auto& s = install_state();
    s.copy_called = true;
    s.install_mode = mode == "1" ? 0 : 1;
    s.previous_install_dir.clear();
    s.verbose = find_text_nocase(destination, "koratest") >= 0;
    if (s.verbose) ads_printf("KORAcpPath start destdir:%s\n", destination.c_str());
    int result = 0;
    if (s.install_mode == 0) {
        std::string found;
        if (find_install_dir(found)) {
            // A folder is the earlier installation only when its list says
            // so; otherwise the start-up edits keep to the folder given.
            const std::string dir = join_install_path(found, "");
            const Removal removal = remove_installed_files(dir);
            if (removal != Removal::refused) s.previous_install_dir = dir;
            result = removal == Removal::complete ? 99 : -5;
        } else {
            ads_printf("KORA: no installation found.\n");
            result = 0;
        }
    } else {
        const FileList source_list = read_file_list(join_install_path(source, "dir.txt"), false);
        if (!source_list.refused_name.empty()) {
            ads_printf("KORA: %s: refused name in dir.txt: %s\n", source.c_str(), source_list.refused_name.c_str());
            return -4;
        }
        // An earlier installation is removed only where this installer
        // recorded one: a directory the user just chose may hold anything.
        std::string found;
        if (find_install_dir(found) && same_directory(found, destination))
            remove_installed_files(same_dir(destination));
        copy_listed_files(source, destination);
        result = 1;
    }
    if (s.abort) result = -9;
    if (s.verbose) ads_printf("KORAcpPath end status_flag %d\n", result);
    return result;
}

}  // namespace kvi
