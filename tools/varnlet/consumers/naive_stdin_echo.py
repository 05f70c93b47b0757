#!/usr/bin/env python3
"""A naive harness for STDIN_ECHO: writes all of its input (N lines, more
than a pipe holds) before it reads any output. The tool writes each line
back as it reads, so once the output pipe is full the tool stops reading,
the input pipe fills, and both wait for each other forever. Says on
standard error when it starts writing and when the input is written.

usage: naive_stdin_echo.py TOOL SCENARIO N
"""
import json
import subprocess
import sys

tool, scenario, n = sys.argv[1:]
child = subprocess.Popen([tool, "-nosyslog_on_start", "-a", scenario, "-b", n],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
print("writing the input", file=sys.stderr, flush=True)
child.stdin.write("".join("input line %d\n" % i for i in range(int(n))).encode())
child.stdin.close()
print("input written", file=sys.stderr, flush=True)
bodies = [json.loads(line)["body"] for line in child.stdout]
print(json.dumps({"status": child.wait(), "bodies": bodies}))
