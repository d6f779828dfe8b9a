#!/usr/bin/env bash
# Set-up, build and the whole test suite: the one command for the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)"
