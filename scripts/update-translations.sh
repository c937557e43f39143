#!/usr/bin/env bash
# Brings translations/kvo_fr.ts up to date with the texts of the sources (for developers: the
# build never runs lupdate; the .ts file is a source of its own). New texts come in unfinished;
# translate them with Qt Linguist (or by hand) before committing.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
[ -x "$lupdate" ] || lupdate=$(command -v lupdate6 || command -v lupdate)
# lupdate reads the sources as UTF-8, so the Windows-1252 escape of the degree sign ("\xB0",
# the only such byte among the marked texts of the plain libraries) comes in as a replacement
# character. The catalogue holds the real sign: it is swapped for lupdate's reading before the
# run (so that the texts keep their translations) and put back after it.
degree() {
  python3 - translations/kvo_fr.ts "$1" <<'PY'
import re, sys
path, way = sys.argv[1], sys.argv[2]
text = open(path, encoding="utf-8").read()
old, new = ("\u00b0", "\ufffd") if way == "out" else ("\ufffd", "\u00b0")
def context(m):
    block = m.group(0)
    if way == "out" and not re.search(r"<name>kvo::(Channels|ParameterLabels)</name>", block):
        return block
    return re.sub(r"<source>.*?</source>", lambda s: s.group(0).replace(old, new), block,
                  flags=re.S)
open(path, "w", encoding="utf-8").write(re.sub(r"<context>.*?</context>", context, text,
                                               flags=re.S))
PY
}
[ -f translations/kvo_fr.ts ] && degree out
"$lupdate" -locations none -no-obsolete -no-ui-lines -I . -tr-function-alias QT_TRANSLATE_NOOP+=KVO_TR_NOOP \
  common $(ls params/*.h params/*.cpp | grep -v tern3_fields) data link flows probes display \
  shared_windows shell \
  -extensions cpp,h -ts translations/kvo_fr.ts "$@"
degree back

# tern3's English catalogue: its built-in texts are French.
"$lupdate" -locations none -no-obsolete -no-ui-lines -I . -tr-function-alias QT_TRANSLATE_NOOP+=KVO_TR_NOOP \
  viewer params/tern3_fields.h params/tern3_fields.cpp -extensions cpp,h \
  -source-language fr_FR -target-language en_GB \
  -ts translations/tern3_en.ts "$@"
