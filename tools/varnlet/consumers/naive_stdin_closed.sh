#!/usr/bin/env bash
# A naive harness for STDIN_CLOSED in bash: pipes its input (more than a pipe
# holds) into the tool under `set -o pipefail`. The tool closes its standard
# input, so the writer dies of SIGPIPE (status 141), and the pipeline, and
# with `set -e` the harness, fail although the tool exited 0.
#
# usage: naive_stdin_closed.sh TOOL SCENARIO N
set -euo pipefail
tool=$1 scenario=$2 n=$3
printf 'an input line\n%.0s' {1..100000} | "$tool" -nosyslog_on_start -a "$scenario" -b "$n" 2>/dev/null
