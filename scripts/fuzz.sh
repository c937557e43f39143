#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them.
# Usage: scripts/fuzz.sh [TARGET] [SECONDS]   (default: load_data_file_fuzz, 120 s)
# New inputs go to build-fuzz/corpus/TARGET; copy the few that matter into tests/fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
TARGET=${1:-load_data_file_fuzz}
SECONDS_TO_RUN=${2:-120}
bash scripts/install-deps.sh
# Every library is instrumented, so that the fuzzer sees the coverage of the code it tests.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVO_FUZZ=ON -DKVO_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build build-fuzz --target "$TARGET"
mkdir -p "build-fuzz/corpus/$TARGET"
"build-fuzz/tests/fuzz/$TARGET" "build-fuzz/corpus/$TARGET" "tests/fuzz/corpus/$TARGET" \
  -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=1024 -timeout=10 -max_len=65536
