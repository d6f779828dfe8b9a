// Drawing summaries.
#include "host/db/summary.h"

#include "host/db/entity_kinds.h"

#include <map>

namespace host {

// Builds a plain-text report from a database it only reads: a version line, entity counts per kind
// and space, then layers and blocks. The release lookup supplies the version line, and an unlisted
// version code yields a placeholder text, not a failure.
std::string release_name(std::string_view v) {
    static const std::map<std::string_view, const char*> names{
        {"AC1003", "R2.6"},  {"AC1004", "R9"},    {"AC1006", "R10"},   {"AC1009", "R12"},
        {"AC1012", "R13"},   {"AC1014", "R14"},   {"AC1015", "R2000"}, {"AC1018", "R2004"},
        {"AC1021", "R2007"}, {"AC1024", "R2010"}, {"AC1027", "R2013"}, {"AC1032", "R2018"}};
    auto it = names.find(v);
    return it == names.end() ? std::string{"unknown release"} : std::string{it->second};
}

std::string drawing_summary(const Database& db) {
    std::string out;
    auto line = [&](const std::string& s) { out += s + "\n"; };
    line("Version: " + db.version() + " (" + release_name(db.version()) + "), " +
         (db.format() == dxf::Format::Binary ? "binary" : "ASCII") + " DXF");
    // An ordered map, so kinds are listed alphabetically whatever order the entities come in.
    std::map<std::string, int> kinds;
    int model = 0, paper = 0;
    for (ObjectId id : db.entities()) {
        if (db.erased(id) || !db.valid(id)) continue;
        std::string t = db.type(id);
        // Skipped before either counter moves, so the per-kind counts add up to model + paper.
        if (is_sub_entity_type(t)) continue;
        ++kinds[t];
        (db.in_paper_space(id) ? paper : model)++;
    }
    line("Entities: " + std::to_string(model + paper) + " (model space " + std::to_string(model) + ", paper space " +
         std::to_string(paper) + ")");
    for (const auto& [kind, n] : kinds) line("  " + kind + " " + std::to_string(n));
    // Collected first because the line with the total comes before the names.
    std::vector<std::string> layers;
    if (const auto* t = db.table("LAYER"))
        for (ObjectId id : t->records)
            if (db.valid(id)) {
                std::string s = "  " + db.record_name(id);
                if (db.layer_locked(db.record_name(id))) s += " (locked)";
                layers.push_back(s);
            }
    line("Layers: " + std::to_string(layers.size()));
    for (const auto& s : layers) line(s);
    line("Blocks: " + std::to_string(db.blocks().size()));
    for (const auto& b : db.blocks()) {
        // Only erased entities are left out here; sub-entities count, unlike in the totals above.
        int n = 0;
        for (ObjectId id : b.contents)
            if (!db.erased(id)) ++n;
        line("  " + db.block_name(b) + " (" + std::to_string(n) + (n == 1 ? " entity)" : " entities)"));
    }
    return out;
}

}  // namespace host
