// Seeding the system variables from a drawing and writing them back.
#include "host/sysvars/drawing_sync.h"

#include "host/db/database.h"
#include "host/files/path_map.h"
#include "host/sysvars/sysvar_table.h"
#include "host/text/names.h"

#include <filesystem>

namespace host {

namespace fs = std::filesystem;
namespace {

std::vector<HeaderTag> to_header_tags(const dxf::TagList& tags) {
    std::vector<HeaderTag> out;
    for (const auto& t : tags) out.push_back({t.code, t.value});
    return out;
}

void (*seeded_hook)(const Database&) = nullptr;

// The view on the screen is the session's, like the viewport table that is
// not written back either: a drawing saved after a ZOOM keeps its header's view.
bool is_view_variable(std::string_view dollar_name) {
    return same_name(dollar_name, "$VIEWCTR") || same_name(dollar_name, "$VIEWSIZE") ||
           same_name(dollar_name, "$VIEWDIR");
}

}  // namespace

void sysvars_from_drawing(const Database& db) {
    sysvars_reset();
    for (const std::string& name : db.header_names()) {
        if (const dxf::TagList* tags = db.header_var(name)) sysvar_load_header_var(name, to_header_tags(*tags));
    }
    sysvars_from_drawing_name(db);
}

void sysvars_from_drawing_name(const Database& db) {
    const auto& path = db.path();
    if (!path.empty()) {
        sysvar_put("DWGNAME", VarValue::of_string(path.stem().string()));
        // The module compares DWGPREFIX with the folders ads_findfile
        // searches, so it holds the folder's Windows form.
        std::error_code ec;
        const std::string prefix = serve_drawing_folder(fs::absolute(path, ec).parent_path());
        sysvar_put("DWGPREFIX", VarValue::of_string(prefix));
        sysvar_put("DWGTITLED", VarValue::of_short(1));
    }
    if (seeded_hook != nullptr) seeded_hook(db);
}

void set_drawing_seeded_hook(void (*hook)(const Database& db)) { seeded_hook = hook; }

void sysvars_to_drawing(Database& db) {
    DatabaseObserver* observer = db.observer();
    db.set_observer(nullptr);  // writing the table back is not an edit to undo
    for (const std::string& name : db.header_names()) {
        const dxf::TagList* tags = db.header_var(name);
        if (tags == nullptr || is_view_variable(name)) continue;
        auto out = sysvar_header_tags(name, to_header_tags(*tags));
        if (out.empty()) continue;
        dxf::TagList values;
        for (const auto& t : out) values.push_back({t.code, t.value});
        if (values != *tags) db.set_header_var(name, std::move(values));
    }
    db.set_observer(observer);
}

}  // namespace host
