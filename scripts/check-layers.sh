#!/usr/bin/env bash
# The house rules a machine can see, on the tracked sources and on the build's link graph:
# - window code (QtWidgets, QCustomPlot) only in files named for a window: *_window, *_page,
#   *_dialog(s), *_panel, chart_*, *_widget, *_gui; and in the programs' main files;
# - every folder includes only what the map's table (docs/architecture.md) allows it;
# - every library links only libraries of the folders it may include, the hardware back ends
#   and the simulators only from probes/ (and the programs and tests), with no cycle; kvo_flows
#   reaches no back end, no simulator and no Qt SerialPort; tern3 reaches no window library of
#   kvo's own.
# The link graph comes from `cmake --graphviz` of a fresh configuration in a scratch folder.
set -u
cd "$(dirname "$0")/.."
status=0
files=$(git ls-files --cached --others --exclude-standard -- 'common/*' 'params/*' 'data/*' \
          'link/*' 'flows/*' 'probes/*' 'display/*' 'shared_windows/*' 'shell/*' 'viewer/*' \
          'maintenance/*' 'sim/*' 'cli/*' | grep -E '\.(h|cpp)$')
for f in $files; do
  name=$(basename "$f")
  if grep -qE '#\s*include\s*[<"](Qt)?(QtWidgets|QWidget|QDialog|QMainWindow|QMessageBox|QApplication|qcustomplot)' "$f"; then
    if ! echo "$name" | grep -qE '(_window|_page|_dialogs?|_panel|_widget|_gui|_main)\.(h|cpp)$|^chart_|^main\.cpp$'; then
      echo "window code in a logic file: $f"
      status=1
    fi
  fi
done

# The map's table: what each folder may include (besides itself).
declare -A allowed=(
  [common]=""
  [params]="common"
  [data]="params common"
  [link]="data params common"
  [maintenance]="common"
  [sim]="link data params common"
  [flows]="link data params common"
  [probes]="flows sim link data params common"
  [display]="data params common"
  [shared_windows]="flows link data params maintenance common"
  [shell]="shared_windows probes flows display link data params maintenance sim common"
  [viewer]="shared_windows probes flows display link data params maintenance common"
  [cli]="probes flows display sim link data params maintenance common"
)
for f in $files; do
  folder=${f%%/*}
  for inc in $(grep -hoE '#\s*include\s*"[a-z_0-9]+/' "$f" | sed -E 's/.*"//; s/\/$//' | sort -u); do
    [ "$inc" = "$folder" ] && continue
    case " ${allowed[$folder]} " in
      *" $inc "*) ;;
      *) echo "$f includes $inc/, which the map does not allow $folder/"; status=1 ;;
    esac
  done
done
# Hardware APIs only in link/backends/.
for f in $files; do
  case "$f" in link/backends/*) continue ;; esac
  if grep -qE '#\s*include\s*[<"](libusb|QSerialPort|QtSerialPort)' "$f"; then
    echo "a hardware API outside link/backends/: $f"
    status=1
  fi
done

# The link graph of the build.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if ! cmake -S . -B "$scratch/build" -G Ninja -DKVO_PACKAGING=OFF \
     --graphviz="$scratch/graph/links.dot" >"$scratch/log" 2>&1; then
  cat "$scratch/log"
  echo "the build could not be configured for its link graph"
  exit 1
fi
python3 - "$scratch/graph/links.dot" <<'PY' || status=1
import re, sys
edges = {}
for line in open(sys.argv[1]):
    m = re.search(r'// (\S+) -> (\S+)\s*$', line)
    if m:
        edges.setdefault(m.group(1), set()).add(m.group(2))
folder_of = {
    "kvo_common": "common", "kvo_common_qt": "common", "kvo_common_widgets": "common",
    "kvo_params": "params", "kvo_data": "data", "kvo_link": "link",
    "kvo_link_qpx204": "link", "kvo_link_tern3": "link",
    "kvo_link_libusb": "backends", "kvo_link_qt": "backends",
    "kvo_maintenance": "maintenance", "kvo_sim": "sim", "kvo_sim_pty": "sim", "kvo_flows": "flows",
    "kvo_probe_links": "probes", "kvo_display_logic": "display", "kvo_display_gui": "display",
    "kvo_shared_windows": "shared_windows", "kvo_shell_logic": "shell", "kvo_shell_gui": "shell",
    "kvo_viewer_logic": "viewer", "kvo_viewer_gui": "viewer",
}
may_link = {
    "common": set(), "params": {"common"}, "data": {"params", "common"},
    "link": {"data", "params", "common"}, "backends": {"link", "params", "common"},
    "maintenance": {"common"}, "sim": {"link", "data", "params", "common"},
    "flows": {"link", "data", "params", "common"},
    "probes": {"flows", "sim", "backends", "link", "data", "params", "common"},
    "display": {"data", "params", "common"},
    "shared_windows": {"flows", "link", "data", "params", "maintenance", "common"},
    "shell": {"shared_windows", "probes", "flows", "display", "link", "data", "params",
              "maintenance", "common"},
    "viewer": {"shared_windows", "probes", "flows", "display", "link", "data", "params",
               "maintenance", "common"},
}
faults = []
for lib, deps in sorted(edges.items()):
    if lib not in folder_of:
        continue
    for dep in sorted(deps):
        if dep in folder_of and dep != lib:
            a, b = folder_of[lib], folder_of[dep]
            if a != b and b not in may_link[a]:
                faults.append(f"{lib} links {dep}: {a}/ may not link {b}/")
def reach(start):
    seen, todo = set(), [start]
    while todo:
        for d in edges.get(todo.pop(), ()):
            if d not in seen:
                seen.add(d)
                todo.append(d)
    return seen
for lib in folder_of:
    if lib in reach(lib):
        faults.append(f"{lib} is in a cycle of links")
for banned in ("kvo_link_libusb", "kvo_link_qt", "kvo_sim", "kvo_sim_pty", "Qt6::SerialPort", "PkgConfig::LIBUSB"):
    if banned in reach("kvo_flows"):
        faults.append(f"kvo_flows reaches {banned}")
if "kvo_data" in edges.get("kvo_link", ()):
    faults.append("kvo_link links kvo_data: only a probe's command set may")
if "kvo_shell_gui" in reach("tern3") or "kvo_shell_logic" in reach("tern3"):
    faults.append("tern3 links kvo's window library")
for f in faults:
    print(f)
sys.exit(1 if faults else 0)
PY
exit $status
