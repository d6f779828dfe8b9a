#!/usr/bin/env bash
# Writes every picture the README shows, each by the command the README
# gives for it (the table below), into samples/. With --check it writes them
# into a temporary folder instead, compares each byte for byte with the one
# in samples/, and checks that the README gives each command as the table
# does; it fails on any difference (CTest runs it as readme_pictures).
# Pictures drawn from the shared corpus are skipped when the corpus is not
# beside the project.
#
#   tools/pictures.sh [--check] [--build DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
build=build
while (($#)); do
  case $1 in
    --check) check=1 ;;
    --build) build=$2; shift ;;
    *) echo "usage: tools/pictures.sh [--check] [--build DIR]" >&2; exit 2 ;;
  esac
  shift
done

# picture | the command as the README gives it (run from the project root)
pictures='
screen.svg|build/bin/kvhost --batch --script samples/screen_demo.scr --svg samples/screen.svg samples/bracket.dxf
overlay.svg|KV_WRITE_SAMPLES=samples build/bin/kv_graphics_test --gtest_filter='"'"'OverlaySample.*'"'"'
state_colours.svg|KV_WRITE_SAMPLES=samples build/bin/kv_state_colours_test
param_part.svg|build/bin/kvhost --batch --svg samples/param_part.svg ../shared/corpus/skydxf_issue42_param_part_r12.dxf
uncommon_entities.svg|build/bin/kvhost --batch --svg samples/uncommon_entities.svg ../shared/corpus/ezdxf_uncommon.dxf
plate_before.svg|build/bin/kvhost --batch --script samples/plate_view.scr --svg samples/plate_before.svg -o build/plate.dxf samples/plate.dxf
plate_after.svg|build/bin/kvhost --batch --script samples/plate_update.scr --svg samples/plate_after.svg -o build/plate-75.dxf samples/plate.dxf
kvdim_before.svg|build/bin/kvhost --batch --script samples/kvdim_view.scr --svg samples/kvdim_before.svg samples/plate.dxf
kvdim_after.svg|build/bin/kvhost --root build/kvdim-root --batch --script samples/kvdim_plate.scr --svg samples/kvdim_after.svg -o build/plate-kvdim.dxf samples/plate.dxf
movie_first.svg|build/bin/kvhost --root build/kvdim-root --batch --script samples/movie_plate.scr -o build/plate-movie.dxf samples/plate.dxf
movie_last.svg|build/bin/kvhost --root build/kvdim-root --batch --script samples/movie_plate.scr -o build/plate-movie.dxf samples/plate.dxf
'

# Scratch space for the saved drawings and a home folder of its own, so that
# the host's default root never lands in the user's home.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/out"
out=samples
((check)) && out=$scratch/out

failed=0
while IFS='|' read -r picture command; do
  [[ -z $picture ]] && continue
  corpus=$(grep -o '\.\./shared/corpus/[^ ]*' <<<"$command" || true)
  if [[ -n $corpus && ! -f $corpus ]]; then
    echo "skipped $picture: no $corpus"
    continue
  fi
  if ((check)) && ! grep -qxF "$command" README.md; then
    echo "README.md does not give the command of $picture as: $command"
    failed=1
  fi
  # A command run under build/kvdim-root gets a root of its own, made afresh
  # with the built module installed in it.
  if [[ $command == *"--root build/kvdim-root"* ]]; then
    bash tools/module_root.sh "$build" "$scratch/kvdim-root"
  fi
  run=$(sed -e "s#KV_WRITE_SAMPLES=samples #KV_WRITE_SAMPLES=$out #" \
            -e "s#--root build/kvdim-root#--root $scratch/kvdim-root#" \
            -e "s#--svg samples/#--svg $out/#" \
            -e "s#-o build/#-o $scratch/#" \
            -e "s#build/bin/#$build/bin/#g" <<<"$command")
  if ! log=$(export HOME=$scratch/home; eval "$run" 2>&1); then
    echo "failed: $run"
    echo "$log"
    failed=1
    continue
  fi
  # A picture that a dialog of the session wrote under the root (the root is
  # made afresh for every command run under it) is taken from there.
  if [[ $command == *"--root build/kvdim-root"* && -f $scratch/kvdim-root/C/$picture ]]; then
    cp "$scratch/kvdim-root/C/$picture" "$out/$picture"
  fi
  if ((check)); then
    if cmp -s "$out/$picture" "samples/$picture"; then
      echo "same: samples/$picture"
    else
      echo "differs from what its command writes today: samples/$picture (run bash tools/pictures.sh)"
      failed=1
    fi
  else
    echo "wrote samples/$picture"
  fi
done <<<"$pictures"
exit "$failed"
