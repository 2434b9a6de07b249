#!/usr/bin/env bash
# The long stress runs; their output is the figures.
#   tools/stress.sh kills [KILLS]       a register killed KILLS times (200) while storing,
#                                       embedded and through the server
#   tools/stress.sh registers [SALES]   2 and 4 registers storing SALES sales each (1000) at once
# Both modes of "kills" and "registers" need the Firebird server of scripts/test-services.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tarvo_stress >/dev/null
export TARVO_TEST_SERVER_PASSWORD="${TARVO_TEST_SERVER_PASSWORD:-masterkey}"
exec build/tools/tarvo_stress "$@"
