#!/usr/bin/env bash
# The Qt-free core (common, params, data, link and the probes' command sets, the simulated
# probes) cross-built for Windows with Debian's mingw-w64 (cmake/mingw-w64.cmake, KVO_CORE_ONLY)
# and run under Wine, in a Wine prefix of its own under OUT_DIR.
#   check-core-under-wine.sh build SOURCE_DIR OUT_DIR    configures once, then builds what changed
#   check-core-under-wine.sh tests OUT_DIR               the core's unit tests, each program under Wine
#   check-core-under-wine.sh exports OUT_DIR KVO_CLI     a campaign converted on Windows gives the
#       same .txt, .xls, .xlsx and .csv, byte for byte, as kvo-cli gives on Linux, and the
#       workbook opens in the Linux side's reader with the same cells
set -euo pipefail
mode=$1
shift
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)"; exit 1; }
  done
}
wine_env() {
  export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all
}
case "$mode" in
build)
  src=$(cd "$1" && pwd) out=$(mkdir -p "$2" && cd "$2" && pwd)
  need x86_64-w64-mingw32-g++-posix wine cmake ninja
  if [ ! -f "$out/build/build.ninja" ]; then
    cmake -S "$src" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVO_CORE_ONLY=ON \
      -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" >/dev/null
  fi
  # Two jobs at most: the Linux tests run beside this build.
  cmake --build "$out/build" -j2
  wine_env
  # The prefix is made once (about 20 s), before the tests time anything.
  [ -d "$WINEPREFIX" ] || timeout 300 wineboot --init >/dev/null 2>&1 || true
  ;;
tests)
  out=$(cd "$1" && pwd)
  wine_env
  ctest --test-dir "$out/build" --output-on-failure -j2
  ;;
exports)
  out=$(cd "$1" && pwd) cli=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  wine_env
  run="$out/run"
  rm -rf "$run"
  mkdir -p "$run/probe" "$run/win" "$run/linux"
  # The simulated probe's three-week campaign of three sensors, read as kvo reads a probe.
  "$cli" read --usb --sim --workdir "$run/probe" >/dev/null
  data="$run/site.kvo"
  cp "$run/probe/meas.kvo" "$data"
  timeout 600 wine "$out/build/tests/convert_for_check.exe" "$data" "$run/win" >"$run/wine.log" 2>&1 || {
    cat "$run/wine.log"; echo "the Windows build failed under Wine"; exit 1; }
  "$cli" export --raw --calc --xlsx --csv --dest "$run/linux" "$data" >/dev/null
  status=0
  for ext in txt xls xlsx csv; do
    if cmp -s "$run/linux/site.$ext" "$run/win/site.$ext"; then
      echo "site.$ext: the same bytes on Windows and Linux"
    else
      echo "site.$ext differs between Windows and Linux"
      status=1
    fi
  done
  # The workbook as a reader sees it: every sheet's cells (Debian's Python, with openpyxl).
  if /usr/bin/python3 -c 'import openpyxl' 2>/dev/null; then
    cells() {
      /usr/bin/python3 -c 'import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
for ws in wb.worksheets:
    for row in ws.iter_rows(values_only=True):
        print(ws.title, repr(row))' "$1"
    }
    if cells "$run/win/site.xlsx" >"$run/win.cells" && cells "$run/linux/site.xlsx" >"$run/linux.cells" &&
       [ -s "$run/win.cells" ] && cmp -s "$run/win.cells" "$run/linux.cells"; then
      echo "site.xlsx: $(wc -l <"$run/win.cells") rows, the same cells when read back"
    else
      echo "site.xlsx: the workbook written on Windows does not read back with the same cells"
      status=1
    fi
  fi
  exit $status
  ;;
*)
  echo "usage: check-core-under-wine.sh build|tests|exports ..."; exit 2 ;;
esac
