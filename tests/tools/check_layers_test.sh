#!/usr/bin/env bash
# tools/check_layers.sh on small trees of its own: an include in angle
# brackets of a project header, a library that links a later layer, an
# include that goes back up between the subfolders of a layer and a
# subfolder missing from its layer's order fail the check, system headers,
# the allowed edges and includes down the order pass.
# usage: tests/tools/check_layers_test.sh PROJECT_ROOT
set -uo pipefail
script="$1/tools/check_layers.sh"
# shellcheck source=check_harness.sh
source "$(dirname "$0")/check_harness.sh"

# tree NAME: a small project with one foundation and one commands source,
# and two drawing subfolders, the later one including the earlier.
tree() {
    local root="$scratch/$1"
    mkdir -p "$root/foundation" "$root/commands" "$root/host/include" "$root/drawing/marking" "$root/drawing/complete"
    echo '#pragma once' >"$root/drawing/marking/marks.h"
    echo '#pragma once' >"$root/drawing/complete/fill.h"
    printf '#include "drawing/marking/marks.h"\n' >"$root/drawing/complete/fill.cpp"
    echo '#pragma once' >"$root/host/include/ads.h"
    echo '#pragma once' >"$root/commands/state.h"
    printf '#include <vector>\n#include <ads.h>\n#include "commands/state.h"\n' >"$root/commands/state.cpp"
    printf '#include <string>\n#include <ads.h>\n' >"$root/foundation/a.cpp"
    printf 'kv_library(kv_foundation SOURCES a.cpp DEPS kvhost_api)\n' >"$root/foundation/CMakeLists.txt"
    printf 'kv_library(kv_commands SOURCES state.cpp\n  DEPS kv_foundation)\n' >"$root/commands/CMakeLists.txt"
    echo "$root"
}

tree sound >/dev/null
expect sound 0 "every include and library link follows the allowed edges"

root=$(tree angle)
printf '#include <commands/state.h>\n' >>"$root/foundation/a.cpp"
expect angle 1 "foundation/a.cpp:3: <commands/state.h> (commands/state.h) -> foundation may include only"

root=$(tree deps)
printf 'kv_library(kv_foundation SOURCES a.cpp\n  # a comment\n  DEPS kvhost_api kv_commands)\n' \
    >"$root/foundation/CMakeLists.txt"
expect deps 1 "kv_foundation links kv_commands (commands) -> foundation may include only"

root=$(tree linked)
printf 'target_link_libraries(kv_foundation PUBLIC kv_commands)\n' >>"$root/foundation/CMakeLists.txt"
expect linked 1 "kv_foundation links kv_commands (commands)"

root=$(tree back)
printf '#include "drawing/complete/fill.h"\n' >"$root/drawing/marking/marks.cpp"
expect back 1 "drawing/marking/marks.cpp:1: \"drawing/complete/fill.h\" (drawing/complete/fill.h) -> drawing/marking may not include drawing/complete, which comes after it"

root=$(tree unordered)
mkdir -p "$root/drawing/sketches"
printf '#include "drawing/marking/marks.h"\n' >"$root/drawing/sketches/sketch.cpp"
expect unordered 1 "drawing/sketches/sketch.cpp:1: \"drawing/marking/marks.h\" -> drawing/sketches is not in the order of the subfolders of drawing"

exit $((failures > 0 ? 1 : 0))
