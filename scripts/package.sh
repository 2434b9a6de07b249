#!/usr/bin/env bash
# Builds the Debian package of Tarvo (Release build in build-deb/) and prints its path.
#   sudo apt install ./build-deb/tarvo_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-deb --target tarvo
cd build-deb
cpack -G DEB >/dev/null
ls "$PWD"/tarvo_*.deb
