#!/usr/bin/env bash
# tools/check_slots.sh on small trees of its own: a slot member without a
# row, a row naming no member and a row whose name text is another member's
# fail the check; members whose defaults span lines, nested braces and
# function-pointer parameters outside a struct are read right. Given a
# folder of built layer libraries, a row that waits while its provider's
# library defines a function of the slot's name fails too, unless the row is
# marked kTestSeam; a waiting row whose provider is not built passes. A row
# installed by the layer that declares its slot fails unless marked
# kInstalledSeam, kRegistry or kUpward.
# usage: tests/tools/check_slots_test.sh PROJECT_ROOT
set -uo pipefail
script="$1/tools/check_slots.sh"
# shellcheck source=check_harness.sh
source "$(dirname "$0")/check_harness.sh"

# tree NAME: a small project whose one struct Probe has the slots a and b,
# both with rows, and which declares what the check's exclusion list names.
tree() {
    local root="$scratch/$1"
    mkdir -p "$root/foundation" "$root/model" "$root/drawing" "$root/dimensions" "$root/annotations" "$root/constraints" \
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

# A row installed by the layer that declares its slot fails unless it is
# marked with why the call is not direct.
root=$(tree same_layer)
sed -i 's|("Probe::a", "model", kInstalled)|("Probe::a", "foundation", kInstalled)|' "$root/commands/module/service_slots.cpp"
expect same_layer 1 "foundation/probe.h:4: slot Probe::a is answered in its own layer"
for state in kInstalledSeam kRegistry kUpward; do
    root=$(tree "same_layer_$state")
    sed -i "s|(\"Probe::a\", \"model\", kInstalled)|(\"Probe::a\", \"foundation\", $state)|" "$root/commands/module/service_slots.cpp"
    expect "same_layer_$state" 0 ""
done

# layer_library LIBDIR LAYER SOURCE: libkv_LAYER.a in LIBDIR built from the
# C++ text SOURCE.
layer_library() {
    mkdir -p "$1"
    printf '%s\n' "$3" >"$1/$2.cpp"
    "${CXX:-c++}" -c -o "$1/$2.o" "$1/$2.cpp" && ar rcs "$1/libkv_$2.a" "$1/$2.o"
}

# expect_built NAME STATUS PATTERN: as expect, with the tree's lib/ folder
# as the built libraries.
expect_built() {
    local out status
    out=$(bash "$script" "$scratch/$1" "$scratch/$1/lib" 2>&1)
    status=$?
    if [[ $status -ne $2 || "$out" != *"$3"* ]]; then
        echo "FAIL $1 (built): status $status, output:"
        echo "$out"
        failures=$((failures + 1))
    fi
}

# Probe::b waits for the model layer: its provider b() built there fails the
# check; one of another name, or in another namespace, does not.
root=$(tree provider_built)
layer_library "$root/lib" model 'namespace kv { void b() {} }'
expect_built provider_built 1 "row Probe::b waits, but its provider kv::b is built in libkv_model.a"

root=$(tree provider_waits)
layer_library "$root/lib" model 'namespace kv { void bb() {} void a() {} } void b() {}'
expect_built provider_waits 0 ""

root=$(tree provider_seam)
layer_library "$root/lib" model 'namespace kv { void b() {} }'
sed -i 's|"model", "a later unit"|"model", kTestSeam|' "$root/commands/module/service_slots.cpp"
expect_built provider_seam 0 ""

# A marked installed row is no waiting row: its provider is not looked up.
for state in kInstalledSeam kRegistry kUpward; do
    root=$(tree "provider_$state")
    layer_library "$root/lib" model 'namespace kv { void b() {} }'
    sed -i "s|\"model\", \"a later unit\"|\"model\", $state|" "$root/commands/module/service_slots.cpp"
    expect_built "provider_$state" 0 ""
done

root=$(tree provider_unbuilt)
mkdir -p "$root/lib"
expect_built provider_unbuilt 1 "no built library $root/lib/libkv_model.a for the row Probe::b"

exit $((failures > 0))
