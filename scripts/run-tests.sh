#!/usr/bin/env bash
# Builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth xdotool
build_preset default
cd "$PROJECT_ROOT"
ctest --preset default -j "$(nproc)"
