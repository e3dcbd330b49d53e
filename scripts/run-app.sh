#!/usr/bin/env bash
# Builds the calculator and starts its window.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
build_preset default
exec "$PROJECT_ROOT/build/default/ui/si-carriers"
