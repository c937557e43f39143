#!/usr/bin/env bash
# Brings translations/kvo_fr.ts up to date with the texts of the sources (for developers: the
# build never runs lupdate; the .ts file is a source of its own). New texts come in unfinished;
# translate them with Qt Linguist (or by hand) before committing.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
[ -x "$lupdate" ] || lupdate=$(command -v lupdate6 || command -v lupdate)
"$lupdate" -locations none -no-ui-lines -I . -tr-function-alias QT_TRANSLATE_NOOP+=KVO_TR_NOOP \
  common params data link flows display shell -extensions cpp,h \
  -ts translations/kvo_fr.ts "$@"
# lupdate reads the sources as UTF-8, so the Windows-1252 escape of the degree sign ("\xB0",
# the only such byte among the marked texts) comes in as a replacement character: put it back.
python3 - translations/kvo_fr.ts <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
open(path, "w", encoding="utf-8").write(text.replace("\ufffd", "\u00b0"))
PY
