#!/usr/bin/env bash
# The bash completion of kvo-cli, tern3-cli and probesim: a few prefixes and what they complete
# to. Arguments: the completion script, the folder of kvo-cli and tern3-cli, probesim's folder.
set -uo pipefail
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export PATH="$(cd "$2" && pwd):$(cd "$3" && pwd):$PATH"
shopt -s extglob
source "$script"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch site.kvo other.kvo probe.par notes.txt
mkdir out

failures=0
# complete WORDS... : COMPREPLY for the last word, sorted, one line.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kvo_tools
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  if [[ " $got " != *" $want "* ]]; then
    echo "FAIL: '$*' completes to '$got', not with '$want'"
    failures=$((failures + 1))
  fi
}
refuse() {
  local unwanted=$1
  shift
  local got
  got=$(complete_words "$@")
  if [[ " $got " == *" $unwanted "* ]]; then
    echo "FAIL: '$*' completes to '$got', with '$unwanted'"
    failures=$((failures + 1))
  fi
}

expect export kvo-cli ex
expect report kvo-cli re
expect read-interval kvo-cli read-
expect --xlsx kvo-cli export --x
expect --decimal-separator kvo-cli export --dec
expect site.kvo kvo-cli export ""
refuse notes.txt kvo-cli export ""
expect params kvo-cli probe pa
expect write kvo-cli probe params w
expect probe.par kvo-cli probe init --usb ""
expect out kvo-cli merge --dest o
expect --resume kvo-cli read --res
expect calibrate tern3-cli cal
expect --minutes tern3-cli calibrate --min
expect serial probesim s
expect stop-mid-memory probesim serial --fault stop-m
expect --records probesim serial --rec
echo "$failures failures"
[ "$failures" -eq 0 ]
