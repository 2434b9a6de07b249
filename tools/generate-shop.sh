#!/usr/bin/env bash
# Two years of a busy shop in a new database file, for the benchmarks at that size:
#   tools/generate-shop.sh FILE [DOCUMENTS [ARTICLES]]
# Prints how long it took and the size of the file. Point the benchmarks at it with
# TARVO_BENCH_DB=FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tarvo_generate_shop >/dev/null
exec nice build/tools/tarvo_generate_shop "$@"
