#!/usr/bin/env bash
# Checks that every service slot of the module has its row in the slot table
# (commands/module/service_slots.cpp): every function-pointer member
# "(*name)(" of a struct declared in a header under foundation/ model/
# drawing/ dimensions/ annotations/ constraints/ commands/ must have a row, or be named in
# the exclusion list below; every row must name a member that exists, once,
# and its name text must be the member it points at. Prints each violation
# and fails when there is one. Given the folder of the built layer
# libraries (libkv_<layer>.a), it also fails on a row that still waits for
# its provider while the provider's layer library defines a function of the
# slot's name: such a slot should be installed (a row marked kTestSeam keeps
# its default on purpose and is not looked up). A row installed by the layer
# that declares its slot must say why the call is not direct (kInstalledSeam,
# kRegistry or kUpward). Run by CTest (test "slots");
# usage: tools/check_slots.sh [PROJECT_ROOT [LIBRARY_DIR]]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
libraries=${2:-}
table="$root/commands/module/service_slots.cpp"

# Function-pointer members that are no slots, each with its reason. A whole
# struct is written Struct::*.
exclusions='
CommandEntry::handler                  the command table: data, one handler per row
ServiceSlot::at_default                the slot table itself: data, one test per row
LoadStep::run                          the step tables of the load: data, one step per row
DimensionSubStage::run                 the sub-stage table of the dimension load: data, one sub-stage per row
'

# Struct::member<TAB>file:line for every function-pointer member at the top
# level of a struct body.
declared=$(cd "$root" && find foundation model drawing dimensions annotations constraints commands -name '*.h' -print0 | sort -z |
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

# Struct::member and provider layer of every row that waits for its
# provider (neither kInstalled nor kTestSeam).
waiting=$(grep -oE 'slot<[a-z_0-9]+, &[A-Za-z_0-9]+::[a-z_0-9]+>\("[^"]*", "[a-z]+", [^,)]+' "$table" |
    sed -E 's/^slot<[a-z_0-9]+, &([A-Za-z_0-9]+::[a-z_0-9]+)>\("[^"]*", "([a-z]+)", (.*)$/\1 \2 \3/' |
    awk '$3 !~ /^k(Installed|InstalledSeam|Registry|Upward|TestSeam)$/ { print $1, $2 }')

# Struct::member, provider layer and state of every row.
states=$(grep -oE 'slot<[a-z_0-9]+, &[A-Za-z_0-9]+::[a-z_0-9]+>\("[^"]*", "[a-z]+", [^,)]+' "$table" |
    sed -E 's/^slot<[a-z_0-9]+, &([A-Za-z_0-9]+::[a-z_0-9]+)>\("[^"]*", "([a-z]+)", (.*)$/\1 \2 \3/')

# A waiting row whose provider is built: the provider's layer library
# defines kv::member(...).
provider_failures=0
if [[ -n "$libraries" ]]; then
    while read -r member layer; do
        [[ -n "$member" ]] || continue
        library="$libraries/libkv_$layer.a"
        if [[ ! -f "$library" ]]; then
            echo "tools/check_slots.sh: no built library $library for the row $member"
            provider_failures=1
            continue
        fi
        function=${member#*::}
        symbols=$(nm -C --defined-only "$library" 2>/dev/null || true)
        if grep -qE " [TW] kv::$function\(" <<<"$symbols"; then
            echo "commands/module/service_slots.cpp: row $member waits, but its provider kv::$function is built in libkv_$layer.a"
            provider_failures=1
        fi
    done <<<"$waiting"
fi

# One awk pass compares the three lists: the exclusions (EXCLUDED lines),
# the declared members (DECLARED) and the rows (ROW).
{
    while read -r entry _; do
        [[ -n "$entry" ]] && printf 'EXCLUDED\t%s\n' "$entry"
    done <<<"$exclusions"
    [[ -n "$declared" ]] && sed 's/^/DECLARED\t/' <<<"$declared"
    while read -r member text; do
        [[ -n "$member" ]] && printf 'ROW\t%s\t%s\n' "$member" "$text"
    done <<<"$rows"
    while read -r member layer state; do
        [[ -n "$member" ]] && printf 'STATE\t%s\t%s\t%s\n' "$member" "$layer" "$state"
    done <<<"$states"
} | awk -F '\t' -v table=commands/module/service_slots.cpp '
    $1 == "EXCLUDED" { excluded[$2] = 1; exclusions[++n_excluded] = $2; next }
    $1 == "DECLARED" { where[$2] = $3; declared[++n_declared] = $2; split($2, part, "::"); has_struct[part[1]] = 1; next }
    $1 == "ROW" {
        if (rows[$2]++) { print table ": " $2 " has more than one row"; failed = 1 }
        if ($3 != $2) { print table ": row " $2 " is named \"" $3 "\""; failed = 1 }
        row_list[++n_rows] = $2
    }
    $1 == "STATE" { provider[$2] = $3; state[$2] = $4 }
    END {
        for (i = 1; i <= n_declared; ++i) {
            m = declared[i]
            split(m, part, "::")
            if (m in rows || m in excluded || (part[1] "::*") in excluded) continue
            print where[m] ": slot " m " has no row in " table
            failed = 1
        }
        for (i = 1; i <= n_rows; ++i) {
            if (!(row_list[i] in where)) { print table ": row " row_list[i] " names no slot member"; failed = 1 }
        }
        # A slot answered in the layer that declares it is called directly,
        # unless its row says why it stays (kInstalledSeam, kRegistry,
        # kUpward) and gives the reason in a comment.
        for (i = 1; i <= n_rows; ++i) {
            m = row_list[i]
            if (!(m in where) || state[m] != "kInstalled") continue
            layer = where[m]
            sub(/\/.*/, "", layer)
            if (layer != provider[m]) continue
            print where[m] ": slot " m " is answered in its own layer: call it directly, or mark its row in " table " (kInstalledSeam, kRegistry or kUpward) with the reason"
            failed = 1
        }
        # An exclusion must still name something, so that a slot gone from
        # the tree takes its entry with it.
        for (i = 1; i <= n_excluded; ++i) {
            e = exclusions[i]
            split(e, part, "::")
            if (part[2] == "*" ? part[1] in has_struct : e in where) continue
            print "tools/check_slots.sh: exclusion " e " names nothing declared"
            failed = 1
        }
        exit failed
    }' || provider_failures=1
exit "$provider_failures"
