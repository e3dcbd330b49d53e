#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ source or header differs from the layout .clang-format gives it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages clang-format
cd "$PROJECT_ROOT"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "layout: every source as .clang-format gives it"
