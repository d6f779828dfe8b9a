#!/usr/bin/env bash
# Checks every #include of the project's .h/.cpp files, quoted or in angle
# brackets, against the table of allowed edges between folders below (an
# angle-bracket include that names no project file is a system header and
# passes), and the libraries each library built with kv_library links
# (its DEPS, and target_link_libraries of it) against the same table; then
# that no step stubbed in a layer's not_built.cpp is built elsewhere too
# (tools/check_not_built.sh). Inside a module layer it also checks that an
# include between two subfolders goes down the layer's order of subfolders
# (the second table below). Prints each violation as file:line: include
# -> rule, and fails when there is one. Run by CTest (test "layers"); usage: tools/check_layers.sh [PROJECT_ROOT]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)

# from-folder   folders its files may include (a folder covers its subfolders;
#               several lines for one folder add up; "*" allows anything).
# The longest from-folder that holds a file decides. Tests follow the layer
# order too: a file under tests/X may include what X may, the shared test
# kit (the files directly in tests/support), the fixtures of
# tests/support/<layer> for each layer X may include, its own tests/<top>
# folder, and the host it runs in (tests set up the host's state through its
# internals). A fixture under tests/support/<layer> may include what that
# layer may, the kit, the fixtures of the layers below, and the host; the
# kit itself only the host.
rules='
host            host
# The drawing database and the tag files lie under the dimension code: every
# host folder but host/dimensions.
host/db         host/api host/app host/commands host/console host/db host/dcl host/dxf host/files host/geom host/include host/input host/lisp host/modules host/registry host/screen host/select host/session host/slides host/sysvars host/text host/undo host/units
host/dxf        host/api host/app host/commands host/console host/db host/dcl host/dxf host/files host/geom host/include host/input host/lisp host/modules host/registry host/screen host/select host/session host/slides host/sysvars host/text host/undo host/units
foundation      foundation host/include
model           foundation model host/include
drawing         foundation model drawing host/include
dimensions      foundation model drawing dimensions host/include
annotations     foundation model drawing dimensions annotations host/include
constraints     foundation model drawing dimensions annotations constraints host/include
commands        foundation model drawing dimensions annotations constraints commands host/include
installer       installer host/include
bench           *
tests/support   tests/support/. host
tests/e2e       tests/e2e tests/support
tests/fuzz      tests/fuzz host
# The fuzz target of the alias file drives the reader of KVCOM.DAT.
tests/fuzz/alias_file_fuzz.cpp   tests/fuzz host foundation commands
# The fuzz target of the module files (kvset.dat and the rest) drives foundation readers.
tests/fuzz/module_files_fuzz.cpp   foundation
# The fuzz target of blocks and inserts drives the insert reader of the drawing layer.
tests/fuzz/insert_reader_fuzz.cpp   tests/fuzz host foundation model drawing
# Tests that check how a layer answers once the services of a later layer are
# installed (and the reset that puts them back): each file names its provider.
tests/foundation/messages/messages_test.cpp   commands/text
tests/foundation/units/units_test.cpp         dimensions/units
tests/model/entity_table_test.cpp             commands dimensions
# The origin-angle scenarios load whole parts through the load command of the
# module, which runs their steps where the load pipeline does.
tests/constraints/origins/origin_angles_test.cpp   commands tests/support/commands
tests/constraints/origins/toggle_values_test.cpp   commands tests/support/commands
# The scenario tests of the feature recognisers load whole parts through the
# module, by its own load command, and change their values as its commands do.
tests/constraints/features/fillet_test.cpp         commands tests/support/commands
tests/constraints/features/slider_crank_test.cpp   commands tests/support/commands
'

# Inside a module layer, its subfolders in order, lower first: a file of a
# subfolder may include its own subfolder and those before it on the line,
# never one after it, so that the includes between subfolders go one way.
# "." stands for the files directly in the layer's folder. Subfolders joined
# by "+" stand on one floor: they still include each other, and a unit has
# to move before they can be ordered. A subfolder missing from its line
# fails the check.
order='
foundation   text core geometry host_access paths messages runtime colours host_layer units dialogs settings graphics editing .
model        refs services . objects setup
drawing      attach marking colours ends origin origin_lines readers redundant write centre_marks selection point_surfaces pipeline . blocks breaks complete
dimensions   helpers points units styles frames records text angular linear ordinate radial write readers load display . alignment
annotations  centre_lines notes
constraints  . blocks contact origins tangency curves relations features driver drill_points
commands     text dialogs utility flags selection loading session changes slides ending pick change cleanup loop module .
'

cd "$root"
# Every file of the project (includes resolve only to these), then every
# include line as file:line:text, then every kv_library and
# target_link_libraries call of the build files as file<TAB>call; one awk
# pass does the rest.
list_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard
    else
        find . -path './build*' -prune -o -type f -print | sed 's|^\./||'
    fi
}
# The lists go to awk as files: a large tree outgrows a command-line argument.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
list_files >"$scratch/files"
grep -E '\.(h|cpp)$' "$scratch/files" >"$scratch/sources" || true
xargs -d '\n' grep -n -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' <"$scratch/sources" >"$scratch/includes" || true
# A call may run over several lines: comments go, and each file is read as
# one line.
grep -E '(^|/)CMakeLists\.txt$' "$scratch/files" | grep -v -E '^(tests|bench)/' | while IFS= read -r list; do
    sed 's/#.*//' "$list" | tr '\n' ' ' |
        grep -o -E '(kv_library|target_link_libraries|add_library)[[:space:]]*\([^)]*\)' |
        sed "s|^|$list\t|" || true
done >"$scratch/links"

awk -v rules="$rules" -v order="$order" -v files_list="$scratch/files" -v includes_list="$scratch/includes" \
    -v links_list="$scratch/links" '
function add_rule(from, to) { allowed[from] = allowed[from] " " to }
# The longest table folder that holds `path`.
function owner(path,    f, best) {
    best = ""
    for (f in allowed)
        if ((path == f || index(path, f "/") == 1) && length(f) > length(best)) best = f
    return best
}
# The folders a file may include from; tests/X may what X may and more.
function allowed_for(file,    sub_path, top, layer) {
    if (file ~ /^tests\/support\/[^\/]+\//) {
        layer = substr(file, 15)
        sub(/\/.*/, "", layer)
        return with_fixtures(allowed[owner(layer)]) " tests/support/. host " allowed[file]
    }
    if (file ~ /^tests\// && file !~ /^tests\/(support|e2e|fuzz)\//) {
        sub_path = substr(file, 7)
        top = sub_path
        sub(/\/.*/, "", top)
        return with_fixtures(allowed[owner(sub_path)]) " tests/support/. tests/" top " host " allowed[file]
    }
    return allowed[owner(file)]
}
# A list of folders with, for each, the fixtures of its top folder
# (tests/support/<top>), which tests may include as they may the folder.
function with_fixtures(may,    out, k, i, to, top) {
    out = may
    k = split(may, to, " ")
    for (i = 1; i <= k; i++) {
        top = to[i]
        sub(/\/.*/, "", top)
        out = out " tests/support/" top
    }
    return out
}
# Whether the table folder `folder` covers `path`: "*" covers anything,
# "dir/." only the files directly in dir, and a folder its subfolders.
function covers(folder, path,    dir) {
    if (folder == "*") return 1
    if (folder ~ /\/\.$/) {
        dir = substr(folder, 1, length(folder) - 2)
        return index(path, dir "/") == 1 && index(substr(path, length(dir) + 2), "/") == 0
    }
    return path == folder || index(path, folder "/") == 1
}
# The subfolder of a layer that holds a path ("." for a file directly in the
# folder of the layer).
function subfolder(path,    rest) {
    rest = path
    sub(/^[^\/]*\//, "", rest)
    if (index(rest, "/") == 0) return "."
    sub(/\/.*/, "", rest)
    return rest
}
# a/b/../c -> a/c
function normal(path,    n, parts, out, i, k, stack) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k > 0) k--; continue }
        stack[++k] = parts[i]
    }
    out = ""
    for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") stack[i]
    return out
}
# As the compiler looks: the including file folder (quoted only), the root,
# host/include.
function resolve(dir, inc, quoted,    c) {
    if (quoted) { c = normal(dir "/" inc); if (c in exists) return c }
    c = normal(inc); if (c in exists) return c
    c = normal("host/include/" inc); if (c in exists) return c
    return ""
}
BEGIN {
    n = split(rules, lines, "\n")
    for (i = 1; i <= n; i++) {
        if (lines[i] ~ /^[[:space:]]*(#|$)/) continue
        m = split(lines[i], w, /[[:space:]]+/)
        for (j = 2; j <= m; j++) if (w[j] != "") add_rule(w[1], w[j])
    }
    n = split(order, lines, "\n")
    for (i = 1; i <= n; i++) {
        if (lines[i] ~ /^[[:space:]]*(#|$)/) continue
        m = split(lines[i], w, /[[:space:]]+/)
        ordered[w[1]] = lines[i]
        for (j = 2; j <= m; j++) {
            if (w[j] == "") continue
            k = split(w[j], floor_parts, "+")
            for (t = 1; t <= k; t++) floor_of[w[1] "/" floor_parts[t]] = j
        }
    }
    while ((getline path < files_list) > 0) exists[path] = 1
    n = 0
    while ((getline text < includes_list) > 0) inc_lines[++n] = text
    bad = 0
    for (i = 1; i <= n; i++) {
        if (inc_lines[i] == "") continue
        split(inc_lines[i], parts, ":")
        file = parts[1]; line = parts[2]
        inc = inc_lines[i]
        sub(/^[^#]*#[[:space:]]*include[[:space:]]*/, "", inc)
        quoted = substr(inc, 1, 1) == "\""
        if (quoted) { sub(/^"/, "", inc); sub(/".*$/, "", inc) }
        else { sub(/^</, "", inc); sub(/>.*$/, "", inc) }
        dir = file; if (!sub(/\/[^\/]*$/, "", dir)) dir = "."
        shown = quoted ? "\"" inc "\"" : "<" inc ">"
        target = resolve(dir, inc, quoted)
        may = allowed_for(file)
        if (target == "" && !quoted) continue
        if (target == "") {
            printf "%s:%s: %s -> not found beside the file, from the project root or in host/include\n", file, line, shown
            bad++
            continue
        }
        ok = 0
        m = split(may, to, " ")
        for (j = 1; j <= m; j++)
            if (covers(to[j], target)) { ok = 1; break }
        if (!ok) {
            printf "%s:%s: %s (%s) -> %s may include only:%s\n", file, line, shown, target, dir, (may == "" ? " nothing" : may)
            bad++
            continue
        }
        layer = file; sub(/\/.*/, "", layer)
        if (!(layer in ordered) || index(target, layer "/") != 1) continue
        from = subfolder(file); to_sub = subfolder(target)
        if (from == to_sub) continue
        if (!((layer "/" from) in floor_of) || !((layer "/" to_sub) in floor_of)) {
            printf "%s:%s: %s -> %s/%s is not in the order of the subfolders of %s\n", file, line, shown, layer,
                   ((layer "/" from) in floor_of ? to_sub : from), layer
            bad++
        } else if (floor_of[layer "/" to_sub] > floor_of[layer "/" from]) {
            printf "%s:%s: %s (%s) -> %s/%s may not include %s/%s, which comes after it:%s\n", file, line, shown,
                   target, layer, from, layer, to_sub, substr(ordered[layer], length(layer) + 1)
            bad++
        }
    }
    # The libraries: each is at home in the folder of the build file that
    # defines it; the host API library stands for the headers it exposes.
    n = 0
    while ((getline text < links_list) > 0) link_lines[++n] = text
    for (i = 1; i <= n; i++) {
        split(link_lines[i], parts, "\t")
        call = parts[2]
        if (call !~ /^(kv_library|add_library)/) continue
        sub(/^[^(]*\([[:space:]]*/, "", call)
        split(call, w, /[[:space:]()]+/)
        home = parts[1]; if (!sub(/\/CMakeLists\.txt$/, "", home)) home = "."
        library_home[w[1]] = home
        if (parts[2] ~ /^kv_library/) layer_library[w[1]] = 1
    }
    library_home["kvhost_api"] = "host/include"
    bad_links = 0
    for (i = 1; i <= n; i++) {
        split(link_lines[i], parts, "\t")
        call = parts[2]
        if (call ~ /^add_library/) continue
        sub(/^[^(]*\([[:space:]]*/, "", call)
        m = split(call, w, /[[:space:]()]+/)
        name = w[1]
        if (!(name in layer_library)) continue
        may = allowed[owner(library_home[name])]
        in_deps = parts[2] ~ /^target_link_libraries/
        for (j = 2; j <= m; j++) {
            if (w[j] == "DEPS") { in_deps = 1; continue }
            if (w[j] == "SOURCES") { in_deps = 0; continue }
            if (!in_deps || !(w[j] in library_home)) continue
            target = library_home[w[j]]
            ok = 0
            k = split(may, to, " ")
            for (t = 1; t <= k; t++)
                if (covers(to[t], target)) { ok = 1; break }
            if (!ok) {
                printf "%s/CMakeLists.txt: %s links %s (%s) -> %s may include only:%s\n", library_home[name], name,
                       w[j], target, library_home[name], (may == "" ? " nothing" : may)
                bad_links++
            }
        }
    }
    if (bad > 0 || bad_links > 0) {
        if (bad > 0) printf "%d include(s) break the allowed edges between folders\n", bad
        if (bad_links > 0) printf "%d library link(s) break the allowed edges between folders\n", bad_links
        exit 1
    }
    print "layers: every include and library link follows the allowed edges"
}'

# A step stubbed in a layer's not_built.cpp is defined nowhere else (in a
# project tree that has the check).
if [[ -f $root/tools/check_not_built.sh ]]; then bash "$root/tools/check_not_built.sh" "$root"; fi
