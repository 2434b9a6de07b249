#!/usr/bin/env bash
# Starts what the tests talk to, when it is not running yet:
#  - a Firebird server on 127.0.0.1:3050 (SYSDBA password as preseeded by install-deps.sh),
#    for the tests of several registers sharing one database;
#  - CUPS with a queue "TarvoPDF" that writes each job, as Qt made it, to a fixed PDF file,
#    a stopped queue "TarvoDetenida", and a raw queue "TarvoRaw" for ESC/POS tickets.
set -euo pipefail
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

if ! port_open 3050; then
    $SUDO sh -c 'nohup /usr/sbin/firebird >/tmp/tarvo-firebird-server.log 2>&1 &'
    for _ in $(seq 50); do port_open 3050 && break; sleep 0.2; done
    port_open 3050 || { echo "El servidor Firebird no arrancó" >&2; exit 1; }
fi

conf=/etc/cups/cups-files.conf
if ! grep -q '^FileDevice Yes' "$conf"; then
    echo 'FileDevice Yes' | $SUDO tee -a "$conf" >/dev/null
    $SUDO pkill -x cupsd || true
    sleep 0.5
fi
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    $SUDO /usr/sbin/cupsd
    for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
fi
out=/tmp/tarvo-print
$SUDO mkdir -p "$out"
$SUDO chmod 1777 "$out"
if ! lpstat -p TarvoPDF >/dev/null 2>&1; then
    $SUDO lpadmin -p TarvoPDF -E -v "file:$out/TarvoPDF.pdf" \
        -m lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd
fi
# A stopped queue that refuses jobs, for the tests of a printer that cannot print.
if ! lpstat -p TarvoDetenida >/dev/null 2>&1; then
    $SUDO lpadmin -p TarvoDetenida -v file:/dev/null \
        -m lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd
fi
# Raw bytes reach a socket device unchanged (a raw queue on a file device writes nothing): the
# ticket tests listen on this port. A job nobody took is dropped, never retried into a later test.
if ! lpstat -p TarvoRaw >/dev/null 2>&1; then
    $SUDO lpadmin -p TarvoRaw -E -v socket://127.0.0.1:9109 -m raw \
        -o printer-error-policy=abort-job 2>/dev/null
fi
$SUDO cupsdisable TarvoDetenida
$SUDO cupsreject TarvoDetenida
$SUDO lpadmin -d TarvoPDF
