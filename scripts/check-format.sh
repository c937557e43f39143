#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted by the tree's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- '*.cpp' '*.h' ':!tests/fuzz/corpus' | xargs -0 clang-format --dry-run -Werror
