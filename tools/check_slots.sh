#!/usr/bin/env bash
# Checks that every service slot of the module has its row in the slot table
# (commands/module/service_slots.cpp): every function-pointer member
# "(*name)(" of a struct declared in a header under foundation/ model/
# drawing/ dimensions/ constraints/ commands/ must have a row, or be named in
# the exclusion list below; every row must name a member that exists, once,
# and its name text must be the member it points at. Prints each violation
# and fails when there is one. Run by CTest (test "slots"); usage:
# tools/check_slots.sh [PROJECT_ROOT]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
table="$root/commands/module/service_slots.cpp"

# Function-pointer members that are no slots, each with its reason. A whole
# struct is written Struct::*.
exclusions='
CommandEntry::handler                  the command table: data, one handler per row
ServiceSlot::at_default                the slot table itself: data, one test per row
LoadCommandServices::*                 the load pipeline steps, which move to the command layer as direct calls
LoadDimensionServices::*               the load pipeline steps, which move to the command layer as direct calls
LoadConstraintServices::*              the load pipeline steps, which move to the command layer as direct calls
PendingLoadSteps::*                    the load pipeline steps, which move to the command layer as direct calls
WriteBackServices::*                   the write-back writers, which move to one table of entity kinds
EntityReaderTable::*                   the readers of entity kinds, which move to one table of entity kinds
DrawingServices::load_pipeline         the load pipeline, which the command layer runs directly
'

# Struct::member<TAB>file:line for every function-pointer member at the top
# level of a struct body.
declared=$(cd "$root" && find foundation model drawing dimensions constraints commands -name '*.h' -print0 | sort -z |
    xargs -0 awk '
        FNR == 1 { name = ""; depth = 0 }
        {
            line = $0
            sub(/\/\/.*/, "", line)
            if (name == "" && match(line, /^[ \t]*struct[ \t]+[A-Za-z_0-9]+[^;]*\{/)) {
                s = substr(line, RSTART, RLENGTH)
                sub(/^[ \t]*struct[ \t]+/, "", s)
                sub(/[^A-Za-z_0-9].*/, "", s)
                name = s
                depth = 0
                start = 1
            } else {
                start = 0
            }
            if (name != "" && !start && depth == 1 && match(line, /\(\*[a-z_0-9]+\)\(/)) {
                m = substr(line, RSTART + 2, RLENGTH - 4)
                printf "%s::%s\t%s:%d\n", name, m, FILENAME, FNR
            }
            if (name != "") {
                opens = gsub(/\{/, "{", line)
                closes = gsub(/\}/, "}", line)
                depth += opens - closes
                if (depth <= 0 && !(start && opens == 0)) name = ""
            }
        }')

# Struct::member of every row, and the name text it gives.
rows=$(grep -oE 'slot<[a-z_0-9]+, &[A-Za-z_0-9]+::[a-z_0-9]+>\("[^"]*"' "$table" |
    sed -E 's/^slot<[a-z_0-9]+, &([A-Za-z_0-9]+::[a-z_0-9]+)>\("([^"]*)"$/\1 \2/')

failed=0
fail() {
    echo "$1"
    failed=1
}

excluded() {
    local member=$1
    while read -r entry _; do
        [[ -z "$entry" ]] && continue
        [[ "$entry" == "$member" || "$entry" == "${member%%::*}::*" ]] && return 0
    done <<<"$exclusions"
    return 1
}

row_members=$(cut -d' ' -f1 <<<"$rows" | sort)
while IFS=$'\t' read -r member where; do
    [[ -z "$member" ]] && continue
    if excluded "$member"; then continue; fi
    grep -qxF "$member" <<<"$row_members" || fail "$where: slot $member has no row in commands/module/service_slots.cpp"
done <<<"$declared"

declared_members=$(cut -f1 <<<"$declared" | sort)
while read -r member text; do
    [[ -z "$member" ]] && continue
    grep -qxF "$member" <<<"$declared_members" || fail "commands/module/service_slots.cpp: row $member names no slot member"
    [[ "$text" == "$member" ]] || fail "commands/module/service_slots.cpp: row $member is named \"$text\""
done <<<"$rows"
while read -r member; do
    [[ -z "$member" ]] && continue
    fail "commands/module/service_slots.cpp: $member has more than one row"
done < <(uniq -d <<<"$row_members")

# An exclusion must still name something, so that a slot gone from the tree
# takes its entry with it.
while read -r entry _; do
    [[ -z "$entry" ]] && continue
    if [[ "$entry" == *'::*' ]]; then
        grep -q "^${entry%%::*}::" <<<"$declared_members" || fail "tools/check_slots.sh: exclusion $entry names no struct with slots"
    else
        grep -qxF "$entry" <<<"$declared_members" || fail "tools/check_slots.sh: exclusion $entry names no slot member"
    fi
done <<<"$exclusions"

exit "$failed"
