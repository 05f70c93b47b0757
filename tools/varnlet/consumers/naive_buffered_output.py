#!/usr/bin/env python3
"""A naive harness for BUFFERED_OUTPUT: takes each read of the tool's
output as whole lines. A block-buffered writer cuts lines where its blocks
end, so a read can end inside a line, and parsing that half line fails
with a JSONDecodeError.

usage: naive_buffered_output.py TOOL SCENARIO N
"""
import json
import os
import subprocess
import sys

tool, scenario, n = sys.argv[1:]
child = subprocess.Popen([tool, "-nosyslog_on_start", "-a", scenario, "-b", n],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
bodies = []
while chunk := os.read(child.stdout.fileno(), 65536):
    for line in chunk.split(b"\n"):
        if line:
            bodies.append(json.loads(line)["body"])  # JSONDecodeError
print(json.dumps({"status": child.wait(), "bodies": bodies}))
