#!/usr/bin/env bash
# The house rules a machine can see, on the tracked sources:
# - window code (QtWidgets, QCustomPlot) only in files named for a window: *_window, *_page,
#   *_dialog(s), *_panel, chart_*, *_widget, *_gui; and in the programs' main files;
# - the layers point down: nothing under common/, params/, data/, link/, flows/, maintenance/
#   includes a header of display/, shell/, cli/ or viewer/.
set -u
cd "$(dirname "$0")/.."
status=0
files=$(git ls-files -- 'common/*' 'params/*' 'data/*' 'link/*' 'flows/*' 'display/*' 'shell/*' \
          'viewer/*' 'maintenance/*' 'sim/*' | grep -E '\.(h|cpp)$')
for f in $files; do
  name=$(basename "$f")
  if grep -qE '#\s*include\s*[<"](Qt)?(QtWidgets|QWidget|QDialog|QMainWindow|QMessageBox|QApplication|qcustomplot)' "$f"; then
    if ! echo "$name" | grep -qE '(_window|_page|_dialogs?|_panel|_widget|_gui|_main)\.(h|cpp)$|^chart_'; then
      echo "window code in a logic file: $f"
      status=1
    fi
  fi
done
for f in $(git ls-files -- 'common/*' 'params/*' 'data/*' 'link/*' 'flows/*' 'maintenance/*' | grep -E '\.(h|cpp)$'); do
  if grep -nE '#\s*include\s*"(display|shell|cli|viewer)/' "$f"; then
    echo "a lower layer includes a higher one: $f"
    status=1
  fi
done
exit $status
