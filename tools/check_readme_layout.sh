#!/usr/bin/env bash
# Compares the README's Layout tables with the tree, both ways: every folder
# the tables name exists, and every folder of the tree is named. The first
# table gives each module layer (first column) and its subfolders (third
# column); the second gives the other top-level folders (first column). A
# subfolder in italics is planned: it may be absent, but it must not hold
# code. In a git checkout the tree is its tracked files, so a scratch
# folder left in the clone does not count; elsewhere it is every folder but
# hidden ones and build folders.
#
#   tools/check_readme_layout.sh [PROJECT_ROOT]
set -euo pipefail
project=${1:-$(dirname "$0")/..}
cd "$project"
[[ -f README.md ]] || { echo "no README.md in $project"; exit 2; }

# The tables as lines "layer NAME", "sub LAYER/NAME", "planned LAYER/NAME"
# and "top NAME".
listed=$(awk '
  /^## / { inside = ($0 == "## Layout"); table = ""; next }
  !inside { next }
  /^\| *layer *\|/ { table = "layers"; next }
  /^\| *folder *\|/ { table = "others"; next }
  !/^\|/ { table = ""; next }
  /^\|[-| ]*$/ { next }
  table != "" {
    n = split($0, cell, "|")
    if (match(cell[2], /`[^`]*\/`/)) {
      name = substr(cell[2], RSTART + 1, RLENGTH - 3)
      if (table == "layers") { layer = name; print "layer " name } else print "top " name
    }
    if (table != "layers" || n < 4) next
    rest = cell[4]
    # Only the names of the column itself: what a parenthesis explains is left out.
    gsub(/\([^)]*\)/, "", rest)
    while (match(rest, /\*?`[^`]*\/`\*?/)) {
      item = substr(rest, RSTART, RLENGTH)
      rest = substr(rest, RSTART + RLENGTH)
      planned = item ~ /^\*/
      gsub(/[*`]/, "", item)
      sub(/\/$/, "", item)
      print (planned ? "planned " : "sub ") layer "/" item
    }
  }
' README.md)

# The tree's folders as paths (top-level ones and their children).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files)
else
  files=$(find . -type f -not -path '*/.*' -not -path './build*' | sed 's#^\./##')
fi
tree_dirs=$(awk -F/ 'NF > 1 { print $1 } NF > 2 { print $1 "/" $2 }' <<<"$files" | grep -v '^\.' | sort -u)

failed=0
fail() {
  echo "$1"
  failed=1
}
layers=$(awk '$1 == "layer" { print $2 }' <<<"$listed")
tops=$(awk '$1 == "layer" || $1 == "top" { print $2 }' <<<"$listed" | sort -u)
[[ -n $layers ]] || fail "README.md: no layer table under \"## Layout\""
for dir in $(grep -v / <<<"$tree_dirs"); do
  grep -qxF "$dir" <<<"$tops" || fail "$dir/ is in the tree but not in the README's Layout tables"
done
for dir in $tops; do
  grep -qxF "$dir" <<<"$tree_dirs" || fail "$dir/ is in the README's Layout tables but not in the tree"
done
for layer in $layers; do
  subs=$(awk -v l="$layer" '$1 == "sub" && index($2, l "/") == 1 { print $2 }' <<<"$listed")
  planned=$(awk -v l="$layer" '$1 == "planned" && index($2, l "/") == 1 { print $2 }' <<<"$listed")
  for dir in $(grep "^$layer/" <<<"$tree_dirs" || true); do
    if grep -qxF "$dir" <<<"$planned"; then
      if grep -q "^$dir/.*\.cpp$" <<<"$files"; then
        fail "$dir/ holds code but the README's Layout table marks it planned"
      fi
    elif ! grep -qxF "$dir" <<<"$subs"; then
      fail "$dir/ is in the tree but not in the README's Layout table"
    fi
  done
  for dir in $subs; do
    grep -qxF "$dir" <<<"$tree_dirs" || fail "$dir/ is in the README's Layout table but not in the tree"
  done
done
exit "$failed"
