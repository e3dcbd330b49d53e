#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the window and writes pictures of it after a default START into
# docs/screenshots/: page1-ef.png ... page5-data.png, about.png, the charts
# zoomed, panned, with two, three and nine runs and with the hover readout
# (chart-*.png), the picture's size dialog, the file dialog, an error box,
# measured points with error bars, the regime markers and the fit dialog
# with its fitted curve (fit-*.png).
# It runs under the C locale: the window speaks Japanese whatever the locale.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth
BUILD_DIR="${BUILD_DIR:-$PROJECT_ROOT/build/default}"
cmake -S "$PROJECT_ROOT" -B "$BUILD_DIR" -DSC_BUILD_UI=ON -DSC_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target window_screenshots
OUT="$PROJECT_ROOT/docs/screenshots"
mkdir -p "$OUT"
LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$BUILD_DIR/bench/window/window_screenshots" "$OUT"
