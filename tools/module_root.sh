#!/usr/bin/env bash
# Lays out a host root with the koravix module installed as an installation
# leaves it: the module as C:\KORAVIX\KORAVIX.ARX beside its dialog
# template, texts and slides, and KORAPATH.DAT beside the host's program
# (acad.exe on the support path). The root is made afresh.
#
#   tools/module_root.sh BUILD_DIR ROOT_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
(($# == 2)) || { echo "usage: tools/module_root.sh BUILD_DIR ROOT_DIR" >&2; exit 2; }
build=$1
root=$2
rm -rf "$root"
mkdir -p "$root/C/ACAD/SUPPORT" "$root/C/KORAVIX"
: > "$root/C/ACAD/SUPPORT/acad.exe"
printf 'C:\\KORAVIX\n' > "$root/C/ACAD/SUPPORT/KORAPATH.DAT"
cp "$build/lib/koravix.so" "$root/C/KORAVIX/KORAVIX.ARX"
cp support/koravix.icl support/DCLTEXT.DAT support/koravix.hlp support/*.sld "$root/C/KORAVIX/"
