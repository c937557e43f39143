#!/usr/bin/env bash
# Makes the Debian package from a built tree with cpack, then checks what it holds and says:
# its control fields (with the dependencies dpkg-shlibdeps found), every installed file, the
# manual pages made from --help, the icons at their sizes, the desktop entries pointing at
# installed programs and icons, stripped programs that still run, the changelog's version;
# and lintian, when installed, without errors.
# Usage: package_test.sh BUILD_DIR VERSION     (VERSION as in the package, e.g. 1.2.6-1)
# Exits 77 (skipped) where the Debian tools are missing.
set -euo pipefail
build=$1
version=$2

for tool in dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (packages dpkg, dpkg-dev): no Debian package can be made here"
    exit 77
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
deb="$tmp/out/kvo_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  ls "$tmp/out"
  echo "FAIL: no $(basename "$deb")"
  exit 1
fi
echo "package: $(basename "$deb")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kvo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = science ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libqt6serialport6 libusb-1.0-0 libqcustomplot; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib (dpkg-shlibdeps): $depends"
done

# The files, all root's.
dpkg-deb -c "$deb" >"$tmp/contents"
awk '$2 != "root/root" { print "FAIL: not root/root: " $0; bad = 1 } END { exit bad }' \
  "$tmp/contents" || failures=$((failures + 1))
sed -E 's/^.* \.\///' "$tmp/contents" >"$tmp/paths"
programs=(kvo tern3 kvo-cli tern3-cli probesim)
icon_sizes=(16 22 24 32 48 64 128 256)
expected=(usr/lib/udev/rules.d/60-kvo-probes.rules usr/share/doc/kvo/copyright
  usr/share/doc/kvo/changelog.Debian.gz usr/share/lintian/overrides/kvo)
for p in "${programs[@]}"; do
  expected+=("usr/bin/$p" "usr/share/man/man1/$p.1.gz")
done
for p in kvo-cli tern3-cli probesim; do
  expected+=("usr/share/bash-completion/completions/$p")
done
expected+=(usr/libexec/kvo/kvo-cli-qt)
for app in kvo tern3; do
  expected+=("usr/share/applications/$app.desktop" "usr/share/icons/hicolor/scalable/apps/$app.svg")
  for s in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${s}x${s}/apps/$app.png")
  done
done
for f in "${expected[@]}"; do
  grep -qxF "$f" "$tmp/paths" || fail "missing /$f"
done

dpkg-deb -x "$deb" "$tmp/root"
root=$tmp/root

# Programs: executable, stripped, and still answering --help (the windowless ones).
for p in "${programs[@]}"; do
  bin=$root/usr/bin/$p
  [ -x "$bin" ] || { fail "/usr/bin/$p is not executable"; continue; }
  if readelf -S "$bin" | grep -q '\.symtab'; then fail "/usr/bin/$p is not stripped"; fi
done
helper=$root/usr/libexec/kvo/kvo-cli-qt
[ -x "$helper" ] || fail "/usr/libexec/kvo/kvo-cli-qt is not executable"
if readelf -S "$helper" | grep -q '\.symtab'; then fail "kvo-cli-qt is not stripped"; fi
# kvo-cli finds its Qt half where the package puts it.
"$root/usr/bin/kvo-cli" report --help >"$tmp/help" 2>&1 || fail "kvo-cli report --help exits $?"
grep -q "^Usage: kvo-cli COMMAND \[OPTIONS\]; for report" "$tmp/help" ||
  fail "kvo-cli does not start kvo-cli-qt: $(head -c 300 "$tmp/help")"
for p in kvo-cli tern3-cli probesim; do
  "$root/usr/bin/$p" --help >"$tmp/help" 2>&1 || fail "$p --help exits $?"
  grep -q "^Usage: $p" "$tmp/help" || fail "$p --help does not start with its usage"
done

# Manual pages: gzip without a time stamp, and a synopsis taken from the program's --help.
for p in "${programs[@]}"; do
  page=$root/usr/share/man/man1/$p.1.gz
  [ -f "$page" ] || continue
  gzip -t "$page" || fail "$p.1.gz is not a gzip file"
  [ "$(od -An -tu4 -j4 -N4 "$page" | tr -d ' ')" = 0 ] || fail "$p.1.gz keeps a time stamp"
  zcat "$page" >"$tmp/page"
  grep -q '^\.SH SYNOPSIS' "$tmp/page" || fail "$p.1 has no synopsis (its --help failed?)"
  grep -qxF ".B $p" "$tmp/page" || fail "$p.1 does not name $p in its synopsis"
done

# Icons: PNGs of their directory's size (width and height from the IHDR chunk).
for app in kvo tern3; do
  for s in "${icon_sizes[@]}"; do
    png=$root/usr/share/icons/hicolor/${s}x${s}/apps/$app.png
    [ -f "$png" ] || continue
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
      fail "$app.png ${s}x${s} is not a PNG"
    size=$(od -An -tu1 -j16 -N8 "$png" |
      awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$size" = "${s}x${s}" ] || fail "$app.png in ${s}x${s} is $size"
  done
done

# Desktop entries start an installed program and name an installed icon.
for app in kvo tern3; do
  entry=$root/usr/share/applications/$app.desktop
  [ -f "$entry" ] || continue
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root/usr/bin/$exec_program" ] || fail "$app.desktop starts '$exec_program', not installed"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "$app.desktop names icon '$icon', not installed"
done

# The changelog's newest entry is this version.
if [ -f "$root/usr/share/doc/kvo/changelog.Debian.gz" ]; then
  top=$(zcat "$root/usr/share/doc/kvo/changelog.Debian.gz" | head -n1)
  [[ "$top" == "kvo ($version) "* ]] || fail "changelog starts '$top': no entry for $version"
fi

if command -v lintian >/dev/null; then
  # As root lintian only warns that it is root; the tags are what counts.
  lintian --tag-display-limit 0 "$deb" >"$tmp/lintian" 2>&1 || true
  echo "lintian:"
  sed 's/^/  /' "$tmp/lintian"
  if grep -q '^E: ' "$tmp/lintian"; then fail "lintian reports errors"; fi
else
  echo "lintian is not installed: not run"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
