#!/usr/bin/env bash
# Builds the Debian package of kvo, tern3, kvo-cli, tern3-cli and probesim: configures a Release
# build of the programs alone (no tests, no benchmarks) with Debian's hardening flags, builds it,
# runs cpack, and prints the folder that holds the .deb (then its path).
# Usage: scripts/package.sh [BUILD_DIR]   (default build-package)
# JOBS=N limits the parallel jobs of the build; KVO_PACKAGE_MAINTAINER="Name <address>" sets the
# package's maintainer (kept in BUILD_DIR's cache for the next runs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${1:-build-package}
JOBS=${JOBS:-$(nproc)}

# Debian's flags for a hardened build (fortified functions, stack protector, full RELRO, bind
# now; PIE is the compiler's default), without -g: the package is stripped anyway.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"

MAINTAINER_OPTION=()
if [ -n "${KVO_PACKAGE_MAINTAINER:-}" ]; then
  MAINTAINER_OPTION=(-DKVO_PACKAGE_MAINTAINER="$KVO_PACKAGE_MAINTAINER")
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVO_BUILD_TESTS=OFF \
  -DKVO_BUILD_BENCH=OFF -DKVO_PACKAGING=ON -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" "${MAINTAINER_OPTION[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS"
OUT_DIR=$(cd "$BUILD_DIR" && pwd)/deb
rm -rf "$OUT_DIR"
(cd "$BUILD_DIR" && cpack -G DEB -B "$OUT_DIR" >/dev/null)
rm -rf "$OUT_DIR/_CPack_Packages"
echo "$OUT_DIR"
ls "$OUT_DIR"/*.deb
