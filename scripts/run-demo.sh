#!/usr/bin/env bash
# Installs what is missing, builds kvo and starts it on its built-in simulated probe.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target kvo -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting kvo --demo on a virtual one (xvfb-run); use a desktop session to see it." >&2
  exec xvfb-run -a "$BUILD_DIR/shell/kvo" --demo "$@"
fi
exec "$BUILD_DIR/shell/kvo" --demo "$@"
