#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a
# bounded time: the DXF reader seeded from the shared corpus of real
# drawings, then the script and LISP reader seeded from tests/fuzz/lisp_seeds,
# then the reader of the alias file KVCOM.DAT seeded from tests/fuzz/alias_seeds,
# then the readers and writers of the module's own files (kvset.dat,
# kvcolor.dat, kvtext.dat) seeded from tests/fuzz/module_files_seeds, then
# the module's reading of blocks and inserts seeded from tests/fuzz/insert_seeds.
# FUZZ_SECONDS (default 120) bounds the runs together: half for the DXF
# reader, an eighth each for the LISP reader, the alias file, the module's
# files and the inserts.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-120}
dxf_seconds=$(( seconds / 2 ))
alias_seconds=$(( seconds / 8 ))
files_seconds=$(( seconds / 8 ))
insert_seconds=$(( seconds / 8 ))
(( insert_seconds > 0 )) || insert_seconds=1  # 0 would mean no bound
lisp_seconds=$(( seconds - dxf_seconds - alias_seconds - files_seconds - insert_seconds ))
# Line tables only (-g1): a crash report keeps file and line in every frame.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ=ON -DKV_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build-fuzz --target dxf_reader_fuzz lisp_reader_fuzz alias_file_fuzz module_files_fuzz \
  insert_reader_fuzz

work=build-fuzz/fuzz-corpus
mkdir -p "$work"
seeds=()
[[ -d ../shared/corpus ]] && seeds+=(../shared/corpus)
[[ -d samples ]] && seeds+=(samples)
seeds+=(tests/fuzz/seeds)
./build-fuzz/bin/dxf_reader_fuzz "$work" "${seeds[@]}" \
  -max_total_time="$dxf_seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/

lisp_work=build-fuzz/fuzz-corpus-lisp
mkdir -p "$lisp_work"
./build-fuzz/bin/lisp_reader_fuzz "$lisp_work" tests/fuzz/lisp_seeds \
  -max_total_time="$lisp_seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/lisp-

alias_work=build-fuzz/fuzz-corpus-alias
mkdir -p "$alias_work"
./build-fuzz/bin/alias_file_fuzz "$alias_work" tests/fuzz/alias_seeds \
  -max_total_time="$alias_seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/alias-

files_work=build-fuzz/fuzz-corpus-files
mkdir -p "$files_work"
./build-fuzz/bin/module_files_fuzz "$files_work" tests/fuzz/module_files_seeds \
  -max_total_time="$files_seconds" -max_len=8192 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/files-

insert_work=build-fuzz/fuzz-corpus-insert
mkdir -p "$insert_work"
./build-fuzz/bin/insert_reader_fuzz "$insert_work" tests/fuzz/insert_seeds \
  -max_total_time="$insert_seconds" -max_len=16384 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/insert-
