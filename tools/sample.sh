#!/usr/bin/env bash
# Set-up, build, then the host on the bundled sample drawing: its summary,
# a scripted session that draws over it, the screen written as SVG, and the
# drawing saved again; then the koravix module laid under a root of its own
# (<out>/sample-root, made afresh on every run) beside its dialog files and
# a short session of its commands. Fails when any step fails.
#
#   tools/sample.sh [--no-build] [--build DIR] [--out DIR | --scratch]
#
# --no-build  use the programs already built in the build folder (CI runs
#             this after tools/test.sh has built them)
# --build DIR the build folder (default build)
# --out DIR   where the screen, the saved drawing and the sample root go
#             (default: the build folder)
# --scratch   put them into a temporary folder, removed at the end (CTest
#             runs the sample this way as sample_session)
set -euo pipefail
cd "$(dirname "$0")/.."
build_first=1
build=build
out=
while (($#)); do
  case $1 in
    --no-build) build_first=0 ;;
    --build) build=$2; shift ;;
    --out) out=$2; shift ;;
    --scratch)
      out=$(mktemp -d)
      trap 'rm -rf "$out"' EXIT
      # The host's default root lies in the home folder: a scratch run
      # keeps even that inside its own folder.
      export HOME=$out/home
      mkdir -p "$HOME"
      ;;
    *) echo "usage: tools/sample.sh [--no-build] [--build DIR] [--out DIR | --scratch]" >&2; exit 2 ;;
  esac
  shift
done
out=${out:-$build}

if ((build_first)); then
  bash tools/setup.sh
  mkdir -p "$build"
  log=$build/build.log
  echo "Building into $build/ (a fresh clone takes a while); the compiler's output goes to $log"
  # The build's own output stays in the log; a terminal sees ninja's step count.
  status=0
  if [[ -t 1 ]]; then
    set +e
    bash tools/build.sh "$build" 2>&1 | tee "$log" | { grep --line-buffered -o '^\[[0-9]*/[0-9]*\]' || true; } |
      while read -r step; do printf '\r  %s' "$step"; done
    status=${PIPESTATUS[0]}
    set -e
    printf '\r'
  else
    bash tools/build.sh "$build" >"$log" 2>&1 || status=$?
  fi
  if ((status != 0)); then
    echo "The build failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit "$status"
  fi
  echo "Built; warnings, if any, are in $log"
fi

kvhost=$build/bin/kvhost
mkdir -p "$out"
"$kvhost" --list samples/bracket.dxf
"$kvhost" --batch --script samples/screen_demo.scr --svg "$out/screen.svg" \
  -o "$out/bracket-saved.dxf" samples/bracket.dxf
echo "Screen written to $out/screen.svg, drawing saved to $out/bracket-saved.dxf"

# The module's folder as an installation leaves it: the module, its dialog
# template, texts and slides, and KORAPATH.DAT beside the host's program.
root=$out/sample-root
bash tools/module_root.sh "$build" "$root"
"$kvhost" --root "$root" --batch --script samples/koravix_session.scr samples/bracket.dxf
echo "The koravix session ran under $root"

# A dimension changed with KVDIM: the plate of samples/plate.dxf made 75 wide
# and 40 high, shown before and after, and saved. The root is made afresh,
# so the first-use tutorial shows and the script answers it.
bash tools/module_root.sh "$build" "$root"
"$kvhost" --batch --script samples/kvdim_view.scr --svg "$out/plate-kvdim-before.svg" samples/plate.dxf
"$kvhost" --root "$root" --batch --script samples/kvdim_plate.scr --svg "$out/plate-kvdim-after.svg" \
  -o "$out/plate-kvdim.dxf" samples/plate.dxf
echo "KVDIM changed the plate: before $out/plate-kvdim-before.svg, after $out/plate-kvdim-after.svg," \
  "saved to $out/plate-kvdim.dxf"
