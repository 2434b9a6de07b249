#!/usr/bin/env bash
# The Debian package: built with cpack from the build folder given, unpacked into a scratch tree
# with dpkg -x (nothing is installed on this machine), its content and dependencies checked, and
# the unpacked program started offscreen until its login dialog shows.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null)
deb=$(ls "$scratch"/out/tarvo_*_amd64.deb) || fail "no package built"

depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libqt6sql6 libqt6printsupport6 libfbclient2 libsodium23 libcups2 \
         libxlsxwriter libqt6sql6-ibase firebird3.0-server-core; do
    grep -q "\b$p" <<<"$depends" || fail "Depends lacks $p: $depends"
done

root="$scratch/root"
dpkg -x "$deb" "$root"
for f in usr/bin/tarvo usr/share/applications/tarvo.desktop \
         usr/share/icons/hicolor/scalable/apps/tarvo.svg usr/share/doc/tarvo/ayuda/index.html; do
    [ -f "$root/$f" ] || fail "missing /$f"
done
desktop="$root/usr/share/applications/tarvo.desktop"
grep -qx 'Exec=tarvo' "$desktop" || fail "the menu entry does not start tarvo"
grep -qx 'Icon=tarvo' "$desktop" || fail "the menu entry has no icon"
grep -qx 'Comment=Mostrador de ventas, tickets y facturas para el comercio' "$desktop" \
    || fail "the menu entry has no Spanish comment"
if readelf -d "$root/usr/bin/tarvo" | grep -qiE 'rpath|runpath'; then
    fail "the program still points at the build folder"
fi

# A first start: the program creates its database in an empty data folder and shows the login.
home="$scratch/home"
mkdir -p "$home"
printf '[Inicio]\nEsperaSplash=0\n' >"$home/Tarvo.ini"
out=$(cd "$scratch" && TARVO_HOME="$home" QT_QPA_PLATFORM=offscreen TARVO_SALIR_EN_INGRESO=1 \
      timeout 120 "$root/usr/bin/tarvo") || fail "the program ended with $?"
[ "$out" = "Seleccione un usuario y clave" ] || fail "no login dialog: '$out'"
[ -s "$home/DATOS.GDB" ] || fail "no database created"
echo "package $(basename "$deb") starts"
