#!/usr/bin/env bash
# Installs what is missing, builds kvo (or, with "tern3" as first argument, tern3) and starts it
# on its built-in simulated probe.
set -euo pipefail
cd "$(dirname "$0")/.."
program=kvo
path=shell/kvo
if [ "${1:-}" = "tern3" ]; then
  program=tern3
  path=viewer/tern3
  shift
fi
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target "$program" -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting $program --demo on a virtual one (xvfb-run); use a desktop session to see it." >&2
  exec xvfb-run -a "$BUILD_DIR/$path" --demo "$@"
fi
exec "$BUILD_DIR/$path" --demo "$@"
