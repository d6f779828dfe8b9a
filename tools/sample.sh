#!/usr/bin/env bash
# Set-up, build, then the host on the bundled sample drawing: its summary,
# a scripted session that draws over it, the screen written as SVG, and the
# drawing saved again; then the koravix module installed under a root of its
# own (build/sample-root) and a short session of its commands.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh build
./build/bin/kvhost --list samples/bracket.dxf
./build/bin/kvhost --batch --script samples/screen_demo.scr --svg build/screen.svg \
  -o build/bracket-saved.dxf samples/bracket.dxf
echo "Screen written to build/screen.svg, drawing saved to build/bracket-saved.dxf"
root=build/sample-root
mkdir -p "$root/C/ACAD/SUPPORT" "$root/C/KORAVIX"
: > "$root/C/ACAD/SUPPORT/acad.exe"
printf 'C:\\KORAVIX\n' > "$root/C/ACAD/SUPPORT/KORAPATH.DAT"
cp build/lib/koravix.so "$root/C/KORAVIX/KORAVIX.ARX"
cp support/koravix.icl support/DCLTEXT.DAT support/*.sld "$root/C/KORAVIX/"
./build/bin/kvhost --root "$root" --batch --script samples/koravix_session.scr samples/bracket.dxf
