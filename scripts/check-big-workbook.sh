#!/usr/bin/env bash
# Checks the multi-sheet workbook of a file past the 1,048,575 rows a sheet holds with
# LibreOffice Calc (not part of the test run: it takes minutes and a few GB of memory). A
# campaign of RECORDS measurements (default 1,100,000, five sensors) is generated, exported as
# a workbook and as the tidy CSV, the workbook's sheets converted to CSV by LibreOffice, and
# every value and time compared with the tidy CSV (exact values, so Calc's 15 digits decide).
# Usage: scripts/check-big-workbook.sh [BUILD_DIR] [RECORDS]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
RECORDS=${2:-1100000}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
cd "$DIR"
"$BUILD/bench/gen_dump" meas.tmp "$RECORDS" 5 15 1 p.par >/dev/null
"$BUILD/cli/kvo-cli" dump2kvo --params p.par --dump meas.tmp --out site.kvo
"$BUILD/cli/kvo-cli" export --xlsx --csv --dest . site.kvo >/dev/null
soffice -env:UserInstallation="file://$DIR/profile" --headless \
  --convert-to 'csv:Text - txt - csv (StarCalc):44,34,UTF8,1,,0,false,true,false,false,false,-1' \
  --outdir sheets site.xlsx >/dev/null 2>&1
python3 - "$DIR" <<'PY'
import csv, datetime, glob, os, sys
d = sys.argv[1]
exact = csv.reader(open(os.path.join(d, "site.csv"), newline="", encoding="utf-8"))
next(exact)
sheets = sorted(glob.glob(os.path.join(d, "sheets", "site-Measurements*.csv")),
                key=lambda p: (len(p), p))
rows = bad = 0
for sheet in sheets:
    r = csv.reader(open(sheet, newline="", encoding="utf-8"))
    next(r)
    for cells in r:
        want = next(exact)
        t = datetime.datetime.strptime(cells[1], "%m/%d/%Y %H:%M:%S").isoformat()
        if cells[0] != want[0] or t != want[1]:
            bad += 1
        for a, b in zip(cells[2:], want[2:]):
            x, y = float(a), float(b)
            if abs(x - y) > 1e-13 * max(1.0, abs(y)):
                bad += 1
        rows += 1
left = sum(1 for _ in exact)
print(f"{len(sheets)} sheets, {rows} rows read back, {bad} mismatches, {left} rows missing")
sys.exit(1 if bad or left else 0)
PY
