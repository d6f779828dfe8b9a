#!/usr/bin/env bash
# Set-up, build, then the host on a bundled sample drawing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh build
./build/bin/kvhost --list samples/bracket.dxf
