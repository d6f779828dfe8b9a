#!/usr/bin/env bash
# Lays out a host root with the koravix module installed as an installation
# leaves it: the module as C:\KORAVIX\KORAVIX.ARX beside its dialog
# template, texts and slides, KORAPATH.DAT beside the host's program
# (acad.exe on the support path), and the registration that loads the
# module on demand when one of its commands is typed (KVDIM, ...). Unlike
# an installation, nothing loads the module at start-up, so a script may
# still begin with (arxload "koravix"). The root is made afresh.
#
#   tools/module_root.sh BUILD_DIR ROOT_DIR
set -euo pipefail
(($# == 2)) || { echo "usage: tools/module_root.sh BUILD_DIR ROOT_DIR" >&2; exit 2; }
# Both folders are taken from where the script is called.
build=$(realpath -m -- "$1")
root=$(realpath -m -- "$2")
cd "$(dirname "$0")/.."
project=$(pwd -P)
# The root is made afresh: never the project or a folder holding it.
if [[ $root == / || $project == "$root" || $project == "$root"/* ]]; then
  echo "tools/module_root.sh: $root holds the project; give a root folder of its own" >&2
  exit 2
fi
rm -rf "$root"
mkdir -p "$root/C/ACAD/SUPPORT" "$root/C/KORAVIX"

# The registration for loading on demand, with the keys and values the
# installer writes (installer/arx/demand_registration.cpp, whose command
# list is read here) under the host's product key, which a first run of the
# host writes into the root's registry.
"$build/bin/kvhost" --root "$root" --batch </dev/null >/dev/null
registry=$root/registry.dat
product=$(awk -F'\t' '/^\[/ { key = substr($0, 2, length($0) - 2) }
  $2 == "CurVer" { value = $3; sub(/\\x00$/, "", value); print key "\\\\" value }' "$registry")
component=${product##*\\}
commands=$(sed -n '/kCommands\[\] = {/,/};/p' installer/arx/demand_registration.cpp | grep -o '"KV[A-Z]*"' | tr -d '"')
if [[ -z $product || $commands != *KVDIM* ]]; then
  echo "tools/module_root.sh: cannot find the host's product key or the module's commands" >&2
  exit 1
fi
app='HKEY_LOCAL_MACHINE\\Software\\KORA\\Koravista\\R3.0\\'$component'\\Koravista30'
{
  printf '[%s\\\\Applications]\n' "$product"
  printf '[%s\\\\Applications\\\\Koravista30]\n' "$product"
  # Loaded when a command is typed (4), not at start-up (2).
  printf '4\tLOADCTRLS\t\\x04\\x00\\x00\\x00\n'
  printf '1\tREGPATH\t\\\\%s\\x00\n' "${app%\\\\Koravista30}"
  key='HKEY_LOCAL_MACHINE'
  for part in Software KORA Koravista R3.0 "$component" Koravista30; do
    key+='\\'$part
    printf '[%s]\n' "$key"
  done
  printf '[%s\\\\Commands]\n' "$app"
  for command in $commands; do printf '1\tKORA_%s\t%s\\x00\n' "$command" "$command"; done
  printf '[%s\\\\Loader]\n' "$app"
  printf '1\tMODULE\tC:\\\\KORAVIX\\\\KORAVIX.ARX\\x00\n'
  printf '[%s\\\\Groups]\n1\tKORA_Koravista\tKORA_Koravista\\x00\n' "$app"
  printf '[%s\\\\Name]\n1\tKoravista30\tKoravista30\\x00\n' "$app"
} >>"$registry"

: > "$root/C/ACAD/SUPPORT/acad.exe"
printf 'C:\\KORAVIX\n' > "$root/C/ACAD/SUPPORT/KORAPATH.DAT"
cp "$build/lib/koravix.so" "$root/C/KORAVIX/KORAVIX.ARX"
cp support/koravix.icl support/DCLTEXT.DAT support/koravix.hlp support/*.sld "$root/C/KORAVIX/"
