#!/usr/bin/env python3
"""A careful harness for STDIN_CLOSED: hands the input to communicate(),
which writes it while it reads the output and takes an EPIPE on standard
input as the child's choice not to read, not as an error.

usage: careful_stdin_closed.py TOOL SCENARIO N
"""
import json
import subprocess
import sys

tool, scenario, n = sys.argv[1:]
child = subprocess.Popen([tool, "-nosyslog_on_start", "-a", scenario, "-b", n],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
out, _ = child.communicate(b"an input line\n" * 100000)
bodies = [json.loads(line)["body"] for line in out.splitlines()]
print(json.dumps({"status": child.returncode, "bodies": bodies}))
