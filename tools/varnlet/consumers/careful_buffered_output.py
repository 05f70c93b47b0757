#!/usr/bin/env python3
"""A careful harness for BUFFERED_OUTPUT: reads lines, not reads: the file
object keeps the part of a line a read ends in until the rest comes.

usage: careful_buffered_output.py TOOL SCENARIO N
"""
import json
import subprocess
import sys

tool, scenario, n = sys.argv[1:]
child = subprocess.Popen([tool, "-nosyslog_on_start", "-a", scenario, "-b", n],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
bodies = [json.loads(line)["body"] for line in child.stdout]
print(json.dumps({"status": child.wait(), "bodies": bodies}))
