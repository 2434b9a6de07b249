#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs them one after another.
#   tools/fuzz.sh [seconds] [target...]   seconds per target (30 by default), every target when
#                                         none is named (fuzz_ticket, fuzz_import_xlsx...)
# Each target starts from its seeds in fuzz/corpus/<target>/ and grows a working corpus in
# build-fuzz/corpus/<target>/. A crash, hang or leak leaves its input and log in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DTARVO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzzers
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for exe in "$build"/fuzz/fuzz_*; do
        [ -f "$exe" ] && [ -x "$exe" ] && targets+=("$(basename "$exe")")
    done
fi
# Leaks inside the system's libraries, reported upstream, are not ours to mend.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
mkdir -p "$build/findings"
failed=()
for name in "${targets[@]}"; do
    mkdir -p "$build/corpus/$name"
    dict=()
    [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
    log="$build/findings/$name.log"
    echo "== $name ($seconds s)"
    if ! nice -n 19 "$build/fuzz/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$name-" "${dict[@]}" \
        "$build/corpus/$name" "fuzz/corpus/$name" 2>"$log"; then
        failed+=("$name")
        grep -A 30 -m 1 -E "^==[0-9]+==|ERROR|runtime error" "$log" || tail -n 30 "$log"
    fi
    grep -E "^#[0-9]+[[:space:]]+(DONE|NEW|REDUCE|pulse)" "$log" | tail -n 1 || true
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec)" "$log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Fallaron: ${failed[*]} (entradas y registros en $build/findings/)"
    exit 1
fi
