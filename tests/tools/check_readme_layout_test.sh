#!/usr/bin/env bash
# tools/check_readme_layout.sh on small trees of its own: a tree that
# matches its README passes (a planned folder may be absent or hold only a
# header); a folder the tables leave out, a folder they name that is not
# there, a planned folder that holds code and a top-level folder left out
# each fail the check.
# usage: tests/tools/check_readme_layout_test.sh PROJECT_ROOT
set -uo pipefail
script="$1/tools/check_readme_layout.sh"
# shellcheck source=check_harness.sh
source "$(dirname "$0")/check_harness.sh"

# tree NAME: two layers and one other folder, each with a file, and a README
# whose tables name them; the planned folder model/later/ holds a header.
tree() {
    local root="$scratch/$1"
    mkdir -p "$root/model/objects" "$root/model/later" "$root/commands/pick" "$root/tools"
    touch "$root/model/objects/a.cpp" "$root/model/later/later.h" "$root/commands/c.cpp" "$root/commands/pick/b.cpp" "$root/tools/t.sh"
    cat >"$root/README.md" <<'README'
# Project

## Layout

| layer | theme | subfolders |
|---|---|---|
| `model/` | objects | `objects/` (points, `not/` a folder), *`later/`*, *`someday/`* |
| `commands/` | picks | `pick/` |

| folder | what it holds |
|---|---|
| `tools/` | scripts |

## Tests
| `elsewhere/` | not a layout table |
README
    echo "$root"
}

tree good >/dev/null
expect good 0 ""

root=$(tree unlisted)
mkdir -p "$root/commands/extra" && touch "$root/commands/extra/c.cpp"
expect unlisted 1 "commands/extra/ is in the tree but not in"

root=$(tree missing)
rm -r "$root/commands/pick"
expect missing 1 "commands/pick/ is in the README's Layout table but not in the tree"

root=$(tree planned_code)
touch "$root/model/later/later.cpp"
expect planned_code 1 "model/later/ holds code"

root=$(tree top_extra)
mkdir -p "$root/scratch" && touch "$root/scratch/x"
expect top_extra 1 "scratch/ is in the tree but not in"

exit "$failures"
