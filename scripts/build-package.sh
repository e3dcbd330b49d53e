#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of the calculator into build/default/.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" dpkg-dev file
build_preset default
cd "$PROJECT_ROOT/build/default"
cpack -G DEB >/dev/null
ls "$PWD"/si-carriers_*.deb
