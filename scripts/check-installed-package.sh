#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the package built by build-package.sh and checks the installed
# programs and desktop files.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages desktop-file-utils appstream
deb="$(ls "$PROJECT_ROOT"/build/default/si-carriers_*.deb)"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb"

echo "-- carrier-sweep --help"
help="$(/usr/bin/carrier-sweep --help)"
echo "${help%%$'\n'*}"
echo "-- default sweep from the installed program"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
/usr/bin/carrier-sweep -o "$out/default.txt" 2>/dev/null
cmp "$out/default.txt" "$PROJECT_ROOT/tests/data/default-sweep.txt"
echo "-- fit of the README's example and the regimes from the installed program"
/usr/bin/carrier-sweep fit "$PROJECT_ROOT/docs/examples/hall-n-type.txt" --curve "$out/curve.txt" >/dev/null
/usr/bin/carrier-sweep --open "$out/curve.txt" >/dev/null
/usr/bin/carrier-sweep regimes >/dev/null
echo "-- the Python module from the installed package (the system Python's)"
n300="$(/usr/bin/python3 -c "import sicarriers; print(sicarriers.sweep().n[290])")"
echo "n(300 K) = $n300"
cli300="$(/usr/bin/carrier-sweep --format csv 2>/dev/null | awk -F, '$1 == 300 { print $3 }')"
/usr/bin/python3 -c 'import sys; sys.exit(float(sys.argv[1]) != float(sys.argv[2]))' "$n300" "$cli300"
test -f /usr/lib/python3/dist-packages/sicarriers.pyi
echo "-- the window starts (offscreen) and keeps running"
set +e
QT_QPA_PLATFORM=offscreen timeout 4 /usr/bin/si-carriers
status=$?
set -e
if [[ $status -ne 124 ]]; then
  echo "si-carriers ended early with status $status" >&2
  exit 1
fi
echo "-- desktop entry and AppStream metainfo"
desktop-file-validate /usr/share/applications/org.sicarriers.SiCarriers.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.sicarriers.SiCarriers.metainfo.xml
man -w carrier-sweep >/dev/null 2>&1 || test -f /usr/share/man/man1/carrier-sweep.1.gz
echo "installed package checks passed"
