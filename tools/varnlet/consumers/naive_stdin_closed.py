#!/usr/bin/env python3
"""A naive harness for STDIN_CLOSED: starts the tool, writes all of its
input, and only then reads the output.

The input is more than a pipe holds, so the write is still going when the
tool closes its standard input: the write fails with EPIPE, and the
BrokenPipeError it raises ends the harness.

usage: naive_stdin_closed.py TOOL SCENARIO N
"""
import json
import subprocess
import sys

tool, scenario, n = sys.argv[1:]
child = subprocess.Popen([tool, "-nosyslog_on_start", "-a", scenario, "-b", n],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
child.stdin.write(b"an input line\n" * 100000)  # BrokenPipeError
child.stdin.close()
bodies = [json.loads(line)["body"] for line in child.stdout]
print(json.dumps({"status": child.wait(), "bodies": bodies}))
