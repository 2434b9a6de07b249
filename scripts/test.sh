#!/usr/bin/env bash
# Installs what is missing, checks the layout of the changed C++ files, builds, starts the
# services the tests use (CUPS with a PDF queue, a Firebird server on 127.0.0.1) and runs every
# test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/test-services.sh
# The C++ files changed since the tree was formatted must keep .clang-format's layout.
scripts/check-format.sh
# The benchmarks (bench/, run by hand) are built with the tests, so that they keep compiling.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_BENCHMARKS=ON >/dev/null
cmake --build build
# The fuzz targets (tools/fuzz.sh runs them) are only built here, so that they keep compiling.
cmake -S . -B build-fuzz -G Ninja -DTARVO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target fuzzers
cd build
# The server started above, with the password install-deps.sh preseeded.
export TARVO_TEST_SERVER_PASSWORD=masterkey
# Once under a machine language that is not Spanish, once under Spanish (Argentina): the program
# must write and read numbers and dates the same way under both. Qt reads these variables itself,
# so neither locale needs generating.
status=0
for lang in C.UTF-8 es_AR.UTF-8; do
    echo "== Tests with the machine's language ${lang} =="
    LANG=$lang LC_ALL=$lang ctest --output-on-failure --timeout 900 "$@" || status=1
done
exit $status
