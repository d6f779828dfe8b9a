#!/usr/bin/env bash
# The README's step "Change a drawing of your own" as written: the root
# laid out by tools/module_root.sh, the script and the kvhost command taken
# from the README, run on a copy of samples/plate.dxf in a folder of its
# own. KVDIM must load on demand and the saved plate must be 75 wide.
# usage: tests/tools/readme_own_drawing_test.sh PROJECT_ROOT BUILD_DIR
set -euo pipefail
project=$1
build=$2
cd "$project"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"

step=$(awk '/^4\. Change a drawing of your own/ { on = 1 } on && /^## / { exit } on' README.md)
root_command=$(grep -o 'bash tools/module_root.sh build [^`]*' <<<"$step")
run_command=$(grep -o 'build/bin/kvhost --root [^`]*' <<<"$step")
# The script: the fenced block of the step, without the list's indent.
awk '/^   ```/ { if (on) exit; on = 1; next } on { sub(/^   /, ""); print }' <<<"$step" >"$work/my.scr"
if [[ -z $root_command || -z $run_command || ! -s $work/my.scr ]]; then
  echo "README.md: step 4 no longer gives the root, the script and the kvhost command"
  exit 1
fi
root=${root_command##* }

# The commands as written, with build/ as the build folder under test.
bash tools/module_root.sh "$build" "$work/$root"
cp samples/plate.dxf "$work/my.dxf"
run=$(sed -e "s#--root $root#--root $work/$root#" -e "s#build/bin/#$build/bin/#" <<<"$run_command")
(cd "$work" && eval "$run") >"$work/transcript" 2>&1 || {
  cat "$work/transcript"
  echo "the run failed"
  exit 1
}
if grep -q 'Unknown command' "$work/transcript"; then
  cat "$work/transcript"
  echo "KVDIM did not load on demand"
  exit 1
fi
[[ -f $work/changed.dxf && -f $work/after.svg ]] || { echo "no changed.dxf or after.svg"; exit 1; }
# The width's dimension (handle 30) measures 75 and the bottom edge (20) ends at 75.
awk '
  $0 == "  0" || $0 == "0" { getline kind; entity = kind; handle = ""; next }
  { code = $0 + 0; getline value }
  code == 5 { handle = value }
  entity == "DIMENSION" && handle == "30" && code == 42 && value + 0 == 75 { dim = 1 }
  entity == "LINE" && handle == "20" && code == 11 && value + 0 == 75 { line = 1 }
  END { exit !(dim && line) }
' "$work/changed.dxf" || {
  cat "$work/transcript"
  echo "changed.dxf does not hold the plate 75 wide"
  exit 1
}
