#!/usr/bin/env bash
# Builds the DXF reader's libFuzzer target with clang in build-fuzz and runs it
# for a bounded time, seeded from the shared corpus of real drawings.
# FUZZ_SECONDS (default 120) bounds the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-120}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ=ON -DKV_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target dxf_reader_fuzz
work=build-fuzz/fuzz-corpus
mkdir -p "$work"
seeds=()
[[ -d ../shared/corpus ]] && seeds+=(../shared/corpus)
[[ -d samples ]] && seeds+=(samples)
seeds+=(tests/fuzz/seeds)
./build-fuzz/bin/dxf_reader_fuzz "$work" "${seeds[@]}" \
  -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/
