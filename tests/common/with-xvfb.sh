#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on an X server (Xvfb) of its own and ends the server after
# it. The server picks a free display itself (-displayfd) and names it once
# it takes connections, so two servers started together, or one started
# while the last is still going away, never meet on one display.
# Usage: with-xvfb.sh COMMAND [ARG...]   (XVFB_SCREEN: the screen, default 1024x768x24)
set -euo pipefail

command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
named="$(mktemp)"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$named" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$named"' EXIT
for _ in $(seq 200); do
  [[ "$(wc -l <"$named")" -ge 1 ]] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb ended before it took connections" >&2; exit 1; }
  sleep 0.05
done
display="$(head -n1 "$named")"
[[ -n "$display" ]] || { echo "Xvfb named no display within 10 s" >&2; exit 1; }
# A client's own connection proves the server ready: one just started can
# still refuse the first (seen under load right after another server ended).
if command -v xdotool >/dev/null; then
  for _ in $(seq 100); do
    DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
fi
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
