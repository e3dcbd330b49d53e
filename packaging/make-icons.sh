#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the application's 32x32 picture (ui/resources/SiliconIcon.xpm) into
# the theme icons: 32 px as drawn, 128 and 256 px as enlarged pixels.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
xpm="$(mktemp --suffix=.xpm)"
trap 'rm -f "$xpm"' EXIT
sed -e 's/static const char\* const SiliconIconXpm\[\]/static char *SiliconIcon[]/' \
  "$here/../ui/resources/SiliconIcon.xpm" > "$xpm"
convert "$xpm" "$here/icons/si-carriers-32.png"
for size in 128 256; do
  convert "$xpm" -filter point -resize "${size}x${size}" "$here/icons/si-carriers-${size}.png"
done
