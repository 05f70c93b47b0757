#!/usr/bin/env bash
# A careful harness for STDIN_CLOSED in bash: the same pipeline, but it
# judges the run by the tool's status alone; the writer's SIGPIPE (141) only
# says that the tool did not read all of its input.
#
# usage: careful_stdin_closed.sh TOOL SCENARIO N
set -uo pipefail
tool=$1 scenario=$2 n=$3
printf 'an input line\n%.0s' {1..100000} | "$tool" -nosyslog_on_start -a "$scenario" -b "$n" 2>/dev/null
statuses=("${PIPESTATUS[@]}")
if ((statuses[0] != 0 && statuses[0] != 141)); then
  exit "${statuses[0]}"
fi
exit "${statuses[1]}"
