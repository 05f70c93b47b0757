#!/usr/bin/env bash
# A careful harness in bash for a tool that leaves a process holding its
# output: sends the output to a file, so the harness waits for the tool's
# exit only (a file has no end for the holder to put off), then reads what
# the tool wrote.
#
# usage: careful_detached_holds_output.sh TOOL SCENARIO N
set -euo pipefail
tool=$1 scenario=$2 n=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
"$tool" -nosyslog_on_start -a "$scenario" -b "$n" >"$out" 2>/dev/null || status=$?
cat "$out"
exit "$status"
