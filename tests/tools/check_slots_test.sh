#!/usr/bin/env bash
# tools/check_slots.sh on small trees of its own: a slot member without a
# row, a row naming no member and a row whose name text is another member's
# fail the check; members whose defaults span lines, nested braces and
# function-pointer parameters outside a struct are read right.
# usage: tests/tools/check_slots_test.sh PROJECT_ROOT
set -uo pipefail
script="$1/tools/check_slots.sh"
# shellcheck source=check_harness.sh
source "$(dirname "$0")/check_harness.sh"

# tree NAME: a small project whose one struct Probe has the slots a and b,
# both with rows, and which declares what the check's exclusion list names.
tree() {
    local root="$scratch/$1"
    mkdir -p "$root/foundation" "$root/model" "$root/drawing" "$root/dimensions" "$root/constraints" \
        "$root/commands/module"
    sed -n "/^exclusions='/,/^'/p" "$script" | sed '1d;$d' | awk 'NF {
        split($1, part, "::")
        member = part[2] == "*" ? "any" : part[2]
        printf "struct %s {\n    void (*%s)() = [] {};\n};\n", part[1], member
    }' >"$root/commands/excluded.h"
    cat >"$root/foundation/probe.h" <<'HEADER'
#pragma once
struct Probe {
    // A default over several lines: (*not_a_slot)() in a comment.
    int (*a)(int n) = [](int n) {
        if (n > 0) { return 1; }
        return 0;
    };
    void (*b)() = [] {};
};
int run_with(int (*writer)(int), int n);
HEADER
    cat >"$root/commands/module/service_slots.cpp" <<'TABLE'
    slot<probe, &Probe::a>("Probe::a", "model", kInstalled),
    slot<probe, &Probe::b>("Probe::b", "model", "a later unit"),
TABLE
    echo "$root"
}

tree sound >/dev/null
expect sound 0 ""

root=$(tree missing)
sed -i 's|    void (\*b)() = \[\] {};|&\n    double (*c)() = [] { return 1.0; };|' "$root/foundation/probe.h"
expect missing 1 "foundation/probe.h:9: slot Probe::c has no row in commands/module/service_slots.cpp"

root=$(tree stale)
echo '    slot<probe, &Probe::z>("Probe::z", "model", kInstalled),' >>"$root/commands/module/service_slots.cpp"
expect stale 1 "row Probe::z names no slot member"

root=$(tree misnamed)
sed -i 's|("Probe::b"|("Probe::a"|' "$root/commands/module/service_slots.cpp"
expect misnamed 1 "row Probe::b is named \"Probe::a\""

root=$(tree twice)
echo '    slot<probe, &Probe::a>("Probe::a", "model", kInstalled),' >>"$root/commands/module/service_slots.cpp"
expect twice 1 "Probe::a has more than one row"

exit $((failures > 0))
