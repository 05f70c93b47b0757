#!/usr/bin/env bash
# A naive harness in bash for a tool that leaves a process holding its
# output: takes the output with a command substitution, which ends at the end
# of the output, not at the tool's exit, so it waits as long as the holder
# holds.
#
# usage: naive_detached_holds_output.sh TOOL SCENARIO N
set -euo pipefail
tool=$1 scenario=$2 n=$3
out=$("$tool" -nosyslog_on_start -a "$scenario" -b "$n" 2>/dev/null)
printf '%s\n' "$out"
