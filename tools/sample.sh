#!/usr/bin/env bash
# Set-up, build, then the host on the bundled sample drawing: its summary,
# a scripted session that draws over it, the screen written as SVG, and the
# drawing saved again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh build
./build/bin/kvhost --list samples/bracket.dxf
./build/bin/kvhost --batch --script samples/screen_demo.scr --svg build/screen.svg \
  -o build/bracket-saved.dxf samples/bracket.dxf
echo "Screen written to build/screen.svg, drawing saved to build/bracket-saved.dxf"
