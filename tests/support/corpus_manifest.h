// The shared corpus's MANIFEST.tsv: the file names of the drawings whose row
// passes a test of its fields (tab-separated, the heading skipped). Empty
// when the corpus is not beside the project.
#pragma once

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace kvtest {

inline std::vector<std::string> corpus_files_where(
    const std::function<bool(const std::vector<std::string>& fields)>& wanted) {
    std::ifstream manifest(std::string(KV_SHARED_DIR) + "/corpus/MANIFEST.tsv");
    std::vector<std::string> out;
    std::string line;
    std::getline(manifest, line);  // the heading
    while (std::getline(manifest, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
        if (!fields.empty() && wanted(fields)) out.push_back(fields[0]);
    }
    return out;
}

}  // namespace kvtest
