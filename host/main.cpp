// kvhost: the headless host. This first form loads a drawing and either
// lists what it holds (--list) or saves it again (-o OUT.dxf).
#include "host/db/database.h"
#include "host/db/summary.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: kvhost DRAWING.dxf -o OUT.dxf\n"
                 "       kvhost --list DRAWING.dxf\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool list = false;
    std::string input, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--list") list = true;
        else if (args[i] == "-o" && i + 1 < args.size()) output = args[++i];
        else if (!args[i].empty() && args[i][0] == '-') return usage();
        else if (input.empty()) input = args[i];
        else return usage();
    }
    if (input.empty() || (list && !output.empty()) || (!list && output.empty())) return usage();

    auto loaded = host::Database::open(input);
    if (!loaded.db) {
        std::cerr << "kvhost: " << loaded.error << "\n";
        return 1;
    }
    for (const auto& r : loaded.db->repairs()) std::cerr << "kvhost: " << input << ": repaired: " << r << "\n";
    if (list) {
        std::cout << "Drawing: " << input << "\n" << host::drawing_summary(*loaded.db);
        return 0;
    }
    std::string error;
    if (!loaded.db->save(output, error)) {
        std::cerr << "kvhost: " << error << "\n";
        return 1;
    }
    return 0;
}
