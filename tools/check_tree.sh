#!/usr/bin/env bash
# Checks that the repository holds sources, not what a build or a run made:
# no tracked file is a compiled program, library or object (an ELF file or
# an ar archive: a built module, a layer library), and none is larger than
# 4 MB (a host root laid out with a built module, a core file, a build
# log). The host roots under tests/e2e hold placeholders only (an empty
# acad.exe, KORAPATH.DAT, settings): the module is copied in by the test.
# Prints each offending file and fails when there is one. Outside a git
# checkout there is nothing tracked to check. Run by CTest (test "tree");
# usage: tools/check_tree.sh [PROJECT_ROOT]; needs python3
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: no tracked files to check"
    exit 0
fi
# One reader for all the files: the first bytes of each and its size.
git ls-files -z | python3 -c '
import os, sys
limit = 4 * 1024 * 1024
bad = 0
for name in sys.stdin.buffer.read().split(b"\0"):
    if not name or not os.path.isfile(name):
        continue
    path = name.decode("utf-8", "replace")
    with open(name, "rb") as f:
        magic = f.read(8)
    size = os.path.getsize(name)
    if magic.startswith(b"\x7fELF"):
        print(f"{path}: a compiled program or library (ELF) is tracked")
    elif magic == b"!<arch>\n":
        print(f"{path}: a static library (ar archive) is tracked")
    elif size > limit:
        print(f"{path}: {size} bytes tracked (more than {limit}): a build or run output?")
    else:
        continue
    bad += 1
if bad:
    print(f"{bad} tracked file(s) are build or run outputs: remove them (git rm --cached) and let .gitignore keep them out")
sys.exit(1 if bad else 0)
'
