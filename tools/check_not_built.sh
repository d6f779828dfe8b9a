#!/usr/bin/env bash
# Checks that no step stubbed in a layer's not_built.cpp is also defined by a
# unit of the module: the commit that builds a step deletes its stub line. A
# layer is a static library, so the linker may take the stub and leave the
# new unit out without a word when both define the function; this check
# fails instead. A definition is a line at the left margin that names the
# function and opens its parameter list, with no semicolon after it.
# Usage: tools/check_not_built.sh [PROJECT_ROOT]; run by the layer check.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

bad=0
for stubs in */not_built.cpp; do
    [[ -f $stubs ]] || continue
    # The names of the functions the file defines, one per stub line.
    # A file whose every step is built has no stub lines left.
    names=$(grep -E '^[A-Za-z].*\) *(const *)?\{' "$stubs" | sed -E 's/^[^(]*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)\(.*/\1/' || true)
    for name in $names; do
        while IFS= read -r hit; do
            [[ -n $hit ]] || continue
            echo "$hit: $name is built here and still stubbed in $stubs: delete its stub line"
            bad=$((bad + 1))
        done < <(grep -rnE --include='*.cpp' "^[A-Za-z][^;]*[^A-Za-z0-9_:](kv::)?${name}\([^;]*\$" \
                     foundation model drawing dimensions annotations constraints commands | grep -v '/not_built\.cpp:' || true)
    done
done
if ((bad > 0)); then
    echo "$bad step(s) defined twice"
    exit 1
fi
echo "not built: every stubbed step is defined once"
