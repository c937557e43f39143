#!/usr/bin/env bash
# The Qt-free core (common, params, data) cross-built for Windows with Debian's mingw-w64 and run
# under Wine: a data file converted there gives the same .txt, .xls, .xlsx and .csv, byte for
# byte, as kvo-cli gives on Linux. Objects are kept in OUT_DIR and rebuilt only when a source
# or a header changed. Usage: check-core-under-wine.sh SOURCE_DIR OUT_DIR KVO_CLI
set -euo pipefail
src=$(cd "$1" && pwd) out=$(mkdir -p "$2" && cd "$2" && pwd) cli=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
cxx=x86_64-w64-mingw32-g++-posix
for tool in "$cxx" wine; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)"; exit 1; }
done
mkdir -p "$out/obj" "$out/run"
cd "$src"
sources=(common/text_fields.cpp common/number_format.cpp common/date_time.cpp common/ini_file.cpp
         common/safe_file.cpp common/parts.cpp common/working_directory.cpp common/message.cpp
         common/large_memory_windows.cpp common/file_system_windows.cpp
         params/*.cpp data/*.cpp tests/windows/convert_main.cpp)
newest_header=$(find common params data -name '*.h' -printf '%T@\n' | sort -n | tail -1)
compile() {
  local s=$1 o="$out/obj/$(echo "$1" | tr '/' '_').o"
  if [ ! -f "$o" ] || [ "$s" -nt "$o" ] || \
     awk -v h="$newest_header" -v t="$(stat -c %Y "$o")" 'BEGIN { exit !(h > t) }'; then
    "$cxx" -std=c++20 -O2 -I. -c "$s" -o "$o"
  fi
}
export -f compile
export cxx out newest_header
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} bash -c 'compile {}'
"$cxx" -o "$out/convert.exe" "$out"/obj/*.o -static -lz

# The simulated probe's three-week campaign of three sensors, read as kvo reads a probe.
rm -rf "$out/run"
mkdir -p "$out/run/probe" "$out/run/win" "$out/run/linux"
"$cli" read --usb --sim --workdir "$out/run/probe" >/dev/null
data="$out/run/site.kvo"
cp "$out/run/probe/meas.kvo" "$data"
export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all
timeout 600 wine "$out/convert.exe" "$data" "$out/run/win" >"$out/run/wine.log" 2>&1 || {
  cat "$out/run/wine.log"; echo "the Windows build failed under Wine"; exit 1; }
"$cli" export --raw --calc --xlsx --csv --dest "$out/run/linux" "$data" >/dev/null
status=0
for ext in txt xls xlsx csv; do
  if cmp -s "$out/run/linux/site.$ext" "$out/run/win/site.$ext"; then
    echo "site.$ext: the same bytes on Windows and Linux"
  else
    echo "site.$ext differs between Windows and Linux"
    status=1
  fi
done
exit $status
