#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tarvo on its embedded database in the data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tarvo
exec build/app/tarvo "$@"
