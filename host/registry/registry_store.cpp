// A registry kept in one text file under the root. Keys are paths below a
// predefined root key, compared case-insensitively; values keep their bytes
// exactly (a REG_SZ may be stored with or without its NUL, and programs
// depend on which). Every change rewrites the file through a temporary file,
// so a crash never leaves a half-written store.
#include "host_registry.h"

#include "host/api/api_edge.h"
#include "host/console/console.h"
#include "host/files/atomic_write.h"
#include "host/files/path_map.h"
#include "host/registry/registry_store.h"
#include "host/text/names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

// Answers Windows-style registry calls from one in-memory map of keys, filled by load() and
// written back as a whole by save(). A handle holds a path and access rights but no pointer to a
// key, so calls that use values look the key up again by its upper-cased path, and a handle stays
// usable after a reload. The public functions pass their arguments to a matching _body function,
// which does the work. Seeding and application registration go through these same calls, while
// demand_load_apps reads the map directly. All of them share the single Store, and load() has to
// run before its keys are looked at.
struct host_registry_key {
    std::string path;  // full path as written, "HKEY_LOCAL_MACHINE\Software\..."
    // The rights asked for when the handle was opened, kept as given; allowed() tests them on
    // later calls.
    std::uint32_t access = 0;
};

namespace host {
namespace fs = std::filesystem;

namespace {

struct Value {
    std::string name;  // as first written
    std::uint32_t type = REG_NONE;
    std::string bytes;
};

// A key has no link to its parent or children. Its place in the tree is only its path, so subkeys
// are recognised by a shared path prefix.
struct Key {
    std::string path;                     // as first written
    std::map<std::string, Value> values;  // by upper-case name
};

struct Store {
    bool loaded = false;
    // The path the keys were read from. load() compares it with store_file() to notice that the
    // root has moved.
    fs::path file;
    std::map<std::string, Key> keys;  // by upper-case path
    // A path below HKEY_LOCAL_MACHINE, without a leading or trailing backslash: other code puts
    // "\\Applications\\" straight after it, and seed_registry splits it at its last backslash.
    std::string product = "Software\\Autodesk\\AutoCAD\\R14.0\\ACAD-1:409";
    // Handles given out and not yet closed. Membership is checked before a handle is dereferenced,
    // because a closed one points to freed memory.
    std::set<HKEY> open;
    // The file as read held damaged lines: it is copied aside before the
    // first rewrite, so that nothing of it is lost.
    bool damaged = false;
};

Store& store() {
    static Store s;
    return s;
}

// Keeps the store's line format intact: a tab becomes \x09 and a newline \x0a, so neither can be
// mistaken for a field or line separator. Bytes from 0x7f up are written the same way, which
// leaves the file plain ASCII.
std::string escape(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The strict inverse of escape(): a backslash must be followed by another backslash or by x and
// two hex digits. Anything else, such as a lone backslash at the end, gives nullopt, which load()
// treats as a damaged line.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Worked out anew on each call, so that load() sees a change of root().
fs::path store_file() { return root() / "registry.dat"; }

// Reports a damaged line of the store; after a few, only their number.
void report_damage(const fs::path& file, int line_number, int& reported) {
    constexpr int kReported = 5;
    // The count goes on past the limit, because load() uses it for the closing total.
    if (++reported <= kReported) {
        console_write(file.string() + ":" + std::to_string(line_number) + ": damaged registry line ignored\n");
    }
}

// Ten digits are enough for the largest 32-bit type, 4294967295. An empty field or one with a sign
// or space is refused, so the later strtoul call sees digits only.
bool is_type_field(const std::string& text) {
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Store lines: "[key path]" opens a key; "type<TAB>name<TAB>bytes" is a value
// of it (name and bytes escaped). A damaged line is reported with its number
// and left out; the file keeps it until the store is next written, and then
// goes to registry.dat.bad first.
void load() {
    auto& s = store();
    fs::path file = store_file();
    // Makes load() cheap enough to call at the start of each operation. Changes made to the same
    // file by someone else are not picked up until reset_registry() clears the flag.
    if (s.loaded && s.file == file) return;
    s.keys.clear();
    s.loaded = true;
    s.file = file;
    s.damaged = false;
    std::error_code ec;
    // Something other than a regular file, a directory for instance, stands at this path. Marking
    // the store damaged makes set_damaged_file_aside() fail, and save() with it, so it is never
    // replaced. A missing file does not come here: it simply yields an empty store.
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
        console_write(file.string() + ": not a file; the registry is not read or written\n");
        s.damaged = true;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // The key that value lines are added to. Pointers to std::map elements stay valid while other
    // keys are inserted.
    Key* current = nullptr;
    int number = 0;
    int reported = 0;
    auto damage = [&]() {
        s.damaged = true;
        report_damage(file, number, reported);
    };
    while (std::getline(in, line)) {
        ++number;
        // Accepts a file saved with CRLF line ends. No data is lost by this, as escape() writes a
        // carriage return inside a value as \x0d.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // A value line starts with a digit, so it cannot be taken for a key line. Only the first
        // and last characters are tested, hence a ] inside a key path does no harm.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            auto path = unescape(std::string_view(line).substr(1, line.size() - 2));
            if (!path) {
                damage();
                // Without this, the values below a damaged key line would be added to the key
                // before it. Now they are reported as damaged too, until the next readable key
                // line.
                current = nullptr;
                continue;
            }
            // A key line that occurs twice continues the same key: the values are merged and the
            // later spelling of the path is kept.
            current = &s.keys[upper(*path)];
            current->path = *path;
            continue;
        }
        auto tab1 = line.find('\t');
        // When there is no first tab, tab2 becomes npos as well, so the single test of tab2 below
        // covers both missing separators.
        auto tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (current == nullptr || tab2 == std::string::npos || !is_type_field(line.substr(0, tab1))) {
            damage();
            continue;
        }
        auto name = unescape(std::string_view(line).substr(tab1 + 1, tab2 - tab1 - 1));
        auto bytes = unescape(std::string_view(line).substr(tab2 + 1));
        if (!name || !bytes) {
            damage();
            continue;
        }
        Value v;
        v.name = *name;
        v.type = static_cast<std::uint32_t>(std::strtoul(line.substr(0, tab1).c_str(), nullptr, 10));
        v.bytes = *bytes;
        // If a name is repeated within a key, in whatever case, the later line wins.
        current->values[upper(*name)] = std::move(v);
    }
    if (reported > 5)
        console_write(file.string() + ": " + std::to_string(reported) + " damaged registry lines in all\n");
}

// Keeps the damaged file as registry.dat.bad before it is first rewritten.
bool set_damaged_file_aside() {
    auto& s = store();
    if (!s.damaged) return true;
    std::error_code ec;
    // False here stops save() before it writes, which protects a path that holds no regular file.
    if (!fs::is_regular_file(s.file, ec)) return false;
    fs::path bad = s.file;
    bad += ".bad";
    // An earlier .bad file is overwritten. If the copy fails, the save is given up, since
    // rewriting would lose the damaged lines for good.
    fs::copy_file(s.file, bad, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    console_write(s.file.string() + ": damaged lines kept in " + bad.string() + "\n");
    // The rewritten file will hold no damaged lines, so later saves skip the copy.
    s.damaged = false;
    return true;
}

// Writes the whole store, not just the change. A key without values is still written as its
// bracketed line, so it survives a reload. Keys come out in the order of their upper-case paths,
// whatever the order of creation.
bool save() {
    auto& s = store();
    if (!set_damaged_file_aside()) return false;
    std::error_code ec;
    fs::create_directories(s.file.parent_path(), ec);
    std::string text;
    for (const auto& [k, key] : s.keys) {
        text += '[' + escape(key.path) + "]\n";
        for (const auto& [n, v] : key.values)
            text += std::to_string(v.type) + '\t' + escape(v.name) + '\t' + escape(v.bytes) + '\n';
    }
    std::string reason;
    return replace_file_atomically(s.file, text, reason);
}

// Compares the handle's value only and never dereferences it, because the predefined keys are not
// host_registry_key objects. Callers test for these before they use key->path.
std::optional<std::string> predefined_name(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    if (key == HKEY_USERS) return "HKEY_USERS";
    return std::nullopt;
}

// Joins a parent handle and a subkey path into the key's full path (as
// written, not yet upper-cased); nullopt for an unknown handle.
std::optional<std::string> full_path(HKEY key, const char* subkey) {
    std::string base;
    if (auto name = predefined_name(key)) {
        base = *name;
    } else if (key != nullptr && store().open.count(key) != 0) {
        // Reached only after the handle was found in the open set, so reading its path is valid
        // here.
        base = key->path;
    } else {
        return std::nullopt;
    }
    std::string out = base;
    std::string part;
    std::string sub = subkey != nullptr ? subkey : "";
    // The added backslash makes the loop flush the last part as well. Empty parts are dropped, so
    // "\\A\\\\B\\" below HKEY_USERS gives "HKEY_USERS\\A\\B", and a null or empty subkey gives the
    // parent's own path.
    sub += '\\';
    for (char c : sub) {
        if (c == '\\') {
            if (!part.empty()) out += '\\' + part;
            part.clear();
        } else {
            part += c;
        }
    }
    return out;
}

// Accepts a handle for the given use: a predefined key or an open handle with
// the right.
bool allowed(HKEY key, std::uint32_t right) {
    if (predefined_name(key)) return true;
    // The open set is tested before key->access is read. One matching bit of right is enough.
    return key != nullptr && store().open.count(key) != 0 && (key->access & right) != 0;
}

// The handle must have passed allowed() first, as it is dereferenced here unchecked. A predefined
// key is created in memory when the store lacks it, so it always has a result; for other handles
// null means that the key was deleted after the handle was opened.
Key* find_key(HKEY key) {
    if (auto name = predefined_name(key)) {
        Key& k = store().keys[*name];
        if (k.path.empty()) k.path = *name;
        return &k;
    }
    auto it = store().keys.find(upper(key->path));
    return it == store().keys.end() ? nullptr : &it->second;
}

// The caller owns the handle and gives it back through RegCloseKey, which removes it from the open
// set and deletes it. The path is not checked here; callers make sure beforehand that the key
// exists.
HKEY open_handle(const std::string& path, std::uint32_t sam) {
    auto handle = std::make_unique<host_registry_key>();
    handle->path = path;
    handle->access = sam;
    HKEY h = handle.release();
    store().open.insert(h);
    return h;
}

// Lowest byte first whatever the machine's own byte order: 0x0102 becomes 02 01 00 00.
// demand_load_apps puts the number together again in the same order.
std::string dword_bytes(std::uint32_t v) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return out;
}

// Takes a full path instead of a handle, so no access rights are involved. nullopt means that the
// key or the value is missing, while a value that is present but empty gives an empty string.
std::optional<std::string> read_value(const std::string& key_path, const std::string& name) {
    load();
    auto it = store().keys.find(upper(key_path));
    if (it == store().keys.end()) return std::nullopt;
    auto v = it->second.values.find(upper(name));
    if (v == it->second.values.end()) return std::nullopt;
    return v->second.bytes;
}

// Cuts at the first NUL, so strings stored with and without a terminator compare and join alike.
std::string as_text(std::string bytes) {
    if (auto nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
    return bytes;
}

}  // namespace

void set_product_key(std::string key) { store().product = std::move(key); }
const std::string& product_key() { return store().product; }

// Forces the next load() to read the file again. Open handles and the product key are kept;
// pointers obtained from find_key() become invalid.
void reset_registry() {
    store().loaded = false;
    store().keys.clear();
}

void seed_registry() {
    const std::string& product = store().product;
    auto slash = product.rfind('\\');
    if (slash == std::string::npos) return;
    // With the default product key, release ends in "R14.0" and CurVer becomes "ACAD-1:409" plus
    // its NUL, 11 bytes in all.
    std::string release = product.substr(0, slash);
    std::string current = product.substr(slash + 1) + std::string(1, '\0');
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, release.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueExA(key, "CurVer", 0, REG_SZ, reinterpret_cast<const unsigned char*>(current.data()),
                       static_cast<std::uint32_t>(current.size()));
        RegCloseKey(key);
    }
    // Creating a key that exists merely opens it, so seeding a filled store leaves its other
    // values alone.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, product.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        RegCloseKey(key);
    }
}

// Joins two places: the entry under Applications gives the load reasons and REGPATH, and REGPATH
// leads to the application's own key with its Loader and Commands subkeys. Missing values leave
// the fields empty or at their defaults, so callers have to check module before loading.
std::vector<DemandLoadApp> demand_load_apps() {
    load();
    std::vector<DemandLoadApp> apps;
    std::string prefix = upper("HKEY_LOCAL_MACHINE\\" + store().product + "\\Applications\\");
    for (const auto& [path, key] : store().keys) {
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        std::string name = key.path.substr(prefix.size());
        // Keeps direct children only. With the prefix removed, "NAME" is an application, while
        // "NAME\\Sub" is a key inside one and is skipped.
        if (name.empty() || name.find('\\') != std::string::npos) continue;
        DemandLoadApp app;
        app.name = name;
        // Goes from the highest byte down, which undoes dword_bytes(): 02 01 00 00 gives 0x0102. A
        // value that is not four bytes long is ignored.
        if (auto ctrl = read_value(key.path, "LOADCTRLS"); ctrl && ctrl->size() == 4) {
            for (int i = 3; i >= 0; --i)
                app.load_reasons = (app.load_reasons << 8) | static_cast<unsigned char>((*ctrl)[i]);
        }
        // register_app_body stores the path with a leading backslash, but paths in the store begin
        // with the root key's name, so the lookup would fail without this trim.
        std::string reg_path = as_text(read_value(key.path, "REGPATH").value_or(""));
        while (!reg_path.empty() && reg_path.front() == '\\') reg_path.erase(0, 1);
        std::string app_key = reg_path + "\\" + name;
        app.module = as_text(read_value(app_key + "\\Loader", "MODULE").value_or(""));
        if (auto cmds = store().keys.find(upper(app_key + "\\Commands")); cmds != store().keys.end()) {
            // The command is taken from the value's data, not from its name.
            for (const auto& [n, v] : cmds->second.values) app.commands.push_back(as_text(v.bytes));
        }
        apps.push_back(std::move(app));
    }
    return apps;
}

}  // namespace host

using host::allowed;
using host::find_key;
using host::full_path;
using host::load;
using host::store;
using host::upper;

// What a registry call answers when it fails inside (the store could not be
// read or written, memory ran out): as when the store cannot be written.
constexpr long kFailed = ERROR_ACCESS_DENIED;

static long open_key_body(HKEY key, const char* subkey, std::uint32_t, std::uint32_t sam, HKEY* result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    load();
    auto path = full_path(key, subkey);
    if (!path) return ERROR_INVALID_HANDLE;
    auto root_name = host::predefined_name(key);
    // A predefined key can be opened even if nothing was ever stored under it, so it is exempt
    // from the existence test below.
    bool is_root = root_name && upper(*path) == *root_name;
    if (!is_root && store().keys.count(upper(*path)) == 0) return ERROR_FILE_NOT_FOUND;
    *result = host::open_handle(*path, sam);
    return ERROR_SUCCESS;
}
long RegOpenKeyExA(HKEY key, const char* subkey, std::uint32_t options, std::uint32_t sam, HKEY* result) {
    return host::at_api_edge_or(kFailed, open_key_body, key, subkey, options, sam, result);
}

static long create_key_body(HKEY key, const char* subkey, std::uint32_t, char*, std::uint32_t, std::uint32_t sam, void*,
                            HKEY* result, std::uint32_t* disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    load();
    auto path = full_path(key, subkey);
    if (!path) return ERROR_INVALID_HANDLE;
    // Only creation needs the right to create subkeys; a key that is already there is opened
    // without that check.
    bool existed = store().keys.count(upper(*path)) != 0;
    if (!existed) {
        if (!allowed(key, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        // Every missing key on the way is created too, as Windows does.
        std::string partial;
        // Each round takes the path up to the next backslash: "HKEY_USERS\\A\\B" creates
        // "HKEY_USERS", then "HKEY_USERS\\A", and in the last round, where pos is npos, the whole
        // path. Keys that exist keep their spelling and values.
        std::size_t pos = 0;
        while (pos != std::string::npos) {
            pos = path->find('\\', pos + 1);
            partial = path->substr(0, pos);
            auto& k = store().keys[upper(partial)];
            if (k.path.empty()) k.path = partial;
        }
        if (!host::save()) return ERROR_ACCESS_DENIED;
    }
    if (disposition != nullptr) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = host::open_handle(*path, sam);
    return ERROR_SUCCESS;
}
long RegCreateKeyExA(HKEY key, const char* subkey, std::uint32_t reserved, char* key_class, std::uint32_t options,
                     std::uint32_t sam, void* security, HKEY* result, std::uint32_t* disposition) {
    return host::at_api_edge_or(kFailed, create_key_body, key, subkey, reserved, key_class, options, sam, security,
                                result, disposition);
}

static long query_value_body(HKEY key, const char* name, std::uint32_t*, std::uint32_t* type, unsigned char* data,
                             std::uint32_t* size) {
    load();
    if (!allowed(key, KEY_QUERY_VALUE)) return ERROR_INVALID_HANDLE;
    host::Key* k = find_key(key);
    if (k == nullptr) return ERROR_FILE_NOT_FOUND;
    auto it = k->values.find(upper(name != nullptr ? name : ""));
    if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
    const host::Value& v = it->second;
    // Set before the buffer is looked at, so a caller whose buffer is too small still learns the
    // type.
    if (type != nullptr) *type = v.type;
    auto needed = static_cast<std::uint32_t>(v.bytes.size());
    // Without a buffer this is a question about the size, which lets a caller allocate first and
    // call again.
    if (data == nullptr) {
        if (size != nullptr) *size = needed;
        return ERROR_SUCCESS;
    }
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    // The caller's capacity has to be saved before *size is overwritten with the stored length. An
    // 11-byte value and room for 8 give ERROR_MORE_DATA with *size at 11 and the buffer untouched.
    std::uint32_t room = *size;
    *size = needed;
    if (room < needed) return ERROR_MORE_DATA;
    // For a REG_SZ stored as the three bytes "abc", a buffer of four also gets a NUL, yet *size
    // stays 3; a buffer of exactly three gets none.
    std::memcpy(data, v.bytes.data(), needed);
    // A string stored without its NUL still reads as a terminated string when
    // the buffer has room, so that a caller never runs past the data.
    if (v.type == REG_SZ && room > needed && (needed == 0 || v.bytes.back() != '\0')) data[needed] = '\0';
    return ERROR_SUCCESS;
}
long RegQueryValueExA(HKEY key, const char* name, std::uint32_t* reserved, std::uint32_t* type, unsigned char* data,
                      std::uint32_t* size) {
    return host::at_api_edge_or(kFailed, query_value_body, key, name, reserved, type, data, size);
}

static long set_value_body(HKEY key, const char* name, std::uint32_t, std::uint32_t type, const unsigned char* data,
                           std::uint32_t size) {
    load();
    if (!allowed(key, KEY_SET_VALUE)) {
        // Tells an open handle that lacks the right to set values from one that is null or not
        // open.
        return key != nullptr && store().open.count(key) != 0 ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE;
    }
    if (type == REG_DWORD && size != 4) return ERROR_INVALID_PARAMETER;
    if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
    host::Key* k = find_key(key);
    if (k == nullptr) return ERROR_FILE_NOT_FOUND;
    std::string n = name != nullptr ? name : "";
    host::Value v;
    v.name = n;
    v.type = type;
    // Takes exactly size bytes, with no NUL added or removed, so a later query returns what was
    // stored.
    v.bytes.assign(reinterpret_cast<const char*>(data), size);
    // The store is written only when a value changed.
    auto [slot, added] = k->values.try_emplace(upper(n), v);
    if (!added) {
        const host::Value& old = slot->second;
        // The name is compared as written, so setting "curver" over "CurVer" counts as a change
        // and is saved with the new spelling.
        if (old.name == v.name && old.type == v.type && old.bytes == v.bytes) return ERROR_SUCCESS;
        slot->second = std::move(v);
    }
    return host::save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}
long RegSetValueExA(HKEY key, const char* name, std::uint32_t reserved, std::uint32_t type, const unsigned char* data,
                    std::uint32_t size) {
    return host::at_api_edge_or(kFailed, set_value_body, key, name, reserved, type, data, size);
}

static long delete_value_body(HKEY key, const char* name) {
    load();
    if (!allowed(key, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    host::Key* k = find_key(key);
    // A null name stands for the value with the empty name, as in the query and set calls. Nothing
    // is written when there was nothing to erase.
    if (k == nullptr || k->values.erase(upper(name != nullptr ? name : "")) == 0) return ERROR_FILE_NOT_FOUND;
    return host::save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}
long RegDeleteValueA(HKEY key, const char* name) { return host::at_api_edge_or(kFailed, delete_value_body, key, name); }

static long delete_key_body(HKEY key, const char* subkey) {
    load();
    if (subkey == nullptr || *subkey == '\0') return ERROR_INVALID_PARAMETER;
    auto path = full_path(key, subkey);
    if (!path) return ERROR_INVALID_HANDLE;
    std::string up = upper(*path);
    auto it = store().keys.find(up);
    if (it == store().keys.end()) return ERROR_FILE_NOT_FOUND;
    auto next = std::next(it);
    if (next != store().keys.end() && next->first.compare(0, up.size() + 1, up + "\\") == 0) {
        return ERROR_ACCESS_DENIED;
    }
    // Handles still open on this key stay in the open set and must be closed as usual; until then,
    // value calls through them answer ERROR_FILE_NOT_FOUND.
    store().keys.erase(it);
    return host::save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}
long RegDeleteKeyA(HKEY key, const char* subkey) { return host::at_api_edge_or(kFailed, delete_key_body, key, subkey); }

static long close_key_body(HKEY key) {
    if (host::predefined_name(key)) return ERROR_SUCCESS;
    // Erasing from the set both proves that the handle was open and retires it before the delete,
    // so closing it a second time finds nothing in the set.
    if (key == nullptr || store().open.erase(key) == 0) return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}
long RegCloseKey(HKEY key) { return host::at_api_edge_or(kFailed, close_key_body, key); }

// The pointer leads into the store's own string: callers must not free it, and it may become
// invalid when set_product_key() replaces the string.
static const char* product_key_body() { return host::product_key().c_str(); }
const char* acrxProductKey() { return host::at_api_edge_or("", product_key_body); }

// Writes the entry that demand_load_apps() later reads. The Loader and Commands keys under
// registry_path are not created here, and the last parameter is not used. The answer is 1 for
// success and 0 for failure.
static int register_app_body(int load_reasons, const char* logical_name, const char* registry_path, int) {
    if (logical_name == nullptr || *logical_name == '\0' || registry_path == nullptr) return 0;
    std::string app_key = host::product_key() + "\\Applications\\" + logical_name;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, app_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return 0;
    }
    std::string ctrl = host::dword_bytes(static_cast<std::uint32_t>(load_reasons));
    // registry_path is taken as lying below HKEY_LOCAL_MACHINE. The terminating NUL is stored with
    // the text and counted in the size passed below.
    std::string path = std::string("\\HKEY_LOCAL_MACHINE\\") + registry_path + std::string(1, '\0');
    // REGPATH is written only if LOADCTRLS was. The result is kept in ok so that the handle is
    // closed in either case.
    bool ok = RegSetValueExA(key, "LOADCTRLS", 0, REG_DWORD, reinterpret_cast<const unsigned char*>(ctrl.data()), 4) ==
                  ERROR_SUCCESS &&
              RegSetValueExA(key, "REGPATH", 0, REG_SZ, reinterpret_cast<const unsigned char*>(path.data()),
                             static_cast<std::uint32_t>(path.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok ? 1 : 0;
}
int acrxRegisterApp(int load_reasons, const char* logical_name, const char* registry_path, int registry_level) {
    return host::at_api_edge_or(0, register_app_body, load_reasons, logical_name, registry_path, registry_level);
}

static int unregister_app_body(const char* logical_name) {
    if (logical_name == nullptr || *logical_name == '\0') return 0;
    std::string app_key = host::product_key() + "\\Applications\\" + logical_name;
    // Removes only the entry under Applications; the keys that its REGPATH pointed to remain.
    return RegDeleteKeyA(HKEY_LOCAL_MACHINE, app_key.c_str()) == ERROR_SUCCESS ? 1 : 0;
}
int acrxUnregisterApp(const char* logical_name) { return host::at_api_edge_or(0, unregister_app_body, logical_name); }
