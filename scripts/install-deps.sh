#!/usr/bin/env bash
# Installs the Debian 12 packages Tarvo needs, only those that are missing.
#   scripts/install-deps.sh          to build and run the program
#   scripts/install-deps.sh --tests  also what the tests use: printers (CUPS), a Firebird server,
#                                    PDF and spreadsheet readers, a virtual display, clang-format,
#                                    and what the stand-in of the tax authority's services runs on
#                                    (Python 3 with lxml and cryptography, the openssl command)
set -euo pipefail

build_pkgs=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase qt6-translations-l10n
    firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
    libsodium-dev libsimpleini-dev libxlsxwriter-dev libcups2-dev
    qt6-charts-dev libqt6opengl6-dev
    libcsv-dev libminizip-dev libfreexl-dev mdbtools-dev zlib1g-dev libqrencode-dev
    libssl-dev
    fonts-dejavu-core
)
test_pkgs=(
    firebird3.0-server cups printer-driver-cups-pdf poppler-utils gnumeric zbar-tools
    xvfb xauth libbenchmark-dev
    python3 python3-lxml python3-cryptography openssl
    clang libclang-rt-dev clang-format
)

pkgs=("${build_pkgs[@]}")
if [ "${1:-}" = "--tests" ]; then
    pkgs+=("${test_pkgs[@]}")
fi

missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Instalando: ${missing[*]}"
# The Firebird server asks for its SYSDBA password at install; the tests' server uses this one.
echo "firebird3.0-server shared/firebird/sysdba_password/first_install password masterkey" \
    | $SUDO debconf-set-selections
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
