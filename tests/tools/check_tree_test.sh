#!/usr/bin/env bash
# tools/check_tree.sh on small repositories of its own: a tracked program, a
# tracked static library and a tracked file over 4 MB fail the check, and
# each is named; sources, an empty placeholder program and an untracked
# build folder pass; a folder outside git passes with a word.
# usage: tests/tools/check_tree_test.sh PROJECT_ROOT
set -uo pipefail
script="$1/tools/check_tree.sh"
# shellcheck source=check_harness.sh
source "$(dirname "$0")/check_harness.sh"

# repo NAME: a small repository of sources with an e2e host root whose
# acad.exe is an empty placeholder, and an untracked build folder holding a
# real program.
repo() {
    local root="$scratch/$1"
    mkdir -p "$root/src" "$root/tests/e2e/case/root/C/ACAD/SUPPORT" "$root/build/bin"
    echo 'int main() { return 0; }' >"$root/src/main.cpp"
    : >"$root/tests/e2e/case/root/C/ACAD/SUPPORT/acad.exe"
    cp /bin/true "$root/build/bin/kvhost"
    echo '/build/' >"$root/.gitignore"
    git -C "$root" init -q
    git -C "$root" add -A
    echo "$root"
}

repo clean >/dev/null
expect clean 0 ""

root=$(repo program)
mkdir -p "$root/R/C/KORAVIX"
cp /bin/true "$root/R/C/KORAVIX/KORAVIX.ARX"
git -C "$root" add -A
expect program 1 "R/C/KORAVIX/KORAVIX.ARX: a compiled program or library (ELF) is tracked"

root=$(repo archive)
printf '!<arch>\n' >"$root/src/libkv_model.a"
git -C "$root" add -A
expect archive 1 "src/libkv_model.a: a static library (ar archive) is tracked"

root=$(repo large)
head -c $((4 * 1024 * 1024 + 1)) /dev/zero | tr '\0' 'x' >"$root/src/build.log"
git -C "$root" add -A
expect large 1 "src/build.log: 4194305 bytes tracked"

mkdir -p "$scratch/outside"
expect outside 0 "not a git checkout"

exit $((failures > 0))
