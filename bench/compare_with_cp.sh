#!/usr/bin/env bash
# Times dump conversion (1,000,000 records, 5 sensors) against `cp` of its output file, and
# against `cp` followed by a flush to disk (the converter syncs its output before it replaces
# the destination). Prints medians of RUNS runs and the ratios.
# Usage: bench/compare_with_cp.sh [BUILD_DIR] [RUNS]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
DIR=${KVO_BENCH_DIR:-/tmp/kvo-bench}
mkdir -p "$DIR"
# The benchmark binary generates the dump once and leaves its output in $DIR.
KVO_BENCH_DIR=$DIR "$BUILD/bench/bench_convert" >/dev/null 2>&1
printf '[Master]\r\n4=5\r\n' > "$DIR/p.par"

now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
minimum() { sort -n | head -1; }

conv=() copy=() copysync=()
for _ in $(seq "$RUNS"); do
  # Like cp below (and like the read flow, which rotates the old working copy away first),
  # the timed step does not include freeing the previous output.
  rm -f "$DIR/out.kvo"; sync
  t0=$(now); "$BUILD/cli/kvo-cli" dump2kvo --params "$DIR/p.par" --dump "$DIR/meas.tmp" --out "$DIR/out.kvo"; t1=$(now)
  conv+=("$(echo "$t1 - $t0" | bc)")
  sync
  rm -f "$DIR/copy.kvo"
  t0=$(now); cp "$DIR/out.kvo" "$DIR/copy.kvo"; t1=$(now)
  copy+=("$(echo "$t1 - $t0" | bc)")
  sync
  rm -f "$DIR/copy.kvo"
  t0=$(now); cp "$DIR/out.kvo" "$DIR/copy.kvo"; sync "$DIR/copy.kvo"; t1=$(now)
  copysync+=("$(echo "$t1 - $t0" | bc)")
done
c=$(printf '%s\n' "${conv[@]}" | median)
p=$(printf '%s\n' "${copy[@]}" | median)
ps=$(printf '%s\n' "${copysync[@]}" | median)
size=$(stat -c %s "$DIR/out.kvo")
echo "output: $size bytes, $RUNS runs (medians; minimum convert/cp = $(echo "scale=2; $(printf '%s\n' "${conv[@]}" | minimum) / $(printf '%s\n' "${copy[@]}" | minimum)" | bc))"
echo "convert:        $c s  ($(echo "scale=0; $size / $c / 1000000" | bc) MB/s)"
echo "cp:             $p s  ratio convert/cp      = $(echo "scale=2; $c / $p" | bc)"
echo "cp + sync:      $ps s  ratio convert/cp+sync = $(echo "scale=2; $c / $ps" | bc)"
rm -f "$DIR/copy.kvo"
